#include "numeric/certified_extrema.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "numeric/circle_polynomial.h"
#include "numeric/double_double.h"
#include "numeric/fft.h"

namespace {

using Complex = std::complex<double>;

constexpr double U = UNIT_ROUNDOFF;
constexpr double SLACK = 1.0 + 0x1p-44;  // over the rounding of the bounds' own sums (a few units of 1e-16)
constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr int MAX_DEGREE = 12;  // of a cell's polynomial
constexpr int RATIONAL_DEGREE = 10;
constexpr int RATIONAL_COMPENSATED = 4;    // orders of the sums formed compensated
constexpr int HALVING_LIMIT = 48;          // halvings of a cell's polynomial
constexpr long HALVING_BUDGET = 1L << 22;  // halvings per interval
constexpr int CELL_DEPTH_LIMIT = 40;       // splits of a rational cell
constexpr long CELL_LIMIT = 1L << 16;      // rational cells per interval
constexpr int INITIAL_CELLS_LIMIT = 64;
constexpr int MAX_STAGES = 25;         // of a cascade
constexpr int PLAN_COEFFICIENTS = 80;  // of all its stages together (degrees up to 48 in all)
constexpr int REMODELLED_CELLS = 32;   // FIR cells taken again from direct sums, per interval
constexpr double INITIAL_CELL = 0.05;  // radians
constexpr double ANGLE_SLACK =
    1.0E-15;  // the library's cos and sin place a point within this of w (relative to 1 + |w|)

double factorial(int m)
{
    double f = 1.0;
    for (int i = 2; i <= m; ++i) f *= i;
    return f;
}

// |z| within 2u of the exact magnitude: the plain root of the squares where they cannot
// overflow or underflow, hypot's scaled form beyond 2^+-500 (the series beside a pole carry
// coefficients far beyond 1e154).
double magnitude(Complex z)
{
    const double a = std::fabs(z.real()), b = std::fabs(z.imag());
    const double m = std::max(a, b);
    if (m > 0x1p500 || (m < 0x1p-500 && m > 0.0)) return std::hypot(a, b);
    return std::sqrt(a * a + b * b);
}

// (-j)^m z.
Complex timesMinusJPower(Complex z, int m)
{
    switch (m & 3) {
    case 0: return z;
    case 1: return {z.imag(), -z.real()};
    case 2: return -z;
    default: return {-z.imag(), z.real()};
    }
}

// sum_m |p_m| r^m, rounded up.
double absoluteSum(const Complex* p, int degree, double r)
{
    double s = 0.0;
    for (int m = degree; m >= 0; --m) s = s * r + magnitude(p[m]);
    return s * SLACK;
}

// A cell: |H(w0 + t)| lies within `error` of |P(t)| for t in [-radius, radius].
struct CellModel {
    Complex p[MAX_DEGREE + 1];
    int degree = 0;
    double error = 0.0;
    double centre = 0.0;  // w0, radians
};

// P re-centred: q(t) = P(s + t), by repeated synthetic division.
void shifted(const CellModel& c, double s, Complex* q)
{
    for (int m = 0; m <= c.degree; ++m) q[m] = c.p[m];
    if (s == 0.0) return;
    for (int k = 0; k < c.degree; ++k)
        for (int m = c.degree - 1; m >= k; --m) q[m] += s * q[m + 1];
}

// min |q0 + q1 tau| over |tau| <= h: the distance of the origin from a segment.
double segmentDistance(Complex q0, Complex q1, double h)
{
    const double n = std::norm(q1);
    if (!(n > 0.0)) return magnitude(q0);
    const double tau = std::clamp(-(q0.real() * q1.real() + q0.imag() * q1.imag()) / n, -h, h);
    return magnitude(q0 + q1 * tau);
}

// The refinement of one interval's extrema over its cells.
class Extrema {
public:
    Extrema(int sides, ExtremaTolerance tolerance) : sides_(sides), tolerance_(tolerance)
    {
        result_.max.bound = 0.0;
        result_.min.bound = HUGE_VAL;
    }

    bool wantsMax() const { return (sides_ & EXTREMA_MAX) != 0; }
    bool wantsMin() const { return (sides_ & EXTREMA_MIN) != 0; }

