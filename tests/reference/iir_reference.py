#!/usr/bin/python3
"""Reference data for the IIR engine tests, from scipy (an independent implementation).

Run with a python that has scipy (the system's /usr/bin/python3):
    /usr/bin/python3 tests/reference/iir_reference.py
It rewrites iir_cases.txt beside this script. Every number is written with "%.17g".

Lines of iir_cases.txt (fields separated by single spaces, '#' starts a comment line):
  ellpk m1 K                          K = K(1 - m1), scipy.special.ellipkm1
  ellik phi m F                       F(phi | m), scipy.special.ellipkinc
  ellpj u m sn cn dn ph               scipy.special.ellipj
  nome q k                            k and its nome q = exp(-pi K(1 - k^2) / K(k^2))
  design kind shape order rippleDb fs passEdge otherPassEdge stopEdge N b0 ... bN a0 ... aN
                                      the engine's arguments and the filter scipy designs
                                      for them (b numerator, a denominator, lowest power
                                      of z^-1 first, a0 = 1)
  stopband lo hi                      after an elliptic design: one stopband interval of
                                      that filter (Hz or normalized like its edges)
  selectivity k1 rs                   after an elliptic design: the ripple selectivity
                                      and the stopband attenuation given to scipy

Engine codes: kind 1 Butterworth, 2 Chebyshev (type I), 3 elliptic; shape 1 low pass,
2 band pass, 3 high pass, 4 band stop.
"""

import math
import os

import numpy as np
from scipy import optimize, signal, special

BTYPE = {1: "lowpass", 2: "bandpass", 3: "highpass", 4: "bandstop"}


def fmt(x):
    return "%.17g" % x


def digital_edges(shape, pass_edge, other_pass_edge):
    if shape in (1, 3):
        return pass_edge
    return sorted([pass_edge, other_pass_edge])


def prototype_frequency(shape, f, fs, f1, f2):
    """Frequency of the lowpass prototype (passband edge 1) that the digital frequency f
    maps to, through the bilinear transform with pre-warped edges: tan(pi f / fs) / W
    for low pass, (tan^2 - w1 w2) / (tan (w2 - w1)) for band pass (w = tan(pi f/fs)),
    and the reciprocals for high pass and band stop."""
    w = math.tan(math.pi * f / fs)
    if shape in (1, 3):
        v = w / math.tan(math.pi * f2 / fs)
    else:
        w1 = math.tan(math.pi * f1 / fs)
        w2 = math.tan(math.pi * f2 / fs)
        v = (w * w - w1 * w2) / (w * (w2 - w1))
    if shape in (3, 4):
        v = 1.0 / v if v != 0.0 else math.inf
    return abs(v)


