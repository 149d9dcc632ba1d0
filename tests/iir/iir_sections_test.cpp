// The IIR designs as cascaded second-order sections: the cascade against the product form
// of the design's own poles and zeros in 40 digits (tests/reference/sos_reference.py),
// the pairing and ordering against scipy's zpk2sos and against sets worked out by hand,
// the L-infinity scaling, and the designs the direct form must refuse.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "iir/iir_case_names.h"
#include "iir/iir_sections.h"
#include "numeric/stability.h"

namespace {

struct SectionsCase {
    IirPrototype kind{};
    IirShape shape{};
    int16_t order = 0;
    double rippleDb = 0.0, fs = 1.0, passEdge = 0.0, otherPassEdge = 0.0, stopEdge = 0.0;
    std::vector<std::pair<double, double>> passband;   // f, dB of the product form
    std::vector<std::array<double, 4>> scipySections;  // monic c1 c2 and d1 d2 of zpk2sos
};

std::vector<SectionsCase> referenceCases()
{
    std::vector<SectionsCase> cases;
    std::ifstream in(std::string(REFERENCE_DIR) + "/sos_cases.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "case") {
            SectionsCase c;
            int kind = 0, shape = 0, order = 0;
            fields >> kind >> shape >> order >> c.rippleDb >> c.fs >> c.passEdge >> c.otherPassEdge >> c.stopEdge;
            c.kind = static_cast<IirPrototype>(kind);
            c.shape = static_cast<IirShape>(shape);
            c.order = static_cast<int16_t>(order);
            cases.push_back(c);
        } else if (tag == "pass" && !cases.empty()) {
            double f = 0.0, db = 0.0;
            fields >> f >> db;
            cases.back().passband.emplace_back(f, db);
        } else if (tag == "sos" && !cases.empty()) {
            std::array<double, 4> s{};
            fields >> s[0] >> s[1] >> s[2] >> s[3];
            cases.back().scipySections.push_back(s);
        }
    }
    return cases;
}

std::string caseName(const SectionsCase& c)
{
    std::ostringstream name;
    name << nameOf(c.kind) << "_" << nameOf(c.shape) << "_Order" << c.order;
    return name.str();
}

int designSections(const SectionsCase& c, std::vector<IirSection>& sections)
{
    sections.assign(IIR_MAX_SECTIONS, IirSection{});
    int count = 0;
    const int result = iirDesignSections(c.kind, c.shape, c.order, c.rippleDb, c.fs, c.passEdge, c.otherPassEdge,
                                         c.stopEdge, &count, sections.data());
    sections.resize(result == IIR_OK ? static_cast<size_t>(count) : 0);
    return result;
}

// |H(f)| of the cascade of the first `count` sections, in extended precision.
double cascadeMagnitude(const std::vector<IirSection>& sections, double f, size_t count)
{
    const std::complex<long double> x = std::polar(1.0L, -2.0L * std::numbers::pi_v<long double> * f);
    std::complex<long double> h = 1.0L;
    for (size_t k = 0; k < count; ++k) {
        const IirSection& s = sections[k];
        using L = long double;
        h *= (L(s.b[0]) + x * (L(s.b[1]) + x * L(s.b[2]))) / (L(s.a[0]) + x * (L(s.a[1]) + x * L(s.a[2])));
    }
    return static_cast<double>(std::abs(h));
}

double poleRadius(const IirSection& s)
{
    if (s.order == 1) return std::fabs(s.a[1]);
    const std::complex<double> d = std::sqrt(std::complex<double>(s.a[1] * s.a[1] - 4.0 * s.a[2]));
    return std::max(std::abs((-s.a[1] + d) / 2.0), std::abs((-s.a[1] - d) / 2.0));
}

TEST(IirSections, CascadeMatchesTheProductFormOfTheDesignsRootsInThePassband)
{
    const std::vector<SectionsCase> cases = referenceCases();
    ASSERT_EQ(cases.size(), 3u * (24 + 24 + 12 + 12));
    for (const SectionsCase& c : cases) {
        std::vector<IirSection> sections;
        ASSERT_EQ(designSections(c, sections), IIR_OK) << caseName(c);
        EXPECT_EQ(static_cast<int>(sections.size()),
                  ((c.shape == IirShape::LowPass || c.shape == IirShape::HighPass ? c.order : 2 * c.order) + 1) / 2)
            << caseName(c);
        for (const auto& [f, db] : c.passband)
            EXPECT_NEAR(20.0 * std::log10(cascadeMagnitude(sections, f, sections.size())), db, 1e-9)
                << caseName(c) << " at f = " << f;
    }
}

