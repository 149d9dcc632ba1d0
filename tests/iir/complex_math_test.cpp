// Complex arithmetic: operand order, aliasing of result and operands, the value operators,
// the overflow guard of the division, the scaled magnitude and the square root's branch.

#include "iir/complex_math.h"
#include "iir/math_fault.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Cx = std::complex<double>;

// A new enumerator needs a branch in opName, apply, expected and the operator chain of the
// value-operator test. Without one, opName, expected and that chain treat it as division, while
// apply leaves the result untouched.
enum class Op { Plus, Minus, Times, Div };
// Says which operand object doubles as the result. AllThree also forces the operands to be equal,
// so its expected value is computed from one number used twice.
enum class Alias { None, ResultIsRight, ResultIsLeft, AllThree };

const char* opName(Op op)
{
    switch (op) {
    case Op::Plus: return "cplus";
    case Op::Minus: return "cminus";
    case Op::Times: return "ctimes";
    default: return "cdiv";
    }
}

// The right operand comes first, as in the routines themselves: Minus stores b - a. The pointers
// are handed on unchanged, so any overlap the caller sets up between a, b and out reaches the
// routine under test.
void apply(Op op, const ComplexPair* a, const ComplexPair* b, ComplexPair* out)
{
    switch (op) {
    case Op::Plus: cplus(a, b, out); break;
    case Op::Minus: cminus(a, b, out); break;
    case Op::Times: ctimes(a, b, out); break;
    case Op::Div: cdiv(a, b, out); break;
    }
}

// The left operand b combined with the right operand a, by std::complex.
Cx expected(Op op, Cx a, Cx b)
{
    // The operands arrive as copies, so aliasing cannot disturb the reference value. With a = 1.5
    // - 2j and b = 0.25 + 3j, Minus gives -1.25 + 5j and Div gives -0.9 + 0.8j.
    switch (op) {
    case Op::Plus: return b + a;
    case Op::Minus: return b - a;
    case Op::Times: return b * a;
    default: return b / a;
    }
}

const char* aliasName(Alias alias)
{
    switch (alias) {
    case Alias::None: return "SeparateResult";
    case Alias::ResultIsRight: return "ResultIsRight";
    case Alias::ResultIsLeft: return "ResultIsLeft";
    default: return "AllThree";
    }
}

// A complex number in a test name: 1.5_m2j for 1.5 - 2j.
std::string complexName(const ComplexPair& z) { return numberName(z.real) + "_" + numberName(z.imag) + "j"; }

// The PrintTo functions for the division, magnitude and root cases stream their numbers through
// this, so a failing case shows its parts as (real, imag).
std::ostream& operator<<(std::ostream& os, const ComplexPair& z)
{
    return os << '(' << z.real << ", " << z.imag << ')';
}

struct BinaryCase {
    Op op;
    Alias alias;
};
// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show the parameter in its
// messages. Without it the case would appear as raw bytes.
void PrintTo(const BinaryCase& c, std::ostream* os) { *os << opName(c.op) << ", " << aliasName(c.alias); }

class BinaryOperation : public testing::TestWithParam<BinaryCase> {};

// The first argument is the right-hand operand, the second the left-hand one; the
// result is right whether it goes to separate storage, into either operand, or into
// the one object that is both operands (squaring, z / z).
TEST_P(BinaryOperation, RightOperandFirstAndResultMayAliasOperands)
{
    const BinaryCase c = GetParam();
    const ComplexPair right{1.5, -2.0};
    const ComplexPair left{0.25, 3.0};
    // The calls work on these copies because an aliased call overwrites an operand. The constants
    // right and left stay intact for computing the expected value afterwards.
    ComplexPair a = right;
    ComplexPair b = left;
    // No expected result has a part equal to 99, so a routine that fails to write one of the two
    // parts is caught.
    ComplexPair separate{99.0, 99.0};
    Cx want;
    ComplexPair got{};
    switch (c.alias) {
    case Alias::None:
        apply(c.op, &a, &b, &separate);
        want = expected(c.op, Cx(right.real, right.imag), Cx(left.real, left.imag));
        got = separate;
        // With separate storage both operands must survive the call, hence the exact comparison
        // instead of a tolerance.
        EXPECT_EQ(a.real, right.real);
        EXPECT_EQ(a.imag, right.imag);
        EXPECT_EQ(b.real, left.real);
        EXPECT_EQ(b.imag, left.imag);
        break;
    case Alias::ResultIsRight:
        apply(c.op, &a, &b, &a);
        want = expected(c.op, Cx(right.real, right.imag), Cx(left.real, left.imag));
        got = a;
        break;
    case Alias::ResultIsLeft:
        apply(c.op, &a, &b, &b);
        want = expected(c.op, Cx(right.real, right.imag), Cx(left.real, left.imag));
        got = b;
        break;
    case Alias::AllThree:
        // One object plays three roles, so a routine that stores the real part before it has
        // finished reading the inputs gives a wrong imaginary part. The product here is (0.25 +
        // 3j) squared, -8.9375 + 1.5j; the difference is 0 and the quotient 1.
        apply(c.op, &b, &b, &b);
        want = expected(c.op, Cx(left.real, left.imag), Cx(left.real, left.imag));
        got = b;
        break;
    }
    // The bound scales with the magnitude of the whole result, not with the single part, since
    // cancellation can leave one part small with an error sized by the other. The added 1e-300
    // keeps the bound above zero when the result is 0, as for z - z.
    EXPECT_NEAR(got.real, want.real(), 1e-15 * std::abs(want) + 1e-300) << opName(c.op);
    EXPECT_NEAR(got.imag, want.imag(), 1e-15 * std::abs(want) + 1e-300) << opName(c.op);
}