def selectivity(n, k):
    """Ripple selectivity k1 of an order-n elliptic filter of modulus k, from the degree
    equation k1 = k^n prod_{i=1..floor(n/2)} sn^4((2i - 1) K / n | k^2)."""
    m = k * k
    big_k = special.ellipk(m)
    prod = 1.0
    for i in range(1, n // 2 + 1):
        sn = special.ellipj(big_k * (2 * i - 1) / n, m)[0]
        prod *= sn ** 4
    return k ** n * prod


def elliptic_case(out, shape, n, rp, fs, pass_edge, other_pass_edge, stop_edge):
    f1, f2 = (0.0, pass_edge) if shape in (1, 3) else sorted([pass_edge, other_pass_edge])
    wr = prototype_frequency(shape, stop_edge, fs, f1, f2)
    k = 1.0 / wr
    k1 = selectivity(n, k)
    rs = 10.0 * math.log10(1.0 + (10.0 ** (rp / 10.0) - 1.0) / (k1 * k1))
    b, a = signal.ellip(n, rp, rs, digital_edges(shape, pass_edge, other_pass_edge), BTYPE[shape], fs=fs)
    write_design(out, 3, shape, n, rp, fs, pass_edge, other_pass_edge, stop_edge, b, a)
    out.write("selectivity %s %s\n" % (fmt(k1), fmt(rs)))

    # The stopband: where the prototype frequency is at least wr.
    def g(f):
        return prototype_frequency(shape, f, fs, f1, f2) - wr

    half = 0.5 * fs
    tiny = 1e-12 * fs
    if shape == 1:
        bands = [(stop_edge, half)]
    elif shape == 3:
        bands = [(0.0, stop_edge)]
    elif shape == 2:
        if stop_edge < f1:
            other = optimize.brentq(g, f2, half - tiny, xtol=1e-15 * fs, rtol=1e-15)
            bands = [(0.0, stop_edge), (other, half)]
        else:
            other = optimize.brentq(g, tiny, f1, xtol=1e-15 * fs, rtol=1e-15)
            bands = [(0.0, other), (stop_edge, half)]
    else:
        centre = fs / math.pi * math.atan(math.sqrt(math.tan(math.pi * f1 / fs) * math.tan(math.pi * f2 / fs)))
        if stop_edge < centre:
            other = optimize.brentq(g, centre, f2, xtol=1e-15 * fs, rtol=1e-15)
            bands = [(stop_edge, other)]
        else:
            other = optimize.brentq(g, f1, centre, xtol=1e-15 * fs, rtol=1e-15)
            bands = [(other, stop_edge)]
    for lo, hi in bands:
        out.write("stopband %s %s\n" % (fmt(lo), fmt(hi)))


def write_design(out, kind, shape, n, rp, fs, pass_edge, other_pass_edge, stop_edge, b, a):
    b = np.atleast_1d(b)
    a = np.atleast_1d(a)
    assert len(b) == len(a)
    b = b / a[0]
    a = a / a[0]
    fields = [str(kind), str(shape), str(n), fmt(rp), fmt(fs), fmt(pass_edge), fmt(other_pass_edge),
              fmt(stop_edge), str(len(a) - 1)]
    fields += [fmt(x) for x in b] + [fmt(x) for x in a]
    out.write("design " + " ".join(fields) + "\n")


# Edge sets: (fs, passEdge, otherPassEdge) per shape; three normalized, one in Hz.
EDGES = {
    1: [(1.0, 0.05, 0.0), (1.0, 0.225, 0.0), (1.0, 0.41, 0.0), (10000.0, 1250.0, 0.0)],
    3: [(1.0, 0.05, 0.0), (1.0, 0.275, 0.0), (1.0, 0.43, 0.0), (10000.0, 3000.0, 0.0)],
    2: [(1.0, 0.2, 0.1), (1.0, 0.325, 0.175), (1.0, 0.45, 0.02), (10000.0, 2600.0, 800.0)],
    4: [(1.0, 0.2, 0.1), (1.0, 0.375, 0.125), (1.0, 0.45, 0.02), (10000.0, 3700.0, 1500.0)],
}
RIPPLES = [0.4455, 0.1, 1.0, 3.0]

# Elliptic: (fs, passEdge, otherPassEdge, stopEdge, rippleDb) per shape.
ELLIPTIC = {
    1: [(1.0, 0.225, 0.0, 0.275, 0.4455), (1.0, 0.1, 0.0, 0.13, 1.0), (10000.0, 1250.0, 0.0, 1500.0, 0.1)],
    3: [(1.0, 0.275, 0.0, 0.225, 0.4455), (1.0, 0.3, 0.0, 0.2, 1.0), (10000.0, 3000.0, 0.0, 2600.0, 0.1)],
    2: [(1.0, 0.325, 0.175, 0.125, 0.4455), (1.0, 0.3, 0.2, 0.34, 1.0), (10000.0, 2600.0, 1800.0, 1400.0, 0.1)],
    4: [(1.0, 0.375, 0.125, 0.175, 0.4455), (1.0, 0.1, 0.4, 0.3, 1.0), (10000.0, 3700.0, 1500.0, 2200.0, 0.1)],
}


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "iir_cases.txt")
    with open(path, "w") as out:
        out.write("# Written by iir_reference.py with scipy %s; do not edit.\n" % __import__("scipy").__version__)

        for m1 in [1.0, 0.5, 0.9, 0.1, 1e-3, 1e-8, 1e-15, 5e-17, 1e-300, 0.999999]:
            out.write("ellpk %s %s\n" % (fmt(m1), fmt(special.ellipkm1(m1))))
        for phi, m in [(math.pi / 3, 0.5), (1.0, 0.6), (0.3, 0.99), (1.5, 0.9999), (1.57, 0.3), (-0.7, 0.2),
                       (2.0, 0.5), (-4.0, 0.75), (10.0, 0.1), (1.56, 0.999999), (0.5, 1e-12), (1.2, 1.0),
                       (0.01, 0.5), (1.5707, 0.95)]:
            out.write("ellik %s %s %s\n" % (fmt(phi), fmt(m), fmt(special.ellipkinc(phi, m))))
        for u, m in [(0.5, 0.3), (1.0, 0.6), (2.0, 0.99), (3.0, 0.5), (-1.3, 0.8), (0.7, 1e-10), (1.5, 1.0),
                     (0.9, 0.99999999995), (5.0, 0.999999), (0.2, 0.9999999999), (4.0, 1e-6), (10.0, 0.1)]:
            sn, cn, dn, ph = special.ellipj(u, m)
            out.write("ellpj %s %s %s %s %s %s\n" % (fmt(u), fmt(m), fmt(sn), fmt(cn), fmt(dn), fmt(ph)))
        for k in [1e-6, 0.01, 0.2, 0.5, 0.8, 0.95, 0.999, 0.9999999]:
            # K(k^2) and K(1 - k^2) both from the complementary form, accurate at either end.
            complement = (1.0 - k) * (1.0 + k)
            q = math.exp(-math.pi * special.ellipkm1(k * k) / special.ellipkm1(complement))
            out.write("nome %s %s\n" % (fmt(q), fmt(k)))

        for kind, design in [(1, signal.butter), (2, signal.cheby1)]:
            for shape in (1, 3, 2, 4):
                orders = range(1, 13) if shape in (1, 3) else range(1, 7)
                for e, (fs, pe, ope) in enumerate(EDGES[shape]):
                    rp = RIPPLES[e]
                    for n in orders:
                        wn = digital_edges(shape, pe, ope)
                        if kind == 1:
                            b, a = design(n, wn, BTYPE[shape], fs=fs)
                        else:
                            b, a = design(n, rp, wn, BTYPE[shape], fs=fs)
                        write_design(out, kind, shape, n, rp if kind == 2 else 0.0, fs, pe, ope, 0.0, b, a)

        for shape in (1, 3, 2, 4):
            orders = range(1, 13) if shape in (1, 3) else range(1, 7)
            for fs, pe, ope, se, rp in ELLIPTIC[shape]:
                for n in orders:
                    elliptic_case(out, shape, n, rp, fs, pe, ope, se)


if __name__ == "__main__":
    main()
