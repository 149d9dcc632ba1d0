#pragma once
// The peak gain of a filter or a cascade of filters as stored, with its rounding bounded.

// Largest gain max |B(e^jw) / A(e^jw)| over 0 <= w <= pi (0 ... fs/2, both ends included)
// of the filter (b[0] + b[1] z^-1 + ... + b[n] z^-n) / (a[0] + a[1] z^-1 + ... + a[n] z^-n)
// as stored, n from 0 to 48, for a denominator with no zero on the unit circle. Found on a
// uniform grid of 512 steps, on points gathered around the angle of every pole that lies
// closer to the circle than the grid can resolve, and by a parabolic search (with golden-
// section steps where the parabolas do not shrink the bracket) around each local maximum
// that could hold the peak. Every value is evaluated from the coefficients with a bound on
// its rounding error, compensated (as accurate as in twice the precision) where doubles
// do not hold 1e-9 of the peak, and counts only when that bound is below 1e-6 of it. The
// result is then within about 1e-9 of the true peak; a pole at distance d from the circle
// adds about 1e-16 / d, since the points e^jw are doubles. HUGE_VAL when the peak cannot
// be had to 1e-6 even so (sums that cancel by more than about 1e26), or for non-finite
// coefficients.
double peakGain(const double* b, const double* a, int n);

// One stage of a cascade: (b[0] + ... + b[n] z^-n) / (a[0] + ... + a[n] z^-n) as stored.
struct PolynomialRatio {
    const double* b;
    const double* a;
    int n;
};

// Largest gain over 0 <= w <= pi of the cascade of `count` stages, the product of their
// responses, found and bounded as peakGain finds it for one filter (peakGain is the cascade
// of one stage): the degrees of the stages add up to at most 48, every stage's value and
// its rounding bound are those of its own coefficients, so that a cascade of sections is
// measured as the product it is, not as the polynomials it would multiply out to. HUGE_VAL
// as peakGain, and for degrees beyond 48.
double cascadePeakGain(const PolynomialRatio* stages, int count);