INSTANTIATE_TEST_SUITE_P(
    AllOperations, BinaryOperation,
    testing::Values(BinaryCase{Op::Plus, Alias::None}, BinaryCase{Op::Plus, Alias::ResultIsRight},
                    BinaryCase{Op::Plus, Alias::ResultIsLeft}, BinaryCase{Op::Plus, Alias::AllThree},
                    BinaryCase{Op::Minus, Alias::None}, BinaryCase{Op::Minus, Alias::ResultIsRight},
                    BinaryCase{Op::Minus, Alias::ResultIsLeft}, BinaryCase{Op::Minus, Alias::AllThree},
                    BinaryCase{Op::Times, Alias::None}, BinaryCase{Op::Times, Alias::ResultIsRight},
                    BinaryCase{Op::Times, Alias::ResultIsLeft}, BinaryCase{Op::Times, Alias::AllThree},
                    BinaryCase{Op::Div, Alias::None}, BinaryCase{Op::Div, Alias::ResultIsRight},
                    BinaryCase{Op::Div, Alias::ResultIsLeft}, BinaryCase{Op::Div, Alias::AllThree}),
    [](const testing::TestParamInfo<BinaryCase>& info) {
        // Builds names such as cminus_ResultIsLeft. GoogleTest requires unique names within an
        // instantiation, so a pair of operation and alias may be listed once.
        return std::string(opName(info.param.op)) + "_" + aliasName(info.param.alias);
    });

// a + b, a - b, a * b and a / b read left to right and give the bits of the routines they
// stand for, the sign of a zero part and the overflow report of the division included.
TEST(ComplexMath, ValueOperatorsReadLeftToRightWithTheRoutinesBits)
{
    const ComplexPair operands[] = {{0.25, 3.0}, {1.5, -2.0}, {-0.0, 0.0}, {0.0, -0.0}, {1e20, -1e-20}, {1e-20, 0.0}};
    auto same = [](const ComplexPair& x, const ComplexPair& y) {
        return std::signbit(x.real) == std::signbit(y.real) && std::signbit(x.imag) == std::signbit(y.imag) &&
               x.real == y.real && x.imag == y.imag;
    };
    for (const ComplexPair& a : operands) {
        for (const ComplexPair& b : operands) {
            for (Op op : {Op::Plus, Op::Minus, Op::Times, Op::Div}) {
                ComplexPair routine{};
                lastMathError = MATH_UNKNOWN;
                apply(op, &b, &a, &routine);
                const int16_t routineReport = lastMathError;
                lastMathError = MATH_UNKNOWN;
                const ComplexPair value = op == Op::Plus    ? a + b
                                          : op == Op::Minus ? a - b
                                          : op == Op::Times ? a * b
                                                            : a / b;
                EXPECT_TRUE(same(value, routine)) << opName(op) << " of (" << a.real << ", " << a.imag << ") and ("
                                                  << b.real << ", " << b.imag << ")";
                EXPECT_EQ(lastMathError, routineReport) << opName(op);
            }
        }
        ComplexPair root{};
        croot(&a, &root);
        EXPECT_TRUE(same(croot(a), root));
    }
    const ComplexPair difference = ComplexPair{1.0, 2.0} - ComplexPair{0.5, 3.0};
    EXPECT_EQ(difference.real, 0.5);
    EXPECT_EQ(difference.imag, -1.0);
    const ComplexPair quotient = ComplexPair{1.0, 1.0} / ComplexPair{0.0, 2.0};
    EXPECT_EQ(quotient.real, 0.5);
    EXPECT_EQ(quotient.imag, -0.5);
}

