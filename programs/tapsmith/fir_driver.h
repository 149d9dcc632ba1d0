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

class TapsmithEngine : public DesignEngine {
public:
    SizeCheck checkRequest(const DesignDocument& doc, std::string_view sizeText) const override;
    // threads: how many threads one long design may use (0: every core).
    explicit TapsmithEngine(int threads = 0) : threads_(threads) {}

    std::optional<DesignFailure> design(DesignDocument& doc, int size) override;
    // After an exchange that did not converge: the nearest lengths that do.
    std::string failureHint(DesignDocument& doc, int size) override;
    int estimate(const DesignDocument& doc) const override;
    std::string designTitle(const DesignDocument& doc) const override;

private:
    int threads_;
};
