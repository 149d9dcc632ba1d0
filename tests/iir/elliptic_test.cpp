// Elliptic integrals and functions against scipy.special (values written by
// tests/reference/iir_reference.py), their special values and their fault reports.

#include "iir/elliptic.h"
#include "iir/math_fault.h"
#include "support/case_names.h"
#include "support/reference_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The leading :: reaches the shared function of the same name. Without it this one-argument
// version would hide it, and the two-argument call would not compile.
std::vector<std::vector<double>> referenceRows(const std::string& tag) { return ::referenceRows("iir_cases.txt", tag); }

const double nan = std::numeric_limits<double>::quiet_NaN();

// The reports of the calls given &faults, and the last code.
struct Reports {
    MathFaults faults;
    Reports() { lastMathError = MATH_UNKNOWN; }
    int count() const { return faults.count; }
};

TEST(EllipticReference, CompleteIntegralMatchesScipy)
{
    const auto rows = referenceRows("ellpk");
    ASSERT_GE(rows.size(), 8u);
    double worst = 0.0;
    for (const auto& r : rows) {
        Reports reports;
        const double got = ellpk(r[0], &reports.faults);
        EXPECT_LE(relative(got, r[1]), 4.5e-16) << "m1 = " << r[0];
        EXPECT_EQ(reports.count(), 0);
        worst = std::max(worst, relative(got, r[1]));
    }
    std::printf("ellpk: worst relative error %.3g\n", worst);
}

TEST(EllipticReference, IncompleteIntegralMatchesScipy)
{
    const auto rows = referenceRows("ellik");
    ASSERT_GE(rows.size(), 10u);
    double worst = 0.0;
    for (const auto& r : rows) {
        // A row holds phi, m and the integral, in that order.
        const double got = ellik(r[0], r[1]);
        EXPECT_LE(relative(got, r[2]), 1e-15) << "phi = " << r[0] << ", m = " << r[1];
        worst = std::max(worst, relative(got, r[2]));
    }
    std::printf("ellik: worst relative error %.3g\n", worst);
}

TEST(EllipticReference, JacobiFunctionsMatchScipy)
{
    const auto rows = referenceRows("ellpj");
    ASSERT_GE(rows.size(), 10u);
    double worst = 0.0;
    for (const auto& r : rows) {
        double sn = 0.0, cn = 0.0, dn = 0.0, ph = 0.0;
        // A return of 0 means success. The row holds u and m, then the four expected outputs from
        // index 2 on, in the order sn, cn, dn, ph.
        EXPECT_EQ(ellpj(r[0], r[1], &sn, &cn, &dn, &ph), 0);
        const double got[4] = {sn, cn, dn, ph};
        for (int i = 0; i < 4; ++i) {
            // Absolute for the bounded sn, cn, dn (cn passes through 0), relative for ph.
            const double error = i < 3 ? std::fabs(got[i] - r[2 + i]) : relative(got[i], r[2 + i]);
            EXPECT_LE(error, 2e-15) << "u = " << r[0] << ", m = " << r[1] << ", output " << i;
            worst = std::max(worst, error);
        }
    }
    std::printf("ellpj: worst error %.3g\n", worst);
}

TEST(EllipticReference, ModulusFromNomeMatchesScipy)
{
    const auto rows = referenceRows("nome");
    ASSERT_GE(rows.size(), 6u);
    double worst = 0.0;
    for (const auto& r : rows) {
        // The result is the modulus k, not the parameter m = k^2, as the small-nome value 4
        // sqrt(q) among the special values shows.
        const double got = nomemodulus(r[0]);
        EXPECT_LE(relative(got, r[1]), 2e-15) << "q = " << r[0];
        worst = std::max(worst, relative(got, r[1]));
    }
    std::printf("nomemodulus: worst relative error %.3g\n", worst);
}

// The value in got is computed while the parameter list is built, before the test body runs, so
// the body merely compares. A tolerance of 0 asks for an exact match.
struct SpecialValue {
    const char* what;
    double got;
    double want;
    double tolerance;  // relative
};
void PrintTo(const SpecialValue& c, std::ostream* os) { *os << c.what; }

class EllipticSpecialValues : public testing::TestWithParam<SpecialValue> {};

TEST_P(EllipticSpecialValues, Hold)
{
    const SpecialValue& c = GetParam();
    EXPECT_LE(relative(c.got, c.want), c.tolerance) << c.what << ": " << c.got << " vs " << c.want;
}

