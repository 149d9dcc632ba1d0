#pragma once
// IIR filter design from an analog prototype (Butterworth, Chebyshev type I or
// elliptic) mapped to the z-plane by the bilinear transform, for low pass, band pass,
// high pass and band stop filters. One call designs one filter in a chain of stages, each
// a function of its own on the workspace (iir_design.cpp) that returns IIR_OK or the code
// the design ends with:
//   arguments: the ranges below checked, the request taken into the workspace;
//   the analog prototype: ripple factors, the bilinear pre-warping of the passband and,
//      for the elliptic prototype, the modulus k = 1 / (warped stop/pass ratio), its nome
//      q = exp(-pi n K'(k) / K(k)) and the ripple selectivity k1 = modulus of q; then the
//      s-plane poles and zeros of the prototype, normalized to a passband edge at 1 rad/s,
//      inverted (s -> 1/s) for high pass and band stop;
//   z-plane mapping: each root mapped to z = (1 + W s) / (1 - W s) for low and high pass,
//      and to the two roots of (1 - W s) z^2 - 2 c z + (1 + W s) = 0 for band pass and
//      band stop, with W the warped width and c the cosine of the band centre;
//   zero completion: zeros at z = -1 and z = +1 up to the order of the denominator;
//   expansion: both root sets multiplied out into polynomials in z^-1;
//   gain: the numerator scaled so that the response at the reference frequency (0 Hz for
//      low pass and band stop, fs/2 for high pass, the band centre for band pass) is
//      exactly 1 for Butterworth and for odd orders, 10^(-rippleDb / 20) (the bottom of
//      the passband ripple) for even-order Chebyshev and elliptic designs, whose passband
//      then peaks at 1;
//   verification: the coefficients as stored checked (see IIR_MATH_ERROR and
//      iirResponseKept) before any output is written.

#include "iir/complex_math.h"

#include <cstdint>

// Capacity of every root and work array; it sets the order limits of iirDesign.
inline constexpr int IIR_CAPACITY = 50;

// Largest z-domain order iirDesign produces (its outputs then hold 25 values).
inline constexpr int IIR_MAX_Z_ORDER = 24;

// Results of iirDesign. On any result but IIR_OK nothing is written to the outputs.
inline constexpr int IIR_OK = 0;
// The roots would not fit the workspace: order > 24 for low and high pass, > 12 for
// band pass and band stop.
inline constexpr int IIR_TOO_MANY_ROOTS = -1;
// An argument outside its range (see iirDesign), or a null output pointer.
inline constexpr int IIR_BAD_ARGUMENT = -2;
// The arguments are in range but the design cannot be carried out in double precision:
// a ripple factor that is infinite or zero (a ripple so large, or so small, that
// 10^(rippleDb/10) rounds to infinity or to 1), a fault reported by the elliptic or
// complex routines (mathfault, an iteration bound among them), a non-finite coefficient,
// a pole that does not lie strictly inside the unit circle (edges so close to 0, to fs/2
// or to each other that the warped frequencies round away; judged exactly for the stored
// denominator), or a response of the stored coefficients that does not keep the promise
// of iirResponseKept (poles so crowded, or so close to the circle, that the stored values
// no longer describe the designed filter: a peak far above the passband, a passband that
// droops or never reaches its level). So IIR_OK always means, proven for the values as
// they are handed out: a strictly stable filter whose peak gain over 0 ... fs/2 lies
// within 0.01 dB of 1 and whose passband lies within its bounds (Chebyshev and elliptic:
// between -rippleDb dB and 0 dB; Butterworth: between -3.0103 dB, its edge, and 0 dB),
// each with a hundredth of a decibel to spare.
inline constexpr int IIR_MATH_ERROR = -3;

// Prototype kinds and filter shapes, as passed to iirDesign. A value outside these (a
// cast from a number) is refused with IIR_BAD_ARGUMENT.
enum class IirPrototype : int16_t { Butterworth = 1, Chebyshev = 2, Elliptic = 3 };
enum class IirShape : int16_t { LowPass = 1, BandPass = 2, HighPass = 3, BandStop = 4 };

