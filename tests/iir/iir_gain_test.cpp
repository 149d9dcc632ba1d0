// The gain normalization holds for the coefficients as delivered: their response at the
// reference frequency, evaluated in quadruple precision, is the target even where the
// poles crowd the reference frequency and the denominator's sum there cancels to a small
// fraction of its terms. What remains is the rounding of the scaled numerator itself,
// eps times the numerator's own cancellation at that frequency.

#include <gtest/gtest.h>

#include <cmath>

#include "iir/iir_case_names.h"
#include "iir/iir_design.h"
#include "support/case_names.h"

namespace {

using Quad = __float128;

struct GainCase {
    const char* what;
    IirPrototype kind;
    IirShape shape;
    int16_t order;
    double passEdge, otherPassEdge, stopEdge;
    double target;  // |H| at the reference frequency
};
void PrintTo(const GainCase& c, std::ostream* os) { *os << c.what; }

// |B(z)/A(z)| at z = 1 or z = -1 in quadruple precision, and the condition number
// sum |b| / |B(z)| of the numerator there.
double realGain(const double* b, const double* a, int n, bool atNyquist, double& numeratorCondition)
{
    Quad sb = 0, sa = 0, size = 0;
    for (int i = 0; i <= n; ++i) {
        const Quad sign = (atNyquist && i % 2 == 1) ? -1 : 1;
        sb += sign * static_cast<Quad>(b[i]);
        sa += sign * static_cast<Quad>(a[i]);
        size += static_cast<Quad>(std::fabs(b[i]));
    }
    numeratorCondition = static_cast<double>(size / (sb < 0 ? -sb : sb));
    return static_cast<double>(sb / sa);
}

class ReferenceGain : public testing::TestWithParam<GainCase> {};

TEST_P(ReferenceGain, HoldsForTheStoredCoefficients)
{
    const GainCase& c = GetParam();
    double a[25], b[25];
    int16_t n = 0;
    ASSERT_EQ(iirDesign(c.kind, c.shape, c.order, 0.4455, 1.0, c.passEdge, c.otherPassEdge, c.stopEdge, &n, a, b),
              IIR_OK);
    double condition = 0.0;
    const double g = std::fabs(realGain(b, a, n, c.shape == HIGH_PASS, condition));
    EXPECT_NEAR(g / c.target, 1.0, 1e-14 + 4e-16 * condition) << c.what << ", numerator condition " << condition;
}

const double EVEN_RIPPLE = std::pow(10.0, -0.4455 / 20.0);

INSTANTIATE_TEST_SUITE_P(
    CrowdedPoles, ReferenceGain,
    testing::Values(GainCase{"Chebyshev low pass n 12 at 0.05", CHEBYSHEV, LOW_PASS, 12, 0.05, 0, 0, EVEN_RIPPLE},
                    GainCase{"Chebyshev low pass n 11 at 0.05", CHEBYSHEV, LOW_PASS, 11, 0.05, 0, 0, 1.0},
                    GainCase{"Butterworth low pass n 16 at 0.04", BUTTERWORTH, LOW_PASS, 16, 0.04, 0, 0, 1.0},
                    GainCase{"elliptic low pass n 12 at 0.05", ELLIPTIC, LOW_PASS, 12, 0.05, 0, 0.06, EVEN_RIPPLE},
                    GainCase{"Chebyshev high pass n 12 at 0.45", CHEBYSHEV, HIGH_PASS, 12, 0.45, 0, 0, EVEN_RIPPLE},
                    GainCase{"Butterworth band stop n 12", BUTTERWORTH, BAND_STOP, 12, 0.3, 0.02, 0.1, 1.0}),
    [](const testing::TestParamInfo<GainCase>& info) { return identifierOf(info.param.what); });

// Where the poles crowd the unit circle so closely that the stored denominator no longer
// has them inside, the design is refused rather than delivered unstable.
TEST(StoredDenominator, UnstableAfterRoundingIsRefused)
{
    double a[25] = {}, b[25] = {};
    int16_t n = -1;
    EXPECT_EQ(iirDesign(BUTTERWORTH, LOW_PASS, 24, 0.4455, 1.0, 0.02, 0, 0, &n, a, b), IIR_MATH_ERROR);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(a[0], 0.0);
}

}  // namespace
