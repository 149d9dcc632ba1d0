#!/usr/bin/python3
"""Reference judgements for tests/iir/iir_promise_test.cpp: whether the stored values of an
IIR design keep the promise of IIR_OK, judged in 40 significant digits.

Run with a python that has mpmath (the system's /usr/bin/python3), naming the iir_tests
program of a build:
    /usr/bin/python3 tests/reference/iir_promise_reference.py build/tests/iir_tests
It runs that program's disabled test IirPromiseWriter.DISABLED_Write, which designs each case
of the test's table and writes the values the design stores (the direct form's polynomials,
or the sections), in hexadecimal, then rewrites iir_promise_cases.txt beside this script.

The promise, for the filter whose stages are those values (the product of their quotients
B(z) / A(z), each as written): with L = 0.01 dB,
  peak      max |H| over 0 ... fs/2 lies within -L ... +L dB;
  passband  |H| stays at or above the level - L over every passband: low pass 0 ... f2, high
            pass f2 ... fs/2, band pass f1 ... f2, band stop 0 ... f1 and f2 ... fs/2 (f1 <=
            f2 the pass edges), the level -rippleDb dB (Chebyshev, elliptic) or -3.0103 dB
            (Butterworth).
Each stage is evaluated in 40 digits from the exact values of its doubles. The extremes are
searched on a grid: 4001 uniform points over 0 ... 1/2, 801 over each passband and
geometric towards both its edges down to 1e-15 of its width, and around the angle of every
pole (the roots of each denominator, mpmath.polyroots at 60 digits) at multiples 0, 1/4,
1/2, 1, 2, 4, ... 2^12 of its distance from the circle. Every local extremum of the grid
within 1 dB of the grid's extreme (and every passband edge) is refined by golden-section
search until its bracket is under 1e-30 in frequency or the level changes by less than
1e-9 dB, well under the 1e-5 dB the judgement needs. A case is judged "keeps" when all hold,
"breaks" when one fails; the script refuses to judge (and stops) a case that neither misses a
limit by 0.001 dB nor meets every limit by 0.001 dB, where the judgement would hang on the
last digits.

Lines of iir_promise_cases.txt (fields separated by single spaces, '#' starts a comment):
  case NAME KIND SHAPE ORDER RIPPLE FS PASS OTHER STOP   the engine's arguments (doubles in
                        hexadecimal, as C's %a writes them)
  stage N B0 ... BN A0 ... AN   one stage of the stored values, in hexadecimal
  judged VERDICT PEAK PEAKF PASSMIN PASSMINF LEVEL   keeps or breaks; the peak and the least
                        passband level in dB with their frequencies (cycles per sample, %.17g)
                        and the passband's level in dB
"""

import math
import os
import subprocess
import sys
import tempfile

import mpmath as mp

mp.mp.dps = 40

BUTTERWORTH, CHEBYSHEV, ELLIPTIC = 1, 2, 3
LOW, BAND_PASS, HIGH, BAND_STOP = 1, 2, 3, 4
ALLOWANCE_DB = mp.mpf("0.01")
MARGIN_DB = mp.mpf("0.001")


def exact(text):
    return mp.mpf(float.fromhex(text))


def magnitude(stages, f):
    x = mp.expj(-2 * mp.pi * f)
    h = mp.mpf(1)
    for b, a in stages:
        num = mp.polyval(b[::-1], x)
        den = mp.polyval(a[::-1], x)
        h *= num / den
    return abs(h)


def level_db(stages, f):
    m = magnitude(stages, f)
    return mp.mpf(-1000) if m == 0 else 20 * mp.log10(m)


def pole_points(stages):
    """Frequencies around the angle of every pole, at multiples of its distance from the circle."""
    points = []
    with mp.workdps(60):
        for b, a in stages:
            n = len(a) - 1
            if n < 1:
                continue
            roots = mp.polyroots(a, maxsteps=400, extraprec=400) if n > 2 else None
            if n == 1:
                roots = [-a[1] / a[0]]
            elif n == 2:
                d = mp.sqrt(mp.mpc(a[1] * a[1] - 4 * a[0] * a[2]))
                roots = [(-a[1] + d) / (2 * a[0]), (-a[1] - d) / (2 * a[0])]
            for p in roots:
                angle = abs(mp.arg(p)) / (2 * mp.pi)
                distance = abs(1 - abs(p))
                points.append(angle)
                for k in range(-2, 13):
                    step = distance * mp.mpf(2) ** k
                    points += [angle - step, angle + step]
    return [+p for p in points]


def band_points(lo, hi):
    width = hi - lo
    points = [lo + width * i / 800 for i in range(801)]
    for k in range(1, 51):
        t = width * mp.mpf(10) ** (-15 * k / 50.0)
        points += [lo + t, hi - t]
    return points