// scipy's zpk2sos, given the same poles and zeros (from 40 digits), pairs them as the
// engine does: the same monic numerators and denominators, section by section in the same
// order where the pole radii differ (sections of equal radius, the mirror images of a
// band centred at fs/4, may come in either order). Odd z-domain orders have no opinion
// (see the script).
TEST(IirSections, PairingAndOrderAgreeWithScipysZpk2sos)
{
    int compared = 0;
    for (const SectionsCase& c : referenceCases()) {
        if (c.scipySections.empty()) continue;
        ++compared;
        std::vector<IirSection> sections;
        ASSERT_EQ(designSections(c, sections), IIR_OK) << caseName(c);
        ASSERT_EQ(sections.size(), c.scipySections.size()) << caseName(c);
        std::vector<bool> used(sections.size(), false);
        for (size_t k = 0; k < sections.size(); ++k) {
            const IirSection& s = sections[k];
            const std::array<double, 4> ours{s.b[1] / s.b[0], s.b[2] / s.b[0], s.a[1], s.a[2]};
            const auto same = [&](size_t j) {
                for (int i = 0; i < 4; ++i)
                    if (!(std::fabs(ours[i] - c.scipySections[j][i]) <= 1e-7)) return false;
                return true;
            };
            size_t match = sections.size();
            for (size_t j = 0; j < sections.size() && match == sections.size(); ++j)
                if (!used[j] && same(j)) match = j;
            ASSERT_LT(match, sections.size()) << caseName(c) << ": section " << k << " is none of zpk2sos";
            used[match] = true;
            if (match != k) {
                const double radius = poleRadius(sections[match]);
                EXPECT_NEAR(poleRadius(s), radius, 1e-12 * radius) << caseName(c) << " section " << k;
            }
        }
    }
    EXPECT_GT(compared, 0);
}

// Every partial cascade peaks at 1 (the last, the whole filter, at its designed peak of
// 1), read on a dense grid independent of the engine's peak search; the sections come
// from the smallest pole radius up.
TEST(IirSections, PartialCascadesPeakAtOneAndSectionsGrowInPoleRadius)
{
    for (const SectionsCase& c : referenceCases()) {
        if (c.order % 6 != 0) continue;  // a sample of the orders keeps the grid affordable
        std::vector<IirSection> sections;
        ASSERT_EQ(designSections(c, sections), IIR_OK) << caseName(c);
        for (size_t k = 1; k <= sections.size(); ++k) {
            double peak = 0.0;
            for (int i = 0; i <= 8000; ++i) peak = std::max(peak, cascadeMagnitude(sections, 0.5 * i / 8000, k));
            EXPECT_LE(peak, 1.0 + 1e-9) << caseName(c) << " sections 1.." << k;
            EXPECT_GE(peak, 0.99) << caseName(c) << " sections 1.." << k;
            if (k > 1) {
                EXPECT_LE(poleRadius(sections[k - 2]), poleRadius(sections[k - 1]) * (1.0 + 1e-12)) << caseName(c);
            }
        }
    }
}

struct HandCase {
    const char* name;
    std::vector<ComplexPair> poles, zeros;
    // Expected sections in order: monic numerator c1 c2, denominator d1 d2, order.
    std::vector<std::array<double, 5>> sections;
};