    // The tolerance a cell's own error must meet so that halving its polynomial can settle
    // it: a quarter of the gap allowed at the witnesses found so far.
    double cellTolerance(bool promised) const
    {
        double w = HUGE_VAL;
        if (wantsMax() && haveMax_) w = std::min(w, bestLower_);
        if (wantsMin() && haveMin_) w = std::min(w, worstUpper_);
        if (w == HUGE_VAL) w = 0.0;
        return 0.25 * (promised ? promised_(std::max(w, 0.0)) : allowed(std::max(w, 0.0)));
    }

    // A witness at frequency w (radians): |H| within value +- error.
    void witness(double w, double value, double error)
    {
        if (!std::isfinite(value) || !std::isfinite(error)) return;
        if (wantsMax() && (!haveMax_ || value - error > bestLower_)) {
            haveMax_ = true;
            bestLower_ = value - error;
            result_.max.witnessFrequency = w / TWO_PI;
            result_.max.witnessValue = value;
            result_.max.witnessError = error;
        }
        if (wantsMin() && (!haveMin_ || value + error < worstUpper_)) {
            haveMin_ = true;
            worstUpper_ = value + error;
            result_.min.witnessFrequency = w / TWO_PI;
            result_.min.witnessValue = value;
            result_.min.witnessError = error;
        }
    }

    // The cell's polynomial bounded over [a, b] (relative to its centre), its halves split
    // until each is within the tolerance of the best witness.
    void settle(const CellModel& c, double a, double b)
    {
        const double rho = std::max(std::fabs(a), std::fabs(b));
        // The rounding of the re-centred coefficients and of the sums below: each value
        // formed is within 4 (degree + 2) u of the sum of its terms' magnitudes, at most
        // sum |p_m| rho^m.
        const double e = (c.error + 4.0 * (c.degree + 2) * U * absoluteSum(c.p, c.degree, rho)) * SLACK;
        if (wantsMax()) halveMax(c, e, a, b, 0);
        if (wantsMin()) halveMin(c, e, a, b, 0);
    }

    // The bounds one cell alone gives, without counting them yet.
    void cellBounds(const CellModel& c, double a, double b, double& maxBound, double& minBound)
    {
        const double keepMax = result_.max.bound, keepMin = result_.min.bound;
        result_.max.bound = 0.0;
        result_.min.bound = HUGE_VAL;
        settle(c, a, b);
        maxBound = result_.max.bound;
        minBound = result_.min.bound;
        result_.max.bound = keepMax;
        result_.min.bound = keepMin;
    }

    void include(double maxBound, double minBound)
    {
        result_.max.bound = std::max(result_.max.bound, maxBound);
        result_.min.bound = std::min(result_.min.bound, minBound);
    }

    // How far a cell's bounds lie beyond the gap the refinement aims at (0 when within).
    double excess(double maxBound, double minBound) const
    {
        double x = 0.0;
        if (wantsMax()) x = std::max(x, maxBound - bestLower_ - allowed(bestLower_));
        if (wantsMin()) x = std::max(x, worstUpper_ - minBound - allowed(worstUpper_));
        return x;
    }

    // A cell whose response could not be bounded: nothing is known of it.
    void unbounded()
    {
        result_.max.bound = HUGE_VAL;
        result_.min.bound = 0.0;
        result_.max.limitReached = result_.min.limitReached = true;
    }

    BandExtrema finish()
    {
        BandExtrema r = result_;
        if (!wantsMax()) r.max = {};
        else {
            r.max.bound = std::max(r.max.bound, r.max.witnessValue + r.max.witnessError);
            if (!(r.max.bound - bestLower_ <= promised_(bestLower_))) r.max.limitReached = true;
        }
        if (!wantsMin()) r.min = {};
        else {
            r.min.bound = std::max(0.0, std::min(r.min.bound, r.min.witnessValue - r.min.witnessError));
            if (!(worstUpper_ - r.min.bound <= promised_(worstUpper_))) r.min.limitReached = true;
        }
        return r;
    }

private:
    double allowed(double level) const
    {
        return std::max(tolerance_.relative * std::max(level, 0.0), tolerance_.absolute);
    }
    double promised_(double level) const
    {
        return std::max(tolerance_.promisedRelative * std::max(level, 0.0), tolerance_.promisedAbsolute);
    }

