// Equiripple linear-phase FIR design by the Remez exchange (Parks-McClellan form).
//
// The best approximation A(f) = sum_{k=0}^{r-1} a(k) cos(2 pi k f) to the desired response
// D(f) in the weighted Chebyshev sense, over the union of the bands, is found on a dense grid
// of frequencies. The exchange keeps a set of n = r + 1 extremal frequencies on which the
// weighted error alternates in sign with equal magnitude delta; each iteration interpolates
// through those points, searches the grid for the local extrema of the weighted error, and
// moves the set onto them, until the set no longer moves.
//
// A design runs as: buildGrid (the grid and the first set); remezExchange, whose iterations
// interpolate through the set (computeLagrange, equalRipple), compute the weighted errors and
// move the set (searchExtrema); computeCoefficients, which samples the final response
// (variableChange, sampleResponse) and transforms the samples into cosine coefficients
// (inverseTransform, undoVariableChange); and computeHalfResponse, the impulse response.
//
// Both entry points run one algorithm on one code path; they differ only in where the working
// arrays live (process-wide storage sized for 49 taps, or storage obtained for the call).
//
// Speed without changing a decision: the weighted error E(l) of grid point l depends only on
// the abscissas, weights and ordinates fixed at the start of an iteration, so it can be
// computed ahead of the search, several points at a time, by a vectorised kernel that keeps
// each point's own order of summation (the same bits as a scalar evaluation). On one thread the
// errors at the two neighbours of every extremal point, which every search visits, are computed
// first in blocks of scattered points; other points are computed four at a time when the search
// first reaches them, onward in the direction it walks. With worker threads (long designs) the
// whole grid is computed in parallel before the search. cos(2 pi f(l)) is computed once per
// design, and the inverse transform that gives the coefficients reads a table of cosines.
//
// Guards, each for a sound result on any input the design driver can pass: inputs outside the
// ranges of remez.h (bands that touch or overlap among them) are refused before anything is
// built; the grid arrays are sized for the grid actually needed, and the walk that builds the
// grid is bounded by their size; a grid left without points (an even length whose only point
// lies at 0.5) is not designed; arccos in the change of variable is taken at +-1 when rounding
// puts its argument just outside; the walk that samples the final response cannot run past its
// stop value; a final extremal set whose interpolant is not the best approximation on it (the
// floor of the barycentric weights ruled it: finalSetAlternates) is REMEZ_NO_CONVERGENCE; and
// coefficients that are not finite, or larger than ten times the largest desired amplitude plus
// the largest deviation (no design's coefficients are), are reported as REMEZ_NO_CONVERGENCE
// instead of being written.

#include "fir/remez.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>

#include "fir/remez_kernels.h"
#include "fir/remez_pool.h"
#include "numeric/thread_budget.h"

