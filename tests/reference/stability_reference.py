#!/usr/bin/python3
"""Exact stability and largest pole radius of denominators a[0] + a[1] z^-1 + ... + a[n] z^-n,
for the tests of document/stability.h.

Run with a python3 that has scipy and mpmath, e.g.
    /usr/bin/python3 tests/reference/stability_reference.py
It rewrites stability_cases.txt beside this script.

The verdict is exact for the doubles as written: the step-down recursion in rational
arithmetic (fractions.Fraction), every root strictly inside the unit circle iff every
reflection coefficient has |k| < 1. The radius is the largest root modulus from
mpmath.polyroots at 60 digits, and the script checks that the two agree (radius < 1
exactly for the stable cases, apart from roots on the circle).

Lines of stability_cases.txt (fields separated by single spaces, '#' starts a comment):
    name n a0 ... an stable radius
stable is 1 or 0; numbers are written with repr (shortest round trip, read back exactly).

It also rewrites stability_peaks.txt: the largest gain max |B / A| over 0 <= w <= pi of
filters b / a as written, at 40 digits: on 4001 uniform points and on points around the
angle of every pole (at multiples of its distance from the circle), each local maximum
refined by golden-section search to a bracket of 1e-30:
    name n b0 ... bn a0 ... an peak
"""

import math
import os
import random
from fractions import Fraction

import mpmath
import numpy as np
from scipy import signal

mpmath.mp.dps = 60


def exactly_stable(a):
    p = [Fraction(x) for x in a]
    if p[0] == 0:
        return False
    while len(p) > 1:
        m = len(p) - 1
        k = p[m] / p[0]
        if abs(k) >= 1:
            return False
        p = [(p[i] - k * p[m - i]) / (1 - k * k) for i in range(m)]
    return True


def largest_radius(a):
    coeffs = [mpmath.mpf(x) for x in a]
    while len(coeffs) > 1 and coeffs[-1] == 0:
        coeffs.pop()
    if len(coeffs) == 1:
        return mpmath.mpf(0)
    roots, err = mpmath.polyroots(coeffs, maxsteps=2000, extraprec=600, error=True)
    assert err < mpmath.mpf(10) ** -30, err
    return max(abs(r) for r in roots)


def expand(roots):
    """Coefficients of prod (1 - r z^-1) in 60 digits, rounded to doubles."""
    p = [mpmath.mpc(1)]
    for r in roots:
        q = p + [mpmath.mpc(0)]
        for i in range(len(p)):
            q[i + 1] -= r * p[i]
        p = q
    return [float(mpmath.re(c)) for c in p]


def conjugate_pairs(pairs, reals=()):
    roots = []
    for radius, angle in pairs:
        r = mpmath.mpf(radius) * mpmath.expj(mpmath.mpf(angle))
        roots += [r, mpmath.conj(r)]
    return roots + [mpmath.mpf(x) for x in reals]


def quantize16(a, bits=16):
    """The program's full-scale rounding of one array: k 2^(1-n) / g, g = (1 - 2^(1-n)) / max|a|."""
    g = (1.0 - math.ldexp(1.0, 1 - bits)) / max(abs(x) for x in a)
    return [math.ldexp(math.floor(math.ldexp(x * g, bits - 1) + 0.5), 1 - bits) / g for x in a]


def quantize_pair(b, a, bits=16):
    g = (1.0 - math.ldexp(1.0, 1 - bits)) / max(max(abs(x) for x in b), max(abs(x) for x in a))
    return [math.ldexp(math.floor(math.ldexp(x * g, bits - 1) + 0.5), 1 - bits) / g for x in a]


