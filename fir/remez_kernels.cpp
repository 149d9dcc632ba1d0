#include "fir/remez_kernels.h"

#include <cmath>
#include <cstring>

// The block kernels are built twice, for AVX2 and for the baseline instruction set, and the
// loader picks the one the processor runs. Only +, -, * and / appear in them, and with
// contraction switched off each is rounded as IEEE 754 prescribes on either instruction set,
// so both builds give the same bits. No function of the mathematics library is called here.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define REMEZ_KERNEL __attribute__((target_clones("avx2", "default"), optimize("tree-vectorize")))
#else
#define REMEZ_KERNEL
#endif

double interpolatedResponse(double xf, const double* x, const double* lambda, const double* y, int n)
{
    double numerator = 0.0;
    double denominator = 0.0;
    for (int j = 1; j <= n; ++j) {
        const double mu = lambda[j] / (xf - x[j]);
        denominator += mu;
        numerator += mu * y[j];
    }
    return numerator / denominator;
}

namespace {
// Four doubles side by side; each lane is computed with the scalar operations of one point.
typedef double Lanes __attribute__((vector_size(4 * sizeof(double))));
static_assert(REMEZ_BLOCK == 8, "the block kernels hold two vectors of four lanes");

// (Passed by reference: a vector in a register would make the two builds call differently.)
inline void loadLanes(Lanes& v, const double* from) { std::memcpy(&v, from, sizeof v); }

inline void storeLanes(double* to, const Lanes& v) { std::memcpy(to, &v, sizeof v); }
}  // namespace

REMEZ_KERNEL
void interpolatedResponseBlock(const double* xf, const double* x, const double* lambda, const double* y, int n,
                               double* response)
{
    Lanes at0;
    Lanes at1;
    loadLanes(at0, xf);
    loadLanes(at1, xf + 4);
    Lanes numerator0 = {0.0, 0.0, 0.0, 0.0};
    Lanes numerator1 = numerator0;
    Lanes denominator0 = numerator0;
    Lanes denominator1 = numerator0;
    for (int j = 1; j <= n; ++j) {
        const double xj = x[j];
        const double lj = lambda[j];
        const double yj = y[j];
        const Lanes mu0 = lj / (at0 - xj);
        const Lanes mu1 = lj / (at1 - xj);
        denominator0 += mu0;
        denominator1 += mu1;
        numerator0 += mu0 * yj;
        numerator1 += mu1 * yj;
    }
    const Lanes response0 = numerator0 / denominator0;
    const Lanes response1 = numerator1 / denominator1;
    storeLanes(response, response0);
    storeLanes(response + 4, response1);
}

REMEZ_KERNEL
void interpolatedResponseQuad(const double* xf, const double* x, const double* lambda, const double* y, int n,
                              double* response)
{
    Lanes at;
    loadLanes(at, xf);
    Lanes numerator = {0.0, 0.0, 0.0, 0.0};
    Lanes denominator = numerator;
    for (int j = 1; j <= n; ++j) {
        const double lj = lambda[j];
        const Lanes mu = lj / (at - x[j]);
        denominator += mu;
        numerator += mu * y[j];
    }
    const Lanes quotient = numerator / denominator;
    storeLanes(response, quotient);
}

namespace {
constexpr double LAGRANGE_FLOOR = 1.0e-5;
}

double lagrangeCoefficient(const double* x, int k, int n, int m, int* floorCount)
{
    const double xk = x[k];
    double product = 1.0;
    for (int i = 1; i <= m; ++i)
        for (int j = i; j <= n; j += m)
            if (j != k) product = product * (2.0 * (xk - x[j]));
    if (std::fabs(product) < LAGRANGE_FLOOR) {
        product = LAGRANGE_FLOOR;
        ++*floorCount;
    }
    return 1.0 / product;
}

REMEZ_KERNEL
void lagrangeCoefficientBlock(const double* x, int k0, int n, int m, double* lambda, int* floorCount)
{
    // Lane b holds the product of k = k0 + b. Every lane takes the factors in the same order
    // of j; the factor j = k is replaced by 1.0, which leaves the product unchanged bit for bit.
    Lanes xk0;
    Lanes xk1;
    loadLanes(xk0, x + k0);
    loadLanes(xk1, x + k0 + 4);
    const double k = static_cast<double>(k0);
    const Lanes kIndex0 = {k, k + 1.0, k + 2.0, k + 3.0};
    const Lanes kIndex1 = kIndex0 + 4.0;
    const Lanes one = {1.0, 1.0, 1.0, 1.0};
    Lanes product0 = one;
    Lanes product1 = one;
    for (int i = 1; i <= m; ++i) {
        for (int j = i; j <= n; j += m) {
            const double xj = x[j];
            const double jIndex = static_cast<double>(j);
            const Lanes factor0 = 2.0 * (xk0 - xj);
            const Lanes factor1 = 2.0 * (xk1 - xj);
            product0 = product0 * (kIndex0 == jIndex ? one : factor0);
            product1 = product1 * (kIndex1 == jIndex ? one : factor1);
        }
    }
    double product[REMEZ_BLOCK];
    storeLanes(product, product0);
    storeLanes(product + 4, product1);
    for (int b = 0; b < REMEZ_BLOCK; ++b) {
        double p = product[b];
        if (std::fabs(p) < LAGRANGE_FLOOR) {
            p = LAGRANGE_FLOOR;
            ++*floorCount;
        }
        lambda[k0 + b] = 1.0 / p;
    }
}