// The engine's working state; every call fills it afresh and reads nothing of an
// earlier design. After a successful call it holds the roots of the design.
struct IirWorkspace {
    IirPrototype kind{};
    IirShape shape{};
    int16_t n = 0;       // prototype order
    double order = 0.0;  // n as a double
    double fs = 0.0;
    double f1 = 0.0;  // passband edges, f1 <= f2; f1 = 0 for low and high pass
    double f2 = 0.0;
    double f3 = 0.0;            // stopband edge (elliptic)
    double warpedWidth = 0.0;   // W = tan(pi bw / fs), bw = f2 (high pass) or f2 - f1
    double centerCos = 0.0;     // band shapes: cos(pi (f1 + f2) / fs) / cos(pi (f2 - f1) / fs)
    double analogCutoff = 0.0;  // W for Butterworth and Chebyshev, 1 for elliptic
    double gainScale = 0.0;     // response at the reference frequency is 1 / gainScale
    double epsilon = 0.0;       // ripple factor sqrt(10^(rippleDb/10) - 1)
    double phi = 0.0;           // Chebyshev: 10^(rippleDb/20)
    // Elliptic: modulus k, parameter m = k^2, K = K(m), K' = K(1 - m), nome q, the
    // parameter m1 = k1^2 of the ripple selectivity k1 and K1 = K(m1), the argument u
    // of the pole displacement and sn, cn, dn of u for the parameter 1 - m.
    double k = 0.0, m = 0.0, completeK = 0.0, completeKPrime = 0.0, q = 0.0;
    double m1 = 0.0, completeK1 = 0.0, u = 0.0, sn1 = 0.0, cn1 = 0.0, dn1 = 0.0;
    // s-plane roots as (real, imag) pairs, the poles and then the zeros; of a conjugate
    // pair only the member with imag > 0 is stored.
    double sRoots[IIR_CAPACITY] = {};
    int16_t poleCount = 0;  // pairs of sRoots that are poles
    int16_t zeroCount = 0;  // pairs after them that are zeros
    // z-plane roots: entries 0 ... zOrder-1 the poles, zOrder ... 2 zOrder-1 the zeros.
    ComplexPair zRoots[IIR_CAPACITY] = {};
    int16_t zOrder = 0;
    int16_t zRootCount = 0;                 // entries of zRoots filled so far: 2 zOrder once the zeros are complete
    double denominator[IIR_CAPACITY] = {};  // index = power of z^-1
    double numerator[IIR_CAPACITY] = {};
    double imagWork[IIR_CAPACITY] = {};
    double gain = 0.0;  // factor applied to the numerator
    // The reports of the elliptic and complex routines during the latest design into this
    // workspace (cleared when a design begins): any report makes the design IIR_MATH_ERROR.
    MathFaults faults;
};

// Designs the filter
//     H(z) = (b[0] + b[1] z^-1 + ... + b[N] z^-N) / (a[0] + a[1] z^-1 + ... + a[N] z^-N),
// a[0] = 1 exactly.
//
//   kind           Butterworth, Chebyshev (type I, equiripple passband), Elliptic
//                  (equiripple passband and stopband)
//   shape          LowPass, BandPass, HighPass, BandStop
//   order          prototype order n: 1 ... 24 for low and high pass (N = n),
//                  1 ... 12 for band pass and band stop (N = 2n)
//   rippleDb       passband ripple in dB, > 0 (finite); the passband lies between
//                  10^(-rippleDb/20) and 1. Ignored for Butterworth, whose passband edge
//                  is the -3.01 dB (1/sqrt 2) point.
//   fs             sampling rate, > 0, in the unit of the edges (1 for normalized
//                  frequency in cycles per sample, or Hz)
//   passEdge       low and high pass: the passband edge; band shapes: one passband
//                  edge. 0 < passEdge < fs/2.
//   otherPassEdge  band shapes: the other passband edge, 0 < otherPassEdge < fs/2,
//                  different from passEdge (either may be the lower). Ignored for low and
//                  high pass.
//   stopEdge       elliptic only (ignored otherwise): the edge of the stopband that faces
//                  the passband, 0 < stopEdge < fs/2: above the passband edge for low
//                  pass, below it for high pass, outside the passband for band pass
//                  (either side; the other stopband edge follows from the band
//                  transformation), strictly between the two passband edges for band
//                  stop. The stopband attenuation is not an input: it follows from the
//                  order, the ripple and the edges.
//   outZOrder      receives N
//   outDen         receives a[0 ... N], N + 1 doubles (at most 25), lowest power first
//   outNum         receives b[0 ... N], likewise
// Returns IIR_OK, IIR_TOO_MANY_ROOTS, IIR_BAD_ARGUMENT or IIR_MATH_ERROR; on any result
// but IIR_OK the three outputs are left untouched.
//
// The design driver passes, for the band layouts of its classes:
//   low pass  (pass, stop):        LowPass,  order,   passEdge = band 0 high edge,
//                                  otherPassEdge 0, stopEdge = band 1 low edge
//   high pass (stop, pass):        HighPass, order,   passEdge = band 1 low edge,
//                                  otherPassEdge 0, stopEdge = band 0 high edge
//   band pass (stop, pass, stop):  BandPass, order/2, passEdge = band 1 high edge,
//                                  otherPassEdge = band 1 low edge, stopEdge = band 0 high edge
//   band stop (pass, stop, pass):  BandStop, order/2, passEdge = band 2 low edge,
//                                  otherPassEdge = band 0 high edge, stopEdge = band 1 low edge
// with rippleDb the passband deviation in dB (low pass and band stop: band 0; high pass
// and band pass: band 1) and fs = 1 for normalized units or the sampling rate for Hz.
int iirDesign(IirPrototype kind, IirShape shape, int16_t order, double rippleDb, double fs, double passEdge,
              double otherPassEdge, double stopEdge, int16_t* outZOrder, double* outDen, double* outNum);

