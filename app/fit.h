#pragma once
// Fit > Size and Fit > Word length: searches for the smallest filter that meets every band
// after its coefficients are rounded (document/meets.h). Each search designs its candidates
// on a copy of the document, through the engine's own checks and design and the cycle's
// rounding, response and deviation measurement, and hands the document the answer's design
// pass at the end, so that the document is never seen half-changed. Between candidates the
// search counts the designs tried in the title area (DesignDocument::progressText) and asks
// the platform whether the user cancelled: a cancelled search changes nothing.

class DesignCycle;

// The search looks at this many allowed sizes above its answer to warn of an isolated success.
inline constexpr int FIT_SIZES_ABOVE = 4;
inline constexpr int FIT_FEWEST_BITS = 4;
inline constexpr int FIT_MOST_BITS = 32;

struct FitSizeOptions {
    int largestSize = 0;  // the largest size tried; 0: the program's limit
    int threads = 0;      // threads of the search; 0: the process's budget (numeric/thread_budget.h)
};

enum class FitSizeResult {
    Answered,   // the answer is in the size box and designed
    NoneMeets,  // no allowed size up to the largest meets: an error box said so
    Cancelled,  // the user stopped the search: nothing changed
    NoSizes,    // the engine allows no size for these bands: an error box said so
};

// Fit > Size: the smallest allowed size whose design pass (the one COMPUTE runs) meets, by the
// verdict of checkMeets. The allowed sizes are those the engine's checks let the design command
// design (Tapsmith: parity, the least length, the design grid; Polesmith: even orders for band
// shapes), up to options.largestSize. A size is left out only where the engine proves that it
// cannot meet (DesignEngine::fitTrial: Tapsmith's lower bound, which also covers every shorter
// length of the same parity); every other size from the least allowed one up to the answer is
// designed. Without proofs (Polesmith) that is every order from the least one. The search
// first finds, for each family of sizes, the largest size it can prove to miss, designing a few
// sizes between the estimate and where the proof stops; then it designs upwards from there.
// Sizes are designed in parallel, one thread each, while more sizes than threads are to be
// designed, and with the threads shared among them otherwise.
//
// The answer is written into the size box and designed; a note tells when some of the
// FIT_SIZES_ABOVE allowed sizes above it miss. When no size up to the largest meets, an error
// box says so and names the band that misses most in the closest design tried, and nothing
// changes. Esc stops the search and changes nothing; a note then tells up to which size every
// allowed size was shown to miss, when the search got that far.
FitSizeResult fitSize(DesignCycle& cycle, const FitSizeOptions& options = {});

// Fit > Word length. For the size in the size box, the current design and scaling, the
// smallest fixed-point word of FIT_FEWEST_BITS to FIT_MOST_BITS bits whose rounded design
// meets: it becomes the precision (the 8, 16 or 32 bit item for those counts, Other fixed
// otherwise) and is designed. When even 32 bits miss, an error box says so and the
// precision stays as it was.
void fitWordLength(DesignCycle& cycle);
