#!/usr/bin/python3
"""True worst deviations of the listed filters of tests/output/certified_measurement_test.cpp.

Run with a python that has scipy and mpmath (the system's /usr/bin/python3), naming the
output_tests program of a build:
    /usr/bin/python3 tests/reference/certified_reference.py build/tests/output_tests
It runs that program's disabled test CertifiedDesigns.Write, which designs each case
through the program's cycle, saves its listing and writes the values read back from it
(the designed values the listing writes, all 17 digits of each; for a cascade of sections
the stored rows b0 b1 b2 a0 a1 a2), then rewrites
certified_cases.txt beside this script.

For every band the extremes of |H| its deviation depends on are found independently of
the program: |H| on 2^20 + 1 points from 0 to 0.5 (real transforms of 2^21 points in
long double by scipy.fft, B / A for a direct form, the product of the sections' quotients for a cascade),
then around every local extreme of those points that comes within 1e-3 of the band's
extreme value, and at the band's edges, a bounded Brent search (scipy.optimize, to 1e-14
in frequency) on |H| evaluated in 40-digit mpmath. A peak narrower than the grid spacing
(4.8e-7) would be missed; the filters here have none (their closest pole lies 1.3e-5 from
the circle, a resonance four grid points wide). The error of the result is then that of
the search, below 1e-12 dB, far under the 1e-5 dB the test allows.

The deviation of a level R = 20 log10(max(|H|, 1e-9)) dB in a band of amplitude 0 dB:
Tapsmith stop band R, pass band R above 0 dB and 20 log10(2 - 10^(R/20)) below; Polesmith
pass band -R, stop band R. Each band's worst is the larger of the deviations at the
band's largest and smallest |H|.

Lines of certified_cases.txt: "case NAME", "values V ..." (the values measured, as the
test reads them), "worst W ..." (each band's true worst deviation in dB, "%.17g").
"""

import math
import os
import subprocess
import sys
import tempfile

import mpmath
import numpy as np
from scipy import fft, optimize

HERE = os.path.dirname(os.path.abspath(__file__))
GRID = 1 << 21
FLOOR = 1.0e-9
mpmath.mp.dps = 40


def read_designs(path):
    designs = []
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "case":
                designs.append({"name": w[1], "program": w[2], "form": w[3], "bands": []})
            elif w[0] == "values":
                designs[-1]["values"] = [float(x) for x in w[1:]]
                designs[-1]["text"] = w[1:]
            elif w[0] == "band":
                designs[-1]["bands"].append((w[1], float(w[2]), float(w[3])))
    return designs


class Filter:
    def __init__(self, design):
        v = design["values"]
        form = design["form"]
        if form == "fir":
            self.stages = [(v, [1.0])]
        elif form == "direct":
            n = len(v) // 2
            self.stages = [(v[:n], v[n:])]
        else:
            self.stages = [(v[i:i + 3], v[i + 3:i + 6]) for i in range(0, len(v), 6)]
        self.mp = [([mpmath.mpf(x) for x in b[::-1]], [mpmath.mpf(x) for x in a[::-1]]) for b, a in self.stages]

    def grid(self):
        """|H(k / 2^21)| for k = 0 .. 2^20."""
        ld = np.longdouble
        h = np.ones(GRID // 2 + 1, dtype=np.clongdouble)
        for b, a in self.stages:
            h = h * fft.rfft(np.array(b, dtype=ld), GRID) / fft.rfft(np.array(a, dtype=ld), GRID)
        return np.abs(h).astype(np.float64)

    def at(self, f):
        z = mpmath.exp(-2j * mpmath.pi * mpmath.mpf(f))
        h = mpmath.mpf(1)
        for b, a in self.mp:
            h = h * mpmath.polyval(b, z) / mpmath.polyval(a, z)
        return float(abs(h))


def deviation(program, kind, m):
    r = 20.0 * math.log10(max(m, FLOOR))
    if program == "polesmith":
        return -r if kind == "pass" else r
    if kind == "stop" or r > 0.0:
        return r
    return 20.0 * math.log10(2.0 - 10.0 ** (r / 20.0))


def extreme(filt, magnitudes, lo, hi, sign):
    """The largest (sign 1) or smallest (sign -1) |H| over [lo, hi]."""
    k0 = int(math.floor(lo * GRID)) + 1
    k1 = int(math.ceil(hi * GRID)) - 1
    ks = [k for k in range(k0, k1 + 1) if lo < k / GRID < hi]
    f = [lo] + [k / GRID for k in ks] + [hi]
    m = [filt.at(lo)] + [float(magnitudes[k]) for k in ks] + [filt.at(hi)]
    best = max(sign * x for x in m)
    found = max(sign * m[0], sign * m[-1])
    for i in range(len(f)):
        left = sign * m[i - 1] if i > 0 else -math.inf
        right = sign * m[i + 1] if i + 1 < len(f) else -math.inf
        v = sign * m[i]
        if v < left or v < right or v < best - 1e-3 * abs(best) - 1e-12:
            continue
        a = f[max(i - 1, 0)]
        b = f[min(i + 1, len(f) - 1)]
        found = max(found, sign * filt.at(f[i]))
        if b <= a:
            continue
        res = optimize.minimize_scalar(lambda x: -sign * filt.at(x), bounds=(a, b), method="bounded",
                                       options={"xatol": 1.0e-14, "maxiter": 500})
        found = max(found, -float(res.fun))
    return sign * found


def worst(filt, magnitudes, program, kind, lo, hi):
    sides = [1] if kind == "stop" else ([-1] if program == "polesmith" else [1, -1])
    return max(deviation(program, kind, extreme(filt, magnitudes, lo, hi, s)) for s in sides)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: certified_reference.py BUILD/tests/output_tests")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "designs.txt")
        env = dict(os.environ, CERTIFIED_DESIGNS=path)
        subprocess.run([sys.argv[1], "--gtest_also_run_disabled_tests", "--gtest_filter=CertifiedDesigns.DISABLED_Write"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        designs = read_designs(path)
    out = [
        "# True worst deviations (dB) of the listed filters of certified_measurement_test.cpp: written by",
        "# certified_reference.py (see there for the fields), do not edit.",
    ]
    for d in designs:
        filt = Filter(d)
        magnitudes = filt.grid()
        w = [worst(filt, magnitudes, d["program"], kind, lo, hi) for kind, lo, hi in d["bands"]]
        print(d["name"], " ".join("%.10f" % x for x in w))
        out.append("case " + d["name"])
        out.append("values " + " ".join(d["text"]))
        out.append("worst " + " ".join("%.17g" % x for x in w))
    with open(os.path.join(HERE, "certified_cases.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
