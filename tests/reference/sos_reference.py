#!/usr/bin/python3
"""Reference data for the tests of the IIR designs as cascaded second-order sections.

Run with a python that has mpmath and scipy (the system's /usr/bin/python3):
    /usr/bin/python3 tests/reference/sos_reference.py
It rewrites sos_cases.txt beside this script. Every number is written with "%.17g".

The truth is the design's own poles and zeros, computed here in 40 significant digits by
mpmath from the formulas of the design (the analog prototype's roots, the bilinear
transform with its pre-warping, the band transformations, the completion of the zeros at
z = +1 and -1, the gain at the reference frequency), and the response of their product
form, gain prod (1 - zero_k z^-1) / prod (1 - pole_k z^-1), evaluated in the same
precision. It is never the expanded polynomials, which no longer describe the filter at
high orders. scipy.signal.zpk2sos (pairing "nearest") pairs the same poles and zeros as a
second opinion on the engine's pairing and ordering.

Lines of sos_cases.txt (fields separated by single spaces, '#' starts a comment line):
  case kind shape order rippleDb fs passEdge otherPassEdge stopEdge
                        the engine's arguments (kind 1 Butterworth, 2 Chebyshev, 3 elliptic;
                        shape 1 low pass, 2 band pass, 3 high pass, 4 band stop)
  pass f dB             after a case: the product form's response at f in the passband
  sos c1 c2 d1 d2       after a case of an even z-domain order: one section of zpk2sos, in
                        its order, as the monic numerator 1 + c1 z^-1 + c2 z^-2 and
                        denominator 1 + d1 z^-1 + d2 z^-2
"""

import os

import mpmath as mp
import numpy as np
from scipy import signal

mp.mp.dps = 40

BUTTERWORTH, CHEBYSHEV, ELLIPTIC = 1, 2, 3
LOW, BAND_PASS, HIGH, BAND_STOP = 1, 2, 3, 4


def fmt(x):
    return "%.17g" % float(x)


def prototype_roots(kind, shape, n, ripple_db):
    """The s-plane poles and zeros of the prototype (passband edge 1 rad/s, Butterworth's
    at -3 dB), each conjugate pair as its member with imag > 0, inverted (s -> 1/s) for
    high pass and band stop; and the gain scale (the reference level is 1 / gain scale)."""
    even = n % 2 == 0
    gain_scale = mp.mpf(1)
    eps = None
    if kind == CHEBYSHEV:
        phi = mp.power(10, mp.mpf(ripple_db) / 20)
        eps = mp.sqrt(phi * phi - 1)
        if even:
            gain_scale = phi
    elif kind == ELLIPTIC:
        e = mp.power(10, mp.mpf(ripple_db) / 10)
        eps = mp.sqrt(e - 1)
        if even:
            gain_scale = mp.sqrt(e)
    return eps, gain_scale