    void halveMax(const CellModel& c, double e, double a, double b, int depth)
    {
        Complex q[MAX_DEGREE + 1];
        const double s = 0.5 * (a + b);
        const double h = 0.5 * (b - a);
        shifted(c, s, q);
        const double v = magnitude(q[0]);
        witness(c.centre + s, v, e);
        const double rest = h > 0.0 ? absoluteSum(q + 2, c.degree - 2, h) * h * h : 0.0;
        const double linear = std::max(magnitude(q[0] + q[1] * h), magnitude(q[0] - q[1] * h));
        const double upper = (c.degree >= 1 ? linear : v) + (c.degree >= 2 ? rest : 0.0);
        const double bound = upper * SLACK + e;
        const bool settled = bound <= bestLower_ + allowed(bestLower_);
        // The polynomial is as tight as halving can usefully make it once it is within a
        // quarter of the gap aimed at, or within the cell's own error, which no halving
        // reduces.
        const bool tight = upper - v <= std::max(0.25 * allowed(bestLower_), e);
        if (settled || tight || depth >= HALVING_LIMIT || ++halvings_ > HALVING_BUDGET || !(h > 0.0)) {
            result_.max.bound = std::max(result_.max.bound, bound);
            return;
        }
        halveMax(c, e, a, s, depth + 1);
        halveMax(c, e, s, b, depth + 1);
    }

    void halveMin(const CellModel& c, double e, double a, double b, int depth)
    {
        Complex q[MAX_DEGREE + 1];
        const double s = 0.5 * (a + b);
        const double h = 0.5 * (b - a);
        shifted(c, s, q);
        const double v = magnitude(q[0]);
        witness(c.centre + s, v, e);
        const double rest = h > 0.0 ? absoluteSum(q + 2, c.degree - 2, h) * h * h : 0.0;
        const double nearest = c.degree >= 1 ? segmentDistance(q[0], q[1], h) : v;
        const double lower = nearest - (c.degree >= 2 ? rest : 0.0) - 4.0 * U * v;
        const double bound = lower - e;
        const bool settled = bound >= worstUpper_ - allowed(worstUpper_);
        const bool tight = v - lower <= std::max(0.25 * allowed(worstUpper_), e);
        if (settled || tight || depth >= HALVING_LIMIT || ++halvings_ > HALVING_BUDGET || !(h > 0.0)) {
            result_.min.bound = std::min(result_.min.bound, bound);
            return;
        }
        halveMin(c, e, a, s, depth + 1);
        halveMin(c, e, s, b, depth + 1);
    }

    int sides_;
    ExtremaTolerance tolerance_;
    BandExtrema result_;
    long halvings_ = 0;
    bool haveMax_ = false, haveMin_ = false;
    double bestLower_ = 0.0;        // the largest proven value of |H| found
    double worstUpper_ = HUGE_VAL;  // the smallest proven upper value of |H| found
};

// ---------------------------------------------------------------------------------------
// FIR: the grid of Taylor coefficients.

// Bound on the error of one output of an n-point transform per unit of the input's
// 2-norm: sqrt(n) log2(n) eta / (1 - log2(n) eta), eta = mu + gamma_4 (sqrt 2 + mu), with
// twiddles within mu = 4u of cos and sin.
double transformErrorFactor(int n)
{
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    const double mu = 4.0 * U;
    const double gamma4 = 4.0 * U / (1.0 - 4.0 * U);
    const double eta = mu + gamma4 * (std::numbers::sqrt2 + mu);
    return std::sqrt(static_cast<double>(n)) * bits * eta / (1.0 - bits * eta) * SLACK;
}

}  // namespace

void allocateFirExtremaScratch(FirExtremaScratch& s)
{
    const std::size_t points = FIR_EXTREMA_GRID / 2 + 1;
    s.taylorRe.assign(points * (FIR_TAYLOR_DEGREE + 1), 0.0);
    s.taylorIm.assign(points * (FIR_TAYLOR_DEGREE + 1), 0.0);
    for (auto* v : {&s.inRe, &s.inIm, &s.outRe, &s.outIm, &s.rotationRe, &s.rotationIm}) v->assign(FFT_TABLE_SIZE, 0.0);
    s.grid = 0;
}

