#include "app/size_hint.h"

#include <optional>

#include "document/number_text.h"

namespace {

// The nearest size on one side (`direction` -1 or +1) that the checks allow and that designs.
std::optional<int> nearestDesigning(DesignEngine& engine, DesignDocument& doc, int size, int direction)
{
    int tried = 0;
    for (int step = 1; step <= 2 * SIZE_HINT_REACH && tried < SIZE_HINT_REACH; ++step) {
        const int n = size + direction * step;
        if (n < 1) break;
        if (engine.checkRequest(doc, formatText("%i", {n})).verdict != SizeCheck::Verdict::Design) continue;
        ++tried;
        if (!engine.design(doc, n)) return n;
    }
    return std::nullopt;
}

}  // namespace

std::string nearestSizesHint(DesignEngine& engine, DesignDocument& doc, int size)
{
    // The trial designs go to the document's record; the record of the last real design
    // comes back afterwards.
    const DesignedFilter designed = doc.designed;
    const std::optional<int> below = nearestDesigning(engine, doc, size, -1);
    const std::optional<int> above = nearestDesigning(engine, doc, size, +1);
    doc.designed = designed;
    const char* button = doc.traits().sizeButton;
    if (below && above) return formatText("%s %i and %i design", {button, *below, *above});
    if (below || above) return formatText("%s %i designs", {button, below ? *below : *above});
    return {};
}