def design_zpk(kind, shape, n, ripple_db, fs, pass_edge, other_pass_edge, stop_edge):
    odd_shape = shape in (LOW, HIGH)
    inverted = shape in (HIGH, BAND_STOP)
    f2 = mp.mpf(pass_edge)
    f1 = mp.mpf(0) if odd_shape else mp.mpf(other_pass_edge)
    if f1 > f2:
        f1, f2 = f2, f1
    fs = mp.mpf(fs)
    f3 = mp.mpf(stop_edge)
    eps, gain_scale = prototype_roots(kind, shape, n, ripple_db)
    theta = mp.pi * (f2 - f1) / fs
    W = mp.tan(theta)
    c = None if odd_shape else mp.cos(mp.pi * (f1 + f2) / fs) / mp.cos(theta)

    pole_count = (n + 1) // 2
    poles_s = []
    zeros_s = []
    if kind == ELLIPTIC:
        t3 = mp.pi * f3 / fs
        if odd_shape:
            wr = mp.tan(t3) / W
        else:
            wr = (c - mp.cos(2 * t3)) / (mp.sin(2 * t3) * W)
        if inverted:
            wr = 1 / wr
        wr = abs(wr)
        k = 1 / wr
        m = k * k
        K = mp.ellipk(m)
        Kp = mp.ellipk(1 - m)
        q = mp.exp(-mp.pi * n * Kp / K)
        k1 = mp.kfrom(q=q)
        m1 = k1 * k1
        K1 = mp.ellipk(m1)
        u = mp.ellipf(mp.atan(1 / eps), 1 - m1) * K / (K1 * n)
        sn1 = mp.ellipfun("sn", u, m=1 - m)
        cn1 = mp.ellipfun("cn", u, m=1 - m)
        dn1 = mp.ellipfun("dn", u, m=1 - m)
        for j in range(n // 2):
            r = n - 1 - 2 * j
            sn = mp.ellipfun("sn", K * r / n, m=m)
            zeros_s.append(mp.mpc(0, 1 / (k * sn)))
        for i in range(pole_count):
            r = n - 1 - 2 * i
            x = K * r / n
            sn, cn, dn = (mp.ellipfun(f, x, m=m) for f in ("sn", "cn", "dn"))
            t = sn1 * sn * k
            d = cn1 * cn1 + t * t
            poles_s.append(mp.mpc(-(cn1 / d) * sn1 * dn * cn, (dn1 / d) * sn))
        if inverted:
            poles_s = [mp.conj(1 / s) for s in poles_s]
            zeros_s = [mp.conj(1 / s) for s in zeros_s]
            while len(zeros_s) < len(poles_s):
                zeros_s.append(mp.mpc(0))
    else:
        rr = ri = mp.mpf(1)
        if kind == CHEBYSHEV:
            phi = mp.power(10, mp.mpf(ripple_db) / 20)
            p = mp.power((phi + 1) / eps, mp.mpf(1) / n)
            ri = (1 / p + p) / 2
            rr = (p - 1 / p) / 2
        for i in range(pole_count):
            alpha = (mp.pi / (2 * n) if n % 2 == 0 else 0) + i * mp.pi / n
            poles_s.append(mp.mpc(-rr * mp.cos(alpha), ri * mp.sin(alpha)))
        if inverted:
            poles_s = [mp.conj(1 / s) for s in poles_s]
            zeros_s = [mp.mpc(0)] * (pole_count + (n // 2 if shape == BAND_STOP else 0))

    def mapped(roots):
        out = []
        for s in roots:
            # The engine's real roots have an imaginary part of exactly 0 (sn(0) = 0); here
            # the elliptic functions leave one of a few units of the last of 40 digits.
            real = abs(mp.im(s)) <= mp.mpf(10) ** -30 * (1 + abs(s))
            if real:
                s = mp.mpc(mp.re(s))
            if odd_shape:
                z = (1 + W * s) / (1 - W * s)
                out += [z] if real else [z, mp.conj(z)]
                continue
            t = s * W
            disc = 4 * c * c - 4 * (1 - t * t)
            root = mp.sqrt(mp.mpc(disc))
            z1 = (2 * c + root) / (2 * (1 - t))
            z2 = (2 * c - root) / (2 * (1 - t))
            if real and mp.re(disc) >= 0:
                out += [mp.mpc(mp.re(z1)), mp.mpc(mp.re(z2))]
            elif real:
                out += [z1, mp.conj(z1)]
            else:
                out += [z1, mp.conj(z1), z2, mp.conj(z2)]
        return out

    poles = mapped(poles_s)
    zeros = mapped(zeros_s)
    while len(zeros) < len(poles):
        if kind == ELLIPTIC:
            zeros.append(mp.mpc(-1))
            if not odd_shape:
                zeros.append(mp.mpc(1))
        else:
            if shape != HIGH:
                zeros.append(mp.mpc(-1))
            if shape in (BAND_PASS, HIGH):
                zeros.append(mp.mpc(1))
    assert len(zeros) == len(poles)

    if shape == HIGH:
        ref = mp.mpc(-1)
    elif shape == BAND_PASS:
        ref = mp.expj(mp.pi / 2 - mp.asin(c))
    else:
        ref = mp.mpc(1)
    ratio = mp.fprod(1 - z / ref for z in zeros) / mp.fprod(1 - p / ref for p in poles)
    gain = 1 / (mp.re(ratio) * gain_scale)
    return zeros, poles, gain


def response_db(zeros, poles, gain, f, fs):
    x = mp.expj(-2 * mp.pi * mp.mpf(f) / mp.mpf(fs))
    h = gain * mp.fprod(1 - z * x for z in zeros) / mp.fprod(1 - p * x for p in poles)
    return 20 * mp.log10(abs(h))


# The classes on the bands of one layout each: (shape, passEdge, otherPassEdge, stopEdge,
# the passband), normalized frequencies, fs = 1.
LAYOUTS = [
    (LOW, 0.1, 0.0, 0.15, (0.0, 0.1)),
    (HIGH, 0.35, 0.0, 0.3, (0.35, 0.5)),
    (BAND_PASS, 0.3, 0.2, 0.15, (0.2, 0.3)),
    (BAND_STOP, 0.35, 0.15, 0.2, (0.0, 0.15)),
]
RIPPLE_DB = 0.5
PASS_POINTS = 7


def main():
    lines = ["# Written by sos_reference.py with mpmath %s and scipy; do not edit." % mp.__version__]
    for kind in (BUTTERWORTH, CHEBYSHEV, ELLIPTIC):
        for shape, pe, ope, se, band in LAYOUTS:
            orders = range(1, 25) if shape in (LOW, HIGH) else range(1, 13)
            for n in orders:
                zeros, poles, gain = design_zpk(kind, shape, n, RIPPLE_DB, 1.0, pe, ope, se)
                lines.append("case %d %d %d %s 1 %s %s %s" % (kind, shape, n, fmt(RIPPLE_DB), fmt(pe), fmt(ope), fmt(se)))
                for i in range(PASS_POINTS):
                    f = band[0] + (band[1] - band[0]) * i / (PASS_POINTS - 1)
                    lines.append("pass %s %s" % (fmt(f), fmt(response_db(zeros, poles, gain, f, 1.0))))
                # zpk2sos pads an odd count with a pole and a zero at the origin, and its
                # nearest-zero rule then gives that zero to a pole pair: another
                # factorization of the same filter. Its opinion is taken on even counts.
                if len(poles) % 2 == 1:
                    continue
                z = np.array([complex(v) for v in zeros])
                p = np.array([complex(v) for v in poles])
                for row in signal.zpk2sos(z, p, 1.0, pairing="nearest"):
                    b = row[:3] / row[0]
                    lines.append("sos %s %s %s %s" % (fmt(b[1]), fmt(b[2]), fmt(row[4]), fmt(row[5])))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sos_cases.txt")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