// A real operand has no imaginary part: nothing is added to the imaginary part of z or
// multiplied with it, so x - z negates a zero imaginary part instead of giving 0 - 0 = +0.
TEST(ComplexMath, RealOperandLeavesTheImaginaryPartAlone)
{
    const ComplexPair z{0.5, 0.0};
    const ComplexPair sum = 1.0 + z;
    const ComplexPair difference = 1.0 - z;
    const ComplexPair product = -2.0 * ComplexPair{0.25, 3.0};
    EXPECT_EQ(sum.real, 1.5);
    EXPECT_FALSE(std::signbit(sum.imag));
    EXPECT_EQ(difference.real, 0.5);
    EXPECT_EQ(difference.imag, 0.0);
    // The comparison with 0.0 above accepts either zero, so the sign bit is what tells -0 from +0.
    EXPECT_TRUE(std::signbit(difference.imag));
    EXPECT_EQ((1.0 - ComplexPair{0.0, 2.5}).imag, -2.5);
    EXPECT_EQ(product.real, -0.5);
    EXPECT_EQ(product.imag, -6.0);
    // A positive factor must keep the sign of a zero imaginary part, so +0 stays +0 here.
    EXPECT_FALSE(std::signbit((2.0 * ComplexPair{1.0, 0.0}).imag));
}

TEST(ComplexMath, CopyLeavesTheSourceAsItWas)
{
    const ComplexPair a{-0.5, 7.25};
    // The starting values differ from both parts of a, so a part that was not copied shows up.
    ComplexPair b{1.0, 1.0};
    ccopy(&a, &b);
    EXPECT_EQ(b.real, -0.5);
    EXPECT_EQ(b.imag, 7.25);
}

// The fields follow the argument order of cdiv, divisor before dividend. The printed text and the
// test name turn them round to read as dividend over divisor.
struct DivCase {
    ComplexPair divisor;
    ComplexPair dividend;
    ComplexPair quotient;
    bool reportsOverflow;
};
void PrintTo(const DivCase& c, std::ostream* os) { *os << c.dividend << " / " << c.divisor; }

class Division : public testing::TestWithParam<DivCase> {};

// b / a with the guard for |a|^2 < 1: a quotient beyond MATH_HUGE, or a zero divisor,
// gives (MATH_HUGE, MATH_HUGE) and one overflow report; a small divisor with a small
// enough dividend divides normally.
TEST_P(Division, OverflowGuard)
{
    const DivCase c = GetParam();
    MathFaults faults;
    lastMathError = MATH_UNKNOWN;
    ComplexPair out{};
    cdiv(&c.divisor, &c.dividend, &out, &faults);
    EXPECT_DOUBLE_EQ(out.real, c.quotient.real);
    EXPECT_DOUBLE_EQ(out.imag, c.quotient.imag);
    EXPECT_EQ(faults.count, c.reportsOverflow ? 1 : 0);
    EXPECT_EQ(lastMathError, c.reportsOverflow ? MATH_OVERFLOW : MATH_UNKNOWN);
}

// 0 / 0 is expected to take the overflow path rather than give NaN. In the third case from the end
// |a|^2 is 1e-40, yet the quotient is a plain 1 - j. The last two have quotients of size 1e40,
// which a double could hold but which count as beyond MATH_HUGE.
INSTANTIATE_TEST_SUITE_P(Cases, Division,
                         testing::Values(DivCase{{0.0, 0.0}, {1.0, 1.0}, {MATH_HUGE, MATH_HUGE}, true},
                                         DivCase{{0.0, 0.0}, {0.0, 0.0}, {MATH_HUGE, MATH_HUGE}, true},
                                         DivCase{{0.5, 0.0}, {1.0, 1.0}, {2.0, 2.0}, false},
                                         DivCase{{0.0, 2.0}, {1.0, 1.0}, {0.5, -0.5}, false},
                                         DivCase{{1e-20, 0.0}, {1e-20, -1e-20}, {1.0, -1.0}, false},
                                         DivCase{{1e-20, 0.0}, {1e20, 0.0}, {MATH_HUGE, MATH_HUGE}, true},
                                         DivCase{{0.0, 1e-30}, {0.0, 1e10}, {MATH_HUGE, MATH_HUGE}, true}),
                         [](const testing::TestParamInfo<DivCase>& info) {
                             return complexName(info.param.dividend) + "_over_" + complexName(info.param.divisor);
                         });

