// The block kernels of the exchange (fir/remez_kernels.h) against a scalar evaluation of their
// formulas, written below on the kernels' own inputs: every lane of a block must give the bits
// of its point evaluated alone, the order of summation kept. The engine mixes the block, quad
// and scalar forms at will (neighbours of the extremal set in scattered blocks, runs of four
// where the search walks, the whole grid in blocks on worker threads), which changes no bit of
// a design only when each lane is that scalar evaluation. Only the clone of the kernels that
// this processor runs is reached.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fir/remez_kernels.h"

namespace {

// A value no kernel writes, to see every lane stored.
constexpr double UNWRITTEN = -12345.678;

// A(xf) = (sum mu(j) y(j)) / (sum mu(j)), mu(j) = lambda(j) / (xf - x(j)), j = 1..n, summed
// in the order of j.
double scalarResponse(double xf, const std::vector<double>& x, const std::vector<double>& lambda,
                      const std::vector<double>& y, int n)
{
    double numerator = 0.0;
    double denominator = 0.0;
    for (int j = 1; j <= n; ++j) {
        const double mu = lambda[j] / (xf - x[j]);
        denominator = denominator + mu;
        numerator = numerator + mu * y[j];
    }
    return numerator / denominator;
}

// 1 / P, P = product over j != k of 2 (x(k) - x(j)), the factors taken in m passes
// (j = i, i + m, ... for i = 1..m); a product below 1e-5 in magnitude is taken as 1e-5, counted.
double scalarWeight(const std::vector<double>& x, int k, int n, int m, int* floors)
{
    double product = 1.0;
    for (int i = 1; i <= m; ++i)
        for (int j = i; j <= n; j += m)
            if (j != k) product = product * (2.0 * (x[k] - x[j]));
    if (std::fabs(product) < 1.0e-5) {
        product = 1.0e-5;
        ++*floors;
    }
    return 1.0 / product;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The kernels' NaN at an abscissa of the set is "no improvement" to the search, whatever its bits.
bool sameValue(double a, double b) { return sameBits(a, b) || (std::isnan(a) && std::isnan(b)); }

// Abscissas x(1..n) = cos(2 pi f), f ascending in 0 .. 0.5 as an extremal set lies; with
// `crowded`, pairs of frequencies 1e-9 apart and one repeated, whose products fall below the floor.
std::vector<double> abscissas(std::mt19937& random, int n, bool crowded)
{
    std::vector<double> f(static_cast<size_t>(n));
    for (double& v : f) v = std::uniform_real_distribution<double>(0.0, 0.5)(random);
    std::sort(f.begin(), f.end());
    if (crowded && n >= 4) {
        f[1] = f[0] + 1e-9;
        f[n - 1] = f[n - 2];
    }
    std::vector<double> x(static_cast<size_t>(n) + 1, 0.0);
    for (int j = 1; j <= n; ++j) x[j] = std::cos(2.0 * M_PI * f[j - 1]);
    return x;
}

struct Set {
    std::vector<double> x, lambda, y;  // indexed 1..n
    int n = 0;
    int m = 1;
};

// A set of n points as an iteration has it: m as the exchange takes it for r = n - 1.
Set setOf(std::mt19937& random, int n, bool crowded)
{
    Set s;
    s.n = n;
    s.m = (n - 2) / 15 + 1;
    s.x = abscissas(random, n, crowded);
    s.lambda.assign(static_cast<size_t>(n) + 1, 0.0);
    s.y.assign(static_cast<size_t>(n) + 1, 0.0);
    int floors = 0;
    for (int k = 1; k <= n; ++k) s.lambda[k] = scalarWeight(s.x, k, n, s.m, &floors);
    for (int j = 1; j <= n; ++j) s.y[j] = std::uniform_real_distribution<double>(-0.1, 1.1)(random);
    return s;
}

// Eight abscissas to evaluate at: anywhere in [-1, 1], one unit beside an x(j), and x(j) itself.
std::vector<double> evaluationPoints(std::mt19937& random, const Set& s)
{
    std::vector<double> at(REMEZ_BLOCK);
    for (double& v : at) v = std::uniform_real_distribution<double>(-1.0, 1.0)(random);
    const int j = std::uniform_int_distribution<int>(1, s.n)(random);
    at[std::uniform_int_distribution<int>(0, REMEZ_BLOCK - 1)(random)] = std::nextafter(s.x[j], 2.0);
    if (std::uniform_int_distribution<int>(0, 3)(random) == 0)
        at[std::uniform_int_distribution<int>(0, REMEZ_BLOCK - 1)(random)] = s.x[j];
    return at;
}

const int SET_SIZES[] = {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 18, 31, 33, 64, 101, 257, 1002};

TEST(ResponseKernels, EveryLaneOfABlockAndOfAQuadIsItsPointEvaluatedAlone)
{
    std::mt19937 random(5);
    int atAbscissa = 0;
    for (int n : SET_SIZES) {
        for (bool crowded : {false, true}) {
            for (int trial = 0; trial < 40; ++trial) {
                const Set s = setOf(random, n, crowded);
                const std::vector<double> at = evaluationPoints(random, s);
                std::vector<double> block(REMEZ_BLOCK + 1, UNWRITTEN), quad(5, UNWRITTEN);
                interpolatedResponseBlock(at.data(), s.x.data(), s.lambda.data(), s.y.data(), n, block.data());
                interpolatedResponseQuad(at.data() + trial % 5, s.x.data(), s.lambda.data(), s.y.data(), n,
                                         quad.data());
                const std::string what = "n " + std::to_string(n) + (crowded ? " crowded" : "") + ", trial " +
                                         std::to_string(trial);
                for (int b = 0; b < REMEZ_BLOCK; ++b) {
                    const double alone = scalarResponse(at[b], s.x, s.lambda, s.y, n);
                    atAbscissa += std::isnan(alone);
                    EXPECT_TRUE(sameValue(block[b], alone))
                        << what << ", lane " << b << ": " << block[b] << " and " << alone;
                    EXPECT_TRUE(
                        sameValue(interpolatedResponse(at[b], s.x.data(), s.lambda.data(), s.y.data(), n), alone))
                        << what << ", scalar form at lane " << b;
                }
                for (int b = 0; b < 4; ++b)
                    EXPECT_TRUE(sameValue(quad[b], scalarResponse(at[trial % 5 + b], s.x, s.lambda, s.y, n)))
                        << what << ", quad lane " << b;
                EXPECT_TRUE(sameBits(block[REMEZ_BLOCK], UNWRITTEN)) << what << ": written past the block";
                EXPECT_TRUE(sameBits(quad[4], UNWRITTEN)) << what << ": written past the quad";
            }
        }
    }
    EXPECT_GT(atAbscissa, 0);  // the point on an abscissa of the set was met
}

TEST(LagrangeKernel, EveryLaneOfABlockIsItsWeightFormedAloneWithTheSameFloors)
{
    std::mt19937 random(11);
    int floorsSeen = 0;
    for (int n : SET_SIZES) {
        if (n < REMEZ_BLOCK) continue;
        for (bool crowded : {false, true}) {
            const Set s = setOf(random, n, crowded);
            // The exchange's stride for this set, and strides on either side of it.
            for (int m : {s.m, 1, 2, 3, 7}) {
                if (m > n) continue;
                // Every start the contract allows: the engine's 1, 9, 17, ... and those between.
                for (int k0 = 1; k0 + REMEZ_BLOCK - 1 <= n; ++k0) {
                    std::vector<double> lambda(static_cast<size_t>(n) + 2, UNWRITTEN);
                    int blockFloors = 0;
                    lagrangeCoefficientBlock(s.x.data(), k0, n, m, lambda.data(), &blockFloors);
                    int aloneFloors = 0;
                    const std::string what = "n " + std::to_string(n) + (crowded ? " crowded" : "") + ", m " +
                                             std::to_string(m) + ", k0 " + std::to_string(k0);
                    for (int k = 1; k <= n + 1; ++k) {
                        if (k < k0 || k >= k0 + REMEZ_BLOCK) {
                            EXPECT_TRUE(sameBits(lambda[k], UNWRITTEN)) << what << ": lambda(" << k << ") written";
                            continue;
                        }
                        const double alone = scalarWeight(s.x, k, n, m, &aloneFloors);
                        EXPECT_TRUE(sameBits(lambda[k], alone))
                            << what << ", lambda(" << k << ") " << lambda[k] << " and " << alone;
                        int scalarFloors = 0;
                        EXPECT_TRUE(sameBits(lagrangeCoefficient(s.x.data(), k, n, m, &scalarFloors), alone))
                            << what << ", scalar form at k " << k;
                    }
                    EXPECT_EQ(blockFloors, aloneFloors) << what;
                    floorsSeen += aloneFloors;
                }
            }
        }
    }
    EXPECT_GT(floorsSeen, 0);  // the floor was reached
}

}  // namespace
