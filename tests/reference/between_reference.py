#!/usr/bin/python3
"""Reference data for the tests of the response between the bands and of passbands that rise
above their level (tests/output/between_bands_test.cpp): the true levels of the filter whose
values are the listing's decimals as a target reads them, computed from the saved listing
alone.

Run with a python that has scipy and mpmath (the system's /usr/bin/python3), naming the
output_tests program of a build:
    /usr/bin/python3 tests/reference/between_reference.py build/tests/output_tests
It runs that program's disabled test BetweenBandsWriter.DISABLED_Write, which designs each case
of the test's table through the programs' design cycle and saves its listing, then rewrites
between_cases.txt beside this script from those listings. Every number is written with
"%.17g".

How a listed decimal is read (the double, float or fixed-point word a target reads) and the
listed filter formed: listed_reference.py beside this script (parse, listed_filter).

The levels, 20 log10 |H(e^(j 2 pi f))|, held within -180 and +180 dB as the programs hold them:
  FIR  |H| at the points k / 2^20 by a transform of 2^20 points in long double (scipy.fft),
       then every local maximum (or minimum) of the grid within 0.01 dB of the interval's
       largest (least), and each edge, refined by golden-section search on a direct sum in
       long double until the bracket is under 1e-15 in frequency.
  IIR  the 40-digit response of listed_reference.py (mpmath), on a grid of 64 points for each
       oscillation the order allows and geometric toward both edges, each grid extremum
       refined by golden-section search to 1e-17 in frequency.

Lines of between_cases.txt (fields separated by single spaces, '#' starts a comment):
  case NAME                   a case of the test's table
  band LOW HIGH MIN MAX       a band, in order: its edges (normalized) and the least and the
                              largest level in dB of the listed filter within it
  transition LOW HIGH PEAK F  the transition band between two bands: its edges, the largest
                              level in dB within it (edges included) and the frequency where
                              the filter reaches it
"""

import math
import multiprocessing
import os
import subprocess
import sys
import tempfile

import mpmath as mp
import numpy as np
from scipy import fft

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import listed_reference as listed  # noqa: E402

GRID = 1 << 20
LD = np.longdouble
TWO_PI = LD("6.283185307179586476925286766559005768")
FLOOR_DB = -180.0
POLE_DB = 180.0


def fmt(x):
    return "%.17g" % float(x)


def clamp_db(m):
    if m <= 0:
        return FLOOR_DB
    return min(max(20.0 * math.log10(m), FLOOR_DB), POLE_DB)


class FirLevels:
    """Levels of an FIR filter: the grid by a long double transform, a point by a long double sum."""

    def __init__(self, b):
        self.b = np.array([LD(v.numerator) / LD(v.denominator) for v in b], dtype=LD)
        self.m = np.arange(len(self.b), dtype=LD)
        spectrum = fft.rfft(self.b, GRID)
        with np.errstate(divide="ignore"):
            self.grid = np.clip(20.0 * np.log10(np.abs(spectrum).astype(np.float64)), FLOOR_DB, POLE_DB)

    def level(self, f):
        phase = np.exp(-1j * TWO_PI * (LD(f) * self.m))
        return clamp_db(float(abs(np.sum(self.b * phase))))

    def points(self, lo, hi):
        k0 = int(math.floor(lo * GRID)) + 1
        k1 = int(math.ceil(hi * GRID)) - 1
        ks = np.arange(k0, k1 + 1)
        ks = ks[(ks / GRID > lo) & (ks / GRID < hi)]
        f = np.concatenate(([lo], ks / GRID, [hi]))
        v = np.concatenate(([self.level(lo)], self.grid[ks], [self.level(hi)]))
        return list(f), list(v)