namespace {

constexpr double TWO_PI = 6.28318530717958647692528676655900577;
constexpr double PI = 3.14159265358979323846264338327950288;
constexpr int ITERATION_LIMIT = 25;
constexpr int BAND_LIMIT = 8;
constexpr int LENGTH_LIMIT = 8190;
constexpr int FIXED_LENGTH_LIMIT = 49;
constexpr int FIXED_DENSITY_LIMIT = 64;
constexpr std::size_t ALIGNMENT = 64;

// Work below this many (grid point, extremal point) pairs per iteration stays on the calling
// thread: starting and waking threads would cost more than they save.
constexpr double PARALLEL_PAIRS = 2.0e6;
// Grid blocks per chunk handed to a thread.
constexpr int BLOCKS_PER_CHUNK = 32;

std::atomic<bool> failNextAllocation{false};

// Sizes of one design's working arrays. All arrays are indexed from 1 (slot 0 unused), which
// keeps the index arithmetic of the algorithm as it is usually written.
struct Sizes {
    int r = 0;             // cosine functions
    int n = 0;             // extremal points, r + 1
    int gridCapacity = 0;  // largest G the arrays hold: g * (floor((L + 3) / 2) + 2)
};

constexpr Sizes sizesFor(int length, int density)
{
    Sizes s;
    s.r = length / 2 + (length % 2);
    s.n = s.r + 1;
    s.gridCapacity = density * ((length + 3) / 2 + 2);
    return s;
}

constexpr std::size_t roundUp(std::size_t bytes) { return (bytes + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT; }

// The working arrays of one design, carved out of one block of storage.
struct RemezWorkspace {
    double* grid = nullptr;          // f(1..G), plus the overshoot slot G + 1
    double* desired = nullptr;       // D(l)
    double* weights = nullptr;       // W(l)
    double* gridCosine = nullptr;    // cos(2 pi f(l)), computed once per design
    double* error = nullptr;         // E(l) of the current iteration
    int* pointIteration = nullptr;   // iteration whose error E(l) holds (0: none)
    int* pending = nullptr;          // grid points whose errors are computed before the search
    int* extremal = nullptr;         // e(1..n+1)
    double* abscissas = nullptr;     // x(1..n+1)
    double* lagrange = nullptr;      // lambda(1..n)
    double* ordinates = nullptr;     // y(1..n)
    double* alpha = nullptr;         // alpha(1..r+2)
    double* samples = nullptr;       // A(1..r), also scratch of the change of variable
    double* p = nullptr;             // p(1..r+1)
    double* q = nullptr;             // q(1..r+1)
    double* half = nullptr;          // H(1..r)
    double* cosineTable = nullptr;   // cos(2 pi m / (2r - 1)), m = 0 .. 2r - 2
    double* sampleCosine = nullptr;  // abscissas of the samples to interpolate (sampleResponse)
    int* sampleIndex = nullptr;      // which sample each of them is
    double* bestLambda = nullptr;    // lambda(1..n) formed again by the final check, scaled
    int* bestExponent = nullptr;     // binary exponents of their products
    double* bestOrdinate = nullptr;  // y(1..n) of the set's best approximation
};

// Lays the arrays out from base (or only measures when base is null); returns the bytes used.
std::size_t layOut(const Sizes& s, unsigned char* base, RemezWorkspace* ws)
{
    std::size_t offset = 0;
    auto take = [&](auto*& pointer, std::size_t count) {
        using T = std::remove_reference_t<decltype(*pointer)>;
        if (base) pointer = reinterpret_cast<T*>(base + offset);
        offset += roundUp(count * sizeof(T));
    };
    RemezWorkspace dummy;
    RemezWorkspace& w = ws ? *ws : dummy;
    const std::size_t gridSlots = static_cast<std::size_t>(s.gridCapacity) + 2;
    const std::size_t nSlots = static_cast<std::size_t>(s.n) + 2;
    const std::size_t rSlots = static_cast<std::size_t>(s.r) + 3;
    take(w.grid, gridSlots);
    take(w.desired, gridSlots);
    take(w.weights, gridSlots);
    take(w.gridCosine, gridSlots);
    take(w.error, gridSlots);
    take(w.pointIteration, gridSlots);
    take(w.pending, 2 * nSlots);
    take(w.extremal, nSlots);
    take(w.abscissas, nSlots);
    take(w.lagrange, nSlots);
    take(w.ordinates, nSlots);
    take(w.alpha, rSlots);
    take(w.samples, rSlots);
    take(w.p, rSlots);
    take(w.q, rSlots);
    take(w.half, rSlots);
    take(w.cosineTable, 2 * static_cast<std::size_t>(s.r));
    take(w.sampleCosine, rSlots + REMEZ_BLOCK);
    take(w.sampleIndex, rSlots);
    take(w.bestLambda, nSlots);
    take(w.bestExponent, nSlots);
    take(w.bestOrdinate, nSlots);
    return offset;
}

std::size_t bytesFor(const Sizes& s) { return layOut(s, nullptr, nullptr); }

// The fixed variant's storage: one block for the process, sized for 49 taps at density 64.
std::size_t fixedCapacity()
{
    static const std::size_t bytes = bytesFor(sizesFor(FIXED_LENGTH_LIMIT, FIXED_DENSITY_LIMIT));
    return bytes;
}

std::mutex& fixedStorageMutex()
{
    static std::mutex m;
    return m;
}

unsigned char* fixedStorage()
{
    static unsigned char* storage =
        static_cast<unsigned char*>(::operator new(fixedCapacity(), std::align_val_t(ALIGNMENT), std::nothrow));
    return storage;
}

unsigned char* obtainStorage(std::size_t bytes)
{
    if (failNextAllocation.exchange(false)) return nullptr;
    return static_cast<unsigned char*>(::operator new(bytes, std::align_val_t(ALIGNMENT), std::nothrow));
}

void releaseStorage(unsigned char* storage) { ::operator delete(storage, std::align_val_t(ALIGNMENT), std::nothrow); }

// One design in progress: its inputs, derived sizes and workspace.
struct Design {
    RemezWorkspace w;
    int bandCount = 0;
    int length = 0;
    int density = 0;
    int r = 0;
    int n = 0;
    int G = 0;
    int m = 0;  // stride of the interleaved Lagrange products
    int iteration = 0;
    bool stoppedAtLimit = false;
    int floorCount = 0;
    RemezWorkerPool* pool = nullptr;
};

// The dense grid, desired values and weights, and the initial extremal set.
//
// Each band takes about (width / step) + 2 slots, the overshoot included, so bands within
// 0 ... 0.5 need at most g * r + 2 B + 1 of the capacity g * (r + 3). The walk along a band is
// still bounded by the capacity, whatever rounding does to f(j) + step: false if the grid
// would not fit (which inputs in range never reach).
bool buildGrid(Design& d, const double* edges, const double* desiredIn, const double* deviations, double smallestWeight,
               int capacity)
{
    auto weightOf = [&](int b) { return 1.0 / deviations[b] / smallestWeight; };
    double* f = d.w.grid;
    double* D = d.w.desired;
    double* W = d.w.weights;
    const double step = 0.5 / (static_cast<double>(d.density) * d.r);
    f[1] = edges[0];
    int j = 1;
    for (int b = 0; b < d.bandCount; ++b) {
        if (b > 0) f[j] = edges[2 * b];
        const double upper = edges[2 * b + 1];
        do {
            if (j >= capacity) return false;
            D[j] = desiredIn[b];
            W[j] = weightOf(b);
            ++j;
            f[j] = f[j - 1] + step;
        } while (!(f[j] > upper));
        f[j - 1] = upper;
        D[j - 1] = desiredIn[b];
        W[j - 1] = weightOf(b);
    }
    int G = j - 1;
    const bool even = d.length % 2 == 0;
    if (even && f[G] > 0.5 - step) --G;
    if (even) {
        for (int l = 1; l <= G; ++l) {
            const double gamma = std::cos(PI * f[l]);
            D[l] = D[l] / gamma;
            W[l] = W[l] * gamma;
        }
    }
    d.G = G;
    if (G < 1) return true;
    for (int l = 1; l <= G; ++l) d.w.gridCosine[l] = std::cos(TWO_PI * f[l]);
    const double t = static_cast<double>(G - 1) / static_cast<double>(d.r);
    int* e = d.w.extremal;
    for (int k = 1; k <= d.r; ++k) e[k] = static_cast<int>((k - 1) * t) + 1;
    e[d.n] = G;
    return true;
}

// ---- Weighted error of the grid -------------------------------------------------------

// E(l) = (A(f(l)) - D(l)) * W(l) at grid point l, from the response A(f(l)).
inline void storeError(const Design& d, int l, double response)
{
    d.w.error[l] = (response - d.w.desired[l]) * d.w.weights[l];
    d.w.pointIteration[l] = d.iteration;
}

// E(l) for l = first .. last (at most REMEZ_BLOCK points), in one block when the span is full.
void computeErrorSpan(const Design& d, int first, int last)
{
    double response[REMEZ_BLOCK];
    const double* x = d.w.abscissas;
    const double* lambda = d.w.lagrange;
    const double* y = d.w.ordinates;
    const int count = last - first + 1;
    if (count == REMEZ_BLOCK) {
        interpolatedResponseBlock(d.w.gridCosine + first, x, lambda, y, d.n, response);
    } else if (count == 4) {
        interpolatedResponseQuad(d.w.gridCosine + first, x, lambda, y, d.n, response);
    } else {
        for (int l = first; l <= last; ++l)
            response[l - first] = interpolatedResponse(d.w.gridCosine[l], x, lambda, y, d.n);
    }
    for (int l = first; l <= last; ++l) storeError(d, l, response[l - first]);
}

int blockCount(const Design& d) { return (d.G + REMEZ_BLOCK - 1) / REMEZ_BLOCK; }

// The whole grid, for the worker threads: chunk c covers BLOCKS_PER_CHUNK blocks.
void errorChunkTask(void* context, int chunk)
{
    const Design& d = *static_cast<const Design*>(context);
    const int end = std::min(blockCount(d), (chunk + 1) * BLOCKS_PER_CHUNK);
    for (int b = chunk * BLOCKS_PER_CHUNK; b < end; ++b) {
        const int first = 1 + b * REMEZ_BLOCK;
        computeErrorSpan(d, first, std::min(d.G, first + REMEZ_BLOCK - 1));
    }
}

// On one thread, errors are computed as the search needs them. Every search visits the two
// neighbours e(j) - 1 and e(j) + 1 of each extremal point, so those are computed first, eight
// scattered points per block; the rest is computed four neighbouring points at a time, from the
// point asked for onward in the direction the search is walking.
void computeNeighbourErrors(const Design& d)
{
    int count = 0;
    int* pending = d.w.pending;
    for (int j = 1; j <= d.n; ++j) {
        for (int l = d.w.extremal[j] - 1; l <= d.w.extremal[j] + 1; l += 2) {
            if (l >= 1 && l <= d.G && d.w.pointIteration[l] != d.iteration) {
                d.w.pointIteration[l] = d.iteration;
                pending[count++] = l;
            }
        }
    }
    double at[REMEZ_BLOCK];
    double response[REMEZ_BLOCK];
    int i = 0;
    for (; i + REMEZ_BLOCK <= count; i += REMEZ_BLOCK) {
        for (int b = 0; b < REMEZ_BLOCK; ++b) at[b] = d.w.gridCosine[pending[i + b]];
        interpolatedResponseBlock(at, d.w.abscissas, d.w.lagrange, d.w.ordinates, d.n, response);
        for (int b = 0; b < REMEZ_BLOCK; ++b) storeError(d, pending[i + b], response[b]);
    }
    for (; i < count; ++i)
        storeError(d, pending[i],
                   interpolatedResponse(d.w.gridCosine[pending[i]], d.w.abscissas, d.w.lagrange, d.w.ordinates, d.n));
}

constexpr int RUN = 4;

void computeErrorRun(const Design& d, int l, int direction)
{
    if (d.G < RUN) {
        computeErrorSpan(d, l, l);
        return;
    }
    int first = direction > 0 ? l : l - (RUN - 1);
    first = std::max(1, std::min(first, d.G - (RUN - 1)));
    computeErrorSpan(d, first, first + RUN - 1);
}

// E(l) of the current iteration; direction (+1 up, -1 down) is where the search goes next.
inline double weightedError(const Design& d, int l, int direction)
{
    if (d.w.pointIteration[l] != d.iteration) computeErrorRun(d, l, direction);
    return d.w.error[l];
}

// ---- Barycentric weights ----------------------------------------------------------------

struct LagrangeChunk {
    Design* design;
    std::atomic<int> floors{0};
};

constexpr int LAGRANGE_BLOCKS_PER_CHUNK = 4;

void lagrangeBlocks(Design& d, int firstBlock, int endBlock, int* floors)
{
    const int fullBlocks = d.n / REMEZ_BLOCK;
    for (int b = firstBlock; b < endBlock; ++b) {
        const int k0 = 1 + b * REMEZ_BLOCK;
        if (b < fullBlocks) {
            lagrangeCoefficientBlock(d.w.abscissas, k0, d.n, d.m, d.w.lagrange, floors);
        } else {
            for (int k = k0; k <= d.n; ++k) d.w.lagrange[k] = lagrangeCoefficient(d.w.abscissas, k, d.n, d.m, floors);
        }
    }
}

void lagrangeChunkTask(void* context, int chunk)
{
    LagrangeChunk& c = *static_cast<LagrangeChunk*>(context);
    Design& d = *c.design;
    const int blocks = (d.n + REMEZ_BLOCK - 1) / REMEZ_BLOCK;
    const int first = chunk * LAGRANGE_BLOCKS_PER_CHUNK;
    int floors = 0;
    lagrangeBlocks(d, first, std::min(blocks, first + LAGRANGE_BLOCKS_PER_CHUNK), &floors);
    if (floors) c.floors.fetch_add(floors, std::memory_order_relaxed);
}

// The barycentric weights lambda(k), k = 1..n, of the current abscissas.
void computeLagrange(Design& d)
{
    const int blocks = (d.n + REMEZ_BLOCK - 1) / REMEZ_BLOCK;
    if (d.pool) {
        LagrangeChunk c{&d};
        const int chunks = (blocks + LAGRANGE_BLOCKS_PER_CHUNK - 1) / LAGRANGE_BLOCKS_PER_CHUNK;
        d.pool->run(&lagrangeChunkTask, &c, chunks);
        d.floorCount += c.floors.load();
    } else {
        lagrangeBlocks(d, 0, blocks, &d.floorCount);
    }
}

// ---- The final check ----------------------------------------------------------------------

// The product P = prod_{j != k} 2 (x(k) - x(j)) of lagrangeCoefficient, 1 <= k <= n, with its
// factors in the same order but without the floor, carried as mantissa * 2^exponent so that
// no partial product can overflow or underflow: the running product is brought back into
// [0.5, 1) in magnitude whenever it leaves 2^-512 ... 2^512. Scaling by a power of two is exact, so
// while the plain product stays among the normal doubles every step rounds as it does there.
// Returns the mantissa (0.5 <= |mantissa| < 1, or 0 when two abscissas coincide) and writes
// the exponent.
double exactProduct(const double* x, int k, int n, int m, int* exponent)
{
    const double xk = x[k];
    double product = 1.0;
    int scale = 0;
    for (int i = 1; i <= m; ++i) {
        for (int j = i; j <= n; j += m) {
            if (j == k) continue;
            product = product * (2.0 * (xk - x[j]));
            if (!(std::fabs(product) >= 0x1p-512 && std::fabs(product) <= 0x1p512)) {
                int t = 0;
                product = std::frexp(product, &t);
                scale += t;
            }
        }
    }
    int t = 0;
    product = std::frexp(product, &t);
    *exponent = scale + t;
    return product;
}

// exactProduct for the EXACT_LANES rows k0, k0 + 1, ... at once, each row with its own product
// and the operations of exactProduct in the same order (its own factor j = k is 1.0, which
// leaves the product unchanged bit for bit): independent products that the processor can
// overlap.
constexpr int EXACT_LANES = 4;

void exactProducts(const double* x, int k0, int n, int m, double* mantissa, int* exponent)
{
    double product[EXACT_LANES];
    int scale[EXACT_LANES];
    for (int i = 0; i < EXACT_LANES; ++i) {
        product[i] = 1.0;
        scale[i] = 0;
    }
    for (int p = 1; p <= m; ++p) {
        for (int j = p; j <= n; j += m) {
            const double xj = x[j];
            for (int i = 0; i < EXACT_LANES; ++i) {
                const double factor = k0 + i == j ? 1.0 : 2.0 * (x[k0 + i] - xj);
                product[i] = product[i] * factor;
                if (!(std::fabs(product[i]) >= 0x1p-512 && std::fabs(product[i]) <= 0x1p512)) {
                    int t = 0;
                    product[i] = std::frexp(product[i], &t);
                    scale[i] += t;
                }
            }
        }
    }
    for (int i = 0; i < EXACT_LANES; ++i) {
        int t = 0;
        mantissa[i] = std::frexp(product[i], &t);
        exponent[i] = scale[i] + t;
    }
}

// The weight of row k from its product: 1 / mantissa into bestLambda (infinite for coincident
// abscissas) and the exponent beside it; differ is set when 1 / P is not the iteration's
// lambda(k) bit for bit (a floor, or a plain product that left the normal doubles).
void storeExactWeight(Design& d, int k, double mantissa, int exponent, bool* differ)
{
    const double product = std::ldexp(mantissa, exponent);
    if (!(std::isnormal(product) && 1.0 / product == d.w.lagrange[k])) *differ = true;
    d.w.bestLambda[k] = 1.0 / mantissa;
    d.w.bestExponent[k] = exponent;
}

struct ExactWeightsChunk {
    Design* design;
    std::atomic<bool> differ{false};
};

constexpr int EXACT_ROWS_PER_CHUNK = 32;

// Rows firstRow .. endRow - 1 of exactProduct, into bestLambda and bestExponent.
void exactWeightRows(Design& d, int firstRow, int endRow, bool* differ)
{
    int k = firstRow;
    for (; k + EXACT_LANES <= endRow; k += EXACT_LANES) {
        double mantissa[EXACT_LANES];
        int exponent[EXACT_LANES];
        exactProducts(d.w.abscissas, k, d.n, d.m, mantissa, exponent);
        for (int i = 0; i < EXACT_LANES; ++i) storeExactWeight(d, k + i, mantissa[i], exponent[i], differ);
    }
    for (; k < endRow; ++k) {
        int exponent = 0;
        const double mantissa = exactProduct(d.w.abscissas, k, d.n, d.m, &exponent);
        storeExactWeight(d, k, mantissa, exponent, differ);
    }
}

void exactWeightsTask(void* context, int chunk)
{
    ExactWeightsChunk& c = *static_cast<ExactWeightsChunk*>(context);
    const int first = 1 + chunk * EXACT_ROWS_PER_CHUNK;
    bool differ = false;
    exactWeightRows(*c.design, first, std::min(c.design->n + 1, first + EXACT_ROWS_PER_CHUNK), &differ);
    if (differ) c.differ.store(true, std::memory_order_relaxed);
}

struct AgreementChunk {
    const Design* design;
    double tolerance;
    std::atomic<bool> apart{false};
};

// Grid points l = first .. last, extremal points left out: whether the weighted error E*(l) of
// the set's best approximation (bestLambda, bestOrdinate) lies more than `tolerance` from
// the iteration's E(l), or either is not a number.
bool errorsApart(const Design& d, int first, int last, double tolerance)
{
    const int* e = d.w.extremal;
    const int* node = std::lower_bound(e + 1, e + d.n + 1, first);
    double response[REMEZ_BLOCK];
    for (int block = first; block <= last; block += REMEZ_BLOCK) {
        const int end = std::min(last, block + REMEZ_BLOCK - 1);
        if (end - block + 1 == REMEZ_BLOCK) {
            interpolatedResponseBlock(d.w.gridCosine + block, d.w.abscissas, d.w.bestLambda, d.w.bestOrdinate, d.n,
                                      response);
        } else {
            for (int l = block; l <= end; ++l)
                response[l - block] =
                    interpolatedResponse(d.w.gridCosine[l], d.w.abscissas, d.w.bestLambda, d.w.bestOrdinate, d.n);
        }
        for (int l = block; l <= end; ++l) {
            if (node != e + d.n + 1 && *node == l) {
                ++node;
                continue;
            }
            const double best = (response[l - block] - d.w.desired[l]) * d.w.weights[l];
            if (!(std::fabs(best - weightedError(d, l, 1)) <= tolerance)) return true;
        }
    }
    return false;
}

void agreementTask(void* context, int chunk)
{
    AgreementChunk& c = *static_cast<AgreementChunk*>(context);
    const Design& d = *c.design;
    const int first = 1 + chunk * BLOCKS_PER_CHUNK * REMEZ_BLOCK;
    const int last = std::min(d.G, first + BLOCKS_PER_CHUNK * REMEZ_BLOCK - 1);
    if (errorsApart(d, first, last, c.tolerance)) c.apart.store(true, std::memory_order_relaxed);
}

// The interpolant at an abscissa xf that is none of the x(j), in the first form of Lagrange's
// formula: l(xf) sum_j lambda(j) y(j) / (2 (xf - x(j))), l(xf) = prod_j 2 (xf - x(j)), with the
// product and the sum carried as mantissa and exponent. Free of the cancellation that can leave
// the barycentric form 0 / 0 where the sum of lambda(j) / (xf - x(j)) vanishes in rounding.
double firstFormResponse(const Design& d, double xf)
{
    const double* x = d.w.abscissas;
    double product = 1.0;
    int scale = 0;
    double sum = 0.0;
    for (int j = 1; j <= d.n; ++j) {
        product = product * (2.0 * (xf - x[j]));
        if (!(std::fabs(product) >= 0x1p-512 && std::fabs(product) <= 0x1p512)) {
            int t = 0;
            product = std::frexp(product, &t);
            scale += t;
        }
        sum += d.w.lagrange[j] * d.w.ordinates[j] / (2.0 * (xf - x[j]));
    }
    int t = 0;
    const double mantissa = std::frexp(sum, &t);
    return std::ldexp(product * mantissa, scale + t);
}

// The grid points the search could not judge, whose error is no number: where a grid point
// other than an extremal one has the abscissa x(j) of an extremal point (frequencies closer
// than cos(2 pi f) resolves, as within about 2e-9 of 0 or 0.5) the interpolant takes y(j);
// elsewhere the barycentric form came to 0 / 0, and the interpolant is the constant y(1) when
// the ordinates are all one value, or else the first form gives its value. Whether the
// weighted error at each such point stays within 1.0001 delta.
bool unjudgedErrorsWithin(const Design& d, double delta)
{
    const int* e = d.w.extremal;
    const double* x = d.w.abscissas;
    const double* y = d.w.ordinates;
    const bool constant = std::all_of(y + 1, y + d.n + 1, [&](double v) { return v == y[1]; });
    int node = 1;
    for (int l = 1; l <= d.G; ++l) {
        if (node <= d.n && e[node] == l) {
            ++node;
            continue;
        }
        if (!std::isnan(weightedError(d, l, 1))) continue;
        const double xf = d.w.gridCosine[l];
        const double* at = std::find(x + 1, x + d.n + 1, xf);
        const double response = at != x + d.n + 1 ? y[at - x] : constant ? y[1] : firstFormResponse(d, xf);
        const double error = (response - d.w.desired[l]) * d.w.weights[l];
        if (!(std::fabs(error) <= 1.0001 * delta)) return false;
    }
    return true;
}

// Whether the set the search left unchanged carries an equal ripple: the exchange's final
// check, with delta and nu those of the iteration.
//
// The search has looked at every grid point but the extremal ones under the interpolant of this
// iteration, in both signs, and found no weighted error above delta (1.00001 delta beyond the
// ends of the set): that interpolant alternates with equal magnitude over the set. It is the
// best approximation on the set, a cosine polynomial of r terms, only when its barycentric
// weights are those of the abscissas. The floor of 1.0E-5 on nearly coincident abscissas (bands
// that almost touch, or a band of one frequency next to another, with weights far apart), or
// a product that left the normal doubles, changes them; the interpolant is then a rational
// function, delta is not the set's level, and the coefficients sampled from it ripple far from
// it. So the weights are formed again without the floor; where every one is the iteration's,
// bit for bit, the search's finding stands, for the points it could judge (unjudgedErrorsWithin
// for the others). Otherwise the set's best approximation is formed with them, delta* and
// y*(j) = D(e(j)) + nu* (-1)^(j-1) delta* / W(e(j)), and the set holds only when
//   - its extremal values are those of the iteration: nu* = nu, |delta* - delta| <= 1e-6 delta;
//   - at every other grid point its weighted error is within 1e-6 delta of the iteration's
//     E(l), the response whose samples give the coefficients; with the search's finding no
//     grid point then lies above (1.00001 + 1e-6) delta, within 1.0001 delta.
// Every value is computed point by point and the verdict is an "and" over them, whatever the
// number of threads.
bool finalSetAlternates(Design& d, double delta, double nu)
{
    const int n = d.n;
    const int rows = (n + EXACT_ROWS_PER_CHUNK - 1) / EXACT_ROWS_PER_CHUNK;
    bool differ = false;
    if (d.pool) {
        ExactWeightsChunk weights{&d};
        d.pool->run(&exactWeightsTask, &weights, rows);
        differ = weights.differ.load();
    } else {
        exactWeightRows(d, 1, n + 1, &differ);
    }
    if (!differ) return unjudgedErrorsWithin(d, delta);

    // Two coincident abscissas (a product of 0, an infinite lambda*) can carry no alternation
    // but that of delta = 0.
    double* lambda = d.w.bestLambda;
    const int* exponent = d.w.bestExponent;
    const bool coincident = !std::all_of(lambda + 1, lambda + n + 1, [](double v) { return std::isfinite(v); });

    // Ordinates of one value c (delta = 0 on one desired value, most often 0): the interpolant is
    // the constant c whatever the weights, a cosine polynomial; its weighted error is checked
    // at every grid point.
    const int* e = d.w.extremal;
    const double* D = d.w.desired;
    const double* W = d.w.weights;
    const double c = d.w.ordinates[1];
    if (std::all_of(d.w.ordinates + 1, d.w.ordinates + n + 1, [c](double y) { return y == c; })) {
        if (coincident && delta != 0.0) return false;
        for (int l = 1; l <= d.G; ++l)
            if (!(std::fabs((c - D[l]) * W[l]) <= 1.0001 * delta)) return false;
        return true;
    }
    if (coincident) return false;

    // lambda*(k) = 2^-exponent(k) / mantissa(k), all scaled by 2^(smallest exponent), so that
    // the largest is below 2 in magnitude; the sums below and the interpolant do not change
    // under a common factor.
    const int smallest = *std::min_element(exponent + 1, exponent + n + 1);
    for (int k = 1; k <= n; ++k) lambda[k] = std::ldexp(lambda[k], smallest - exponent[k]);

    double numerator = 0.0;
    double denominator = 0.0;
    double sign = 1.0;
    for (int j = 1; j <= n; ++j) {
        numerator += lambda[j] * D[e[j]];
        denominator += sign * lambda[j] / W[e[j]];
        sign = -sign;
    }
    const double quotient = numerator / denominator;
    const double nuBest = quotient > 0.0 ? -1.0 : 1.0;
    const double deltaBest = -nuBest * quotient;
    const double tolerance = 1.0e-6 * delta;
    if (nuBest != nu || !(std::fabs(deltaBest - delta) <= tolerance)) return false;
    sign = nuBest;
    for (int j = 1; j <= n; ++j) {
        d.w.bestOrdinate[j] = D[e[j]] + sign * deltaBest / W[e[j]];
        sign = -sign;
    }

    if (d.pool) {
        // (The pool has computed every E(l) of this iteration: the workers only read them.)
        AgreementChunk agreement{&d, tolerance};
        const int chunks = (blockCount(d) + BLOCKS_PER_CHUNK - 1) / BLOCKS_PER_CHUNK;
        d.pool->run(&agreementTask, &agreement, chunks);
        return !agreement.apart.load();
    }
    return !errorsApart(d, 1, d.G, tolerance);
}

// ---- The exchange ------------------------------------------------------------------------

// The equal ripple through the extremal set: the deviation delta = sum lambda(j) D(e(j)) /
// sum (-1)^(j-1) lambda(j) / W(e(j)), taken positive, with nu the sign (-1 when the quotient
// is positive, +1 otherwise), and the ordinates y(j) = D(e(j)) + nu (-1)^(j-1) delta / W(e(j))
// the response takes at the extremal points. Returns delta.
double equalRipple(Design& d, double& nu)
{
    const int* e = d.w.extremal;
    const double* lambda = d.w.lagrange;
    double* y = d.w.ordinates;
    const double* D = d.w.desired;
    const double* W = d.w.weights;
    double numerator = 0.0;
    double denominator = 0.0;
    double sign = 1.0;
    for (int j = 1; j <= d.n; ++j) {
        const int l = e[j];
        numerator += lambda[j] * D[l];
        denominator += sign * lambda[j] / W[l];
        sign = -sign;
    }
    double delta = numerator / denominator;
    nu = 1.0;
    if (delta > 0.0) nu = -1.0;
    delta = -nu * delta;
    sign = nu;
    for (int j = 1; j <= d.n; ++j) {
        const int l = e[j];
        y[j] = D[l] + sign * delta / W[l];
        sign = -sign;
    }
    return delta;
}

enum class SearchOutcome {
    Moved,  // the set changed: another iteration
    Final,  // no point moved: the set is final
};

// Searches the grid for the new extremal set and moves e(1..n) onto it. The weighted error
// alternates in sign along the set, starting with -nu at e(1); a point is taken where
// sigma E(l), under the sign sigma it must have, rises above the level reached so far (delta
// to begin with), and the search then climbs on while the level keeps rising.
//   Each e(j) in turn looks up at e(j) + 1 and, when that is no higher, down at e(j) - 1;
//   while no point has moved yet, the look down goes on to where e(j-1) went, and a point
//   that gains nothing either way looks up beyond e(j) + 1 too (below e(j+1)).
//   After the last point, the grid below the first point is searched for an error above the
//   level at the last point, and the grid above the last point for one above the level at
//   the first (both by a factor 1.00001): a candidate below enters at the front and the set
//   shifts up, one above (it wins when both are found) enters at the back and the set
//   shifts down.
SearchOutcome searchExtrema(Design& d, double delta, double nu)
{
    const int n = d.n;
    const int r = d.r;
    const int G = d.G;
    int* e = d.w.extremal;

    int j = 1;                    // the extremal point being moved
    int klow = 0;                 // the search for e(j) stays above klow (where e(j-1) went) ...
    int kup = 0;                  // ... and below kup = e(j+1)
    int changes = 0;              // points moved so far
    int l = 0;                    // the grid point under test
    bool candidateBelow = false;  // an error beyond the set's levels lies below e(1) ...
    bool candidateAbove = false;  // ... or above e(n)
    int k1 = e[1];                // the lowest first point and the highest last point of the search
    int kn = e[n];
    double sigma = -nu;  // the sign the error has at the point being moved
    double sigma1 = 0.0;
    double v = 0.0;    // the level reached: sigma E of the best point so far
    double y1 = 0.0;   // the level at the first point
    double ynz = 0.0;  // the level at the last point
    // A point improves the level v under the sign sigma when sigma * E(l) > v; taking it
    // raises v to sigma * E(l).
    auto improves = [&](int point, int direction) {
        const double level = sigma * weightedError(d, point, direction);
        if (level > v) {
            v = level;
            return true;
        }
        return false;
    };

nextPoint:
    if (j == n + 1) ynz = v;
    if (j == n + 1) goto lookBelowFirst;
    if (j > n + 1) goto outsideClimbed;
    // Around e(j): the point above it first.
    kup = e[j + 1];
    l = e[j] + 1;
    sigma = -sigma;
    if (j == 2) y1 = v;
    v = delta;
    if (l < kup && improves(l, 1)) goto climbUp;
    goto lookDown;
climbUp:  // on up while the level rises; e(j) goes to the highest point of the climb
    for (++l; l < kup && improves(l, 1); ++l) {}
    e[j] = l - 1;
    klow = l - 1;
    ++j;
    ++changes;
    goto nextPoint;
lookDown:  // e(j) - 1, and while no point has moved yet on down to klow
    l = e[j] - 1;
    for (;;) {
        if (l <= klow) goto nothingBelow;
        if (improves(l, -1)) goto climbDown;
        if (changes > 0) goto keepPoint;
        --l;
    }
climbDown:  // on down while the level rises; e(j) goes to the lowest point of the climb
    for (--l; l > klow && improves(l, -1); --l) {}
    klow = e[j];
    e[j] = l + 1;
    ++j;
    ++changes;
    goto nextPoint;
nothingBelow:  // once a point has moved, e(j) stays (counted among the changes); before, look up further
    if (changes > 0) {
        klow = e[j];
        ++j;
        ++changes;
        goto nextPoint;
    }
    for (l = e[j] + 2; l < kup; ++l)
        if (improves(l, 1)) goto climbUp;
    goto keepPoint;
keepPoint:  // e(j) stays where it is
    klow = e[j];
    ++j;
    goto nextPoint;
lookBelowFirst:  // after the last point: a candidate below the first one
    k1 = std::min(k1, e[1]);
    kn = std::max(kn, e[n]);
    sigma1 = sigma;
    sigma = -nu;
    kup = k1;
    v = ynz * 1.00001;
    candidateBelow = true;
    for (l = 1; l < kup; ++l) {
        if (improves(l, 1)) {
            j = n + 1;
            goto climbUp;
        }
    }
    candidateBelow = false;
    goto lookAboveLast;
outsideClimbed:  // the climb from a candidate outside the set has ended in e(n + 1)
    if (candidateAbove) goto takeAboveLast;
    if (v > y1) y1 = v;
    k1 = e[n + 1];
lookAboveLast:  // a candidate above the last point, higher than the level at the first one
    klow = kn;
    sigma = -sigma1;
    v = y1 * 1.00001;
    for (l = G; l > klow; --l) {
        if (improves(l, -1)) {
            j = n + 1;
            candidateAbove = true;
            goto climbDown;
        }
    }
    if (!candidateBelow) goto finishSearch;
    // take the candidate below the first point: shift the set up and put it first
    for (int i = r; i >= 1; --i) e[i + 1] = e[i];
    e[1] = k1;
    return SearchOutcome::Moved;
finishSearch:
    return changes > 0 ? SearchOutcome::Moved : SearchOutcome::Final;
takeAboveLast:  // take the candidate above the last point: shift the set down and put it last
    kn = e[n + 1];
    for (int i = 1; i <= r; ++i) e[i] = e[i + 1];
    e[n] = kn;
    return SearchOutcome::Moved;
}

// Runs the exchange iterations on the set in e(1..n). Returns REMEZ_OK when the set is final
// (no change in an iteration) and carries an equal ripple (finalSetAlternates), or when 25
// iterations are done; REMEZ_NO_CONVERGENCE when the deviation of an iteration falls below
// that of the one before, or when the final set fails that check.
int remezExchange(Design& d)
{
    const int n = d.n;
    const int G = d.G;
    int* e = d.w.extremal;
    double* x = d.w.abscissas;

    d.m = (d.r - 1) / 15 + 1;
    double deltaPrevious = -1.0;
    int iterationCount = 0;
    const int blocks = blockCount(d);
    for (int l = 0; l <= G + 1; ++l) d.w.pointIteration[l] = 0;

    for (;;) {
        // The iteration count, with the stop index G + 1 above the set.
        e[n + 1] = G + 1;
        ++iterationCount;
        if (iterationCount > ITERATION_LIMIT) {
            d.stoppedAtLimit = true;
            return REMEZ_OK;
        }
        d.iteration = iterationCount;

        // The interpolation through the set: abscissas, barycentric weights, deviation, ordinates.
        for (int j = 1; j <= n; ++j) x[j] = d.w.gridCosine[e[j]];
        computeLagrange(d);
        double nu = 1.0;
        const double delta = equalRipple(d, nu);
        if (delta < deltaPrevious) return REMEZ_NO_CONVERGENCE;
        deltaPrevious = delta;

        // The weighted errors: with worker threads the whole grid now; otherwise the neighbours
        // of the set now and the rest block by block as the search reaches it.
        if (d.pool) {
            const int chunks = (blocks + BLOCKS_PER_CHUNK - 1) / BLOCKS_PER_CHUNK;
            d.pool->run(&errorChunkTask, &d, chunks);
        } else {
            computeNeighbourErrors(d);
        }

        if (searchExtrema(d, delta, nu) == SearchOutcome::Final)
            return finalSetAlternates(d, delta, nu) ? REMEZ_OK : REMEZ_NO_CONVERGENCE;
    }
}

// ---- Cosine coefficients of the final response --------------------------------------------

struct TransformContext {
    Design* design;
    int chunkSize;
};

// alpha(j) = A(1) + 2 sum_{k=1}^{r-1} A(k+1) cos(k phi_j), phi_j = 2 pi (j - 1) / cn, with
// cos(k phi_j) read from the table as cos(2 pi m / cn), m = k (j - 1) reduced modulo cn.
void transformRows(Design& d, int firstRow, int endRow)
{
    const int r = d.r;
    const int cn = 2 * r - 1;
    const double* A = d.w.samples;
    const double* table = d.w.cosineTable;
    for (int j = firstRow; j < endRow; ++j) {
        const int stepIndex = j - 1;
        int m = 0;
        double sum = 0.0;
        for (int k = 1; k <= r - 1; ++k) {
            m += stepIndex;
            if (m >= cn) m -= cn;
            sum += A[k + 1] * table[m];
        }
        d.w.alpha[j] = A[1] + 2.0 * sum;
    }
}

void transformChunkTask(void* context, int chunk)
{
    TransformContext& c = *static_cast<TransformContext*>(context);
    const int first = 1 + chunk * c.chunkSize;
    transformRows(*c.design, first, std::min(c.design->r + 1, first + c.chunkSize));
}

struct SampleContext {
    Design* design;
    int count;
};

constexpr int SAMPLE_BLOCKS_PER_CHUNK = 8;

void sampleChunkTask(void* context, int chunk)
{
    SampleContext& c = *static_cast<SampleContext*>(context);
    const Design& d = *c.design;
    double response[REMEZ_BLOCK];
    const int first = chunk * SAMPLE_BLOCKS_PER_CHUNK * REMEZ_BLOCK;
    const int end = std::min(c.count, first + SAMPLE_BLOCKS_PER_CHUNK * REMEZ_BLOCK);
    for (int s = first; s < end; s += REMEZ_BLOCK) {
        if (s + REMEZ_BLOCK <= c.count) {
            interpolatedResponseBlock(d.w.sampleCosine + s, d.w.abscissas, d.w.lagrange, d.w.ordinates, d.n, response);
            for (int b = 0; b < REMEZ_BLOCK; ++b) d.w.samples[d.w.sampleIndex[s + b]] = response[b];
        } else {
            for (int i = s; i < c.count; ++i)
                d.w.samples[d.w.sampleIndex[i]] =
                    interpolatedResponse(d.w.sampleCosine[i], d.w.abscissas, d.w.lagrange, d.w.ordinates, d.n);
        }
    }
}

// The change of variable that spreads the grid's abscissas over [-1, 1] before the response
// is sampled: x' = aa x + bb, aa = 2 / (c1 - c2), bb = -(c1 + c2) / (c1 - c2), with c1 and c2
// the abscissas cos(2 pi f) of the first and last grid points. None (skip) when the grid
// spans from below 0.01 to above 0.5, or r <= 3.
struct VariableChange {
    bool skip = true;
    double aa = 0.0;
    double bb = 0.0;
};

VariableChange variableChange(const Design& d)
{
    VariableChange c;
    c.skip = (d.w.grid[1] < 0.01 && d.w.grid[d.G] > 0.5) || d.r <= 3;
    if (!c.skip) {
        const double c1 = d.w.gridCosine[1];
        const double c2 = d.w.gridCosine[d.G];
        c.aa = 2.0 / (c1 - c2);
        c.bb = -(c1 + c2) / (c1 - c2);
    }
    return c;
}

// The samples A(1..r) of the response at r abscissas equally spaced in angle, 2 pi (j - 1) /
// (2r - 1), in the changed variable: walking along the extremal abscissas (x(n + 1) = -2 the
// stop value), a sample within 1e-6 of an abscissa takes its ordinate, any other is
// interpolated at ft, the frequency whose (changed) abscissa is xt. The walk depends only on
// xt and the abscissas, so the interpolations are collected and evaluated afterwards, in blocks.
void sampleResponse(Design& d, const VariableChange& change)
{
    const int r = d.r;
    const int n = d.n;
    double* x = d.w.abscissas;
    const double* y = d.w.ordinates;
    double* A = d.w.samples;
    x[n + 1] = -2.0;
    const double delta = 1.0 / (2 * r - 1);
    int sampleCount = 0;
    int l = 1;
    for (int j = 1; j <= r; ++j) {
        double ft = (j - 1) * delta;
        double xt = std::cos(TWO_PI * ft);
        if (!change.skip) {
            xt = (xt - change.bb) / change.aa;
            // Rounding can put xt a unit or so outside [-1, 1]; arccos is taken at the bound.
            ft = std::acos(std::clamp(xt, -1.0, 1.0)) / TWO_PI;
        }
        for (;;) {
            const double xe = x[l];
            // l = n + 1 holds the stop value -2; it also ends the walk for an xt that is not a number.
            if (xt > xe || l == n + 1) {
                if (xt - xe < 1.0e-6) {
                    A[j] = y[l];
                } else {
                    d.w.sampleIndex[sampleCount] = j;
                    d.w.sampleCosine[sampleCount] = std::cos(TWO_PI * ft);
                    ++sampleCount;
                }
                break;
            }
            if (xe - xt < 1.0e-6) {
                A[j] = y[l];
                break;
            }
            ++l;
        }
        if (l > 1) --l;
    }
    SampleContext sc{&d, sampleCount};
    const int sampleChunks = (sampleCount + SAMPLE_BLOCKS_PER_CHUNK * REMEZ_BLOCK - 1) /
                             (SAMPLE_BLOCKS_PER_CHUNK * REMEZ_BLOCK);
    if (d.pool) d.pool->run(&sampleChunkTask, &sc, sampleChunks);
    else
        for (int c = 0; c < sampleChunks; ++c) sampleChunkTask(&sc, c);
}

// The cosine coefficients alpha(1..r) of the samples by the inverse transform (transformRows),
// scaled by 1 / cn for alpha(1) and 2 / cn for the others, cn = 2r - 1.
void inverseTransform(Design& d)
{
    const int r = d.r;
    const int cn = 2 * r - 1;
    double* alpha = d.w.alpha;
    for (int m = 0; m < cn; ++m) d.w.cosineTable[m] = std::cos(static_cast<double>(m) * TWO_PI / cn);
    if (d.pool) {
        TransformContext tc{&d, 16};
        d.pool->run(&transformChunkTask, &tc, (r + tc.chunkSize - 1) / tc.chunkSize);
    } else {
        transformRows(d, 1, r + 1);
    }
    for (int j = 2; j <= r; ++j) alpha[j] = 2.0 * alpha[j] / cn;
    alpha[1] = alpha[1] / cn;
}

// Back from the changed variable x' = aa x + bb to x = cos(2 pi f): the Chebyshev series
// sum alpha(k) T_(k-1)(x') rewritten as one in x, its coefficients built up in p with those of
// the step before in q (the samples' storage is the scratch). Nothing to do without a change.
void undoVariableChange(Design& d, VariableChange change)
{
    if (change.skip) return;
    const int r = d.r;
    double* alpha = d.w.alpha;
    double* A = d.w.samples;
    double* p = d.w.p;
    double* q = d.w.q;
    double& aa = change.aa;
    double& bb = change.bb;
    p[1] = 2.0 * alpha[r] * bb + alpha[r - 1];
    p[2] = 2.0 * aa * alpha[r];
    q[1] = alpha[r - 2] - alpha[r];
    for (int j = 2; j <= r - 1; ++j) {
        if (j == r - 1) {
            aa = 0.5 * aa;
            bb = 0.5 * bb;
        }
        p[j + 1] = 0.0;
        for (int k = 1; k <= j; ++k) {
            A[k] = p[k];
            p[k] = 2.0 * bb * A[k];
        }
        p[2] = p[2] + 2.0 * aa * A[1];
        for (int k = 1; k <= j - 1; ++k) p[k] = p[k] + q[k] + aa * A[k + 1];
        for (int k = 3; k <= j + 1; ++k) p[k] = p[k] + aa * A[k - 1];
        if (j != r - 1) {
            for (int k = 1; k <= j; ++k) q[k] = -A[k];
            q[1] = q[1] + alpha[r - 1 - j];
        }
    }
    for (int j = 1; j <= r; ++j) alpha[j] = p[j];
}

// The cosine coefficients alpha(1..r) of the final response: sampled, transformed, taken
// back from the changed variable; alpha(r + 1) and alpha(r + 2) are cleared for r <= 3.
void computeCoefficients(Design& d)
{
    const VariableChange change = variableChange(d);
    sampleResponse(d, change);
    inverseTransform(d);
    undoVariableChange(d, change);
    if (d.r <= 3) {
        d.w.alpha[d.r + 1] = 0.0;
        d.w.alpha[d.r + 2] = 0.0;
    }
}

// ---- Impulse response and the entry points -----------------------------------------------

// Half of the impulse response from the cosine coefficients; false if any value is not finite.
// Ten times the largest desired amplitude plus the largest deviation: no coefficient of a
// design may exceed it. Every |h(k)| is at most the largest |A(f)| over 0 ... 0.5, and a design
// holds A within its deviation of the desired values wherever a band lies, so a coefficient far
// above them means that A ran away where no band holds it (an extremal set crowded into a narrow
// band, whose interpolant grows without bound outside it) or that rounding ruled the exchange
// (desired values so small, a denormal among them, that the equal ripple is noise).
double coefficientBound(int bandCount, const double* desired, const double* deviations)
{
    double amplitude = 0.0;
    double deviation = 0.0;
    for (int b = 0; b < bandCount; ++b) {
        amplitude = std::max(amplitude, std::fabs(desired[b]));
        deviation = std::max(deviation, deviations[b]);
    }
    return 10.0 * (amplitude + deviation);
}

// The coefficients from the cosine coefficients alpha: false, with nothing to write, when one
// is not finite or exceeds `bound` in magnitude.
bool computeHalfResponse(Design& d, double bound)
{
    const int r = d.r;
    const double* alpha = d.w.alpha;
    double* H = d.w.half;
    if (d.length % 2 == 1) {
        for (int j = 1; j <= r - 1; ++j) H[j] = 0.5 * alpha[r + 1 - j];
        H[r] = alpha[1];
    } else {
        H[1] = 0.25 * alpha[r];
        for (int j = 2; j <= r - 1; ++j) H[j] = 0.25 * (alpha[r + 1 - j] + alpha[r + 2 - j]);
        H[r] = 0.5 * alpha[1] + 0.25 * alpha[2];
    }
    for (int j = 1; j <= r; ++j)
        if (!(std::fabs(H[j]) <= bound))  // also false for a value that is not a number
            return false;
    return true;
}

// Threads for a design of the given work per iteration, `threads` the caller's count (0: the
// process's budget). On one thread the search computes only the errors it visits (about half
// the grid); threads compute all of it, so two threads do the single thread's work each and
// gain nothing (a 4001-tap design: 355 ms on one, 466 ms on two), while three pay from about
// 4e6 pairs (1001 taps: 19 ms on one, 14 ms on three; 4001 taps: 355 and 309 ms), each thread
// with at least half a million pairs per iteration.
int threadsFor(double pairsPerIteration, int threads)
{
    if (threads > 64) threads = 64;
    if (threads <= 0) threads = processThreadBudget();
    if (threads <= 1 || pairsPerIteration < PARALLEL_PAIRS) return 1;
    const int useful = static_cast<int>(pairsPerIteration / 0.5e6);
    threads = std::min({threads, useful, RemezWorkerPool::MAX_THREADS});
    return threads >= 3 ? threads : 1;
}

enum class Storage { Fixed, Large };

// The input ranges of remez.h: 1 to 8 bands, 3 to 8190 coefficients, a density of 16, 32 or 64,
// finite desired values, positive finite deviations, and edges within 0 ... 0.5 that ascend: a
// band may be a single frequency (low edge = high edge), but each band must begin above the end
// of the one before. Bands that touch or overlap would put two grid points on one frequency
// with different desired values, which no response can interpolate.
bool inputsUsable(int bandCount, int length, const double* edges, const double* desired, const double* deviations,
                  const double* coefficients, int gridDensity)
{
    if (bandCount < 1 || bandCount > BAND_LIMIT || length < 3 || length > LENGTH_LIMIT) return false;
    if (gridDensity != 16 && gridDensity != 32 && gridDensity != 64) return false;
    if (!edges || !desired || !deviations || !coefficients) return false;
    for (int b = 0; b < bandCount; ++b) {
        const double low = edges[2 * b];
        const double high = edges[2 * b + 1];
        // Written so that a value that is not a number fails every test.
        if (!(low >= 0.0 && low <= high && high <= 0.5)) return false;
        if (b > 0 && !(low > edges[2 * b - 1])) return false;
        if (!std::isfinite(desired[b]) || !std::isfinite(deviations[b]) || !(deviations[b] > 0.0)) return false;
    }
    return true;
}

RemezResult design(Storage storage, int bandCount, int length, const double* edges, const double* desired,
                   const double* deviations, double* coefficients, int gridDensity, int threadRequest)
{
    RemezResult info;
    const auto failed = [&info](int code) {
        info.code = code;
        return info;
    };
    if (!inputsUsable(bandCount, length, edges, desired, deviations, coefficients, gridDensity))
        return failed(REMEZ_NO_CONVERGENCE);
    // The fixed variant's storage holds 49 coefficients at the largest density.
    if (storage == Storage::Fixed && length > FIXED_LENGTH_LIMIT) return failed(REMEZ_NO_MEMORY);

    Design d;
    d.bandCount = bandCount;
    d.length = length;
    d.density = gridDensity;
    const Sizes sizes = sizesFor(length, gridDensity);
    d.r = sizes.r;
    d.n = sizes.n;

    // Band weights, (largest deviation) / (own deviation) when all weights are below 1.0E10.
    double smallest = 1.0e10;
    for (int b = 0; b < bandCount; ++b) {
        const double weight = 1.0 / deviations[b];
        if (weight < smallest) smallest = weight;
    }

    const std::size_t bytes = bytesFor(sizes);
    unsigned char* base = nullptr;
    // The fixed variant's one storage is used by one design at a time; designs of it on
    // several threads take turns.
    std::unique_lock<std::mutex> fixedInUse;
    if (storage == Storage::Fixed) {
        fixedInUse = std::unique_lock<std::mutex>(fixedStorageMutex());
        base = fixedStorage();
        if (!base || bytes > fixedCapacity()) return failed(REMEZ_NO_MEMORY);
    } else {
        base = obtainStorage(bytes);
        if (!base) return failed(REMEZ_NO_MEMORY);
    }
    layOut(sizes, base, &d.w);
    if (!buildGrid(d, edges, desired, deviations, smallest, sizes.gridCapacity)) {
        if (storage == Storage::Large) releaseStorage(base);
        return failed(REMEZ_NO_MEMORY);
    }
    info.gridPoints = d.G;
    info.extremalPoints = d.n;
    info.workspaceBytes = static_cast<long long>(storage == Storage::Fixed ? fixedCapacity() : bytes);

    int result = REMEZ_NO_CONVERGENCE;
    if (d.G >= 1) {
        RemezWorkerPool pool;
        const int threads = storage == Storage::Large ? threadsFor(static_cast<double>(d.G) * d.n, threadRequest) : 1;
        if (threads > 1 && pool.start(threads) > 1) d.pool = &pool;
        info.threads = d.pool ? pool.threadCount() : 1;
        result = remezExchange(d);
        info.iterations = std::min(d.iteration, ITERATION_LIMIT);
        info.stoppedAtLimit = d.stoppedAtLimit;
        if (result == REMEZ_OK) {
            info.extremalFrequencies.resize(static_cast<std::size_t>(d.n));
            for (int j = 1; j <= d.n; ++j) info.extremalFrequencies[j - 1] = d.w.grid[d.w.extremal[j]];
            computeCoefficients(d);
            if (computeHalfResponse(d, coefficientBound(bandCount, desired, deviations))) {
                for (int k = 1; k <= d.r; ++k) {
                    coefficients[k - 1] = d.w.half[k];
                    coefficients[length - k] = d.w.half[k];
                }
            } else {
                result = REMEZ_NO_CONVERGENCE;
            }
        }
        pool.stop();
    }
    info.floorCount = d.floorCount;
    if (storage == Storage::Large) releaseStorage(base);
    info.code = result;
    return info;
}

}  // namespace

RemezResult remezDesignFixed(int bandCount, int length, const double* edges, const double* desired,
                             const double* deviations, double* coefficients, int gridDensity)
{
    return design(Storage::Fixed, bandCount, length, edges, desired, deviations, coefficients, gridDensity, 1);
}

RemezResult remezDesignLarge(int bandCount, int length, const double* edges, const double* desired,
                             const double* deviations, double* coefficients, int gridDensity, int threads)
{
    return design(Storage::Large, bandCount, length, edges, desired, deviations, coefficients, gridDensity, threads);
}

void remezFailNextAllocation() { failNextAllocation.store(true); }
