#pragma once
// Fit > Size and Fit > Word length: searches for the smallest filter that meets every band
// after its coefficients are rounded (document/meets.h). Each search designs its candidates
// on a copy of the document, through the engine's own checks and design and the cycle's
// rounding, response and deviation measurement, and hands the document the answer's design
// pass at the end, so that the document is never seen half-changed. Between candidates the
// search counts the designs tried in the title area (DesignDocument::progressText) and asks
// the platform whether the user cancelled: a cancelled search changes nothing.

class DesignCycle;

// A search stops going down after this many allowed sizes in a row miss ...
inline constexpr int FIT_SIZES_BELOW = 8;
// ... and looks at this many allowed sizes above its answer to warn of an isolated success.
inline constexpr int FIT_SIZES_ABOVE = 4;
inline constexpr int FIT_FEWEST_BITS = 4;
inline constexpr int FIT_MOST_BITS = 32;

// Fit > Size. The allowed sizes are those the engine's checks let the design command design
// (Tapsmith: parity, the least length, the design grid; Polesmith: even orders for band
// shapes). From the estimate the search goes up by doubling steps to the first size that
// meets, bisects between it and the last miss below, then goes down until FIT_SIZES_BELOW
// allowed sizes in a row miss; smaller sizes are not searched. The answer is written into
// the size box and designed; a note tells when some of the FIT_SIZES_ABOVE allowed sizes
// above it miss. When no size up to the program's limit meets, an error box names the band
// that misses most in the closest design tried, and nothing changes.
void fitSize(DesignCycle& cycle);

// Fit > Word length. For the size in the size box, the current design and scaling, the
// smallest fixed-point word of FIT_FEWEST_BITS to FIT_MOST_BITS bits whose rounded design
// meets: it becomes the precision (the 8, 16 or 32 bit item for those counts, Other fixed
// otherwise) and is designed. When even 32 bits miss, an error box says so and the
// precision stays as it was.
void fitWordLength(DesignCycle& cycle);