// ellpk takes 1 - m while ellik takes m, which is why ellik(..., 0.7) is paired with ellpk(0.3).
// In the logarithm case 0.3 is half of phi = 0.6.
INSTANTIATE_TEST_SUITE_P(
    Cases, EllipticSpecialValues,
    testing::Values(SpecialValue{"K(0) = pi/2", ellpk(1.0), M_PI / 2, 2.3e-16},
                    SpecialValue{"K(1/2)", ellpk(0.5), 1.8540746773013719, 2.3e-16},
                    SpecialValue{"F(pi/3 | 1/2)", ellik(M_PI / 3, 0.5), 1.1424290580458, 1e-13},
                    SpecialValue{"F(phi | 0) = phi", ellik(0.8, 0.0), 0.8, 0.0},
                    SpecialValue{"F(phi | 0) = phi, large phi", ellik(-123.25, 0.0), -123.25, 0.0},
                    SpecialValue{"F(pi/2 | m) = K(m)", ellik(M_PI / 2, 0.7), ellpk(0.3), 1e-15},
                    SpecialValue{"F(pi | m) = 2 K(m)", ellik(M_PI, 0.7), 2.0 * ellpk(0.3), 1e-15},
                    SpecialValue{"F(-phi) = -F(phi)", ellik(-1.1, 0.45), -ellik(1.1, 0.45), 0.0},
                    SpecialValue{"F(-phi) = -F(phi), beyond pi/2", ellik(-2.9, 0.45), -ellik(2.9, 0.45), 1e-15},
                    SpecialValue{"F(phi | 1) = ln tan(pi/4 + phi/2)", ellik(0.6, 1.0),
                                 std::log(std::tan(M_PI / 4 + 0.3)), 1e-15},
                    SpecialValue{"nome 0.01", nomemodulus(0.01), 0.38454439476296, 1e-13},
                    SpecialValue{"small nome: 4 sqrt(q)", nomemodulus(1e-20), 4e-10, 1e-15},
                    SpecialValue{"nome 0", nomemodulus(0.0), 0.0, 0.0}),
    [](const testing::TestParamInfo<SpecialValue>& info) { return identifierOf(info.param.what); });

TEST(Elliptic, AmplitudeOfTheIntegralIsTheInverse)
{
    for (double m : {0.6, 0.1, 0.95, 0.999999}) {
        for (double phi : {0.3, 1.0, 1.45}) {
            double sn = 0.0, cn = 0.0, dn = 0.0, ph = 0.0;
            // The integral turns phi into u, and ellpj must turn u back into phi as its amplitude.
            // The angles stay below pi/2, about 1.571. ASSERT stops the test here if ellpj refuses
            // the input, since the outputs would then mean nothing.
            ASSERT_EQ(ellpj(ellik(phi, m), m, &sn, &cn, &dn, &ph), 0);
            EXPECT_NEAR(sn, std::sin(phi), 2e-15) << m << " " << phi;
            EXPECT_NEAR(cn, std::cos(phi), 2e-15) << m << " " << phi;
            EXPECT_NEAR(dn, std::sqrt(1.0 - m * std::sin(phi) * std::sin(phi)), 2e-15) << m << " " << phi;
            EXPECT_NEAR(ph, phi, 2e-15) << m << " " << phi;
        }
    }
}

TEST(Elliptic, JacobiFunctionsOfParameterZeroAreCircular)
{
    for (double u : {0.0, 0.4, -2.5, 7.0}) {
        double sn = 0.0, cn = 0.0, dn = 0.0, ph = 0.0;
        EXPECT_EQ(ellpj(u, 0.0, &sn, &cn, &dn, &ph), 0);
        // At m = 0 the comparison is exact: sn and cn must have the values of the library's sin
        // and cos, and ph must be u itself, even for u = 7, beyond a full turn.
        EXPECT_EQ(sn, std::sin(u));
        EXPECT_EQ(cn, std::cos(u));
        EXPECT_EQ(dn, 1.0);
        EXPECT_EQ(ph, u);
    }
}