bool prepareFirExtrema(const double* h, int count, FirExtremaScratch& s)
{
    constexpr int K = FIR_TAYLOR_DEGREE;
    s.grid = 0;
    if (count < 1 || count > FFT_TABLE_SIZE) return false;
    int g = 1024;
    while (g < 8 * count && g < FIR_EXTREMA_GRID) g *= 2;
    const int n = std::min(g, FFT_TABLE_SIZE);
    const int offsets = g / n;
    if (s.taylorRe.size() < static_cast<std::size_t>(g / 2 + 1) * (K + 1) ||
        s.inRe.size() < static_cast<std::size_t>(n))
        return false;
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(h[i])) return false;
    const double centre = 0.5 * (count - 1);

    // The rounding bounds, one per order: phasors within 16u, weights (n - c)^m within
    // m u where they round, the transform's from the 2-norm.
    const double transformFactor = transformErrorFactor(n);
    double tail = 0.0;
    for (int m = 0; m <= K; ++m) {
        double sumAbs = 0.0, sumSquares = 0.0, weightSlack = 0.0;
        for (int i = 0; i < count; ++i) {
            const double d = i - centre;
            double w = 1.0;
            bool exact = true;
            for (int j = 0; j < m; ++j) {
                const double next = w * d;
                exact = exact && std::fma(w, d, -next) == 0.0;
                w = next;
            }
            const double x = std::fabs(h[i] * w);
            sumAbs += x;
            sumSquares += x * x;
            if (!exact) weightSlack += m * U * x;
            if (m == K) tail += x * std::fabs(d);
        }
        const double norm2 = std::sqrt(sumSquares) * SLACK * (1.0 + 20.0 * U);
        s.coefficientError[m] = ((16.0 * U * sumAbs + weightSlack) * (1.0 + count * U) + transformFactor * norm2) *
                                    SLACK / factorial(m) +
                                0x1p-1060 * count;
    }
    s.tail = tail * SLACK * (1.0 + 4.0 * count * U);

    const FftTables& tables = fftTables();
    const int tableStride = FFT_TABLE_SIZE / n;
    for (int j = 0; j < offsets; ++j) {
        // h[i] e^{-j 2 pi t / G}, t = i j mod G = offsets a + b: the factor of a from the
        // 8192-point tables, the factor of b < offsets from its own phasor.
        double fineC[FIR_EXTREMA_GRID / FFT_TABLE_SIZE];
        double fineS[FIR_EXTREMA_GRID / FFT_TABLE_SIZE];
        for (int b = 0; b < offsets; ++b) {
            fineC[b] = std::cos(TWO_PI * b / g);
            fineS[b] = -std::sin(TWO_PI * b / g);
        }
        int t = 0;
        for (int i = 0; i < count; ++i) {
            const int a = (t / offsets) * tableStride;
            const int b = t % offsets;
            const bool upper = a >= FFT_TABLE_SIZE / 2;
            const int ai = upper ? a - FFT_TABLE_SIZE / 2 : a;
            const double cr = upper ? -tables.cos[ai] : tables.cos[ai];
            const double ci = upper ? -tables.negSin[ai] : tables.negSin[ai];
            s.rotationRe[i] = cr * fineC[b] - ci * fineS[b];
            s.rotationIm[i] = cr * fineS[b] + ci * fineC[b];
            t += j;
            if (t >= g) t -= g;
        }
        for (int m = 0; m <= K; ++m) {
            for (int i = 0; i < count; ++i) {
                double w = 1.0;
                const double d = i - centre;
                for (int k = 0; k < m; ++k) w *= d;
                const double x = h[i] * w;
                s.inRe[i] = x * s.rotationRe[i];
                s.inIm[i] = x * s.rotationIm[i];
            }
            std::fill(s.inRe.begin() + count, s.inRe.begin() + n, 0.0);
            std::fill(s.inIm.begin() + count, s.inIm.begin() + n, 0.0);
            fftComplex(n, s.inRe.data(), s.inIm.data(), s.outRe.data(), s.outIm.data());
            const double scale = 1.0 / factorial(m);
            for (int q = 0; q < n; ++q) {
                const int index = q * offsets + j;
                if (index > g / 2) break;
                const Complex tau = timesMinusJPower({s.outRe[q], s.outIm[q]}, m) * scale;
                s.taylorRe[static_cast<std::size_t>(index) * (K + 1) + m] = tau.real();
                s.taylorIm[static_cast<std::size_t>(index) * (K + 1) + m] = tau.imag();
            }
        }
    }
    s.grid = g;
    return true;
}