// Pairs worked out by hand: poles 0.9 e^(+-j pi/4) (radius 0.9), 0.5 e^(+-j 2pi/3)
// (0.5), the real 0.7 and -0.2; zeros on the circle at e^(+-j pi/3) and e^(+-j 5pi/6)
// and the real -1 and 1. The pole pair at 0.9 comes first and takes its nearest zeros,
// e^(+-j pi/3); the pair at 0.5 (angle 2pi/3), last, is then nearest e^(+-j 5pi/6) (distance
// 0.62) rather than a real zero (-1: 0.87); the real poles (0.7 and -0.2, taken after
// the pair at 0.9) keep the real zeros 1 and -1. The sections then run from the smallest
// radius up: 0.5, 0.7, 0.9.
std::vector<HandCase> handCases()
{
    const double r3 = std::sqrt(3.0);
    const double c45 = 0.9 * std::sqrt(0.5);
    const ComplexPair z60{0.5, r3 / 2}, z60c{0.5, -r3 / 2};
    const ComplexPair z150{-r3 / 2, 0.5}, z150c{-r3 / 2, -0.5};
    const ComplexPair p45{c45, c45}, p45c{c45, -c45};
    const ComplexPair p120{-0.25, 0.25 * r3}, p120c{-0.25, -0.25 * r3};
    return {
        {"MixedPairs",
         {p120, p45, {0.7, 0.0}, p45c, {-0.2, 0.0}, p120c},
         {{-1.0, 0.0}, z60, z150, {1.0, 0.0}, z60c, z150c},
         {{r3, 1.0, 0.5, 0.25, 2}, {0.0, -1.0, -0.5, -0.14, 2}, {-1.0, 1.0, -2.0 * c45, 0.81, 2}}},
        // Odd order: the lone real pole takes the remaining real zero, and a pole pair whose
        // nearest zero is real takes the two real zeros nearest it.
        {"OddOrder",
         {{0.3, 0.0}, p45, p45c},
         {{-1.0, 0.0}, {-1.0, 0.0}, {-1.0, 0.0}},
         {{1.0, 0.0, -0.3, 0.0, 1}, {2.0, 1.0, -2.0 * c45, 0.81, 2}}},
    };
}

TEST(IirSections, PairsAndOrdersSetsWorkedOutByHand)
{
    for (const HandCase& c : handCases()) {
        IirSection sections[IIR_MAX_SECTIONS];
        const int count = pairSections(c.poles.data(), c.zeros.data(), static_cast<int>(c.poles.size()), sections);
        ASSERT_EQ(count, static_cast<int>(c.sections.size())) << c.name;
        for (int k = 0; k < count; ++k) {
            const IirSection& s = sections[k];
            const auto& want = c.sections[static_cast<size_t>(k)];
            EXPECT_EQ(s.b[0], 1.0) << c.name;
            EXPECT_EQ(s.a[0], 1.0) << c.name;
            EXPECT_NEAR(s.b[1], want[0], 1e-12) << c.name << " section " << k;
            EXPECT_NEAR(s.b[2], want[1], 1e-12) << c.name << " section " << k;
            EXPECT_NEAR(s.a[1], want[2], 1e-12) << c.name << " section " << k;
            EXPECT_NEAR(s.a[2], want[3], 1e-12) << c.name << " section " << k;
            EXPECT_EQ(s.order, static_cast<int>(want[4])) << c.name << " section " << k;
        }
    }
}

// Roots that are not closed under conjugation (24 complex poles without their conjugates)
// would make more sections than the order has room for: refused, nothing written past them.
TEST(IirSections, RefusesPolesWithoutTheirConjugates)
{
    ComplexPair poles[IIR_MAX_Z_ORDER];
    ComplexPair zeros[IIR_MAX_Z_ORDER];
    for (int i = 0; i < IIR_MAX_Z_ORDER; ++i) {
        poles[i] = {0.5, 0.01 * (i + 1)};
        zeros[i] = {-1.0, 0.0};
    }
    IirSection sections[IIR_MAX_Z_ORDER];
    for (IirSection& s : sections) s.order = 7;
    EXPECT_EQ(pairSections(poles, zeros, IIR_MAX_Z_ORDER, sections), -1);
    for (int k = IIR_MAX_SECTIONS; k < IIR_MAX_Z_ORDER; ++k) EXPECT_EQ(sections[k].order, 7) << k;
}

// An order-24 low pass from 0.1 to 0.15 at 0.5 dB: the direct form's expanded denominator
// is no longer the designed one, so iirDesign refuses it; as sections it designs, every
// section strictly stable, the passband within its ripple.
TEST(IirSections, DesignsWhatTheDirectFormMustRefuse)
{
    for (IirPrototype kind : {IirPrototype::Chebyshev, IirPrototype::Elliptic}) {
        SectionsCase c{kind, IirShape::LowPass, 24, 0.5, 1.0, 0.1, 0.0, 0.15, {}, {}};
        int16_t zOrder = 0;
        double den[IIR_CAPACITY], num[IIR_CAPACITY];
        EXPECT_EQ(iirDesign(kind, c.shape, c.order, c.rippleDb, c.fs, c.passEdge, c.otherPassEdge, c.stopEdge, &zOrder,
                            den, num),
                  IIR_MATH_ERROR)
            << nameOf(kind);
        std::vector<IirSection> sections;
        ASSERT_EQ(designSections(c, sections), IIR_OK) << nameOf(kind);
        ASSERT_EQ(sections.size(), 12u);
        for (const IirSection& s : sections) EXPECT_TRUE(strictlyStable(s.a, s.order)) << nameOf(kind);
        for (int i = 0; i <= 100; ++i) {
            const double db = 20.0 * std::log10(cascadeMagnitude(sections, 0.1 * i / 100, sections.size()));
            EXPECT_LE(db, 1e-9) << nameOf(kind);
            EXPECT_GE(db, -0.5 - 1e-9) << nameOf(kind);
        }
    }
}