def refine(stages, a, b, sign):
    """Golden-section search for the largest sign * level in [a, b]."""
    g = (mp.sqrt(5) - 1) / 2
    x1, x2 = b - g * (b - a), a + g * (b - a)
    f1, f2 = sign * level_db(stages, x1), sign * level_db(stages, x2)
    for _ in range(400):
        if b - a < mp.mpf(10) ** -30 or abs(f1 - f2) < mp.mpf(10) ** -12 and b - a < mp.mpf(10) ** -20:
            break
        if f1 >= f2:
            b, x2, f2 = x2, x1, f1
            x1 = b - g * (b - a)
            f1 = sign * level_db(stages, x1)
        else:
            a, x1, f1 = x1, x2, f2
            x2 = a + g * (b - a)
            f2 = sign * level_db(stages, x2)
    return (x1, f1) if f1 >= f2 else (x2, f2)


def extreme(stages, lo, hi, points, sign):
    """The largest sign * level over [lo, hi]: (frequency, level in dB)."""
    xs = sorted(set(p for p in points if lo <= p <= hi) | {lo, hi})
    vs = [sign * level_db(stages, x) for x in xs]
    best = max(vs)
    found = (xs[vs.index(best)], best)
    for i, v in enumerate(vs):
        left = vs[i - 1] if i > 0 else -mp.inf
        right = vs[i + 1] if i + 1 < len(vs) else -mp.inf
        if v >= left and v >= right and v >= best - 1:
            a = xs[i - 1] if i > 0 else xs[i]
            b = xs[i + 1] if i + 1 < len(xs) else xs[i]
            if b > a:
                x, r = refine(stages, a, b, sign)
                if r > found[1]:
                    found = (x, r)
    return found[0], sign * found[1]


def judge(kind, shape, ripple, fs, pass_edge, other, stages):
    odd = shape in (LOW, HIGH)
    f2 = pass_edge / fs
    f1 = mp.mpf(0) if odd else other / fs
    if f1 > f2:
        f1, f2 = f2, f1
    half = mp.mpf(1) / 2
    passbands = {LOW: [(0, f2)], HIGH: [(f2, half)], BAND_PASS: [(f1, f2)], BAND_STOP: [(0, f1), (f2, half)]}[shape]
    passbands = [(mp.mpf(a), mp.mpf(b)) for a, b in passbands]
    level = mp.mpf("-3.0103") if kind == BUTTERWORTH else -ripple
    poles = pole_points(stages)
    everywhere = [half * i / 4000 for i in range(4001)] + poles
    for a, b in passbands:
        everywhere += band_points(a, b)
    peak_f, peak = extreme(stages, mp.mpf(0), half, everywhere, +1)
    low_f, low = None, mp.inf
    for a, b in passbands:
        f, v = extreme(stages, a, b, band_points(a, b) + poles, -1)
        if v < low:
            low_f, low = f, v
    distances = [ALLOWANCE_DB - peak, peak + ALLOWANCE_DB, low - (level - ALLOWANCE_DB)]
    keeps = min(distances) >= 0
    # Broken beyond doubt when one limit is missed by the margin; kept when every limit is
    # met by it.
    if not (min(distances) < -MARGIN_DB or min(distances) > MARGIN_DB):
        raise SystemExit("too close to a limit to judge: peak %s dB, passband down to %s dB, level %s dB"
                         % (mp.nstr(peak, 12), mp.nstr(low, 12), mp.nstr(level, 12)))
    return keeps, peak, peak_f, low, low_f, level


def fmt(x):
    return "%.17g" % float(x)


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: iir_promise_reference.py BUILD/tests/iir_tests")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "designs.txt")
        env = dict(os.environ, IIR_PROMISE_DESIGNS=path)
        subprocess.run([sys.argv[1], "--gtest_also_run_disabled_tests", "--gtest_filter=IirPromiseWriter.DISABLED_Write"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        with open(path) as f:
            designs = f.read().splitlines()

    lines = ["# Written by iir_promise_reference.py with mpmath %s; do not edit." % mp.__version__]
    case, stages = None, []

    def finish():
        if case is None:
            return
        name, kind, shape, ripple, fs, pass_edge, other = case
        if not stages:
            raise SystemExit("%s: no stored values" % name)
        keeps, peak, peak_f, low, low_f, level = judge(kind, shape, ripple, fs, pass_edge, other, stages)
        lines.append("judged %s %s %s %s %s %s" % ("keeps" if keeps else "breaks", fmt(peak), fmt(peak_f), fmt(low),
                                                  fmt(low_f), fmt(level)))
        print("%-48s %-6s peak %12s dB  passband down to %12s dB (level %s)"
              % (name, "keeps" if keeps else "breaks", mp.nstr(peak, 8), mp.nstr(low, 8), mp.nstr(level, 8)))

    for line in designs:
        fields = line.split()
        if fields[0] == "case":
            finish()
            lines.append(line)
            name = fields[1]
            kind, shape = int(fields[2]), int(fields[3])
            ripple, fs, pass_edge, other = (exact(v) for v in fields[5:9])
            case, stages = (name, kind, shape, ripple, fs, pass_edge, other), []
        elif fields[0] == "stage":
            lines.append(line)
            n = int(fields[1])
            values = [exact(v) for v in fields[2:]]
            stages.append((values[:n + 1], values[n + 1:]))
    finish()
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "iir_promise_cases.txt")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