BandExtrema firBandExtrema(const FirExtremaScratch& s, const double* h, int count, double f1, double f2, int sides,
                           ExtremaTolerance tolerance)
{
    constexpr int K = FIR_TAYLOR_DEGREE;
    Extrema extrema(sides, tolerance);
    if (s.grid <= 0) {
        extrema.unbounded();
        return extrema.finish();
    }
    const double w1 = TWO_PI * std::clamp(std::min(f1, f2), 0.0, 0.5);
    const double w2 = TWO_PI * std::clamp(std::max(f1, f2), 0.0, 0.5);
    const int g = s.grid;
    const double delta = TWO_PI / g;
    const double remainderScale = s.tail / factorial(K + 1);
    const auto cell = [&](int i, CellModel& c, double& a, double& b) {
        c.centre = delta * i;
        c.degree = K;
        const std::size_t at = static_cast<std::size_t>(i) * (K + 1);
        for (int m = 0; m <= K; ++m) c.p[m] = {s.taylorRe[at + m], s.taylorIm[at + m]};
        const double slack = ANGLE_SLACK * (1.0 + c.centre);
        a = std::max(w1 - c.centre, -0.5 * delta - slack);
        b = std::min(w2 - c.centre, 0.5 * delta + slack);
        const double rho = std::max(std::fabs(a), std::fabs(b));
        double e = 0.0;
        for (int m = K; m >= 0; --m) e = e * rho + s.coefficientError[m];
        c.error = (e + remainderScale * std::pow(rho, K + 1)) * SLACK;
        return a <= b;
    };
    const int iLo = std::max(0, static_cast<int>(std::floor(w1 / delta + 0.5)) - 1);
    const int iHi = std::min(g / 2, static_cast<int>(std::floor(w2 / delta + 0.5)) + 1);
    // First the witnesses at the cells' centres (or the nearest point of the interval),
    // so that the halving below compares every cell with a near-final witness.
    CellModel c;
    double a = 0.0, b = 0.0;
    for (int i = iLo; i <= iHi; ++i) {
        if (!cell(i, c, a, b)) continue;
        const double t = std::clamp(0.0, a, b);
        Complex v = c.p[K];
        for (int m = K - 1; m >= 0; --m) v = v * t + c.p[m];
        extrema.witness(c.centre + t, magnitude(v), c.error + 4.0 * (K + 2) * U * absoluteSum(c.p, K, std::fabs(t)));
    }
    // Then every cell from the grid's coefficients. Those left beyond the gap aimed at
    // (the transforms' rounding bound, about 1e-12 of sum |h|, is their floor) are taken
    // again from the compensated sums at their centres, the most distant first, as many
    // as REMODELLED_CELLS.
    int worst[REMODELLED_CELLS];
    double worstExcess[REMODELLED_CELLS];
    double worstMax[REMODELLED_CELLS], worstMin[REMODELLED_CELLS];
    int held = 0;
    for (int i = iLo; i <= iHi; ++i) {
        if (!cell(i, c, a, b)) continue;
        double maxBound = 0.0, minBound = 0.0;
        extrema.cellBounds(c, a, b, maxBound, minBound);
        const double x = extrema.excess(maxBound, minBound);
        if (!(x > 0.0) || count > FFT_TABLE_SIZE) {
            extrema.include(maxBound, minBound);
            continue;
        }
        int slot = held;
        if (held == REMODELLED_CELLS) {
            slot = static_cast<int>(std::min_element(worstExcess, worstExcess + held) - worstExcess);
            if (worstExcess[slot] >= x) {
                extrema.include(maxBound, minBound);
                continue;
            }
            extrema.include(worstMax[slot], worstMin[slot]);
        } else {
            ++held;
        }
        worst[slot] = i;
        worstExcess[slot] = x;
        worstMax[slot] = maxBound;
        worstMin[slot] = minBound;
    }
    const double centre = 0.5 * (count - 1);
    for (int k = 0; k < held; ++k) {
        cell(worst[k], c, a, b);
        const double rho = std::max(std::fabs(a), std::fabs(b));
        Complex sums[K + 1];
        double errors[K + 1];
        weightedSumsOnCircle(h, count - 1, centre, circlePoint(c.centre), K + 1, K + 1, sums, errors);
        double e = 0.0;
        double scale = 1.0;
        double rm = 1.0;
        for (int m = 0; m <= K; ++m) {
            if (m > 0) scale /= m;
            c.p[m] = timesMinusJPower(sums[m], m) * scale;
            e += errors[m] * scale * rm;
            rm *= rho;
        }
        const double direct = (e + remainderScale * std::pow(rho, K + 1)) * SLACK;
        if (direct < c.error) {
            c.error = direct;
            double maxBound = 0.0, minBound = 0.0;
            extrema.cellBounds(c, a, b, maxBound, minBound);
            extrema.include(std::min(maxBound, worstMax[k]), std::max(minBound, worstMin[k]));
        } else {
            extrema.include(worstMax[k], worstMin[k]);
        }
    }
    return extrema.finish();
}

