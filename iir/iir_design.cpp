#include "iir/iir_design.h"

#include "iir/complex_math.h"
#include "iir/elliptic.h"
#include "iir/math_fault.h"
#include "numeric/certified_extrema.h"
#include "numeric/peak_gain.h"
#include "numeric/stability.h"

#include <algorithm>
#include <cmath>

namespace {

// A sum of doubles carried as value plus the exact rounding errors of its additions
// (Knuth's two-sum) and products (recovered with fma), so that the result is the
// correctly rounded sum up to a few units of eps times its own size, however much the
// terms cancel.
class CompensatedSum {
public:
    void add(double x)
    {
        const double s = sum_ + x;
        const double back = s - sum_;
        error_ += (sum_ - (s - back)) + (x - back);
        sum_ = s;
    }
    void addProduct(double a, double b)
    {
        const double product = a * b;
        add(product);
        error_ += std::fma(a, b, -product);
    }
    double value() const { return sum_ + error_; }

private:
    double sum_ = 0.0;
    double error_ = 0.0;
};

// How far the peak gain of the stored coefficients may lie from the prototype's passband
// peak of 1 (0 dB), either way, and how far its passband may fall below its lower level,
// a hundredth of a decibel. Beyond it the stored polynomials no longer describe the designed filter (poles
// crowded near z = 1 or z = -1 whose products lost the digits that placed them, or poles
// and zeros that rounding put on top of each other), whether that shows as a peak above
// the passband, a passband that no longer reaches its level or one that droops.
const double PEAK_GAIN_LIMIT = std::pow(10.0, 0.01 / 20.0);

// The Butterworth passband's lower level: its edges are the 1/sqrt 2 (-3.0103 dB) points.
const double BUTTERWORTH_EDGE_LEVEL = std::pow(10.0, -3.0103 / 20.0);

// The gap between a proven bound and its witness that the check of the stored response
// works down to at first: 1e-4 of the level (8.7e-4 dB), a tenth of the 0.01 dB it judges
// by, which keeps the check within the time of a design.
constexpr double PROMISE_GAP = 1.0E-4;

// 0 < f < fs/2 (false for NaN).
bool insideBand(double f, double fs) { return f > 0.0 && f < 0.5 * fs; }

bool isOddShape(IirShape shape) { return shape == IirShape::LowPass || shape == IirShape::HighPass; }

bool isInvertedShape(IirShape shape) { return shape == IirShape::HighPass || shape == IirShape::BandStop; }

// The stop edge lies outside the passband [f1, f2] on the side the shape needs.
bool stopEdgeFacesPassband(IirShape shape, double f1, double f2, double f3)
{
    switch (shape) {
    case IirShape::LowPass: return f3 > f2;
    case IirShape::HighPass: return f3 < f2;
    case IirShape::BandPass: return f3 < f1 || f3 > f2;
    default: return f3 > f1 && f3 < f2;  // band stop: the stopband lies between the passbands
    }
}

// (x, y) -> (x, y) / (x^2 + y^2), the conjugate of 1 / (x + jy): turns a stored root of
// a conjugate pair into the stored member of the reciprocal pair (s -> 1/s).
void invertPair(double* pair)
{
    const double d = pair[0] * pair[0] + pair[1] * pair[1];
    pair[0] /= d;
    pair[1] /= d;
}

// Appends z to the z-plane roots; false when the workspace is full.
bool appendRoot(IirWorkspace& w, int& count, const ComplexPair& z)
{
    if (count >= IIR_CAPACITY) return false;
    w.zRoots[count++] = z;
    return true;
}

bool appendWithConjugate(IirWorkspace& w, int& count, const ComplexPair& z)
{
    if (!appendRoot(w, count, z)) return false;
    if (z.imag != 0.0) return appendRoot(w, count, ComplexPair{z.real, -z.imag});
    return true;
}

// Maps the stored s-plane roots sRoots[2 first ...] (pairCount of them) to the z-plane,
// appending every root and its conjugate:
//   low and high pass: z = (1 + W s) / (1 - W s);
//   band shapes: the roots of (1 - t) z^2 - 2 c z + (1 + t) = 0, t = W s, that is
//   z = (2c +- sqrt(4c^2 - 4 (1 - t^2))) / (2 (1 - t)).
// A real s root gives one z root (low/high pass) or two (band shapes), a complex one
// with its conjugate two or four. False when the workspace is full.
bool mapRoots(IirWorkspace& w, int first, int pairCount, int& count)
{
    const double W = w.warpedWidth;
    const ComplexPair width{W, 0.0};
    const ComplexPair twoC{2.0 * w.centerCos, 0.0};
    const ComplexPair fourCSquared{4.0 * w.centerCos * w.centerCos, 0.0};
    for (int i = first; i < first + pairCount; ++i) {
        const ComplexPair s{w.sRoots[2 * i], w.sRoots[2 * i + 1]};
        if (isOddShape(w.shape)) {
            const ComplexPair ws = W * s;
            if (!appendWithConjugate(w, count, quotient(1.0 + ws, 1.0 - ws, &w.faults))) return false;
            continue;
        }
        // t = W s formed as the complex product with (W, 0), (x W - y 0, x 0 + y W), whose
        // zero parts may differ in sign from those of W * s.
        const ComplexPair t = s * width;
        const ComplexPair root = croot(fourCSquared - 4.0 * (COMPLEX_ONE - t * t), &w.faults);
        const ComplexPair twoA = 2.0 * (COMPLEX_ONE - t);
        const ComplexPair z1 = quotient(twoC + root, twoA, &w.faults);
        const ComplexPair z2 = quotient(twoC - root, twoA, &w.faults);
        if (!appendWithConjugate(w, count, z1)) return false;
        // A real s root with a complex z1 has z2 = conj(z1), already appended.
        if (s.imag != 0.0 || z1.imag == 0.0)
            if (!appendWithConjugate(w, count, z2)) return false;
    }
    return true;
}

// Multiplies out prod_j (1 - roots[j] z^-1), j = 0 ... n-1, into p[0 ... n] (index =
// power of z^-1), the imaginary parts running in im; they cancel for a set closed under
// conjugation and are discarded.
void expandRoots(const ComplexPair* roots, int n, double* p, double* im)
{
    for (int i = 0; i < IIR_CAPACITY; ++i) {
        p[i] = 0.0;
        im[i] = 0.0;
    }
    p[0] = 1.0;
    for (int j = 0; j < n; ++j) {
        const double a = roots[j].real;
        const double b = roots[j].imag;
        for (int h = j; h >= 0; --h) {
            p[h + 1] = p[h + 1] - a * p[h] + b * im[h];
            im[h + 1] = im[h + 1] - b * p[h] - a * im[h];
        }
    }
}

bool finiteArray(const double* v, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// ---- The stages of a design, in the order iirDesign runs them ----------------------------
// Each works on the workspace the stages before it filled, and returns IIR_OK or the code
// with which the design ends.

// Arguments: checks them against the ranges of iirDesign and fills the workspace afresh
// with the request: kind, shape, n, fs, the passband edges f1 <= f2 (f1 = 0 for low and
// high pass) and, for the elliptic prototype, the stop edge f3. IIR_BAD_ARGUMENT or
// IIR_TOO_MANY_ROOTS for a request outside them, with the workspace as it was unless the
// stop edge is at fault (it is judged against the sorted edges, after the reset).
int takeArguments(IirWorkspace& w, IirPrototype kind, IirShape shape, int16_t order, double rippleDb, double fs,
                  double passEdge, double otherPassEdge, double stopEdge)
{
    if (kind < IirPrototype::Butterworth || kind > IirPrototype::Elliptic || shape < IirShape::LowPass ||
        shape > IirShape::BandStop)
        return IIR_BAD_ARGUMENT;
    if (order < 1) return IIR_BAD_ARGUMENT;
    const bool oddShape = isOddShape(shape);
    // Low and high pass need n + 1 pole and zero pairs of sRoots at most and 2n z roots;
    // band shapes 4n z roots (+2 for the completion of an odd count).
    if (oddShape ? 2 * (order + 1) > IIR_CAPACITY : 4 * order + 2 > IIR_CAPACITY) return IIR_TOO_MANY_ROOTS;
    if (!(std::isfinite(fs) && fs > 0.0)) return IIR_BAD_ARGUMENT;
    if (!insideBand(passEdge, fs)) return IIR_BAD_ARGUMENT;
    if (!oddShape && (!insideBand(otherPassEdge, fs) || otherPassEdge == passEdge)) return IIR_BAD_ARGUMENT;
    if (kind != IirPrototype::Butterworth && !(rippleDb > 0.0)) return IIR_BAD_ARGUMENT;

    w = IirWorkspace{};
    w.kind = kind;
    w.shape = shape;
    w.n = order;
    w.order = order;
    w.fs = fs;
    w.f2 = passEdge;
    w.f1 = oddShape ? 0.0 : otherPassEdge;
    if (w.f1 > w.f2) {
        const double f = w.f1;
        w.f1 = w.f2;
        w.f2 = f;
    }
    if (kind == IirPrototype::Elliptic) {
        if (!insideBand(stopEdge, fs) || !stopEdgeFacesPassband(shape, w.f1, w.f2, stopEdge)) return IIR_BAD_ARGUMENT;
        w.f3 = stopEdge;
    }
    return IIR_OK;
}

// Ripple factors: the passband spans 1 / sqrt(1 + eps^2) ... 1, eps^2 = 10^(rippleDb/10) - 1.
// Sets epsilon (Chebyshev and elliptic), phi = 10^(rippleDb/20) (Chebyshev) and gainScale:
// 1 for Butterworth and odd orders, sqrt(1 + eps^2) for even-order Chebyshev and elliptic
// designs. IIR_MATH_ERROR when eps is zero or infinite or gainScale infinite.
int rippleFactors(IirWorkspace& w, double rippleDb)
{
    const bool evenOrder = w.n % 2 == 0;
    const double dbPerNeper = 10.0 / std::log(10.0);
    double rippleFactor = 1.0;
    if (w.kind == IirPrototype::Chebyshev) {
        w.phi = std::exp(0.5 * rippleDb / dbPerNeper);  // 10^(rippleDb/20)
        w.gainScale = evenOrder ? w.phi : 1.0;
        w.epsilon = std::sqrt((w.phi - 1.0) * (w.phi + 1.0));
        rippleFactor = w.epsilon;
    } else if (w.kind == IirPrototype::Elliptic) {
        const double e = std::exp(rippleDb / dbPerNeper);  // 10^(rippleDb/10)
        w.gainScale = evenOrder ? std::sqrt(e) : 1.0;
        w.epsilon = std::sqrt(e - 1.0);
        rippleFactor = w.epsilon;
    } else {
        w.gainScale = 1.0;
    }
    if (!(rippleFactor > 0.0 && std::isfinite(rippleFactor) && std::isfinite(w.gainScale))) return IIR_MATH_ERROR;
    return IIR_OK;
}

// Bilinear pre-warping: the analog passband width W = tan(pi bw / fs), bw = f2 for high
// pass and f2 - f1 otherwise; the analog cutoff W (Butterworth and Chebyshev); and for the
// band shapes c = cos(pi (f1 + f2) / fs) / cos(pi bw / fs). Cannot fail: IIR_OK.
int prewarp(IirWorkspace& w)
{
    const double bw = w.shape == IirShape::HighPass ? w.f2 : w.f2 - w.f1;
    const double theta = MATH_PI * bw / w.fs;
    w.warpedWidth = std::sin(theta) / std::cos(theta);
    if (w.kind != IirPrototype::Elliptic) w.analogCutoff = w.warpedWidth;
    if (!isOddShape(w.shape)) w.centerCos = std::cos(MATH_PI * (w.f1 + w.f2) / w.fs) / std::cos(theta);
    return IIR_OK;
}

// Elliptic parameters, from the pre-warped edges: the stop edge wr of the lowpass prototype
// whose passband edge is 1, the modulus k = 1 / wr, its nome q = exp(-pi n K'/K), the
// selectivity k1 of the ripple (the modulus of that nome: the degree equation
// n K'(k)/K(k) = K'(k1)/K(k1)), and the pole displacement u; the analog cutoff is 1.
// IIR_MATH_ERROR on a fault of the elliptic routines or a u or K that is not finite.
int ellipticParameters(IirWorkspace& w)
{
    // wr = tan(pi f3 / fs) / W for low pass, |c - cos w3| / (W sin w3) with w3 = 2 pi f3 / fs
    // for the band shapes, inverted for high pass and band stop.
    const double theta3 = MATH_PI * w.f3 / w.fs;
    const double s3 = std::sin(theta3);
    const double c3 = std::cos(theta3);
    double wr;
    if (isOddShape(w.shape)) {
        wr = s3 / (c3 * w.warpedWidth);
    } else {
        const double cos2 = c3 * c3 - s3 * s3;
        const double sin2 = 2.0 * c3 * s3;
        wr = (w.centerCos - cos2) / (sin2 * w.warpedWidth);
    }
    if (isInvertedShape(w.shape)) wr = 1.0 / wr;
    wr = std::fabs(wr);

    const int n = w.n;
    w.analogCutoff = 1.0;
    w.k = 1.0 / wr;
    w.m = w.k * w.k;
    w.completeK = ellpk(1.0 - w.m, &w.faults);
    w.completeKPrime = ellpk(w.m, &w.faults);
    w.q = std::exp(-(w.completeKPrime / w.completeK) * n * MATH_PI);
    const double k1 = nomemodulus(w.q, &w.faults);
    w.m1 = k1 * k1;
    const double m1p = 1.0 - w.m1;
    w.completeK1 = ellpk(m1p, &w.faults);
    // Displacement of the poles from the imaginary axis: u = (K / (n K1)) F(atan(1/eps) | 1 - m1).
    w.u = ellik(std::atan(1.0 / w.epsilon), m1p, &w.faults);
    w.u = w.u * w.completeK / (w.completeK1 * n);
    if (w.faults.any() || !std::isfinite(w.u) || !std::isfinite(w.completeK)) return IIR_MATH_ERROR;
    return IIR_OK;
}

// Butterworth and Chebyshev roots: poles on the unit circle (Butterworth) at angles alpha
// from the negative real axis, alpha = 0 (odd n), pi/n, ... or pi/(2n), 3 pi/(2n), ...
// (even n); Chebyshev: on the ellipse with semi-axes A = sinh(v), B = cosh(v),
// v = asinh(1/eps) / n, formed from p' = e^v = ((phi + 1) / eps)^(1/n). Inverted, the zeros
// of s -> 1/s lie at the origin: their entries stay 0.
void allPoleRoots(IirWorkspace& w)
{
    const int n = w.n;
    double radiusReal = 1.0;
    double radiusImag = 1.0;
    if (w.kind == IirPrototype::Chebyshev) {
        const double p = std::pow((w.phi + 1.0) / w.epsilon, 1.0 / n);
        radiusImag = (1.0 / p + p) / 2.0;
        radiusReal = (p - 1.0 / p) / 2.0;
    }
    double alpha = n % 2 == 0 ? MATH_PI / (2.0 * n) : 0.0;
    for (int i = 0; i < w.poleCount; ++i) {
        w.sRoots[2 * i] = -radiusReal * std::cos(alpha);
        w.sRoots[2 * i + 1] = radiusImag * std::sin(alpha);
        alpha = alpha + MATH_PI / n;
    }
    if (isInvertedShape(w.shape)) {
        for (int i = 0; i < w.poleCount; ++i) invertPair(&w.sRoots[2 * i]);
        w.zeroCount = static_cast<int16_t>(w.poleCount + (w.shape == IirShape::BandStop ? n / 2 : 0));
    }
}

// Elliptic roots: zeros j at j / (k sn(r K / n | m)), poles i at
//   (-cn1 sn1 dn cn + j dn1 sn) / (cn1^2 + (k sn1 sn)^2),  sn, cn, dn of r K / n,
// r = n - 1 - 2i, sn1, cn1, dn1 of u for the parameter 1 - m.
void ellipticRoots(IirWorkspace& w)
{
    const int n = w.n;
    w.zeroCount = static_cast<int16_t>(n / 2);
    double ph = 0.0;
    ellpj(w.u, 1.0 - w.m, &w.sn1, &w.cn1, &w.dn1, &ph, &w.faults);
    double sn = 0.0;
    double cn = 0.0;
    double dn = 0.0;
    for (int j = 0; j < w.zeroCount; ++j) {
        const int r = n - 1 - 2 * j;
        ellpj(w.completeK * r / n, w.m, &sn, &cn, &dn, &ph, &w.faults);
        const int e = 2 * (w.poleCount + j);
        w.sRoots[e] = 0.0;
        w.sRoots[e + 1] = w.analogCutoff / (w.k * sn);
    }
    for (int i = 0; i < w.poleCount; ++i) {
        const int r = n - 1 - 2 * i;
        ellpj(w.completeK * r / n, w.m, &sn, &cn, &dn, &ph, &w.faults);
        const double t = w.sn1 * sn * w.k;
        const double d = w.cn1 * w.cn1 + t * t;
        w.sRoots[2 * i] = -(w.cn1 / d) * w.sn1 * dn * cn * w.analogCutoff;
        w.sRoots[2 * i + 1] = (w.dn1 / d) * sn * w.analogCutoff;
    }
    if (isInvertedShape(w.shape)) {
        for (int i = 0; i < w.poleCount + w.zeroCount; ++i) invertPair(&w.sRoots[2 * i]);
        // An odd order has one pole more than zeros; its partner zero goes to the origin.
        while (w.poleCount > w.zeroCount) ++w.zeroCount;
    }
}

// Prototype roots: the s-plane poles and zeros of the prototype, passband edge at 1 rad/s
// (Butterworth: the -3 dB point), inverted (s -> 1/s) for high pass and band stop; fills
// sRoots, poleCount and zeroCount. IIR_MATH_ERROR when a root is not finite.
int prototypeRoots(IirWorkspace& w)
{
    w.poleCount = static_cast<int16_t>((w.n + 1) / 2);
    w.zeroCount = 0;
    if (w.kind == IirPrototype::Elliptic) ellipticRoots(w);
    else allPoleRoots(w);
    if (!finiteArray(w.sRoots, IIR_CAPACITY)) return IIR_MATH_ERROR;
    return IIR_OK;
}

// The analog prototype: ripple factors, pre-warping, the elliptic parameters and the
// s-plane roots.
int analogPrototype(IirWorkspace& w, double rippleDb)
{
    int code = rippleFactors(w, rippleDb);
    if (code == IIR_OK) code = prewarp(w);
    if (code == IIR_OK && w.kind == IirPrototype::Elliptic) code = ellipticParameters(w);
    if (code == IIR_OK) code = prototypeRoots(w);
    return code;
}

// z-plane mapping: the poles, then the zeros, by mapRoots; sets zOrder (n for low and high
// pass, 2n for the band shapes) and zRootCount. IIR_MATH_ERROR when rounding lost or
// doubled a root, or the zeros outnumber the poles.
int mapToZPlane(IirWorkspace& w)
{
    int count = 0;
    if (!mapRoots(w, 0, w.poleCount, count)) return IIR_MATH_ERROR;
    const int zOrder = count;
    if (zOrder != (isOddShape(w.shape) ? w.n : 2 * w.n)) return IIR_MATH_ERROR;  // a root lost or doubled by rounding
    w.zOrder = static_cast<int16_t>(zOrder);
    if (w.zeroCount > 0 && !mapRoots(w, w.poleCount, w.zeroCount, count)) return IIR_MATH_ERROR;
    w.zRootCount = static_cast<int16_t>(count);
    if (count > 2 * zOrder) return IIR_MATH_ERROR;
    return IIR_OK;
}

// Zero completion: zeros at z = -1 and z = +1 up to as many zeros as poles. Elliptic: at -1
// (and +1 for the band shapes); otherwise Nyquist zeros unless high pass, zeros at 0 Hz for
// band pass and high pass. IIR_MATH_ERROR when the workspace is full.
int completeZeros(IirWorkspace& w)
{
    const ComplexPair minusOne{-1.0, 0.0};
    int count = w.zRootCount;
    // Each repetition appends at least one root (or ends the design when the workspace is
    // full), so the loop ends.
    while (count < 2 * w.zOrder) {
        bool fits = true;
        if (w.kind == IirPrototype::Elliptic) {
            fits = appendRoot(w, count, minusOne);
            if (!isOddShape(w.shape)) fits = fits && appendRoot(w, count, COMPLEX_ONE);
        } else {
            if (w.shape != IirShape::HighPass) fits = appendRoot(w, count, minusOne);
            if (w.shape == IirShape::BandPass || w.shape == IirShape::HighPass)
                fits = fits && appendRoot(w, count, COMPLEX_ONE);
        }
        w.zRootCount = static_cast<int16_t>(count);
        if (!fits) return IIR_MATH_ERROR;
    }
    return IIR_OK;
}

// Expansion: the poles and the zeros multiplied out into the denominator and the numerator,
// polynomials in z^-1. Cannot fail: IIR_OK.
int expandPolynomials(IirWorkspace& w)
{
    expandRoots(&w.zRoots[0], w.zOrder, w.numerator, w.imagWork);
    for (int i = 0; i < IIR_CAPACITY; ++i) w.denominator[i] = w.numerator[i];
    expandRoots(&w.zRoots[w.zOrder], w.zOrder, w.numerator, w.imagWork);
    return IIR_OK;
}

// Numerator (pn) and denominator (an) at the reference frequency: z = 1 for low pass and
// band stop, z = -1 for high pass, the band centre for band pass (there up to a common
// factor e^(j mh gamma), which cancels in their ratio). The sums cancel heavily when the
// poles crowd the reference frequency (narrow bands, high orders), so they are formed
// without rounding error of their own: the response of the coefficients as they are stored
// then meets 1 / gainScale to the last bits, not only the response of the exact roots.
void responseAtReference(const IirWorkspace& w, CompensatedSum& pn, CompensatedSum& an)
{
    const int zOrder = w.zOrder;
    const double* d = w.denominator;
    const double* p = w.numerator;
    if (w.shape == IirShape::LowPass || w.shape == IirShape::BandStop) {
        // z = 1 (0 Hz).
        for (int j = 0; j <= zOrder; ++j) {
            pn.add(p[j]);
            an.add(d[j]);
        }
    } else if (w.shape == IirShape::HighPass) {
        // z = -1 (fs/2), both sums multiplied by (-1)^N.
        for (int j = 0; j <= zOrder; ++j) {
            const bool negative = (zOrder - j) % 2 == 1;
            pn.add(negative ? -p[j] : p[j]);
            an.add(negative ? -d[j] : d[j]);
        }
    } else {
        // The band centre z = e^(j gamma), cos gamma = c: e^(j mh gamma) times either
        // polynomial there is real (mh even) or imaginary (mh odd), with mh = N/2; the sums
        // form that real or imaginary part from the symmetric or antisymmetric pairs.
        const double gamma = MATH_PI_OVER_2 - std::asin(w.centerCos);
        const int mh = zOrder / 2;
        int s = 0;
        if (mh > (zOrder / 4) * 2) s = 1;
        else {
            pn.add(p[mh]);
            an.add(d[mh]);
        }
        for (int j = 1; j <= mh; ++j) {
            const double alpha = j * gamma - s * MATH_PI_OVER_2;
            const double c = std::cos(alpha);
            const double sign = 1 - 2 * s;
            pn.addProduct(c, p[mh + j]);
            pn.addProduct(sign * c, p[mh - j]);
            an.addProduct(c, d[mh + j]);
            an.addProduct(sign * c, d[mh - j]);
        }
    }
}

// Gain: the factor applied to the numerator that makes the response at the reference
// frequency 1 / gainScale (a gain of 1 when the numerator vanishes there, Butterworth and
// Chebyshev). Cannot fail: IIR_OK (verifyDesign judges the gain).
int normalizeGain(IirWorkspace& w)
{
    CompensatedSum pn;
    CompensatedSum an;
    responseAtReference(w, pn, an);
    w.gain = an.value() / (pn.value() * w.gainScale);
    if (w.kind != IirPrototype::Elliptic && pn.value() == 0.0) w.gain = 1.0;
    for (int j = 0; j <= w.zOrder; ++j) w.numerator[j] = w.numerator[j] * w.gain;
    return IIR_OK;
}

// Every designed pole strictly inside the unit circle, and no fault of the elliptic or
// complex routines in this design.
bool polesInsideWithoutFault(IirWorkspace& w)
{
    for (int i = 0; i < w.zOrder; ++i)
        if (!(cabs(&w.zRoots[i], &w.faults) < 1.0)) return false;
    return !w.faults.any();
}

// Verification: nothing leaves the engine that is not the designed filter: every value
// finite, a gain that keeps the numerator, every pole strictly inside the unit circle (the
// designed roots, and the roots of the denominator as stored, decided exactly), a response
// of the stored coefficients that keeps the promise of iirResponseKept, and no fault in
// this design. IIR_MATH_ERROR otherwise.
int verifyDesign(IirWorkspace& w, double rippleDb)
{
    const int zOrder = w.zOrder;
    const double* d = w.denominator;
    const double* p = w.numerator;
    if (!finiteArray(d, zOrder + 1) || !finiteArray(p, zOrder + 1) || !std::isfinite(w.gain) || w.gain == 0.0)
        return IIR_MATH_ERROR;
    if (!polesInsideWithoutFault(w)) return IIR_MATH_ERROR;
    if (!strictlyStable(d, zOrder)) return IIR_MATH_ERROR;
    const PolynomialRatio stage{p, d, zOrder};
    if (!iirResponseKept(w, rippleDb, &stage, 1)) return IIR_MATH_ERROR;
    return IIR_OK;
}

// The gain of the product form: the factor that makes
//     gain prod (1 - zero_k / z) / prod (1 - pole_k / z)
// 1 / gainScale at the reference frequency z (1, -1 or the band centre e^(j gamma), see
// responseAtReference, where the ratio is real: numerator and denominator share the phase
// e^(-j N gamma / 2) there), a gain of 1 when the numerator vanishes there (Butterworth and
// Chebyshev), as normalizeGain gives it for the expanded polynomials. IIR_MATH_ERROR when
// the gain is not finite or zero.
int productFormGain(IirWorkspace& w)
{
    ComplexPair reference = COMPLEX_ONE;
    if (w.shape == IirShape::HighPass) reference = ComplexPair{-1.0, 0.0};
    if (w.shape == IirShape::BandPass) {
        const double gamma = MATH_PI_OVER_2 - std::asin(w.centerCos);
        reference = ComplexPair{std::cos(gamma), std::sin(gamma)};
    }
    ComplexPair num = COMPLEX_ONE;
    ComplexPair den = COMPLEX_ONE;
    for (int i = 0; i < w.zOrder; ++i) {
        den = den * (COMPLEX_ONE - quotient(w.zRoots[i], reference, &w.faults));
        num = num * (COMPLEX_ONE - quotient(w.zRoots[w.zOrder + i], reference, &w.faults));
    }
    const double ratio = quotient(num, den, &w.faults).real;
    w.gain = 1.0 / (ratio * w.gainScale);
    if (w.kind != IirPrototype::Elliptic && cabs(&num, &w.faults) == 0.0) w.gain = 1.0;
    if (!std::isfinite(w.gain) || w.gain == 0.0) return IIR_MATH_ERROR;
    return IIR_OK;
}

// The stages both entries share: the arguments, the analog prototype, its mapping to the
// z-plane and the completion of the zeros.
int zPlaneRoots(IirWorkspace& w, IirPrototype kind, IirShape shape, int16_t order, double rippleDb, double fs,
                double passEdge, double otherPassEdge, double stopEdge)
{
    int code = takeArguments(w, kind, shape, order, rippleDb, fs, passEdge, otherPassEdge, stopEdge);
    if (code == IIR_OK) code = analogPrototype(w, rippleDb);
    if (code == IIR_OK) code = mapToZPlane(w);
    if (code == IIR_OK) code = completeZeros(w);
    return code;
}

}  // namespace

int iirDesign(IirWorkspace& w, IirPrototype kind, IirShape shape, int16_t order, double rippleDb, double fs,
              double passEdge, double otherPassEdge, double stopEdge, int16_t* outZOrder, double* outDen,
              double* outNum)
{
    if (outZOrder == nullptr || outDen == nullptr || outNum == nullptr) return IIR_BAD_ARGUMENT;
    w.faults = MathFaults{};
    int code = zPlaneRoots(w, kind, shape, order, rippleDb, fs, passEdge, otherPassEdge, stopEdge);
    if (code == IIR_OK) code = expandPolynomials(w);
    if (code == IIR_OK) code = normalizeGain(w);
    if (code == IIR_OK) code = verifyDesign(w, rippleDb);
    if (code != IIR_OK) return code;

    *outZOrder = w.zOrder;
    for (int j = 0; j <= w.zOrder; ++j) {
        outDen[j] = w.denominator[j];
        outNum[j] = w.numerator[j];
    }
    return IIR_OK;
}

bool iirPeakGainAcceptable(double peak) { return peak <= PEAK_GAIN_LIMIT && peak * PEAK_GAIN_LIMIT >= 1.0; }

namespace {

// What the proven extrema of a stored response say of the promise.
enum class Promise { Kept, Broken, Undecided };

// The promise of iirResponseKept judged from the extrema refined to `gap` of the levels
// they lie at: Kept when the bounds prove it, Broken when a value the response is proven to
// take lies beyond a limit, Undecided when neither (a true extremum within about `gap` of a
// limit, or a bound that cannot be had).
Promise judgePromise(const PolynomialRatio* stages, int count, const double (*passbands)[2], int passbandCount,
                     double passLimit, double gap)
{
    // The passbands' extrema to `gap` of their levels (down to `gap` of the lower level),
    // the bands between them only for their maximum, to `gap` of the peak of 1: a stopband
    // far below it settles at once.
    const ExtremaTolerance passTolerance{gap, gap * passLimit, 10.0 * gap, 10.0 * gap * passLimit};
    const ExtremaTolerance gapTolerance{gap, gap, 10.0 * gap, 10.0 * gap};
    double peakBound = 0.0;         // >= max |H| over 0 ... 0.5
    double peakReached = 0.0;       // <= max |H|: a value proven to be taken
    double passMinimum = HUGE_VAL;  // <= min |H| over the passbands
    double passReached = HUGE_VAL;  // >= it: a value proven to be taken there
    const auto takeMaximum = [&](const ExtremumBound& m) {
        peakBound = std::max(peakBound, m.bound);
        peakReached = std::max(peakReached, m.witnessValue - m.witnessError);
    };
    double from = 0.0;
    for (int i = 0; i < passbandCount; ++i) {
        const double a = std::clamp(passbands[i][0], 0.0, 0.5);
        const double b = std::clamp(passbands[i][1], a, 0.5);
        if (a > from) takeMaximum(rationalBandExtrema(stages, count, from, a, EXTREMA_MAX, gapTolerance).max);
        const BandExtrema e = rationalBandExtrema(stages, count, a, b, EXTREMA_BOTH, passTolerance);
        takeMaximum(e.max);
        passMinimum = std::min(passMinimum, e.min.bound);
        passReached = std::min(passReached, e.min.witnessValue + e.min.witnessError);
        from = b;
    }
    if (from < 0.5) takeMaximum(rationalBandExtrema(stages, count, from, 0.5, EXTREMA_MAX, gapTolerance).max);
    if (peakBound <= PEAK_GAIN_LIMIT && peakReached * PEAK_GAIN_LIMIT >= 1.0 && passMinimum >= passLimit)
        return Promise::Kept;
    if (peakReached > PEAK_GAIN_LIMIT || peakBound * PEAK_GAIN_LIMIT < 1.0 || passReached < passLimit)
        return Promise::Broken;
    return Promise::Undecided;
}

// A breach seen at once: |H| of the stored filter at the passbands' edges and at the angle of
// every designed pole in 0 ... fs/2 (where a peak of poles next to the circle stands, or a
// passband edge that rounding moved), each with its rounding bound. True when one of those
// values lies beyond a limit for certain: above the peak's limit anywhere, or below the
// passband's limit within a passband. It spares the full measurement for designs whose
// stored values are plainly broken, which are those that need the most cells.
bool plainlyBroken(const IirWorkspace& w, const PolynomialRatio* stages, int count, const double (*passbands)[2],
                   int passbandCount, double passLimit)
{
    const auto inPassband = [&](double f) {
        for (int i = 0; i < passbandCount; ++i)
            if (f >= passbands[i][0] && f <= passbands[i][1]) return true;
        return false;
    };
    const auto breaks = [&](double f) {
        double error = 0.0;
        const double v = rationalMagnitude(stages, count, f, error);
        if (!std::isfinite(v) || !std::isfinite(error)) return false;
        return v - error > PEAK_GAIN_LIMIT || (inPassband(f) && v + error < passLimit);
    };
    for (int i = 0; i < passbandCount; ++i)
        if (breaks(passbands[i][0]) || breaks(passbands[i][1])) return true;
    for (int i = 0; i < w.zOrder; ++i) {
        const double f = std::fabs(std::atan2(w.zRoots[i].imag, w.zRoots[i].real)) / (2.0 * MATH_PI);
        if (f <= 0.5 && breaks(f)) return true;
    }
    return false;
}

}  // namespace

bool iirResponseKept(const IirWorkspace& w, double rippleDb, const PolynomialRatio* stages, int count)
{
    if (!(w.fs > 0.0) || count < 1) return false;
    // The passbands in cycles per sample, in order, and the level each must stay above.
    const double lo = w.f1 / w.fs;
    const double hi = w.f2 / w.fs;
    double passbands[2][2] = {};
    int passbandCount = 1;
    switch (w.shape) {
    case IirShape::LowPass: passbands[0][0] = 0.0, passbands[0][1] = hi; break;
    case IirShape::HighPass: passbands[0][0] = hi, passbands[0][1] = 0.5; break;
    case IirShape::BandPass: passbands[0][0] = lo, passbands[0][1] = hi; break;
    default:
        passbands[0][0] = 0.0, passbands[0][1] = lo;
        passbands[1][0] = hi, passbands[1][1] = 0.5;
        passbandCount = 2;
        break;
    }
    const double level = w.kind == IirPrototype::Butterworth ? BUTTERWORTH_EDGE_LEVEL
                                                             : std::pow(10.0, -rippleDb / 20.0);
    const double passLimit = level / PEAK_GAIN_LIMIT;
    if (!(passLimit > 0.0)) return false;
    if (plainlyBroken(w, stages, count, passbands, passbandCount, passLimit)) return false;
    // Judged first to the gap of a design's check; only where that cannot tell (an extremum
    // within about 0.001 dB of a limit) once more, a hundred times finer.
    Promise promise = judgePromise(stages, count, passbands, passbandCount, passLimit, PROMISE_GAP);
    if (promise == Promise::Undecided)
        promise = judgePromise(stages, count, passbands, passbandCount, passLimit, 0.01 * PROMISE_GAP);
    return promise == Promise::Kept;
}

int iirDesignRoots(IirWorkspace& w, IirPrototype kind, IirShape shape, int16_t order, double rippleDb, double fs,
                   double passEdge, double otherPassEdge, double stopEdge)
{
    w.faults = MathFaults{};
    int code = zPlaneRoots(w, kind, shape, order, rippleDb, fs, passEdge, otherPassEdge, stopEdge);
    if (code == IIR_OK) code = productFormGain(w);
    if (code != IIR_OK) return code;
    for (int i = 0; i < 2 * w.zOrder; ++i)
        if (!std::isfinite(w.zRoots[i].real) || !std::isfinite(w.zRoots[i].imag)) return IIR_MATH_ERROR;
    return polesInsideWithoutFault(w) ? IIR_OK : IIR_MATH_ERROR;
}

int iirDesign(IirPrototype kind, IirShape shape, int16_t order, double rippleDb, double fs, double passEdge,
              double otherPassEdge, double stopEdge, int16_t* outZOrder, double* outDen, double* outNum)
{
    IirWorkspace workspace;
    return iirDesign(workspace, kind, shape, order, rippleDb, fs, passEdge, otherPassEdge, stopEdge, outZOrder, outDen,
                     outNum);
}
