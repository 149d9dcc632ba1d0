#pragma once
// A program session with the brute-force answers the fit commands are checked against:
// every size (or word length) designed through the whole cycle, as the user would with
// COMPUTE, and judged by the meets check.

#include <map>
#include <string>
#include <vector>

#include "app/fit.h"
#include "app/settings.h"
#include "document/meets.h"
#include "support/program_session.h"

template <class Engine, Program P>
struct FitSession : ProgramSession<Engine, P> {
    // The sizes the design command designs, up to `upTo`, with whether each meets after a
    // COMPUTE of its own.
    std::map<int, bool> scanSizes(int upTo)
    {
        std::map<int, bool> meets;
        for (int size = 1; size <= upTo; ++size) {
            const std::string text = std::to_string(size);
            if (this->engine.checkRequest(*this->doc, text).verdict != SizeCheck::Verdict::Design) continue;
            this->compute(text);
            meets[size] = this->doc->designValid && checkMeets(*this->doc).meets;
        }
        return meets;
    }

    // For the size in the size box, whether each fixed-point word length meets, the precision
    // chosen as Other fixed and designed by COMPUTE.
    std::map<int, bool> scanWordLengths()
    {
        const std::string size = this->ui.sizeBox;
        const Precision precision = this->doc->precision;
        const int otherBits = this->doc->otherFixedBits;
        std::map<int, bool> meets;
        for (int bits = FIT_FEWEST_BITS; bits <= FIT_MOST_BITS; ++bits) {
            chooseOtherFixedPrecision(this->cycle, bits);
            this->compute(size);
            meets[bits] = this->doc->designValid && checkMeets(*this->doc).meets;
        }
        this->doc->precision = precision;
        this->doc->otherFixedBits = otherBits;
        this->compute(size);
        return meets;
    }

    // Fit > Size from a size box holding `start`; the messages it showed.
    std::vector<std::string> fitSizeFrom(const std::string& start)
    {
        this->ui.typeSizeBox(start);
        this->ui.clear();
        fitSize(this->cycle);
        return this->ui.messages();
    }
};

// The smallest meeting size of a scan, 0 when none meets.
inline int smallestMeeting(const std::map<int, bool>& scan)
{
    for (const auto& [size, meets] : scan)
        if (meets) return size;
    return 0;
}

// The allowed sizes of a scan next to `size`: `count` of them below it (nearest first) or above it.
inline std::vector<int> neighbours(const std::map<int, bool>& scan, int size, int count, bool above)
{
    std::vector<int> sizes;
    if (above) {
        for (auto at = scan.upper_bound(size); at != scan.end() && static_cast<int>(sizes.size()) < count; ++at)
            sizes.push_back(at->first);
    } else {
        for (auto at = scan.lower_bound(size); at != scan.begin() && static_cast<int>(sizes.size()) < count;)
            sizes.push_back((--at)->first);
    }
    return sizes;
}
