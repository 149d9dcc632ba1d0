#include "iir/iir_sections.h"

#include <algorithm>
#include <cmath>

#include "numeric/peak_gain.h"
#include "numeric/stability.h"

namespace {

// A pole group of one section: a complex pole (standing for its conjugate too), two real
// poles, or one real pole.
struct PoleGroup {
    ComplexPair roots[2];
    int size = 0;
    bool complex = false;
    double radius = 0.0;  // the largest modulus of the group
};

double distance(const ComplexPair& x, const ComplexPair& y) { return std::hypot(x.real - y.real, x.imag - y.imag); }

// Coefficients 1, c1, c2 of prod (1 - r z^-1) over a group's roots (a complex root with
// its conjugate): (1, -2 Re r, |r|^2), (1, -(r1 + r2), r1 r2) or (1, -r, 0).
void factorOf(const ComplexPair* roots, int size, bool complex, double* c)
{
    c[0] = 1.0;
    if (complex) {
        c[1] = -2.0 * roots[0].real;
        c[2] = roots[0].real * roots[0].real + roots[0].imag * roots[0].imag;
    } else if (size == 2) {
        c[1] = -(roots[0].real + roots[1].real);
        c[2] = roots[0].real * roots[1].real;
    } else {
        c[1] = -roots[0].real;
        c[2] = 0.0;
    }
}

// A quadratic denominator 1 + c1 z^-1 + c2 z^-2 is strictly stable when it lies strictly
// inside the triangle |c2| < 1, |c1| < 1 + c2; roots strictly inside the unit circle put
// the exact coefficients there, but their rounding can put the stored ones on an edge when
// the roots lie within a few units of rounding of the circle (a pair next to z = 1 or
// z = -1, where c2 = |p|^2 rounds down onto |c1| - 1, or up onto 1). Such a quadratic is
// moved one double at a time towards the inside: c2 away from the edge it lies on, c1
// towards 0 where c2 has no room; the roots move by about the square root of a unit of
// rounding, as little as any stored quadratic allows near a double root.
void keepInsideTriangle(double* c)
{
    for (int step = 0; step < 8 && !strictlyStable(c, 2); ++step) {
        const double below = std::fabs(c[1]) - 1.0;  // exact for 0.5 <= |c1| <= 2
        if (c[2] >= 1.0) c[2] = std::nextafter(c[2], 0.0);
        else if (c[2] <= below && std::nextafter(c[2], 1.0) < 1.0) c[2] = std::nextafter(c[2], 1.0);
        else c[1] = std::nextafter(c[1], 0.0);
    }
}

// The zeros not yet given to a section: the complex ones (imag > 0, each standing for its
// conjugate) and the real ones.
class ZeroPool {
public:
    ZeroPool(const ComplexPair* zeros, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (zeros[i].imag > 0.0) complex_[complexCount_++] = zeros[i];
            else if (zeros[i].imag == 0.0) real_[realCount_++] = zeros[i];
        }
    }

    int realLeft() const { return realCount_; }

    // The nearest complex zero to p, or -1.
    int nearestComplex(const ComplexPair& p) const { return nearest(complex_, complexCount_, p); }
    int nearestReal(const ComplexPair& p) const { return nearest(real_, realCount_, p); }
    double complexDistance(int i, const ComplexPair& p) const { return distance(complex_[i], p); }
    double realDistance(int i, const ComplexPair& p) const { return distance(real_[i], p); }

    ComplexPair takeComplex(int i) { return take(complex_, complexCount_, i); }
    ComplexPair takeReal(int i) { return take(real_, realCount_, i); }

private:
    static int nearest(const ComplexPair* set, int count, const ComplexPair& p)
    {
        int best = -1;
        for (int i = 0; i < count; ++i)
            if (best < 0 || distance(set[i], p) < distance(set[best], p)) best = i;
        return best;
    }
    static ComplexPair take(ComplexPair* set, int& count, int i)
    {
        const ComplexPair z = set[i];
        std::copy(set + i + 1, set + count, set + i);
        --count;
        return z;
    }

    ComplexPair complex_[IIR_MAX_Z_ORDER] = {};
    ComplexPair real_[IIR_MAX_Z_ORDER] = {};
    int complexCount_ = 0;
    int realCount_ = 0;
};

bool finiteSection(const IirSection& s)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s.b[i]) || !std::isfinite(s.a[i])) return false;
    return true;
}

double cascadePeak(const IirSection* sections, int count)
{
    PolynomialRatio stages[IIR_MAX_SECTIONS];
    for (int i = 0; i < count; ++i) stages[i] = {sections[i].b, sections[i].a, sections[i].order};
    return cascadePeakGain(stages, count);
}

}  // namespace