// A band stop whose upper pass edge lies at fs/2 puts a pole pair 3 units of rounding inside
// z = -1, 2e-16 off the real axis: its quadratic's c2 = |p|^2 rounded down onto |c1| - 1, a
// double pole on the circle as stored. The stored quadratic is now the nearest one inside the
// stability triangle. (That design itself, whose stored response no longer reaches its upper
// passband, is refused: a case of the promise's table, iir_promise_test.cpp.)
TEST(IirSections, PolePairNextToMinusOneStaysInsideTheCircleAsStored)
{
    const double u = 0x1p-53;
    const ComplexPair poles[] = {{-(1.0 - 3 * u), 2.1775993953754328e-16}, {-(1.0 - 3 * u), -2.1775993953754328e-16}};
    const ComplexPair zeros[] = {{-1.0, 0.0}, {-1.0, 0.0}};
    IirSection section;
    ASSERT_EQ(pairSections(poles, zeros, 2, &section), 1);
    EXPECT_TRUE(strictlyStable(section.a, 2));
    EXPECT_NEAR(section.a[1], 2.0 - 6 * u, 4 * u);
    EXPECT_NEAR(section.a[2], 1.0 - 6 * u, 4 * u);
}

// Two real poles a hair inside z = 1: their product and sum, rounded, would put the stored
// quadratic on the edge of the stability triangle; it is kept inside, within a few units of
// rounding of the exact factor.
TEST(IirSections, TwoRealPolesNextToOneStayInsideTheCircleAsStored)
{
    const double p1 = 0.999999999, p2 = 0.99999996596;
    const ComplexPair poles[] = {{p1, 0.0}, {p2, 0.0}};
    const ComplexPair zeros[] = {{-1.0, 0.0}, {-1.0, 0.0}};
    IirSection section;
    ASSERT_EQ(pairSections(poles, zeros, 2, &section), 1);
    ASSERT_EQ(section.order, 2);
    EXPECT_TRUE(strictlyStable(section.a, 2));
    const double u = 0x1p-53;
    EXPECT_NEAR(section.a[1], -(p1 + p2), 8 * u);
    EXPECT_NEAR(section.a[2], p1 * p2, 8 * u);
}

// A Butterworth band pass whose upper pass edge is half the rate: its scaled cascade would
// peak at +140 dB; the check of the whole cascade's peak refuses it.
TEST(IirSections, ACascadeThatPeaksAboveOneIsRefused)
{
    IirSection sections[IIR_MAX_SECTIONS];
    int count = 0;
    EXPECT_EQ(iirDesignSections(IirPrototype::Butterworth, IirShape::BandPass, 2, 1.8117647058823527, 15.64835584039063,
                                4.7348603362634618, 7.8241779201953143, 0.0, &count, sections),
              IIR_MATH_ERROR);
}

TEST(IirSections, RefusesWhatIirDesignRefusesAndLeavesTheOutputs)
{
    IirSection sections[IIR_MAX_SECTIONS];
    sections[0].b[0] = 7.0;
    int count = -1;
    EXPECT_EQ(iirDesignSections(IirPrototype::Elliptic, IirShape::LowPass, 25, 0.5, 1.0, 0.1, 0.0, 0.15, &count,
                                sections),
              IIR_TOO_MANY_ROOTS);
    EXPECT_EQ(iirDesignSections(IirPrototype::Elliptic, IirShape::LowPass, 4, 0.5, 1.0, 0.2, 0.0, 0.1, &count,
                                sections),
              IIR_BAD_ARGUMENT);
    EXPECT_EQ(iirDesignSections(IirPrototype::Elliptic, IirShape::LowPass, 4, 0.5, 1.0, 0.1, 0.0, 0.15, nullptr,
                                sections),
              IIR_BAD_ARGUMENT);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(sections[0].b[0], 7.0);
}

}  // namespace
