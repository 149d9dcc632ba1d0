#pragma once
// Whether the designed (rounded) filter meets what the bands ask for. A band meets when its
// true worst deviation, in the band report's own units and sense, exceeds the allowed
// deviation by no more than 0.001 dB (1e-6 in linear units); the design meets when every
// band meets and the rounded filter carries no rounding warning. Read after a design pass:
// the worst deviations are those the pass measured (BandSpec::worstDeviation), the warnings
// those its rounding found (DesignedFilter::warnings).

#include <string>
#include <vector>

#include "document/design_document.h"

inline constexpr double MEETS_TOLERANCE_DB = 0.001;
inline constexpr double MEETS_TOLERANCE_LINEAR = 1.0e-6;

// A Butterworth passband lies 3.01 dB down at its edge by construction: its allowed
// attenuation is at least this many dB (10 log10 2).
inline constexpr double BUTTERWORTH_EDGE_DB = 3.0103;

struct BandMeets {
    double worst = 0.0;    // the measured worst deviation, as the band report shows it
    double allowed = 0.0;  // the specified deviation, or the Butterworth passband's larger one
    double excess = 0.0;   // worst - allowed: above 0 the band is outside its specification
    bool meets = false;    // excess within the tolerance of the units
};

struct MeetsReport {
    std::vector<BandMeets> bands;  // one per band of the document, in band order
    bool roundingWarnings = false;
    bool meets = false;  // every band meets and no rounding warning

    // The index of the band with the largest excess (0 when there are no bands).
    int worstBand() const;
};

// The verdict on the document's last design pass.
MeetsReport checkMeets(const DesignDocument& doc);

// The deviation a band is allowed in its own units and sense: its specified deviation, for a
// Polesmith Butterworth passband the larger of that and 3.0103 dB (in linear units the
// deviation a - 10^(-3.0103/20) that is as far down).
double allowedDeviation(const DesignDocument& doc, const BandSpec& band);

// The listing header's line and the title area's words for a design that stopped at the
// exchange's iteration limit (DesignedFilter::stoppedAtIterationLimit).
inline constexpr const char* ITERATION_LIMIT_HEADER_LINE =
    "NOTE: the design stopped at the 25-iteration limit, short of equal ripple";
inline constexpr const char* ITERATION_LIMIT_TITLE = "stopped at the iteration limit";

// The line below the design title: a running search's progress while there is one,
// otherwise the rounding warnings of the design (roundingWarningLine) and the iteration-limit
// words, joined by "; "; empty when there is nothing to say.
std::string titleNoteLine(const DesignDocument& doc);

// What the measurement proved of band i's worst deviation (band counted from 0), a proven
// upper bound, for the band report's tooltip and the command line: "at most 2.4E-006 dB
// above the true worst (seen at 0.2054)", where the filter was seen to come within that of
// it; empty before a measurement.
std::string worstDeviationBoundText(const DesignDocument& doc, int band);

// The band report's tooltip over band i's worst deviation: "Band 1: worst deviation
// 0.184305791 dB, at most 5.7E-011 dB above the true worst (seen at 0.2139285803)";
// empty before a measurement.
std::string worstDeviationToolTip(const DesignDocument& doc, int band);

// "Band 2 misses its deviation by 3.35 dB" (linear units: "by 0.0123"), band counted from 0.
std::string bandMissText(const DesignDocument& doc, const MeetsReport& report, int band);