struct AbsCase {
    ComplexPair z;
    double magnitude;
    bool reportsOverflow;
};
void PrintTo(const AbsCase& c, std::ostream* os) { *os << "|" << c.z << "|"; }

class Magnitude : public testing::TestWithParam<AbsCase> {};

TEST_P(Magnitude, ScaledHypotenuse)
{
    const AbsCase c = GetParam();
    MathFaults faults;
    const double got = cabs(&c.z, &faults);
    if (std::isnan(c.magnitude)) EXPECT_TRUE(std::isnan(got));
    else EXPECT_DOUBLE_EQ(got, c.magnitude);
    EXPECT_EQ(faults.count, c.reportsOverflow ? 1 : 0);
}

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Squaring 3e200 would give 9e400, past the largest double of about 1.8e308, and squaring 3e-200
// would give 0, so these cases fail without scaling. The pair of 1.2e308 has a magnitude that
// still fits, while 1.5e308 times the square root of 2 is about 2.1e308 and must be reported.
// Infinite and NaN parts pass through without a report.
INSTANTIATE_TEST_SUITE_P(Cases, Magnitude,
                         testing::Values(AbsCase{{3.0, 4.0}, 5.0, false}, AbsCase{{0.0, -2.0}, 2.0, false},
                                         AbsCase{{-7.5, 0.0}, 7.5, false},
                                         // Exponents more than 27 apart: the larger part alone, exactly.
                                         AbsCase{{1e300, 1.0}, 1e300, false}, AbsCase{{1.0, -1e-300}, 1.0, false},
                                         // No intermediate overflow or underflow of the squares.
                                         AbsCase{{3e200, -4e200}, 5e200, false},
                                         AbsCase{{3e-200, 4e-200}, 5e-200, false},
                                         AbsCase{{1.2e308, 1.2e308}, 1.697056274847714e308, false},
                                         // A magnitude beyond the largest double.
                                         AbsCase{{1.5e308, 1.5e308}, MATH_HUGE, true},
                                         // Subnormal magnitudes are kept, not flushed to 0.
                                         AbsCase{{3e-310, 4e-310}, 5e-310, false}, AbsCase{{inf, 1.0}, inf, false},
                                         AbsCase{{1.0, -inf}, inf, false}, AbsCase{{nan, 1.0}, nan, false}),
                         [](const testing::TestParamInfo<AbsCase>& info) { return complexName(info.param.z); });

struct RootCase {
    ComplexPair z;
    ComplexPair root;
};
void PrintTo(const RootCase& c, std::ostream* os) { *os << "sqrt " << c.z; }

class SquareRoot : public testing::TestWithParam<RootCase> {};

// The root with non-negative imaginary part (non-negative real part on the positive
// real axis), to full precision, whether written to separate storage or into z.
TEST_P(SquareRoot, UpperHalfPlaneBranch)
{
    const RootCase c = GetParam();
    // Both parts are held to about one machine epsilon of the root's magnitude. For the root of 0
    // the scale is 0, so the result must be exactly zero.
    const double scale = std::hypot(c.root.real, c.root.imag);
    ComplexPair w{};
    croot(&c.z, &w);
    EXPECT_NEAR(w.real, c.root.real, 2.3e-16 * scale);
    EXPECT_NEAR(w.imag, c.root.imag, 2.3e-16 * scale);
    ComplexPair inPlace = c.z;
    // Source and destination are the same object, so croot must finish with the input before
    // overwriting it. The result has to equal the separate one exactly, not within a tolerance.
    croot(&inPlace, &inPlace);
    EXPECT_EQ(inPlace.real, w.real);
    EXPECT_EQ(inPlace.imag, w.imag);
}

