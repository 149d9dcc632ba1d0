#!/usr/bin/python3
"""Reference worst deviations of designed filters, from an independent evaluation of
their response: scipy.fft and numpy in extended precision (long double), mpmath, scipy.
optimize for the peaks, scipy.signal for the ideal elliptic filter.

Run with a python that has scipy (the system's /usr/bin/python3), naming the output_tests
program of a build:
    /usr/bin/python3 tests/reference/deviation_reference.py build/tests/output_tests
It runs that program's disabled test DeviationDesigns.Write, which designs each case with
the programs' own engines from their bands and writes the designed values, then rewrites
deviation_cases.txt beside this script. Every number is written with "%.17g".

For every band of every measurement the truth is taken twice:
  grid  the largest deviation at the points k / 2^20 within the band and at its two
        edges: |H| from transforms of 2^20 points in long double (B / A for IIR), the
        largest point evaluated again directly. A lower bound of the true worst
        deviation.
  peak  the true worst deviation: a bounded search (Brent's method, to 1e-14 in
        frequency) around every local maximum of the grid that comes within 0.01 dB
        (1e-5 in linear units) of the grid's largest, and around an edge that is a local
        maximum, on a direct evaluation of H (long double for FIR, 40 digits for IIR).
The measurement's rules (for a response R in the band's units and the band's amplitude
A): Tapsmith linear |R - A|; Tapsmith dB stop band R - A, pass band R when R > A and
otherwise 20 log10(2 10^(A/20) - 10^(R/20)); Polesmith pass band A - R, stop band R - A.
R in dB is 20 log10(max(|H|, 1e-9)).

Lines of deviation_cases.txt (fields separated by single spaces, '#' starts a comment):
  case NAME PROGRAM COUNT FORM        PROGRAM tapsmith or polesmith; FORM "symmetric" (a
                                      linear-phase FIR: the b line holds the first
                                      (COUNT + 1) / 2 values, the others mirror them),
                                      "full", or "kaiser FC BETA SUMABS" (no b line: the
                                      low pass 2 FC sinc(2 FC (m - c)) times the Kaiser
                                      window of BETA, c = (COUNT - 1) / 2, the sum of
                                      whose magnitudes is SUMABS)
  b V ...                             numerator (FIR taps), lowest power of z^-1 first
  a V ...                             denominator (Polesmith)
  measure UNITS FS                    a measurement of the case above: UNITS decibel or
                                      linear; band edges below in units of FS (1 for
                                      normalized frequency, else the sampling rate)
  band KIND LO HI AMPLITUDE GRID PEAK KIND pass or stop, AMPLITUDE in UNITS
  order24 RIPPLE EDGE_LEVEL           scipy's elliptic low pass of order 24 with the
                                      Polesmith start-up pass band (ripple 0.4455 dB,
                                      edge 0.225): its ripple in dB and its level in dB
                                      at the pass band edge
"""

import math
import os
import subprocess
import sys
import tempfile

import mpmath
import numpy as np
from scipy import fft, optimize, signal

HERE = os.path.dirname(os.path.abspath(__file__))
GRID = 1 << 20
LD = np.longdouble
TWO_PI = LD("6.283185307179586476925286766559005768")
FLOOR = 1.0e-9


def fmt(x):
    return "%.17g" % x


def read_designs(path):
    designs = []
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "design":
                designs.append({"name": w[1], "program": w[2], "count": int(w[3]), "bands": []})
            elif w[0] in ("b", "a"):
                designs[-1][w[0]] = np.array([float(x) for x in w[1:]])
            elif w[0] == "band":
                designs[-1]["bands"].append((w[1], float(w[2]), float(w[3])))
    return designs


def kaiser_lowpass(count, fc, beta):
    c = (count - 1) / 2.0
    n = np.arange(count) - c
    return 2.0 * fc * np.sinc(2.0 * fc * n) * np.kaiser(count, beta)


class Filter:
    def __init__(self, b, a=None):
        self.b = np.array(b, dtype=np.float64)
        self.a = None if a is None else np.array(a, dtype=np.float64)
        self.mb = np.arange(len(self.b), dtype=LD)

    def grid(self):
        """|H(k / 2^20)| for k = 0 .. 2^19."""
        spectrum = fft.rfft(self.b.astype(LD), GRID)
        if self.a is not None:
            spectrum = spectrum / fft.rfft(self.a.astype(LD), GRID)
        return np.abs(spectrum).astype(np.float64)

    def at(self, f):
        """|H(f)| by direct summation: in long double for FIR (whose sums cancel at most
        six digits here), with mpmath at 40 digits for IIR (a narrow pass band's sums
        cancel thirteen)."""
        if self.a is None:
            phase = np.exp(-1j * TWO_PI * (LD(f) * self.mb))
            return float(abs(np.sum(self.b.astype(LD) * phase)))
        with mpmath.workdps(40):
            z = mpmath.exp(-2j * mpmath.pi * mpmath.mpf(f))
            num = mpmath.polyval([mpmath.mpf(x) for x in self.b[::-1]], z)
            den = mpmath.polyval([mpmath.mpf(x) for x in self.a[::-1]], z)
            return float(abs(num / den))


def deviation(program, units, kind, amplitude, m):
    r = 20.0 * math.log10(max(m, FLOOR)) if units == "decibel" else m
    if program == "polesmith":
        return amplitude - r if kind == "pass" else r - amplitude
    if units == "linear":
        return abs(r - amplitude)
    if kind == "stop" or r > amplitude:
        return r - amplitude if kind == "stop" else r
    return 20.0 * math.log10(2.0 * 10.0 ** (amplitude / 20.0) - 10.0 ** (r / 20.0))


