#pragma once
// Whether the designed (rounded) filter meets what the bands ask for. A band meets when its
// true worst deviation, in the band report's own units and sense, exceeds the allowed
// deviation by no more than 0.001 dB (1e-6 in linear units); a transition band meets when
// its peak exceeds the higher upper limit of the bands beside it by no more than that; the
// design meets when every band and every transition band meets and the rounded filter
// carries no rounding warning. Read after a design pass:
// the worst deviations are those the pass measured (BandSpec::worstDeviation), the warnings
// those its rounding found (DesignedFilter::warnings).

#include <string>
#include <vector>

#include "document/design_document.h"

inline constexpr double MEETS_TOLERANCE_DB = 0.001;
inline constexpr double MEETS_TOLERANCE_LINEAR = 1.0e-6;

// A Butterworth passband lies 3.01 dB down at its edge by construction: its allowed
// attenuation is at least this many dB (10 log10 2); above its level it is allowed its
// typed deviation.
inline constexpr double BUTTERWORTH_EDGE_DB = 3.0103;

struct BandMeets {
    double worst = 0.0;    // the measured worst deviation, as the band report shows it
    double allowed = 0.0;  // the specified deviation, or the Butterworth passband's larger one
    double excess = 0.0;   // worst - allowed: above 0 the band misses its allowed deviation
    bool meets = false;    // excess within the tolerance of the units
};

// The peak of a transition band against the higher of the upper limits beside it.
struct TransitionMeets {
    int lower = 0;           // the band below it, counted from 0; the band above is lower + 1
    double peak = 0.0;       // the proven peak, in the band reports' units (dB or linear)
    double frequency = 0.0;  // where the filter reaches it, in the current frequency units
    double limit = 0.0;      // the higher upper limit of the two bands
    double excess = 0.0;     // peak - limit
    bool meets = false;      // excess within the tolerance of the units
};

struct MeetsReport {
    std::vector<BandMeets> bands;              // one per band of the document, in band order
    std::vector<TransitionMeets> transitions;  // one per transition band measured, in order
    bool roundingWarnings = false;
    bool meets = false;  // every band and every transition band meets, and no rounding warning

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

// The band report's tooltip over band i's worst deviation, empty before a measurement:
// "Band 1: worst deviation 0.184305791 dB, at most 5.7E-011 dB above the true worst (seen
// at 0.2139285803)".
std::string worstDeviationToolTip(const DesignDocument& doc, int band);

// "Band 2 misses its deviation by 3.35 dB" (linear units: "by 0.0123"), band counted from 0.
std::string bandMissText(const DesignDocument& doc, const MeetsReport& report, int band);

// "Between bands 2 and 3 the response peaks at +46.7 dB (at 0.3846)", the level with the
// fewest digits (3 to 10) that show it above the limit, the frequency in 4 (or as many as
// its integer part has, in Hz); in linear units "peaks at 217 (at 0.3846)". Where the transition band is wider than the narrowest one of
// an FIR design, "; UNIFORM narrows this transition band" follows.
std::string transitionMissText(const DesignDocument& doc, const TransitionMeets& transition);

// A Polesmith passband whose band report shows both excursions from its level, the fall and
// the rise: a Butterworth passband (allowed more below than above), or one the rounded
// filter lets rise above its level by more than the tolerance.
bool showsBothExcursions(const DesignDocument& doc, int band);

// Those excursions as the band report's value: "-0.5008 +0.7968", the fall below and the
// rise above the level, each at least 0 and rounded up to 4 decimals in dB (6 in linear
// units), so that both remain proven bounds.
std::string excursionsText(const DesignDocument& doc, int band);
