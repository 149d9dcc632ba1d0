#pragma once
// Designing from a design file without a window, as a build runs it: the file read, the
// design cycle run on a platform with no window (its message boxes become text), the
// listing written exactly as the window's Save writes it, and one line per band.

#include <string>

#include "app/design_cycle.h"

struct BatchRequest {
    std::string designPath;
    std::string listingPath;  // empty: no listing is written
    bool allowMiss = false;   // a band that misses its allowed deviation does not fail the run
    int fitMax = 0;           // the largest size Fit tries for `size = fit` (0: the program's limit)
};

struct BatchResult {
    int exitCode = 0;  // 0 designed (and written); 1 the file is bad, the design fails or misses, or the write fails
    std::string out;   // one line per band: "band 1 pass: specified 0.4237859814 dB, worst 0.3 dB"
    std::string err;   // the messages, one per line
};

// Reads the design file, designs it as opening it in the window would, checks every band
// against its allowed deviation, and writes the listing when the design stands (or misses
// with allowMiss). Nothing is written when the run fails. For `size = fit` the design is
// Fit > Size's answer (sizes up to fitMax); where no size meets there is no design, and the
// run fails as a miss does, with allowMiss too.
BatchResult runBatchDesign(Program program, DesignEngine& engine, const BatchRequest& request);
