#pragma once
// A design engine whose checks, design and estimate a test decides.

#include <optional>
#include <string>
#include <vector>

#include "app/design_cycle.h"

struct ScriptedEngine : DesignEngine {
    // The verdict on every size box text: by default a design of 5, kept as the requested size.
    SizeCheck check = kept(SizeCheck::design(5), 5);
    std::optional<std::string> failure;
    int estimateResult = 21;
    int designs = 0;
    std::vector<double> taps{0.1, 0.2, 0.4, 0.2, 0.1};

    static SizeCheck kept(SizeCheck check, int size)
    {
        check.kept = size;
        return check;
    }
    SizeCheck checkRequest(const DesignDocument&, std::string_view) const override { return check; }
    std::optional<DesignFailure> design(DesignDocument& doc, int size) override
    {
        ++designs;
        if (failure) return DesignFailure{*failure};
        for (int i = 0; i < size; ++i) doc.designed.numerator[i] = taps[i % taps.size()];
        doc.designed.count = size;
        return std::nullopt;
    }
    int estimate(const DesignDocument&) const override { return estimateResult; }
    std::string designTitle(const DesignDocument& doc) const override { return "title " + doc.targetPrecisionText; }
};