// ---------------------------------------------------------------------------------------
// Rational filters and cascades.

namespace {

// One stage's coefficients weighed once for every cell of an interval: b and a with the
// weights (k - n/2)^m, m = 0 .. K, and their tails sum |c_k| |k - n/2|^(K+1).
struct StagePlan {
    WeightedCoefficients b, a;
    double tailB = 0.0, tailA = 0.0;
};

// sum |c_k| |k - centre|^power, rounded up.
double tailSum(const double* c, int n, double centre, int power)
{
    double t = 0.0;
    for (int k = 0; k <= n; ++k) t += std::fabs(c[k]) * std::pow(std::fabs(k - centre), power);
    return t * SLACK * (1.0 + 4.0 * (n + power) * U);
}

// The model of one stage B / A on |t| <= r about w0: the series Q = B / A to degree K and
// a bound on |B / A - Q|; false where |A| cannot be bounded away from 0.
bool stageModel(const StagePlan& st, const CirclePoint& x, double r, Complex* q, double& error)
{
    constexpr int K = RATIONAL_DEGREE;
    Complex sums[K + 1];
    double errors[K + 1];
    Complex beta[K + 1], alpha[K + 1];
    double eb = 0.0, ea = 0.0;
    weightedSumsOnCircle(st.b, x, sums, errors);
    double scale = 1.0;
    double rm = 1.0;
    for (int m = 0; m <= K; ++m) {
        if (m > 0) scale /= m;
        beta[m] = timesMinusJPower(sums[m], m) * scale;
        eb += errors[m] * scale * rm * SLACK;
        rm *= r;
    }
    weightedSumsOnCircle(st.a, x, sums, errors);
    scale = 1.0;
    rm = 1.0;
    for (int m = 0; m <= K; ++m) {
        if (m > 0) scale /= m;
        alpha[m] = timesMinusJPower(sums[m], m) * scale;
        ea += errors[m] * scale * rm * SLACK;
        rm *= r;
    }
    const double rest = std::pow(r, K + 1) / factorial(K + 1);
    eb += st.tailB * rest;
    ea += st.tailA * rest;
    // |A| >= |alpha_0| - sum_{m >= 1} |alpha_m| r^m - ea on the cell.
    if (!(magnitude(alpha[0]) * (1.0 - 2.0 * U) > errors[0] * SLACK)) {
        error = HUGE_VAL;  // A cannot be told from zero at the centre itself
        return false;
    }
    const double aMin = (magnitude(alpha[0]) * (1.0 - 2.0 * U) - absoluteSum(alpha + 1, K - 1, r) * r - ea) / SLACK;
    if (!(aMin > 0.0)) return false;
    // The series quotient, and the residual B_T - Q A_T (degrees 0 .. 2K) with its rounding.
    const Complex inverse = std::conj(alpha[0]) / std::norm(alpha[0]);
    for (int m = 0; m <= K; ++m) {
        Complex t = beta[m];
        for (int i = 1; i <= m; ++i) t -= alpha[i] * q[m - i];
        q[m] = t * inverse;
    }
    double alphaSize[K + 1], qSize[K + 1];
    for (int m = 0; m <= K; ++m) {
        alphaSize[m] = magnitude(alpha[m]);
        qSize[m] = magnitude(q[m]);
    }
    double residual = 0.0;
    double rp = 1.0;
    for (int m = 0; m <= 2 * K; ++m) {
        Complex t = m <= K ? beta[m] : Complex(0.0, 0.0);
        double size = magnitude(t);
        for (int i = std::max(0, m - K); i <= std::min(m, K); ++i) {
            t -= alpha[i] * q[m - i];
            size += alphaSize[i] * qSize[m - i];
        }
        residual += (magnitude(t) + 4.0 * (2 * K + 4) * U * size) * rp;
        rp *= r;
    }
    const double qMax = absoluteSum(q, K, r);
    error = (residual * SLACK + eb + qMax * ea) / aMin * SLACK;
    if (std::isfinite(error)) return true;
    // A series that outgrows the doubles on a cell too wide beside a pole: the cell is to be
    // split, which is no verdict on the pole itself.
    error = std::nan("");
    return false;
}

// The model of the cascade on the cell of half-width r about w0: the product of the
// stages' series, truncated to degree K, with the bound carried through the product:
// |prod H - P'| <= tail + |P| e_s + e_P |Q_s| + e_P e_s at each stage.
bool cascadeModel(const StagePlan* stages, int count, double w0, double r, CellModel& c)
{
    constexpr int K = RATIONAL_DEGREE;
    const CirclePoint x = circlePoint(w0);
    c.centre = w0;
    c.degree = K;
    for (int m = 0; m <= K; ++m) c.p[m] = 0.0;
    c.p[0] = 1.0;
    double e = 0.0;
    for (int s = 0; s < count; ++s) {
        Complex q[K + 1];
        double es = 0.0;
        if (!stageModel(stages[s], x, r, q, es)) {
            c.error = es;  // HUGE_VAL: a pole on the circle at the centre; NaN: split the cell
            return false;
        }
        const double pMax = absoluteSum(c.p, K, r);
        const double qMax = absoluteSum(q, K, r);
        Complex product[2 * K + 1];
        double size[2 * K + 1] = {};
        for (int i = 0; i <= 2 * K; ++i) product[i] = 0.0;
        double pSize[K + 1], qSize[K + 1];
        for (int m = 0; m <= K; ++m) {
            pSize[m] = magnitude(c.p[m]);
            qSize[m] = magnitude(q[m]);
        }
        for (int i = 0; i <= K; ++i)
            for (int j = 0; j <= K; ++j) {
                product[i + j] += c.p[i] * q[j];
                size[i + j] += pSize[i] * qSize[j];
            }
        double dropped = 0.0;
        double rounding = 0.0;
        double rp = 1.0;
        for (int m = 0; m <= 2 * K; ++m) {
            if (m > K) dropped += magnitude(product[m]) * rp;
            rounding += size[m] * rp;
            rp *= r;
        }
        e = ((dropped + 4.0 * (K + 3) * U * rounding) * SLACK + pMax * es + e * qMax + e * es) * SLACK;
        for (int m = 0; m <= K; ++m) c.p[m] = product[m];
    }
    // A product that outgrows the doubles asks for a split, as a stage's series does.
    c.error = std::isfinite(e) ? e : std::nan("");
    return std::isfinite(e);
}

class RationalCells {
public:
    RationalCells(const StagePlan* stages, int count, Extrema& extrema)
        : stages_(stages), count_(count), extrema_(extrema)
    {
    }

