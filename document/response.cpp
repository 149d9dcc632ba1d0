#include "document/response.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "document/design_document.h"
#include "numeric/fft.h"
#include "numeric/stability.h"

static_assert(RESPONSE_TABLE_SIZE == FFT_TABLE_SIZE, "the response transforms are the FFT's largest");

namespace {

constexpr double LEVEL_FLOOR = 1.0E-9;  // -180 dB
constexpr double POLE_LEVEL = 1.0E9;    // +180 dB, the response where the denominator vanishes
constexpr double TWO_PI = 2.0 * std::numbers::pi;

// A response beyond the pole level, or not finite, held at the level with its phase kept
// (the level itself, phase 0, when not finite).
void holdAtPoleLevel(double& hr, double& hi)
{
    const double m = std::hypot(hr, hi);
    if (m <= POLE_LEVEL) return;
    const double s = std::isfinite(m) ? POLE_LEVEL / m : 0.0;
    hr = std::isfinite(m) ? hr * s : POLE_LEVEL;
    hi = std::isfinite(m) ? hi * s : 0.0;
}

// H = B / A by Smith's scaling, so that no intermediate result under- or overflows where
// the quotient itself is representable: no floor is put under |A|, so even a denominator
// of |A|^2 = 1e-14 (a pole close to the unit circle) gives the true quotient. Only a true
// zero of A has no quotient: that is a pole on the unit circle at this frequency, and the
// response is shown at the pole level, +180 dB, the mirror of the -180 dB floor, with
// phase 0 (where B vanishes as well, nothing passes: the response is 0). A quotient
// beyond the pole level is held at it, phase kept, so that the curve and every level
// measured on it stay finite.
void divideResponse(double br, double bi, double ar, double ai, double& hr, double& hi)
{
    if (ar == 0.0 && ai == 0.0) {
        hr = (br == 0.0 && bi == 0.0) ? 0.0 : POLE_LEVEL;
        hi = 0.0;
        return;
    }
    if (std::fabs(ar) >= std::fabs(ai)) {
        const double t = ai / ar;
        const double d = ar + ai * t;
        hr = (br + bi * t) / d;
        hi = (bi - br * t) / d;
    } else {
        const double t = ar / ai;
        const double d = ai + ar * t;
        hr = (br * t + bi) / d;
        hi = (bi * t - br) / d;
    }
    holdAtPoleLevel(hr, hi);
}

// The response of a cascade at x = e^(-j w) = (xr, xi): the product of every section's
// (b0 + b1 x + b2 x^2) / (1 + a1 x + a2 x^2), each quotient formed as divideResponse forms
// it, the product held at the pole level as a single quotient is.
void cascadeResponse(const std::vector<DesignedSection>& sections, double xr, double xi, double& hr, double& hi)
{
    const double x2r = xr * xr - xi * xi;
    const double x2i = 2.0 * xr * xi;
    hr = 1.0;
    hi = 0.0;
    for (const DesignedSection& s : sections) {
        double qr = 0.0;
        double qi = 0.0;
        divideResponse(s.b[0] + s.b[1] * xr + s.b[2] * x2r, s.b[1] * xi + s.b[2] * x2i,
                       s.a[0] + s.a[1] * xr + s.a[2] * x2r, s.a[1] * xi + s.a[2] * x2i, qr, qi);
        const double pr = hr * qr - hi * qi;
        hi = hr * qi + hi * qr;
        hr = pr;
    }
    holdAtPoleLevel(hr, hi);
}

}  // namespace