class IirLevels:
    def __init__(self, pairs):
        self.resp = listed.Response(pairs)

    def level(self, f):
        return float(self.resp.level(mp.mpf(f)))

    def points(self, lo, hi):
        width = hi - lo
        uniform = max(512, int(64 * (self.resp.order + 1) * width / 0.5) + 1)
        pts = {lo + width * i / uniform for i in range(uniform + 1)}
        for k in range(4 * 15 + 1):
            t = width * 10.0 ** (-k / 4.0)
            pts.add(lo + t)
            pts.add(hi - t)
        f = sorted(p for p in pts if lo <= p <= hi)
        return f, [self.level(p) for p in f]


def golden(fun, lo, hi, sign, tolerance):
    """The largest sign * fun on [lo, hi] near a grid extremum, by golden-section search, with
    where it is reached."""
    r = (math.sqrt(5.0) - 1.0) / 2.0
    c, d = hi - r * (hi - lo), lo + r * (hi - lo)
    fc, fd = sign * fun(c), sign * fun(d)
    for _ in range(400):
        if hi - lo < tolerance:
            break
        if fc > fd:
            hi, d, fd = d, c, fc
            c = hi - r * (hi - lo)
            fc = sign * fun(c)
        else:
            lo, c, fc = c, d, fd
            d = lo + r * (hi - lo)
            fd = sign * fun(d)
    best = max((fc, c), (fd, d), (sign * fun(lo), lo), (sign * fun(hi), hi))
    return best


def extreme(levels, lo, hi, sign, tolerance):
    """(sign * the largest of sign * level over [lo, hi], its frequency)."""
    if hi <= lo:
        return levels.level(lo), lo
    f, v = levels.points(lo, hi)
    n = len(f)
    s = [sign * x for x in v]
    i0 = int(np.argmax(s))
    best = (s[i0], f[i0])
    for i in range(n):
        left = s[i - 1] if i > 0 else -math.inf
        right = s[i + 1] if i + 1 < n else -math.inf
        if s[i] < left or s[i] < right or s[i] < best[0] - 0.01:
            continue
        a = f[max(i - 1, 0)]
        b = f[min(i + 1, n - 1)]
        if b <= a:
            continue
        best = max(best, golden(levels.level, a, b, sign, tolerance))
    return sign * best[0], best[1]


def case_lines(job):
    name, text, edges = job
    design = listed.parse(text)
    pairs = listed.listed_filter(design)
    fir = design["fir"]
    levels = FirLevels(pairs[0][0]) if fir else IirLevels(pairs)
    tolerance = 1.0e-15 if fir else 1.0e-17
    bands = list(zip(edges[0::2], edges[1::2]))
    out = ["case " + name]
    for lo, hi in bands:
        least, _ = extreme(levels, lo, hi, -1, tolerance)
        largest, _ = extreme(levels, lo, hi, 1, tolerance)
        out.append("band %s %s %s %s" % (fmt(lo), fmt(hi), fmt(least), fmt(largest)))
    for (_, lo), (hi, _) in zip(bands, bands[1:]):
        peak, at = extreme(levels, lo, hi, 1, tolerance)
        out.append("transition %s %s %s %s" % (fmt(lo), fmt(hi), fmt(peak), fmt(at)))
    print(name, "done", file=sys.stderr)
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: between_reference.py BUILD/tests/output_tests")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "listings.txt")
        env = dict(os.environ, BETWEEN_LISTINGS=path)
        subprocess.run([sys.argv[1], "--gtest_also_run_disabled_tests", "--gtest_filter=BetweenBandsWriter.DISABLED_Write"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        listings, edges = listed.read_listings(path)
    jobs = [(name, text, edges[name]) for name, text in listings.items()]
    with multiprocessing.Pool(min(4, os.cpu_count() or 1)) as pool:
        blocks = pool.map(case_lines, jobs)
    out = ["# The true levels of each listing's values as a target reads them, in its bands and",
           "# between them: written by between_reference.py (see there for the fields), do not edit."]
    for block in blocks:
        out.extend(block)
    with open(os.path.join(HERE, "between_cases.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