// The same design with the working state in the caller's workspace, which then shows
// the prototype parameters and the s- and z-plane roots of the design.
int iirDesign(IirWorkspace& workspace, IirPrototype kind, IirShape shape, int16_t order, double rippleDb, double fs,
              double passEdge, double otherPassEdge, double stopEdge, int16_t* outZOrder, double* outDen,
              double* outNum);

// The stages of iirDesign up to the z-plane roots, without the expansion: the workspace
// then holds the poles zRoots[0 ... zOrder-1] and the zeros zRoots[zOrder ... 2 zOrder-1],
// each complex root followed by its conjugate, and in `gain` the factor that makes
//     H(z) = gain prod (1 - zero_k z^-1) / prod (1 - pole_k z^-1)
// meet the reference level of iirDesign (1 / gainScale at the reference frequency),
// formed from the product itself. Arguments and results as iirDesign's; IIR_MATH_ERROR
// also for a root that is not finite, a pole not strictly inside the unit circle, a gain
// that is not finite or zero, and a fault of the elliptic or complex routines.
int iirDesignRoots(IirWorkspace& workspace, IirPrototype kind, IirShape shape, int16_t order, double rippleDb,
                   double fs, double passEdge, double otherPassEdge, double stopEdge);

// Whether a peak gain lies within 0.01 dB of the passband's peak of 1, either way.
bool iirPeakGainAcceptable(double peak);

struct PolynomialRatio;

// The promise of IIR_OK, proven for the filter as stored: the cascade of stages[0 ...
// count-1] (one stage for the direct form) designed into w (its kind, shape, fs and
// passband edges f1, f2) for the passband ripple rippleDb. With L = 10^(0.01/20) (0.01 dB):
//   peak       max |H| over 0 ... fs/2 lies within 1/L ... L;
//   passband   |H| >= 10^(-rippleDb/20) / L (Chebyshev, elliptic) or >= 10^(-3.0103/20) / L
//              (Butterworth, whose edge is the 1/sqrt 2 point) over every passband: 0 ... f2
//              (low pass), f2 ... fs/2 (high pass), f1 ... f2 (band pass), 0 ... f1 and
//              f2 ... fs/2 (band stop); |H| <= L there follows from the peak.
// Proven: each side is taken from the bounds rationalBandExtrema (numeric/certified_extrema.h)
// proves over the passbands (both sides) and over the bands between them (the maximum),
// refined to 1e-4 of the levels they lie at, which the 0.01 dB (1.2e-3) leaves room for, and
// where that cannot tell (an extremum within about 0.001 dB of a limit) to 1e-6; a bound
// that cannot be had (a pole within rounding of the circle) fails the promise. So a filter
// for which this is true keeps it, and only one whose extremum lies within about 1e-5 dB
// of a limit may be refused although it keeps it.
bool iirResponseKept(const IirWorkspace& w, double rippleDb, const PolynomialRatio* stages, int count);