int pairSections(const ComplexPair* poles, const ComplexPair* zeros, int n, IirSection* sections)
{
    if (n < 0 || n > IIR_MAX_Z_ORDER) return -1;
    // The pole groups, from the largest radius down.
    PoleGroup groups[IIR_MAX_Z_ORDER];
    int groupCount = 0;
    ComplexPair realPoles[IIR_MAX_Z_ORDER];
    int realCount = 0;
    for (int i = 0; i < n; ++i) {
        if (poles[i].imag > 0.0) {
            PoleGroup& g = groups[groupCount++];
            g.roots[0] = poles[i];
            g.size = 2;
            g.complex = true;
            g.radius = cabs(&poles[i]);
        } else if (poles[i].imag == 0.0) {
            realPoles[realCount++] = poles[i];
        }
    }
    std::stable_sort(realPoles, realPoles + realCount,
                     [](const ComplexPair& x, const ComplexPair& y) { return std::fabs(x.real) > std::fabs(y.real); });
    for (int i = 0; i < realCount; i += 2) {
        PoleGroup& g = groups[groupCount++];
        g.roots[0] = realPoles[i];
        g.size = i + 1 < realCount ? 2 : 1;
        if (g.size == 2) g.roots[1] = realPoles[i + 1];
        g.radius = std::fabs(realPoles[i].real);
    }
    // Roots closed under conjugation make (n + 1) / 2 groups; any more would not fit.
    if (groupCount > (n + 1) / 2) return -1;
    std::stable_sort(groups, groups + groupCount,
                     [](const PoleGroup& x, const PoleGroup& y) { return x.radius > y.radius; });
    // A lone real pole needs a real zero of its own: one is kept back for it.
    int reserved = realCount % 2;

    ZeroPool pool(zeros, n);
    for (int k = 0; k < groupCount; ++k) {
        const PoleGroup& g = groups[k];
        const ComplexPair& p = g.roots[0];
        ComplexPair z[2];
        int zeroCount = 0;
        bool complexZero = false;
        if (g.size == 1) {
            --reserved;
            const int r = pool.nearestReal(p);
            if (r < 0) return -1;
            z[zeroCount++] = pool.takeReal(r);
        } else {
            const int c = pool.nearestComplex(p);
            const int r = pool.nearestReal(p);
            const bool realPair = pool.realLeft() >= 2 + reserved;
            if (c >= 0 && (!realPair || r < 0 || pool.complexDistance(c, p) <= pool.realDistance(r, p))) {
                z[zeroCount++] = pool.takeComplex(c);
                complexZero = true;
            } else if (realPair) {
                z[zeroCount++] = pool.takeReal(r);
                z[zeroCount++] = pool.takeReal(pool.nearestReal(p));
            } else {
                return -1;
            }
        }
        // The sections are stored from the smallest radius up: the last group first.
        IirSection& s = sections[groupCount - 1 - k];
        s.order = g.size;
        factorOf(g.roots, g.size, g.complex, s.a);
        if (g.size == 2 && g.radius < 1.0) keepInsideTriangle(s.a);
        factorOf(z, zeroCount, complexZero, s.b);
    }
    return groupCount;
}

bool scaleSections(IirSection* sections, int count, double gain)
{
    double applied = 1.0;
    for (int k = 0; k + 1 < count; ++k) {
        const double peak = cascadePeak(sections, k + 1);
        if (!(peak > 0.0 && std::isfinite(peak))) return false;
        const double c = 1.0 / peak;
        for (double& b : sections[k].b) b *= c;
        applied *= c;
    }
    if (count > 0)
        for (double& b : sections[count - 1].b) b *= gain / applied;
    return true;
}

int iirDesignSections(IirWorkspace& w, IirPrototype kind, IirShape shape, int16_t order, double rippleDb, double fs,
                      double passEdge, double otherPassEdge, double stopEdge, int* outCount, IirSection* outSections)
{
    if (outCount == nullptr || outSections == nullptr) return IIR_BAD_ARGUMENT;
    int code = iirDesignRoots(w, kind, shape, order, rippleDb, fs, passEdge, otherPassEdge, stopEdge);
    if (code != IIR_OK) return code;
    IirSection sections[IIR_MAX_SECTIONS];
    const int count = pairSections(&w.zRoots[0], &w.zRoots[w.zOrder], w.zOrder, sections);
    if (count != (w.zOrder + 1) / 2) return IIR_MATH_ERROR;
    if (!scaleSections(sections, count, w.gain)) return IIR_MATH_ERROR;
    for (int k = 0; k < count; ++k)
        if (!finiteSection(sections[k]) || !strictlyStable(sections[k].a, sections[k].order)) return IIR_MATH_ERROR;
    PolynomialRatio stages[IIR_MAX_SECTIONS];
    for (int k = 0; k < count; ++k) stages[k] = {sections[k].b, sections[k].a, sections[k].order};
    if (!iirResponseKept(w, rippleDb, stages, count)) return IIR_MATH_ERROR;
    *outCount = count;
    std::copy(sections, sections + count, outSections);
    return IIR_OK;
}

int iirDesignSections(IirPrototype kind, IirShape shape, int16_t order, double rippleDb, double fs, double passEdge,
                      double otherPassEdge, double stopEdge, int* outCount, IirSection* outSections)
{
    IirWorkspace workspace;
    return iirDesignSections(workspace, kind, shape, order, rippleDb, fs, passEdge, otherPassEdge, stopEdge, outCount,
                             outSections);
}