def cases():
    below = math.nextafter(1.0, 0.0)
    above = math.nextafter(1.0, 2.0)
    c3 = math.cos(0.3)
    yield "pole_at_one_of_the_bandpass_design", [1.0, -1.999999996179791, 0.99999999617979096]
    yield "pole_at_one", [1.0, -1.0]
    yield "pole_at_minus_one", [1.0, 1.0]
    yield "real_pole_an_ulp_inside", [1.0, -below]
    yield "real_pole_an_ulp_outside", [1.0, -above]
    yield "constant", [2.5]
    yield "zero_leading_coefficient", [0.0, 0.5]
    yield "pair_on_the_circle", [1.0, -2.0 * c3, 1.0]
    yield "pair_an_ulp_inside", [1.0, -2.0 * c3, below]
    yield "pair_an_ulp_outside", [1.0, -2.0 * c3, above]
    yield "pair_two_ulps_inside", [1.0, -2.0 * c3, math.nextafter(below, 0.0)]
    yield "pair_scaled_an_ulp_inside", [3.0, -6.0 * c3, 3.0 * below]
    yield "circle_pair_with_stable_real_pole", [1.0, -0.5, 1.0, -0.5]
    # (1 - z^-1 + z^-2)(1 - z^-1 / 2)(1 + z^-1 / 4): roots e^(+-j pi/3), 1/2 and -1/4, the
    # coefficients dyadic and so exact.
    yield "sixty_degree_pair_on_the_circle", list(np.convolve([1.0, -1.0, 1.0], np.convolve([1.0, -0.5], [1.0, 0.25])))
    yield "double_pole_at_one", [1.0, -2.0, 1.0]
    yield "last_coefficient_one", [1.0, 0.0, 0.0, 0.0, 1.0]
    yield "quartic_inside", [1.0, 0.0, 0.0, 0.0, -0.9]
    yield "quartic_outside", [1.0, 0.0, 0.0, 0.0, -1.0001]
    yield "trailing_zeros", [1.0, -0.5, 0.0, 0.0]
    # 1 - (1 + e) z^-1 + (e + h) z^-2, e = 2^-52: A(1) = h, a real pole about h inside the
    # circle (h > 0) or outside it (h < 0), closer than double-double arithmetic resolves.
    for bits in (100, 104):
        for sign, side in ((1.0, "inside"), (-1.0, "outside")):
            yield "real_pole_2^-%d_%s" % (bits, side), [1.0, -(1.0 + 2.0 ** -52), 2.0 ** -52 + sign * 2.0 ** -bits]

    # A real pair times a conjugate pair whose modulus squared is 1 +- a few ulps, multiplied
    # out and rounded: near the boundary at a deeper step of the recursion.
    for steps in (-4, -1, 1, 4):
        lam = 1.0 + steps * 2.0 ** -52
        q = np.convolve([1.0, -0.5], [1.0, 0.25])
        a = list(np.convolve(q, [1.0, -2.0 * c3, lam]))
        yield "pair_times_reals_modulus_%+d_ulps" % steps, a

    # Crowded poles of ordinary designs, multiplied out in doubles (scipy), of degrees 12 to 48.
    for name, (b, a) in [
        ("butterworth_lowpass_24_at_0.02", signal.butter(24, 0.04)),
        ("butterworth_lowpass_16_at_0.04", signal.butter(16, 0.08)),
        ("chebyshev_lowpass_12_at_0.05", signal.cheby1(12, 0.4455, 0.1)),
        ("elliptic_lowpass_24_at_0.225", signal.ellip(24, 0.4455, 80, 0.45)),
        ("butterworth_highpass_11_at_0.49", signal.butter(11, 0.98, "highpass")),
        ("elliptic_bandpass_48", signal.ellip(24, 0.4455, 60, [0.35, 0.65], "bandpass")),
        ("butterworth_bandstop_48_narrow", signal.butter(24, [0.2, 0.21], "bandstop")),
    ]:
        yield name, list(a / a[0])

    # The rounded 16-bit denominators of the start-up elliptic low pass (0.225 / 0.275,
    # 0.4455 dB) at every order to 24, rounded with its numerator as the listing does.
    for n in range(4, 25, 2):
        b, a = signal.ellip(n, 0.4455, 26.02 + 3.0 * n, 0.45)
        yield "elliptic_lowpass_%d_rounded_16_bits" % n, quantize_pair(b, a)
    b, a = signal.ellip(8, 0.4455, 60, [0.35, 0.65], "bandpass")
    yield "elliptic_bandpass_16_rounded_16_bits", quantize16(a)

    # Poles a few ulps inside and outside the circle, in groups of degree 8 to 48.
    rng = random.Random(8)
    for degree in (8, 16, 24, 36, 48):
        for offset in (-1e-15, -4e-16, 0.0, 4e-16, 1e-15, -1e-9, 1e-9):
            pairs = [(0.3 + 0.69 * rng.random(), math.pi * rng.random()) for _ in range(degree // 2 - 2)]
            pairs.append((1.0 + offset, math.pi * rng.random()))
            yield "degree_%d_pole_at_1%+.0e" % (degree, offset), expand(conjugate_pairs(pairs, [0.5, -0.7]))

    # Random polynomials: all roots inside, or one outside, with wide and narrow spreads.
    for degree in (3, 7, 12, 24, 48):
        for outside in (False, True):
            pairs = [(0.05 + 0.94 * rng.random(), math.pi * rng.random()) for _ in range(degree // 2)]
            reals = [rng.uniform(-0.95, 0.95) for _ in range(degree % 2)]
            if outside:
                pairs[0] = (1.0 + 0.01 * rng.random(), pairs[0][1])
            yield "random_degree_%d_%s" % (degree, "one_outside" if outside else "inside"), expand(conjugate_pairs(pairs, reals))


def true_peak(b, a):
    with mpmath.workdps(40):
        bb = [mpmath.mpf(x) for x in reversed(b)]
        aa = [mpmath.mpf(x) for x in reversed(a)]

        def gain(w):
            x = mpmath.expj(-w)
            return abs(mpmath.polyval(bb, x) / mpmath.polyval(aa, x))

        pi = mpmath.pi
        points = [pi * i / 4000 for i in range(4001)]
        if len(a) > 1 and any(x != 0 for x in a[1:]):
            coeffs = [mpmath.mpf(x) for x in a]
            while coeffs[-1] == 0:
                coeffs.pop()
            if len(coeffs) > 1:
                for r in mpmath.polyroots(coeffs, maxsteps=2000, extraprec=600):
                    d = abs(1 - abs(r))
                    angle = abs(mpmath.arg(r))
                    for t in range(-40, 41):
                        w = angle + d * t / 4
                        if 0 <= w <= pi:
                            points.append(w)
        points.sort()
        values = [gain(w) for w in points]
        best = max(values)
        golden = (mpmath.sqrt(5) - 1) / 2
        for i, v in enumerate(values):
            if (i > 0 and values[i - 1] > v) or (i + 1 < len(values) and values[i + 1] > v) or v < best / 2:
                continue
            lo = points[max(i - 1, 0)]
            hi = points[min(i + 1, len(points) - 1)]
            while hi - lo > mpmath.mpf(10) ** -30:
                x1 = hi - golden * (hi - lo)
                x2 = lo + golden * (hi - lo)
                if gain(x1) >= gain(x2):
                    hi = x2
                else:
                    lo = x1
            best = max(best, gain((lo + hi) / 2))
        return best


def peak_cases():
    b, a = signal.ellip(6, 0.4455, 40, 0.45)
    yield "elliptic_lowpass_6", b, a
    b, a = signal.cheby1(12, 0.4455, 0.1)
    yield "chebyshev_lowpass_12_at_0.05", b, a
    b, a = signal.cheby1(14, 0.5, 0.08)
    yield "chebyshev_lowpass_14_at_0.04", b, a
    b, a = signal.butter(11, 0.98, "highpass")
    yield "butterworth_highpass_11_at_0.49", b, a
    b, a = signal.butter(5, 0.3, "highpass")
    yield "butterworth_highpass_5_peak_at_nyquist", b, a
    b, a = signal.ellip(24, 0.4455, 80, 0.45)
    yield "elliptic_lowpass_24_at_0.225", b, a
    b, a = signal.ellip(12, 0.4455, 60, [0.35, 0.65], "bandpass")
    yield "elliptic_bandpass_24", b, a
    b, a = signal.ellip(12, 0.4455, 26.02 + 36.0, 0.45)
    yield "elliptic_lowpass_12_rounded_16_bits", quantize_pair(a, b), quantize_pair(b, a)
    for r in (1.0 - 1e-6, 1.0 - 1e-9):
        yield "resonator_%g_from_the_circle" % (1.0 - r), [1.0, 0.0, 0.0], [1.0, -2.0 * r * math.cos(1.0), r * r]
    yield "double_pole_near_one_peak_at_zero", [1.0, 0.0, 0.0], [1.0, -2.0 * (1.0 - 1e-4), (1.0 - 1e-4) ** 2]
    yield "fir", [0.1, -0.3, 0.7, 0.2, -0.05], [1.0, 0.0, 0.0, 0.0, 0.0]


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stability_cases.txt")
    with open(path, "w") as out:
        out.write("# Written by stability_reference.py (fractions, mpmath %s); do not edit.\n" % mpmath.__version__)
        out.write("# name n a0 ... an stable radius\n")
        for name, a in cases():
            a = [float(x) for x in a]
            stable = exactly_stable(a)
            radius = largest_radius(a) if a[0] != 0 else mpmath.mpf(0)
            if a[0] != 0 and len(a) > 1:
                # The two truths agree: a stable case has every root inside; an unstable
                # one has a root on or outside the circle.
                assert stable == (radius < 1) or abs(radius - 1) < mpmath.mpf(10) ** -40, (name, radius)
            fields = [name, str(len(a) - 1)] + [repr(x) for x in a] + ["1" if stable else "0", mpmath.nstr(radius, 20)]
            out.write(" ".join(fields) + "\n")

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stability_peaks.txt")
    with open(path, "w") as out:
        out.write("# Written by stability_reference.py (mpmath %s); do not edit.\n" % mpmath.__version__)
        out.write("# name n b0 ... bn a0 ... an peak\n")
        for name, b, a in peak_cases():
            a = [float(x) for x in a]
            b = [float(x) for x in b] + [0.0] * (len(a) - len(b))
            fields = [name, str(len(a) - 1)] + [repr(x) for x in b] + [repr(x) for x in a]
            out.write(" ".join(fields + [mpmath.nstr(true_peak(b, a), 20)]) + "\n")


if __name__ == "__main__":
    main()