    // The cell [lo, hi] (radians), split until its model's error is within a quarter of
    // the tolerance at the witnesses, as long as a split still halves it (below that the
    // rounding is what is left), or the limits are reached.
    void cell(double lo, double hi, int depth, double parentError)
    {
        ++cells_;
        const double w0 = 0.5 * (lo + hi);
        const double h = 0.5 * (hi - lo);
        const double r = h + ANGLE_SLACK * (1.0 + std::fabs(w0));
        CellModel c;
        const bool modelled = cascadeModel(stages_, count_, w0, r, c);
        if (!modelled && c.error == HUGE_VAL) {
            extrema_.unbounded();  // |A| within rounding of zero: a pole on the circle
            return;
        }
        const bool splittable = depth < CELL_DEPTH_LIMIT && cells_ < CELL_LIMIT && h > 0.0;
        // A cell is split where its model is too coarse for the promise, or where its
        // bounds stay beyond the gap aimed at while a split still halves its error.
        const bool coarse = !modelled || c.error > extrema_.cellTolerance(true);
        if (coarse && splittable) {
            const double e = modelled ? c.error : HUGE_VAL;
            cell(lo, w0, depth + 1, e);
            cell(w0, hi, depth + 1, e);
            return;
        }
        if (!modelled) {
            extrema_.unbounded();
            return;
        }
        double maxBound = 0.0, minBound = 0.0;
        extrema_.cellBounds(c, -h, h, maxBound, minBound);
        const bool improvable = c.error > extrema_.cellTolerance(false) && c.error < 0.5 * parentError;
        if (extrema_.excess(maxBound, minBound) > 0.0 && improvable && splittable) {
            cell(lo, w0, depth + 1, c.error);
            cell(w0, hi, depth + 1, c.error);
            return;
        }
        extrema_.include(maxBound, minBound);
    }

private:
    const StagePlan* stages_;
    int count_;
    Extrema& extrema_;
    long cells_ = 0;
};

}  // namespace