// Inputs below the real axis show the branch choice: 3 - 4j has the roots 2 - j and -2 + j, and
// the one with the positive imaginary part is expected. For 1 + 1e-200j the quotient y^2 / x is
// 1e-400, which becomes 0 in a double, while y / 2 = 5e-201 must survive.
INSTANTIATE_TEST_SUITE_P(Cases, SquareRoot,
                         testing::Values(RootCase{{-4.0, 0.0}, {0.0, 2.0}}, RootCase{{4.0, 0.0}, {2.0, 0.0}},
                                         RootCase{{0.0, 0.0}, {0.0, 0.0}}, RootCase{{0.0, 2.0}, {1.0, 1.0}},
                                         RootCase{{0.0, -2.0}, {-1.0, 1.0}}, RootCase{{3.0, 4.0}, {2.0, 1.0}},
                                         RootCase{{3.0, -4.0}, {-2.0, 1.0}}, RootCase{{-3.0, 4.0}, {1.0, 2.0}},
                                         RootCase{{-3.0, -4.0}, {-1.0, 2.0}},
                                         // |y| < 0.0002 x: the series branch keeps the small imaginary part exact.
                                         RootCase{{4.0, 1e-5}, {2.0000000000015623, 2.4999999999980474e-6}},
                                         RootCase{{4.0, -1e-5}, {-2.0000000000015623, 2.4999999999980474e-6}},
                                         // y^2 / x underflows: still (sqrt x, y / (2 sqrt x)), not NaN.
                                         RootCase{{1.0, 1e-200}, {1.0, 5e-201}},
                                         RootCase{{9.0, -3e-170}, {-3.0, 5e-171}},
                                         // Nearly negative real: no cancellation either.
                                         RootCase{{-4.0, 1e-5}, {2.4999999999980474e-6, 2.0000000000015623}}),
                         [](const testing::TestParamInfo<RootCase>& info) { return complexName(info.param.z); });

TEST(ComplexMath, SquareRootSquaresBackOverTheWholePlane)
{
    double worst = 0.0;
    for (int i = 0; i < 36; ++i) {
        for (double radius : {1e-150, 1e-3, 0.7, 1.0, 25.0, 1e150}) {
            // The half step puts the angles at -175, -165, up to 175 degrees, so no point falls on
            // an axis; the axes are covered by the fixed cases above.
            const Cx z = std::polar(radius, (i - 17.5) * M_PI / 18.0);
            const ComplexPair zp{z.real(), z.imag()};
            ComplexPair w{};
            croot(&zp, &w);
            EXPECT_GE(w.imag, 0.0);
            // Squaring removes the sign of the root, so this product alone could not detect the
            // wrong branch. The check on w.imag before it does that.
            const Cx back = Cx(w.real, w.imag) * Cx(w.real, w.imag);
            // Dividing by the radius, which is |z|, makes the error relative and lets radii from
            // 1e-150 to 1e150 share one bound.
            worst = std::max(worst, std::abs(back - z) / radius);
        }
    }
    EXPECT_LE(worst, 4.5e-16);
}

struct PolyCase {
    double x;
    std::vector<double> coef;  // highest power first
    double value;
};
void PrintTo(const PolyCase& c, std::ostream* os)
{
    *os << "x = " << c.x << ", coefficients";
    for (double a : c.coef) *os << ' ' << a;
}

class Horner : public testing::TestWithParam<PolyCase> {};

TEST_P(Horner, HighestPowerFirst)
{
    // A reference avoids copying the coefficient vector; GoogleTest keeps the parameter alive
    // while the test runs.
    const PolyCase& c = GetParam();
    // polyeval takes the degree, one less than the number of coefficients. A single coefficient
    // means degree 0 and returns itself whatever x is; a case needs at least one.
    EXPECT_DOUBLE_EQ(polyeval(c.x, c.coef.data(), static_cast<int>(c.coef.size()) - 1), c.value);
}

// The two cases with a lone 1 at opposite ends fix the coefficient order: at x = 3 they give 27
// and 1. The last case runs 2, -1, -0.5, 4.25 as the coefficients are taken in at x = -0.5.
INSTANTIATE_TEST_SUITE_P(Cases, Horner,
                         testing::Values(PolyCase{2.0, {1.0, -3.0, 2.0}, 0.0}, PolyCase{3.0, {1.0, -3.0, 2.0}, 2.0},
                                         PolyCase{5.0, {7.5}, 7.5}, PolyCase{3.0, {1.0, 0.0, 0.0, 0.0}, 27.0},
                                         PolyCase{3.0, {0.0, 0.0, 0.0, 1.0}, 1.0},
                                         PolyCase{-0.5, {2.0, 0.0, -1.0, 4.0}, 4.25}),
                         [](const testing::TestParamInfo<PolyCase>& info) {
                             // The coefficients are part of the name because several cases share
                             // the same x, and the names must be unique.
                             std::string name = "x" + numberName(info.param.x) + "_of";
                             for (double a : info.param.coef) name += "_" + numberName(a);
                             return name;
                         });

}  // namespace