void computeResponse(DesignDocument& doc)
{
    ResponseStorage& r = doc.response;
    const DesignedFilter& designed = doc.designed;
    const bool iir = designed.isIir();
    const int q = std::clamp(designed.count, 0, static_cast<int>(designed.numerator.size()));
    const int n = (q > 75 || doc.plotResolution == PlotResolution::High) ? RESPONSE_TABLE_SIZE : RESPONSE_FAST_GRID;
    doc.responseGridSize = n;
    doc.responsePoints = n / 2;

    // A cascade is evaluated section by section below; its arrays hold nothing of it.
    if (!designed.hasSections()) {
        const double* source = designed.numerator.data();
        std::copy(source, source + q, r.inputNum.begin());
        std::fill(r.inputNum.begin() + q, r.inputNum.begin() + n, 0.0);
        fftRadix2(n, r.inputNum.data(), r.spectrumNumRe.data(), r.spectrumNumIm.data());
        if (iir) {
            std::copy(designed.denominator.begin(), designed.denominator.begin() + q, r.inputDen.begin());
            std::fill(r.inputDen.begin() + q, r.inputDen.begin() + n, 0.0);
            fftRadix2(n, r.inputDen.data(), r.spectrumDenRe.data(), r.spectrumDenIm.data());
        }
    }

    const bool decibel = doc.spec.magnitudeUnits == MagnitudeUnits::Decibel;
    const double s = samplingRateInUnits(doc.spec) / n;
    for (int k = 0; k < n / 2; ++k) {
        double re = 0.0;
        double im = 0.0;
        if (designed.hasSections()) {
            const int t = k * (RESPONSE_TABLE_SIZE / n);  // e^(-j 2 pi k / n) from the tables
            cascadeResponse(designed.sections, fftTables().cos[t], fftTables().negSin[t], re, im);
        } else if (iir) {
            divideResponse(r.spectrumNumRe[k], r.spectrumNumIm[k], r.spectrumDenRe[k], r.spectrumDenIm[k], re, im);
        } else {
            re = r.spectrumNumRe[k];
            im = r.spectrumNumIm[k];
        }
        double m = std::sqrt(re * re + im * im);
        if (decibel) m = 20.0 * std::log10(std::max(m, LEVEL_FLOOR));
        r.responseMagnitude[k] = m;
        r.responsePhase[k] = std::atan2(im, re);
        r.responseFrequency[k] = k * s;
    }
}