struct FaultCase {
    const char* what;
    double (*call)(MathFaults*);
    double fallback;
    int16_t code;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class EllipticFaults : public testing::TestWithParam<FaultCase> {};

// Each fault is one report with its code, and the documented fallback comes back.
TEST_P(EllipticFaults, ReportOnceAndReturnTheFallback)
{
    const FaultCase& c = GetParam();
    Reports reports;
    const double got = c.call(&reports.faults);
    EXPECT_EQ(got, c.fallback) << c.what;
    EXPECT_EQ(reports.count(), 1) << c.what;
    EXPECT_EQ(lastMathError, c.code) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EllipticFaults,
    testing::Values(
        FaultCase{"ellpk(0): K(1) is infinite", [](MathFaults* f) { return ellpk(0.0, f); }, MATH_HUGE,
                  MATH_SINGULARITY},
        FaultCase{"ellpk(-0.1)", [](MathFaults* f) { return ellpk(-0.1, f); }, 0.0, MATH_DOMAIN},
        FaultCase{"ellpk(1.5)", [](MathFaults* f) { return ellpk(1.5, f); }, 0.0, MATH_DOMAIN},
        FaultCase{"ellpk(NaN)", [](MathFaults* f) { return ellpk(nan, f); }, 0.0, MATH_DOMAIN},
        FaultCase{"ellik(pi/2, 1)", [](MathFaults* f) { return ellik(M_PI / 2, 1.0, f); }, MATH_HUGE, MATH_SINGULARITY},
        FaultCase{"ellik(-2, 1)", [](MathFaults* f) { return ellik(-2.0, 1.0, f); }, MATH_HUGE, MATH_SINGULARITY},
        FaultCase{"ellik(1, -0.5)", [](MathFaults* f) { return ellik(1.0, -0.5, f); }, 0.0, MATH_DOMAIN},
        FaultCase{"ellik(1, 1.5)", [](MathFaults* f) { return ellik(1.0, 1.5, f); }, 0.0, MATH_DOMAIN},
        FaultCase{"ellik(1, NaN)", [](MathFaults* f) { return ellik(1.0, nan, f); }, 0.0, MATH_DOMAIN},
        // q = 1 has no modulus: the series would run for ever.
        FaultCase{"nomemodulus(1)", [](MathFaults* f) { return nomemodulus(1.0, f); }, 0.0, MATH_DOMAIN},
        FaultCase{"nomemodulus(1.5)", [](MathFaults* f) { return nomemodulus(1.5, f); }, 0.0, MATH_DOMAIN},
        FaultCase{"nomemodulus(-0.1)", [](MathFaults* f) { return nomemodulus(-0.1, f); }, 0.0, MATH_DOMAIN},
        FaultCase{"nomemodulus(NaN)", [](MathFaults* f) { return nomemodulus(nan, f); }, 0.0, MATH_DOMAIN}),
    [](const testing::TestParamInfo<FaultCase>& info) { return identifierOf(info.param.what); });

TEST(EllipticFaults, JacobiFunctionsOutsideTheDomainGiveZerosAndMinusOne)
{
    for (double m : {-0.1, 1.0000001, nan}) {
        Reports reports;
        double sn = 5.0, cn = 5.0, dn = 5.0, ph = 5.0;
        EXPECT_EQ(ellpj(0.5, m, &sn, &cn, &dn, &ph, &reports.faults), -1) << m;
        EXPECT_EQ(sn, 0.0);
        EXPECT_EQ(cn, 0.0);
        EXPECT_EQ(dn, 0.0);
        EXPECT_EQ(ph, 0.0);
        EXPECT_EQ(reports.count(), 1);
        EXPECT_EQ(lastMathError, MATH_DOMAIN);
    }
}

TEST(EllipticFaults, InsideTheDomainNothingIsReported)
{
    Reports reports;
    double sn = 0.0, cn = 0.0, dn = 0.0, ph = 0.0;
    ellpk(1e-20, &reports.faults);
    ellik(1.0, 1.0, &reports.faults);
    ellik(40.0, 0.999, &reports.faults);
    ellpj(3.0, 0.9999999999, &sn, &cn, &dn, &ph, &reports.faults);
    ellpj(3.0, 0.99999999989, &sn, &cn, &dn, &ph, &reports.faults);  // the most halvings the mean needs
    ellpj(-3.0, 1e-9, &sn, &cn, &dn, &ph, &reports.faults);
    nomemodulus(0.999, &reports.faults);
    EXPECT_EQ(reports.count(), 0);
}

TEST(MathFault, RecordsTheCodeAndCountsInTheCallersRecord)
{
    MathFaults faults;
    mathfault("test", MATH_OVERFLOW, &faults);
    EXPECT_EQ(lastMathError, MATH_OVERFLOW);
    mathfault("test", MATH_DOMAIN, &faults);
    EXPECT_EQ(lastMathError, MATH_DOMAIN);
    mathfault("test", MATH_SINGULARITY);  // no record: lastMathError only
    EXPECT_EQ(faults.count, 2);
    EXPECT_EQ(faults.last, MATH_DOMAIN);
}

TEST(MathFault, TextsOfTheCodes)
{
    // The position in this array is the numeric value of the code, so the order must follow the
    // code values, and the loop bound of 6 must grow with the list.
    const char* const texts[] = {"unknown",
                                 "domain",
                                 "singularity",
                                 "overflow",
                                 "underflow",
                                 "total loss of precision",
                                 "partial loss of precision"};
    for (int code = 0; code <= 6; ++code) EXPECT_STREQ(mathErrorText(code), texts[code]);
    // Codes just outside the table, on either side, must fall back to the text of code 0.
    EXPECT_STREQ(mathErrorText(7), "unknown");
    EXPECT_STREQ(mathErrorText(-1), "unknown");
}

}  // namespace
