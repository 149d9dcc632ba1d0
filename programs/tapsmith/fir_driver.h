#pragma once
// Tapsmith's design command: checks the size typed into the size box, converts the
// document's bands into normalized edges and linear amplitudes and deviations, and runs
// the Remez exchange (the fixed-storage variant up to 49 coefficients, the large one
// from 50).

#include "app/design_cycle.h"
#include "fir/remez.h"

inline constexpr int FIR_CONFIRM_ABOVE = 500;
inline constexpr int FIR_FIXED_VARIANT_MAX = 49;

// The engine inputs of the document's bands: normalized edges (low, high of each band in
// turn) and, per band, the linear desired amplitude and allowed deviation.
struct FirBandInputs {
    double edges[2 * MAX_BANDS];
    double desired[MAX_BANDS];
    double deviations[MAX_BANDS];
};
FirBandInputs firBandInputs(const DesignDocument& doc);

// The largest weighted error max_b sup |A(f) - D_b| / d_b (the exchange's weights, d_b the
// deviations of firBandInputs) of any filter of `length` taps whose design meets the bands,
// or nothing when that cannot be bounded. A band meets when its worst deviation, which the
// measurement bounds from above, exceeds the allowed one by at most the tolerance: a linear
// excursion | |H| - D_b | of at most 10^((dB + t) / 20) - D_b, or d_b + t in linear units;
// t here is twice the tolerance, a margin for the measurement's own bound. |H| = |A| for a
// linear-phase filter, and |A - D_b| = | |A| - D_b | wherever A has the sign of D_b: in a
// band whose desired value exceeds its excursion A keeps one sign, and with one such band a
// filter and its negative have the same |H|. With several, a filter could meet with opposite
// signs in two of them; the exchange's design keeps every sign (its error there would be
// about twice that of the zero filter), and rounding keeps them where the rounding bound
// (the sum of the coefficients' rounding errors) lies below D_b less the excursion: else
// nothing.
std::optional<double> firMeetingError(const DesignDocument& doc, const FirBandInputs& in, int length);

class TapsmithEngine : public DesignEngine {
public:
    SizeCheck checkRequest(const DesignDocument& doc, std::string_view sizeText) const override;
    // threads: how many threads one long design may use (0: every core).
    explicit TapsmithEngine(int threads = 0) : threads_(threads) {}

    std::optional<DesignFailure> design(DesignDocument& doc, int size) override;
    // After an exchange that did not converge: the nearest lengths that do.
    std::string failureHint(DesignDocument& doc, int size) override;
    // The large variant on `threads` threads, and the proof that this length and every shorter
    // one of its parity miss: the de la Vallee Poussin bound of the design (fir/remez_bound.h)
    // above what any filter that meets may reach (firMeetingError).
    FitTrial fitTrial(DesignDocument& doc, int size, int threads) override;
    int sizeFamily(int size) const override { return size % 2; }
    bool provesMisses() const override { return true; }
    int estimate(const DesignDocument& doc) const override;
    std::string designTitle(const DesignDocument& doc) const override;

private:
    int threads_;
};