def deviation_array(program, units, kind, amplitude, m):
    r = 20.0 * np.log10(np.maximum(m, FLOOR)) if units == "decibel" else m
    if program == "polesmith":
        return amplitude - r if kind == "pass" else r - amplitude
    if units == "linear":
        return np.abs(r - amplitude)
    if kind == "stop":
        return r - amplitude
    with np.errstate(invalid="ignore", divide="ignore"):
        mirrored = 20.0 * np.log10(2.0 * 10.0 ** (amplitude / 20.0) - 10.0 ** (r / 20.0))
    return np.where(r > amplitude, r, mirrored)


def measure_band(filt, magnitudes, program, units, kind, lo, hi, amplitude):
    """(grid, peak) of one band, lo and hi normalized."""
    def dev(f):
        return deviation(program, units, kind, amplitude, filt.at(f))

    k0 = int(math.floor(lo * GRID)) + 1
    k1 = int(math.ceil(hi * GRID)) - 1
    ks = np.arange(k0, k1 + 1)
    ks = ks[(ks / GRID > lo) & (ks / GRID < hi)]
    f = np.concatenate(([lo], ks / GRID, [hi]))
    d = np.concatenate(([dev(lo)], deviation_array(program, units, kind, amplitude, magnitudes[ks]), [dev(hi)]))
    # The transforms pick the grid's largest; its value is taken again directly, exact
    # where the long double transform of an IIR filter is not.
    grid = max(d[0], d[-1], dev(f[int(np.argmax(d))]))
    slack = 0.01 if units == "decibel" else 1.0e-5
    peak = grid
    n = len(f)
    for i in range(n):
        left = d[i - 1] if i > 0 else -math.inf
        right = d[i + 1] if i + 1 < n else -math.inf
        if d[i] < left or d[i] < right or d[i] < grid - slack:
            continue
        a = f[max(i - 1, 0)]
        b = f[min(i + 1, n - 1)]
        if b <= a:
            continue
        res = optimize.minimize_scalar(lambda x: -dev(x), bounds=(a, b), method="bounded",
                                       options={"xatol": 1.0e-14, "maxiter": 500})
        peak = max(peak, -float(res.fun))
    assert peak >= grid
    return grid, peak


def order24_reference():
    ripple = -20.0 * math.log10(0.95)    # the start-up pass band's deviation
    attenuation = -20.0 * math.log10(0.05)
    z, p, k = signal.ellip(24, ripple, attenuation, 2 * 0.225, output="zpk")
    _, h = signal.freqz_zpk(z, p, k, worN=[2 * math.pi * 0.225])
    return ripple, 20.0 * math.log10(abs(h[0]))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: deviation_reference.py BUILD/tests/output_tests")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "designs.txt")
        env = dict(os.environ, DEVIATION_DESIGNS=path)
        subprocess.run([sys.argv[1], "--gtest_also_run_disabled_tests", "--gtest_filter=DeviationDesigns.DISABLED_Write"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        designs = read_designs(path)

    # Each design measured in dB and in linear units; one linear measurement in Hz.
    hz = {"elliptic_bandpass_8": 10000.0}
    kaiser = {"name": "kaiser_lowpass_8190", "program": "tapsmith", "count": 8190,
              "kaiser": (0.2, 10.0), "bands": [("pass", 0.0, 0.199), ("stop", 0.201, 0.5)]}
    kaiser["b"] = kaiser_lowpass(8190, *kaiser["kaiser"])
    out = [
        "# Worst deviations of designed filters, from an independent evaluation: written by",
        "# deviation_reference.py (see there for the fields), do not edit.",
    ]
    for design in designs + [kaiser]:
        program = design["program"]
        b = design["b"]
        a = design.get("a")
        count = design["count"]
        assert len(b) == count
        if "kaiser" in design:
            fc, beta = design["kaiser"]
            out.append("case %s %s %d kaiser %s %s %s" % (design["name"], program, count, fmt(fc), fmt(beta),
                                                          fmt(float(np.sum(np.abs(b))))))
        elif a is None and np.array_equal(b, b[::-1]):
            out.append("case %s %s %d symmetric" % (design["name"], program, count))
            out.append("b " + " ".join(fmt(x) for x in b[: (count + 1) // 2]))
        else:
            out.append("case %s %s %d full" % (design["name"], program, count))
            out.append("b " + " ".join(fmt(x) for x in b))
            if a is not None:
                out.append("a " + " ".join(fmt(x) for x in a))
        filt = Filter(b, a)
        magnitudes = filt.grid()
        measurements = [("decibel", 1.0)]
        if "kaiser" not in design:
            measurements.append(("linear", hz.get(design["name"], 1.0)))
        for units, fs in measurements:
            out.append("measure %s %s" % (units, fmt(fs)))
            for kind, lo, hi in design["bands"]:
                amplitude = 1.0 if (units == "linear" and kind == "pass") else 0.0
                grid, peak = measure_band(filt, magnitudes, program, units, kind, lo, hi, amplitude)
                out.append("band %s %s %s %s %s %s" % (kind, fmt(lo * fs), fmt(hi * fs), fmt(amplitude),
                                                       fmt(grid), fmt(peak)))
                print(design["name"], units, kind, lo, hi, "grid %.10g peak %.10g" % (grid, peak))
    ripple, edge = order24_reference()
    out.append("order24 %s %s" % (fmt(ripple), fmt(edge)))
    with open(os.path.join(HERE, "deviation_cases.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