double rationalMagnitude(const PolynomialRatio* stages, int count, double f, double& error)
{
    const double w = TWO_PI * f;
    const CirclePoint x = circlePoint(w);
    double value = 1.0;
    double upper = 1.0;
    for (int s = 0; s < count; ++s) {
        double eb = 0.0, ea = 0.0;
        const Complex b = evaluateOnCircle(stages[s].b, stages[s].n, x, eb);
        const Complex a = evaluateOnCircle(stages[s].a, stages[s].n, x, ea);
        const double absA = magnitude(a) * (1.0 - 2.0 * U);
        if (!(absA > ea)) {
            error = HUGE_VAL;
            return HUGE_VAL;
        }
        // |B / A| lies within (|B| +- eb) / (|A| -+ ea).
        const double v = magnitude(b) / magnitude(a);
        const double doubt = ((eb + v * ea) / (absA - ea) + 4.0 * U * v) * SLACK;
        value *= v;
        upper *= v + doubt;
    }
    error = ((upper - value) + 4.0 * count * U * value) * SLACK + 0x1p-1060;
    return value;
}

BandExtrema rationalBandExtrema(const PolynomialRatio* stages, int count, double f1, double f2, int sides,
                                ExtremaTolerance tolerance)
{
    Extrema extrema(sides, tolerance);
    int coefficients = 0;
    for (int s = 0; s < count; ++s) coefficients += std::max(stages[s].n, 0) + 1;
    if (count < 0 || count > MAX_STAGES || coefficients > PLAN_COEFFICIENTS) {
        extrema.unbounded();
        return extrema.finish();
    }
    for (int s = 0; s < count; ++s) {
        if (stages[s].n < 0 || stages[s].n > 2 * MAX_DEGREE) {
            extrema.unbounded();
            return extrema.finish();
        }
        for (int i = 0; i <= stages[s].n; ++i)
            if (!std::isfinite(stages[s].a[i]) || !std::isfinite(stages[s].b[i])) {
                extrema.unbounded();
                return extrema.finish();
            }
    }
    const double lo = std::clamp(std::min(f1, f2), 0.0, 0.5);
    const double hi = std::clamp(std::max(f1, f2), 0.0, 0.5);
    const double w1 = TWO_PI * lo;
    const double w2 = TWO_PI * hi;
    const int cells = std::clamp(static_cast<int>(std::ceil((w2 - w1) / INITIAL_CELL)), 1, INITIAL_CELLS_LIMIT);
    // Witnesses first: the edges and the initial cells' centres.
    for (int i = 0; i <= 2 * cells; ++i) {
        const double f = i == 2 * cells ? hi : lo + (hi - lo) * i / (2.0 * cells);
        double e = 0.0;
        const double v = rationalMagnitude(stages, count, f, e);
        extrema.witness(TWO_PI * f, v, e);
    }
    // Every stage's coefficients weighed once for all cells.
    StagePlan plans[MAX_STAGES];
    double values[2 * PLAN_COEFFICIENTS * (RATIONAL_DEGREE + 1)];
    double errors[2 * PLAN_COEFFICIENTS * (RATIONAL_DEGREE + 1)];
    double sizes[4 * MAX_STAGES * (RATIONAL_DEGREE + 1)];
    std::size_t used = 0;
    for (int s = 0; s < count; ++s) {
        StagePlan& p = plans[s];
        const int n = stages[s].n;
        const double centre = 0.5 * n;
        for (WeightedCoefficients* w : {&p.b, &p.a}) {
            const int i = w == &p.b ? 0 : 1;
            w->n = n;
            w->orders = RATIONAL_DEGREE + 1;
            w->compensated = RATIONAL_COMPENSATED;
            w->value = values + used;
            w->error = errors + used;
            w->outward = sizes + (4 * s + 2 * i) * (RATIONAL_DEGREE + 1);
            w->slack = sizes + (4 * s + 2 * i + 1) * (RATIONAL_DEGREE + 1);
            used += static_cast<std::size_t>(n + 1) * (RATIONAL_DEGREE + 1);
            weighCoefficients(i == 0 ? stages[s].b : stages[s].a, centre, *w);
        }
        p.tailB = tailSum(stages[s].b, n, centre, RATIONAL_DEGREE + 1);
        p.tailA = tailSum(stages[s].a, n, centre, RATIONAL_DEGREE + 1);
    }
    RationalCells refine(plans, count, extrema);
    for (int i = 0; i < cells; ++i) {
        const double a = w1 + (w2 - w1) * i / cells;
        const double b = i + 1 == cells ? w2 : w1 + (w2 - w1) * (i + 1) / cells;
        refine.cell(a, b, 0, HUGE_VAL);
    }
    return extrema.finish();
}