namespace {

// Deviation of one response value R from band b, in the document's units. With one-sided
// passbands (Polesmith) it is the fall below the passband level and the rise above the
// stopband level; otherwise (Tapsmith) in dB the dip of a passband is mirrored above the
// nominal level, so that the result is comparable with the band's upper limit.
double pointDeviation(const DesignDocument& doc, const BandSpec& b, double r)
{
    const double a = b.amplitude;
    if (doc.traits().onesidedPassband) return b.kind == BandKind::Pass ? a - r : r - a;
    if (doc.spec.magnitudeUnits == MagnitudeUnits::Linear) return std::fabs(r - a);
    if (b.kind == BandKind::Stop) return r - a;
    if (r > a) return r;
    return mirroredLevel(a, r);
}

// ---------------------------------------------------------------------------------------
// Direct evaluation of |H| at one normalized frequency f (cycles per sample, 0 to 0.5).

// The designed values as the measurement reads them.
struct MeasuredFilter {
    const double* b = nullptr;  // FIR taps, or the IIR numerator
    const double* a = nullptr;  // IIR denominator; nullptr for FIR
    int count = 0;
    bool symmetric = false;                                  // FIR with h[m] == h[count-1-m] for every m
    const std::vector<DesignedSection>* sections = nullptr;  // IIR cascade; b and a are then unused
};

// e^{j 2 pi x f} with x f reduced modulo 1 before the angle is formed, so that the angle
// keeps full accuracy for the largest x (the exact residue of the product comes from fma).
void unitPhasor(double x, double f, double& c, double& s)
{
    const double p = x * f;
    const double e = std::fma(x, f, -p);
    const double turn = (p - std::floor(p)) + e;
    c = std::cos(TWO_PI * turn);
    s = std::sin(TWO_PI * turn);
}

// Two doubles side by side, so that the sums below run two terms per instruction.
typedef double Pair __attribute__((vector_size(16)));

Pair loadPair(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// S = sum_{k=0..n-1} x[k] e^{j 2 pi (k + offset) f}, in blocks of PHASOR_BLOCK terms: with
// the table T[i] = e^{j 2 pi i f} of one block and the block's own phasor P_b =
// e^{j 2 pi (b PHASOR_BLOCK + offset) f}, S = sum_b P_b sum_i x[b PHASOR_BLOCK + i] T[i],
// so that a term costs two products and two sums. T comes from PHASOR_BLOCK rotations by
// e^{j 2 pi f}, P_b from one rotation per block by e^{j 2 pi PHASOR_BLOCK f}; each rotation
// adds a few units of rounding, so every phasor is within about 3 (PHASOR_BLOCK + n /
// PHASOR_BLOCK) eps of the true one (about 5e-14 for 4095 terms), and S is within that
// times sum |x| of the sum of the stored values.
constexpr int PHASOR_BLOCK = 64;

void phasorSum(const double* x, int n, double offset, double f, double& sumRe, double& sumIm)
{
    double tableRe[PHASOR_BLOCK], tableIm[PHASOR_BLOCK];
    double c1, s1;
    unitPhasor(1.0, f, c1, s1);
    tableRe[0] = 1.0;
    tableIm[0] = 0.0;
    for (int i = 1; i < PHASOR_BLOCK; ++i) {
        tableRe[i] = tableRe[i - 1] * c1 - tableIm[i - 1] * s1;
        tableIm[i] = tableRe[i - 1] * s1 + tableIm[i - 1] * c1;
    }
    double pr, pi, stepRe, stepIm;
    unitPhasor(offset, f, pr, pi);
    unitPhasor(PHASOR_BLOCK, f, stepRe, stepIm);
    double re = 0.0;
    double im = 0.0;
    for (int k0 = 0; k0 < n; k0 += PHASOR_BLOCK) {
        const double* xb = x + k0;
        double cr = 0.0;
        double ci = 0.0;
        if (n - k0 >= PHASOR_BLOCK) {
            Pair r0 = {0.0, 0.0}, r1 = r0, i0 = r0, i1 = r0;
            for (int i = 0; i < PHASOR_BLOCK; i += 4) {
                const Pair x0 = loadPair(xb + i);
                const Pair x1 = loadPair(xb + i + 2);
                r0 += x0 * loadPair(tableRe + i);
                r1 += x1 * loadPair(tableRe + i + 2);
                i0 += x0 * loadPair(tableIm + i);
                i1 += x1 * loadPair(tableIm + i + 2);
            }
            const Pair r = r0 + r1;
            const Pair q = i0 + i1;
            cr = r[0] + r[1];
            ci = q[0] + q[1];
        } else {
            for (int i = 0; i < n - k0; ++i) {
                cr += xb[i] * tableRe[i];
                ci += xb[i] * tableIm[i];
            }
        }
        re += pr * cr - pi * ci;
        im += pr * ci + pi * cr;
        const double next = pr * stepRe - pi * stepIm;
        pi = pr * stepIm + pi * stepRe;
        pr = next;
    }
    sumRe = re;
    sumIm = im;
}

// |H(f)| of an FIR filter. With linear phase, h[m] = h[L-1-m], H = e^{-j 2 pi f (L-1)/2} A(f)
// with the real amplitude, summed from the centre outward:
//   odd L = 2c+1:  A(f) = h[c] + 2 sum_{k=1..c} h[c+k] cos(2 pi k f)
//   even L = 2c:   A(f) = 2 sum_{i=0..c-1} h[c+i] cos(2 pi (i + 1/2) f);
// otherwise |sum h[m] e^{-j 2 pi f m}|. For 8190 taps whose magnitudes sum to less than
// 10, the error stays below 1e-12, 1e-6 dB at a level of -100 dB.
double firMagnitude(const double* h, int count, bool symmetric, double f)
{
    double re = 0.0;
    double im = 0.0;
    if (!symmetric) {
        phasorSum(h, count, 0.0, f, re, im);
        return std::hypot(re, im);
    }
    const int c = count / 2;
    if (count & 1) {
        phasorSum(h + c + 1, c, 1.0, f, re, im);
        return std::fabs(h[c] + 2.0 * re);
    }
    phasorSum(h + c, c, 0.5, f, re, im);
    return std::fabs(2.0 * re);
}

// |H(f)| = |B(u)| / |A(u)| of an IIR filter, u = e^{-j 2 pi f}. Near a cluster of poles and
// zeros the sums cancel deeply: an order-24 denominator's values reach 1e5 where |A| is
// 1e-7, and a narrow pass band at 0.49 to 0.5 (order 8) has |A| and |B| of 3e-12 from
// values of 50. Two evaluations:
//  - quickIirMagnitude, Horner's rule in extended precision (64-bit significand) at u
//    from double cosine and sine, for the grid that brackets the extrema: |A| to about
//    1e-18 sum |a|, 1e-6 of |H| in the worst case above;
//  - iirMagnitude, the compensated Horner scheme in the same precision (each product and
//    sum split into its rounded value and its exact error, the errors carried in a second
//    Horner sum), as accurate as Horner's rule in twice that precision: |A| to 1e-18 |A|
//    plus 1e-37 sum |a|, for every value the measurement reports.
// u itself is within 1e-19 of the unit circle (1e-16 for the quick one); that is a shift
// of the point, which moves |A| by that much times sum 1/|u - p| relative, p the poles
// (or zeros), far below either. A true zero of A is a pole on
// the circle: the pole level, as in the plotted response.
double quotientMagnitude(long double br, long double bi, long double ar, long double ai)
{
    const long double den = ar * ar + ai * ai;
    const long double num = br * br + bi * bi;
    if (den == 0.0L) return num == 0.0L ? 0.0 : POLE_LEVEL;
    return std::min(static_cast<double>(std::sqrt(num / den)), POLE_LEVEL);
}

void unitPhasorExtended(double f, long double& c, long double& s)
{
    const long double angle = 2.0L * std::numbers::pi_v<long double> * f;
    c = std::cos(angle);
    s = -std::sin(angle);
}

double quickIirMagnitude(const double* b, const double* a, int count, double f)
{
    const long double uc = std::cos(TWO_PI * f);
    const long double us = -std::sin(TWO_PI * f);
    long double br = 0.0L, bi = 0.0L, ar = 0.0L, ai = 0.0L;
    for (int m = count - 1; m >= 0; --m) {
        const long double nbr = br * uc - bi * us + b[m];
        bi = br * us + bi * uc;
        br = nbr;
        const long double nar = ar * uc - ai * us + a[m];
        ai = ar * us + ai * uc;
        ar = nar;
    }
    return quotientMagnitude(br, bi, ar, ai);
}

// Error-free transformations: s + e = a + b and p + e = a b exactly (Knuth's sum; Dekker's
// product with Veltkamp's split at 32 bits of the 64-bit significand).
void twoSum(long double a, long double b, long double& s, long double& e)
{
    s = a + b;
    const long double z = s - a;
    e = (a - (s - z)) + (b - z);
}

void twoProduct(long double a, long double b, long double& p, long double& e)
{
    constexpr long double SPLITTER = 4294967297.0L;  // 2^32 + 1
    p = a * b;
    const long double ca = SPLITTER * a;
    const long double ah = ca - (ca - a);
    const long double al = a - ah;
    const long double cb = SPLITTER * b;
    const long double bh = cb - (cb - b);
    const long double bl = b - bh;
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// sum_{m < count} c[m] u^m by the compensated Horner scheme, u = ur + j ui.
void compensatedHorner(const double* c, int count, long double ur, long double ui, long double& re, long double& im)
{
    long double sr = c[count - 1], si = 0.0L;  // Horner's sum
    long double er = 0.0L, ei = 0.0L;          // the sum of its errors
    for (int m = count - 2; m >= 0; --m) {
        long double p1, e1, p2, e2, p3, e3, p4, e4, qr, f1, qi, f2, nr, f3;
        twoProduct(sr, ur, p1, e1);
        twoProduct(si, ui, p2, e2);
        twoProduct(sr, ui, p3, e3);
        twoProduct(si, ur, p4, e4);
        twoSum(p1, -p2, qr, f1);
        twoSum(p3, p4, qi, f2);
        twoSum(qr, c[m], nr, f3);
        const long double ner = (er * ur - ei * ui) + ((e1 - e2) + (f1 + f3));
        const long double nei = (er * ui + ei * ur) + ((e3 + e4) + f2);
        sr = nr;
        si = qi;
        er = ner;
        ei = nei;
    }
    re = sr + er;
    im = si + ei;
}

double iirMagnitude(const double* b, const double* a, int count, double f)
{
    long double uc, us;
    unitPhasorExtended(f, uc, us);
    long double br, bi, ar, ai;
    compensatedHorner(b, count, uc, us, br, bi);
    compensatedHorner(a, count, uc, us, ar, ai);
    return quotientMagnitude(br, bi, ar, ai);
}

// |H(f)| of a cascade: the product of its sections' magnitudes by `magnitude`, held at the
// pole level.
template <typename Magnitude>
double cascadeMagnitude(const std::vector<DesignedSection>& sections, double f, Magnitude magnitude)
{
    double m = 1.0;
    for (const DesignedSection& s : sections) m *= magnitude(s.b.data(), s.a.data(), s.order + 1, f);
    return std::min(m, POLE_LEVEL);
}

// |H(f)| as the measurement reports it.
double magnitudeAt(const MeasuredFilter& filter, double f)
{
    if (filter.sections) return cascadeMagnitude(*filter.sections, f, iirMagnitude);
    if (filter.count <= 0) return 0.0;
    if (filter.a) return iirMagnitude(filter.b, filter.a, filter.count, f);
    return firMagnitude(filter.b, filter.count, filter.symmetric, f);
}

// |H(f)| for the grid that only brackets the extrema.
double gridMagnitudeAt(const MeasuredFilter& filter, double f)
{
    if (filter.sections) return cascadeMagnitude(*filter.sections, f, quickIirMagnitude);
    if (filter.count <= 0) return 0.0;
    if (filter.a) return quickIirMagnitude(filter.b, filter.a, filter.count, f);
    return firMagnitude(filter.b, filter.count, filter.symmetric, f);
}

MeasuredFilter measuredFilter(const DesignDocument& doc)
{
    const DesignedFilter& d = doc.designed;
    MeasuredFilter filter;
    filter.count = std::clamp(d.count, 0, static_cast<int>(d.numerator.size()));
    filter.b = d.numerator.data();
    if (d.isIir()) {
        filter.count = std::min(filter.count, static_cast<int>(d.denominator.size()));
        filter.a = d.denominator.data();
        if (d.hasSections()) filter.sections = &d.sections;
        return filter;
    }
    filter.symmetric = true;
    for (int m = 0; m < filter.count / 2 && filter.symmetric; ++m)
        filter.symmetric = filter.b[m] == filter.b[filter.count - 1 - m];
    return filter;
}

// ---------------------------------------------------------------------------------------
// The measurement grid: |H| at f = k step for k = 0 .. points, step = 0.5 / points, fine
// enough that every extremum of the response is bracketed by its grid neighbours.
//
// FIR: 8 points per tap (G = 8 L rounded up to a power of two, at least 1024 points per
// turn, at most MEASUREMENT_GRID_SIZE). The amplitude of L taps is a cosine sum of degree
// about L/2, whose extrema lie about 1/L apart, so each gap between extrema holds about 8
// grid points. The grid comes from 8192-point transforms (or one shorter transform for
// short filters) at M = G/8192 frequency offsets: the transform of h[m] e^{-j 2 pi m j / G}
// gives H((q M + j) / G) for q = 0 .. 8191, and by H(-f) = conj H(f) also the offset M - j,
// so offsets 0 .. M/2 are transformed.
//
// IIR: the extrema of B/A are at most about twice the order, but a pole of radius r
// makes a peak (and the dips beside it) about 2 (1 - r) radians wide; the spacing is the
// 8192-point grid's or a quarter of that width, whichever is finer, down to 2^20 points
// over the half turn. The IIR grid is evaluated directly, point by point, where a band
// needs it, by the quick evaluation: it only brackets the extrema, and each is then
// evaluated exactly.

constexpr int FIR_GRID_PER_TAP = 8;
constexpr int IIR_GRID_LIMIT = 1 << 20;

struct MeasurementGrid {
    double step = 0.0;               // grid spacing, normalized frequency
    int points = 0;                  // the last index, at f = 0.5
    const double* stored = nullptr;  // |H| at every index (FIR), or nullptr: evaluate
    bool exact = true;               // grid values are as accurate as the reported ones (FIR)
};

// Fills the stored FIR grid; returns false when the storage is not there for this length
// (the grid is then evaluated directly).
bool fillFirGrid(DesignDocument& doc, const MeasuredFilter& filter, MeasurementGrid& grid)
{
    ResponseStorage& r = doc.response;
    const int count = filter.count;
    int g = 1024;
    while (g < FIR_GRID_PER_TAP * count && g < MEASUREMENT_GRID_SIZE) g *= 2;
    const int n = std::min(g, RESPONSE_TABLE_SIZE);
    const int offsets = g / n;
    grid.step = 1.0 / g;
    grid.points = g / 2;
    if (count > n || static_cast<int>(r.fineMagnitude.size()) < g / 2 + 1 || static_cast<int>(r.fineInputRe.size()) < n)
        return false;

    double* mag = r.fineMagnitude.data();
    for (int j = 0; j <= offsets / 2; ++j) {
        if (j == 0) {
            std::copy(filter.b, filter.b + count, r.fineInputRe.begin());
            std::fill(r.fineInputRe.begin() + count, r.fineInputRe.begin() + n, 0.0);
            fftRadix2(n, r.fineInputRe.data(), r.fineSpectrumRe.data(), r.fineSpectrumIm.data());
        } else {
            // h[m] e^{-j 2 pi t / G}, t = m j mod G = offsets a + b: the factor of a from the
            // 8192-point tables, the factor of b < offsets from its own phasor.
            double fineC[MEASUREMENT_GRID_SIZE / RESPONSE_TABLE_SIZE];
            double fineS[MEASUREMENT_GRID_SIZE / RESPONSE_TABLE_SIZE];
            for (int b = 0; b < offsets; ++b) {
                fineC[b] = std::cos(TWO_PI * b / g);
                fineS[b] = -std::sin(TWO_PI * b / g);
            }
            const int tableStride = RESPONSE_TABLE_SIZE / n;
            int t = 0;
            for (int m = 0; m < count; ++m) {
                const int a = (t / offsets) * tableStride;  // 0 .. 8191
                const int b = t % offsets;
                const bool upper = a >= RESPONSE_TABLE_SIZE / 2;
                const int ai = upper ? a - RESPONSE_TABLE_SIZE / 2 : a;
                const double cr = upper ? -fftTables().cos[ai] : fftTables().cos[ai];
                const double ci = upper ? -fftTables().negSin[ai] : fftTables().negSin[ai];
                const double wr = cr * fineC[b] - ci * fineS[b];
                const double wi = cr * fineS[b] + ci * fineC[b];
                r.fineInputRe[m] = filter.b[m] * wr;
                r.fineInputIm[m] = filter.b[m] * wi;
                t += j;
                if (t >= g) t -= g;
            }
            std::fill(r.fineInputRe.begin() + count, r.fineInputRe.begin() + n, 0.0);
            std::fill(r.fineInputIm.begin() + count, r.fineInputIm.begin() + n, 0.0);
            fftComplex(n, r.fineInputRe.data(), r.fineInputIm.data(), r.fineSpectrumRe.data(), r.fineSpectrumIm.data());
        }
        for (int q = 0; q < n; ++q) {
            const double re = r.fineSpectrumRe[q];
            const double im = r.fineSpectrumIm[q];
            const double m = std::sqrt(re * re + im * im);
            const int i = q * offsets + j;
            if (i <= g / 2) mag[i] = m;
            if (g - i <= g / 2) mag[g - i] = m;
        }
    }
    grid.stored = mag;
    return true;
}

MeasurementGrid measurementGrid(DesignDocument& doc, const MeasuredFilter& filter)
{
    MeasurementGrid grid;
    if (!filter.a) {
        if (!fillFirGrid(doc, filter, grid)) grid.stored = nullptr;
        return grid;
    }
    grid.exact = false;
    double step = 1.0 / RESPONSE_TABLE_SIZE;
    if (filter.sections) {
        for (const DesignedSection& s : *filter.sections) {
            const double gap = std::fabs(1.0 - largestPoleRadius(s.a.data(), s.order));
            step = std::min(step, gap / (2.0 * TWO_PI));
        }
    } else if (filter.count > 1 && filter.a[0] != 0.0) {
        const double gap = std::fabs(1.0 - largestPoleRadius(filter.a, filter.count - 1));
        step = std::min(step, gap / (2.0 * TWO_PI));  // a quarter of 2 (1 - r) radians
    }
    int points = static_cast<int>(std::min<double>(IIR_GRID_LIMIT, std::ceil(0.5 / step)));
    points = std::max(points, RESPONSE_TABLE_SIZE / 2);
    grid.points = points;
    grid.step = 0.5 / points;
    return grid;
}

// ---------------------------------------------------------------------------------------
// The worst deviation of one band.
//
// The band is read as a sequence of samples: its lower edge, every grid point strictly
// inside, its upper edge (the edges evaluated directly; a band without a grid point inside
// gets its centre instead). A sample whose deviation is at least that of its neighbours
// marks an extremum of |H| (the deviation rises monotonically with |H| above the band's
// level and falls with it below), and the extremum is sought within those neighbours by
// Newton steps on the polynomial through the samples around it (the parabola through the
// bracket, then the cubic with the point that left it), each step a direct evaluation,
// with a golden-section step where the model gives no usable point. The search stops when
// the model promises less than 1e-5 of |H| (1e-4 dB) and at most 1e-7 more, or when the
// bracket has shrunk to rounding; with 8 grid points between extrema, one evaluation
// nearly always settles it. The worst deviation is the largest over every evaluated
// sample, so that it never exceeds what the filter reaches at some frequency. At an edge,
// the grid point beyond it (mirrored at 0 and 0.5, where |H| is even) serves as the outer
// neighbour, so that a peak just inside the edge is found while one outside the band
// leaves the edge value.

constexpr double REFINE_GAIN = 1.0E-5;           // relative gain of |H| the search stops below ...
constexpr double REFINE_GAIN_ABSOLUTE = 1.0E-7;  // ... and absolute gain
constexpr double REFINE_WIDTH = 1.0E-14;         // bracket width the search stops at
constexpr int REFINE_STEPS = 60;                 // bound on the evaluations per extremum
constexpr double GOLDEN = 0.3819660112501051;

struct Sample {
    double f = 0.0;
    double m = 0.0;      // |H(f)|
    double d = 0.0;      // deviation in the band's terms
    bool exact = false;  // evaluated as accurately as a reported value
};

class BandMeasurement {
public:
    BandMeasurement(const DesignDocument& doc, const BandSpec& band, const MeasuredFilter& filter,
                    const MeasurementGrid& grid, double lo, double hi)
        : doc_(doc),
          band_(band),
          filter_(filter),
          grid_(grid),
          lo_(lo),
          hi_(hi),
          decibel_(doc.spec.magnitudeUnits == MagnitudeUnits::Decibel)
    {
    }

    double measure()
    {
        const double s = grid_.step;
        long k0 = static_cast<long>(std::floor(lo_ / s)) + 1;
        long k1 = static_cast<long>(std::ceil(hi_ / s)) - 1;
        while (k0 <= k1 && k0 * s <= lo_) ++k0;
        while (k1 >= k0 && k1 * s >= hi_) --k1;
        const Sample first = evaluate(lo_);
        if (hi_ <= lo_) return worst_;
        long kLow = k0 - 1;  // the grid points just beyond the edges
        while (kLow * s >= lo_) --kLow;
        long kHigh = std::max(k1, k0 - 1) + 1;
        while (kHigh * s <= hi_) ++kHigh;
        const Sample outerLow = gridSample(kLow);
        const Sample outerHigh = gridSample(kHigh);
        const Sample last = evaluate(hi_);

        // Walk the samples with a window of three.
        Sample w0 = first;
        Sample w1 = k0 <= k1 ? gridSample(k0) : evaluate(0.5 * (lo_ + hi_));
        edge(outerLow, first, w1);
        long next = k0 + 1;
        bool centreOnly = k0 > k1;
        for (;;) {
            Sample w2;
            bool end = false;
            if (!centreOnly && next <= k1) {
                w2 = gridSample(next++);
            } else {
                w2 = last;
                end = true;
            }
            interior(w0, w1, w2);
            if (end) {
                edge(outerHigh, last, w1);
                break;
            }
            w0 = w1;
            w1 = w2;
        }
        return worst_;
    }

private:
    double deviation(double m) const
    {
        const double r = decibel_ ? 20.0 * std::log10(std::max(m, LEVEL_FLOOR)) : m;
        return pointDeviation(doc_, band_, r);
    }

    // A sample inside the band (or at its edge): evaluated and counted.
    Sample evaluate(double f)
    {
        Sample x{f, magnitudeAt(filter_, f), 0.0, true};
        x.d = deviation(x.m);
        worst_ = std::max(worst_, x.d);
        return x;
    }

    // Grid point k: counted when it lies in the band and the grid is exact; one beyond an
    // edge only serves as a neighbour. Beyond 0 and 0.5 the response mirrors.
    Sample gridSample(long k)
    {
        const long n = grid_.points;
        long i = k < 0 ? -k : k;
        if (i > n) i = 2 * n - i;
        i = std::clamp(i, 0L, n);
        Sample x{k * grid_.step, 0.0, 0.0, grid_.exact};
        x.m = grid_.stored ? grid_.stored[i] : gridMagnitudeAt(filter_, i * grid_.step);
        x.d = deviation(x.m);
        if (x.exact && x.f >= lo_ && x.f <= hi_) worst_ = std::max(worst_, x.d);
        return x;
    }

    // The middle of three successive samples, when its deviation is a local maximum (not
    // on a level stretch, where the next sample's search serves).
    void interior(const Sample& a, const Sample& b, const Sample& c)
    {
        if (b.d < a.d || b.d < c.d || (b.d == a.d && b.d == c.d)) return;
        if (b.m >= a.m && b.m >= c.m) refine(a, b, c, 1.0);
        else if (b.m <= a.m && b.m <= c.m) refine(a, b, c, -1.0);
    }

    // An edge e with its neighbour inside and the grid point beyond it outside.
    void edge(const Sample& outside, const Sample& e, const Sample& inside)
    {
        if (e.d < inside.d) return;
        const double sign = e.m >= inside.m ? 1.0 : -1.0;
        if (sign * outside.m > sign * e.m) return;  // rising on outward: the edge holds the band's extreme
        if (outside.f < e.f) refine(outside, e, inside, sign);
        else refine(inside, e, outside, sign);
    }

    // Maximizes g = sign |H| over [a, c] from the bracket a < b < c, g(b) the largest of
    // the three, without evaluating outside the band. The model is the cubic through the
    // bracket and the point that left it last (at first the parabola through the bracket):
    // its Newton step from b gives the next point and the gain that point promises. A
    // parabola through points as far apart as the grid's misjudges that gain by the
    // response's third derivative; the cubic takes it in, so that one evaluation usually
    // settles an extremum.
    void refine(Sample a, Sample b, Sample c, double sign)
    {
        Sample extra;  // the point that left the bracket last
        bool haveExtra = false;
        if (!b.exact) b = evaluate(b.f);  // a quick grid value: the reported one is exact
        for (int step = 0; step < REFINE_STEPS; ++step) {
            if (!(a.f < b.f && b.f < c.f) || c.f - a.f <= REFINE_WIDTH) return;
            const double gb = sign * b.m;
            if (sign * a.m == gb && gb == sign * c.m) return;  // flat
            double slope = 0.0;
            double curvature = 0.0;
            modelAt(a, b, c, haveExtra ? &extra : nullptr, sign, slope, curvature);
            double v = 0.0;
            bool modelStep = false;
            if (curvature < 0.0) {
                const double move = -slope / curvature;
                if (0.5 * slope * move <= gainTolerance(b.m)) return;
                v = b.f + move;
                modelStep = v > a.f && v < c.f && v != b.f;
            }
            if (!modelStep) {
                // Golden section of the wider side, or of the other one where the wider
                // lies beyond the band.
                const double up = b.f + GOLDEN * (c.f - b.f);
                const double down = b.f - GOLDEN * (b.f - a.f);
                v = c.f - b.f > b.f - a.f ? up : down;
                if (v < lo_ || v > hi_) v = c.f - b.f > b.f - a.f ? down : up;
            }
            if (v < lo_ || v > hi_) return;  // the extreme lies beyond the band: its edge holds it
            const Sample x = evaluate(v);
            haveExtra = true;
            if (sign * x.m >= gb) {
                if (v > b.f) {
                    extra = a;
                    a = b;
                } else {
                    extra = c;
                    c = b;
                }
                b = x;
            } else if (v > b.f) {
                extra = c;
                c = x;
            } else {
                extra = a;
                a = x;
            }
        }
    }

    // Slope and curvature at b of the polynomial through a, b, c (and `extra`, which lies
    // outside [a, c], when given), of the values sign |H|, from Newton's divided differences.
    static void modelAt(const Sample& a, const Sample& b, const Sample& c, const Sample* extra, double sign,
                        double& slope, double& curvature)
    {
        double t[4] = {a.f, b.f, c.f, 0.0};
        double y[4] = {sign * a.m, sign * b.m, sign * c.m, 0.0};
        int n = 3;
        if (extra) {
            if (extra->f < a.f) {
                for (int i = 3; i > 0; --i) {
                    t[i] = t[i - 1];
                    y[i] = y[i - 1];
                }
                t[0] = extra->f;
                y[0] = sign * extra->m;
            } else {
                t[3] = extra->f;
                y[3] = sign * extra->m;
            }
            n = 4;
        }
        const double d01 = (y[1] - y[0]) / (t[1] - t[0]);
        const double d12 = (y[2] - y[1]) / (t[2] - t[1]);
        const double d012 = (d12 - d01) / (t[2] - t[0]);
        double d0123 = 0.0;
        if (n == 4) {
            const double d23 = (y[3] - y[2]) / (t[3] - t[2]);
            const double d123 = (d23 - d12) / (t[3] - t[1]);
            d0123 = (d123 - d012) / (t[3] - t[0]);
        }
        const double u0 = b.f - t[0], u1 = b.f - t[1], u2 = b.f - t[2];
        slope = d01 + d012 * (u0 + u1) + d0123 * (u1 * u2 + u0 * u2 + u0 * u1);
        curvature = 2.0 * d012 + 2.0 * d0123 * (u0 + u1 + u2);
    }

    // The gain a further step must promise: 1e-5 of |H| (1e-4 dB), and no more than 1e-7
    // in absolute terms, a tenth of the 1e-3 dB and 1e-6 the measurement must hold in
    // either unit; at the -180 dB floor nothing is left to gain.
    static double gainTolerance(double m)
    {
        return std::min(REFINE_GAIN * std::max(m, LEVEL_FLOOR), REFINE_GAIN_ABSOLUTE);
    }

    const DesignDocument& doc_;
    const BandSpec& band_;
    const MeasuredFilter& filter_;
    const MeasurementGrid& grid_;
    double lo_, hi_;  // normalized edges
    bool decibel_;
    double worst_ = -std::numeric_limits<double>::infinity();
};

}  // namespace

void measureWorstDeviations(DesignDocument& doc)
{
    if (doc.responsePoints <= 0) return;  // no response: keep what the bands hold
    const MeasuredFilter filter = measuredFilter(doc);
    const MeasurementGrid grid = measurementGrid(doc, filter);
    const double fs = samplingRateInUnits(doc.spec);
    auto& bands = doc.spec.bands;
    const int count = std::clamp(doc.spec.bandCount, 0, MAX_BANDS);
    for (int i = 0; i < count; ++i) {
        BandSpec& band = bands[i];
        double lo = std::clamp(band.lowEdge / fs, 0.0, 0.5);
        double hi = std::clamp(band.highEdge / fs, 0.0, 0.5);
        if (hi < lo) std::swap(lo, hi);
        band.worstDeviation = BandMeasurement(doc, band, filter, grid, lo, hi).measure();
    }
}
