#!/usr/bin/python3
"""Reference data for the tests of what a listing lists (tests/output/listed_values_test.cpp):
the true response of the filter whose values are the listing's decimals as a target reads
them, computed from the saved listing alone.

Run with a python that has mpmath (the system's /usr/bin/python3), naming the output_tests
program of a build:
    /usr/bin/python3 tests/reference/listed_reference.py build/tests/output_tests
It runs that program's disabled test ListedValuesWriter.DISABLED_Write, which designs each case of
the test's table through the programs' design cycle and saves its listing, then rewrites
listed_cases.txt beside this script from those listings. Every number is written with "%.17g".

How a target reads a listed decimal D (exactly, in rational arithmetic, with fractions):
  IEEE 64     the double nearest D (ties to even), as a C compiler or strtod reads it
  IEEE 32     the float nearest D, in one rounding, as strtof reads it
  fixed n     the integer k nearest D 2^(n-1) (halves upward) as the n-bit word, the value
              k 2^(1-n); a cascade's C/C++ row is the section divided by 2^shift, so each
              value is k 2^(1-n) 2^shift, with a0 = 1
A C/C++ cascade row is {b0, b1, b2, -a1, -a2}.

The response H(e^(j 2 pi f)) of those values is evaluated in 40 significant digits by mpmath
(B / A, or the product of the sections' quotients). In every band the least and the largest
level 20 log10 |H| are found on a grid (uniform, 64 points for each oscillation the order
allows, and geometric toward both edges down to 1e-15 of the band's width), each grid
extremum then refined by golden-section search on the 40-digit response until the bracket
is under 1e-17 in frequency; the level is held within -180 dB and +180 dB as the programs
hold it.

The filter as listed is also judged exactly: each denominator strictly stable (the
Schur-Cohn recursion in rational arithmetic; for a section |a2| < 1 and |a1| < 1 + a2), the
numerator not all zero. For a fixed-point case in the Single number format the listing of the
same design in the Double format (whose 16 digits identify every k up to 32 bits) gives the
rounded integers, and the count of listed values whose k differs from them is written.

Lines of listed_cases.txt (fields separated by single spaces, '#' starts a comment):
  case NAME                 a case of the test's table
  values V ...              every value the listing writes, as its decimal text reads
                            (the test checks that its listing writes these)
  band LOW HIGH MIN MAX     a band, in the order of the listing: its edges, and the least and
                            the largest level in dB of the listed filter within it
  stable S                  1 when every denominator of the listed filter is strictly stable
                            (1 for FIR), else 0
  zero Z                    1 when the listed numerator (of some section) is all zero
  rewritten R               fixed point, Single format: how many listed values read back as
                            another integer than the rounding's; 0 otherwise
"""

import multiprocessing
import os
import re
import subprocess
import sys
import tempfile
from fractions import Fraction

import mpmath as mp

mp.mp.dps = 40
HERE = os.path.dirname(os.path.abspath(__file__))
NUMBER = re.compile(r"[-+]?\d\.\d+E[-+]\d{3}")
FLOOR_DB = -180
POLE_DB = 180

KINDS = {
    "lowpass": ["pass", "stop"],
    "highpass": ["stop", "pass"],
    "bandpass": ["stop", "pass", "stop"],
    "bandstop": ["pass", "stop", "pass"],
}


def fmt(x):
    return "%.17g" % float(x)


def nearest_binary(x, bits):
    """The binary floating-point number of `bits` significant bits nearest the rational x,
    ties to even (doubles: 53, floats: 24; no subnormals arise here)."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    while Fraction(2) ** e > x:
        e -= 1
    while Fraction(2) ** (e + 1) <= x:
        e += 1
    scaled = x / Fraction(2) ** (e - bits + 1)  # in [2^(bits-1), 2^bits)
    m = scaled.numerator // scaled.denominator
    rest = scaled - m
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and m % 2 == 1):
        m += 1
    return sign * m * Fraction(2) ** (e - bits + 1)


def nearest_step(x, n, shift=0):
    """The integer nearest x 2^(n-1-shift), halves upward."""
    y = x * Fraction(2) ** (n - 1 - shift)
    return (y + Fraction(1, 2)).numerator // (y + Fraction(1, 2)).denominator


def read_listings(path):
    """The saved listings by case name, and each case's exact band edges (the header writes
    them in 10 digits only)."""
    listings, edges = {}, {}
    name, lines = None, []
    with open(path, "rb") as f:
        for raw in f.read().decode("ascii").split("\n"):
            if raw.startswith("edges "):
                w = raw.split()
                edges[w[1]] = [float(v) for v in w[2:]]
            elif raw.startswith("listing "):
                name, lines = raw.split()[1], []
            elif raw.startswith("end listing"):
                listings[name] = "\n".join(lines)
                name = None
            elif name is not None:
                lines.append(raw.rstrip("\r"))
    return listings, edges


def parse(text):
    lines = text.split("\n")
    head = next(l for l in lines if l.startswith("FIR ") or l.startswith("IIR "))
    words = head.split()
    fir = words[0] == "FIR"
    kinds = KINDS[words[1] if fir else words[2]]
    at = next(i for i, l in enumerate(lines) if l.startswith("Edges ("))
    if fir:
        edges = [tuple(float(v) for v in lines[at + 1 + i].split("...")) for i in range(len(kinds))]
    else:
        edges = [tuple(float(v) for v in b.split("...")) for b in lines[at + 1].split()]
    # (in 10 digits: case_lines puts the exact edges in their place)
    precision = next(l for l in lines if l.startswith("Target precision: "))
    m = re.search(r"fixed point (\d+) bits", precision)
    fixed = int(m.group(1)) if m else 0
    ieee32 = "IEEE 754 32 bits" in precision
    body = lines[lines.index("*/") + 1:]
    texts = [t for l in body for t in NUMBER.findall(l)]
    design = {"fir": fir, "kinds": kinds, "edges": edges, "fixed": fixed, "ieee32": ieee32, "texts": texts}
    if any(l.startswith("coeff_t sos") for l in body):
        rows = [NUMBER.findall(l) for l in body if l.startswith("{")]
        shifts = [0] * len(rows)
        for l in body:
            if l.startswith("ncoeff_t shift"):
                shifts = [int(v) for v in re.findall(r"-?\d+", l.split("=")[1])]
        design["rows"], design["shifts"] = rows, shifts
    else:
        arrays, current = [], None
        for l in body:
            if l.endswith("= {"):
                current = []
            elif l.startswith("}") and current is not None:
                arrays.append(current)
                current = None
            elif current is not None:
                current.extend(NUMBER.findall(l))
        design["arrays"] = arrays
    return design


def read_value(text, design, shift=0):
    d = Fraction(text)
    n = design["fixed"]
    if n:
        return nearest_step(d, n) * Fraction(2) ** (1 - n + shift)
    return nearest_binary(d, 24 if design["ieee32"] else 53)


def listed_filter(design):
    """The listed filter as a list of (b, a) pairs of rational arrays: one pair for a direct
    form, one for each section of a cascade."""
    if "rows" in design:
        pairs = []
        for row, shift in zip(design["rows"], design["shifts"]):
            v = [read_value(t, design, shift) for t in row]
            pairs.append((v[0:3], [Fraction(1), -v[3], -v[4]]))
        return pairs
    b = [read_value(t, design) for t in design["arrays"][0]]
    a = [read_value(t, design) for t in design["arrays"][1]] if len(design["arrays"]) > 1 else [Fraction(1)]
    return [(b, a)]


def strictly_stable(a):
    """Every root of a[0] + a[1] z^-1 + ... inside the unit circle, by the Schur-Cohn
    recursion in rational arithmetic."""
    a = list(a)
    while len(a) > 1 and a[-1] == 0:
        a.pop()
    while len(a) > 1:
        if a[0] == 0:
            return False
        k = a[-1] / a[0]
        if abs(k) >= 1:
            return False
        a = [(a[i] - k * a[len(a) - 1 - i]) for i in range(len(a) - 1)]
    return True


def rewritten_count(design, twin):
    """Listed values of a Single-format fixed-point listing whose integer differs from the one
    its Double-format twin writes (the rounding's)."""
    n = design["fixed"]
    shifts_single = design.get("shifts")
    count = 0
    if "rows" in design:
        for r1, r2, s in zip(design["rows"], twin["rows"], design["shifts"]):
            for t1, t2 in zip(r1, r2):
                count += nearest_step(Fraction(t1), n) != nearest_step(Fraction(t2), n)
        return count
    for t1, t2 in zip(design["texts"], twin["texts"]):
        count += nearest_step(Fraction(t1), n) != nearest_step(Fraction(t2), n)
    return count


class Response:
    def __init__(self, pairs):
        self.pairs = [([mp.mpf(v.numerator) / v.denominator for v in b], [mp.mpf(v.numerator) / v.denominator for v in a])
                      for b, a in pairs]
        self.order = sum(max(len(b), len(a)) - 1 for b, a in pairs)

    def level(self, f):
        x = mp.expjpi(-2 * mp.mpf(f))
        h = mp.mpc(1)
        for b, a in self.pairs:
            num = mp.polyval(b[::-1], x)
            den = mp.polyval(a[::-1], x)
            if den == 0:
                return mp.mpf(POLE_DB) if num != 0 else mp.mpf(FLOOR_DB)
            h *= num / den
        m = abs(h)
        if m == 0:
            return mp.mpf(FLOOR_DB)
        return min(max(20 * mp.log10(m), mp.mpf(FLOOR_DB)), mp.mpf(POLE_DB))


def golden(fun, lo, hi, sign):
    """The largest value of sign * fun on [lo, hi] near a grid extremum, by golden-section."""
    lo, hi = mp.mpf(lo), mp.mpf(hi)
    r = (mp.sqrt(5) - 1) / 2
    c, d = hi - r * (hi - lo), lo + r * (hi - lo)
    fc, fd = sign * fun(c), sign * fun(d)
    for _ in range(400):
        if hi - lo < mp.mpf("1e-17"):
            break
        if fc > fd:
            hi, d, fd = d, c, fc
            c = hi - r * (hi - lo)
            fc = sign * fun(c)
        else:
            lo, c, fc = c, d, fd
            d = lo + r * (hi - lo)
            fd = sign * fun(d)
    return max(fc, fd, sign * fun(lo), sign * fun(hi))


def band_extremes(resp, lo, hi):
    lo, hi = mp.mpf(lo), mp.mpf(hi)
    width = hi - lo
    if width == 0:
        v = resp.level(lo)
        return v, v
    uniform = max(512, int(64 * (resp.order + 1) * width / mp.mpf(0.5)) + 1)
    points = {lo + width * i / uniform for i in range(uniform + 1)}
    for k in range(4 * 15 + 1):
        t = width * mp.power(10, -mp.mpf(k) / 4)
        points.add(lo + t)
        points.add(hi - t)
    grid = sorted(p for p in points if lo <= p <= hi)
    levels = [resp.level(p) for p in grid]
    result = []
    for sign in (-1, 1):
        best = max(sign * v for v in levels)
        for i, v in enumerate(levels):
            left = levels[i - 1] if i > 0 else None
            right = levels[i + 1] if i + 1 < len(levels) else None
            local = (left is None or sign * v >= sign * left) and (right is None or sign * v >= sign * right)
            if not local or sign * v < best - 1:
                continue
            a = grid[i - 1] if i > 0 else grid[i]
            b = grid[i + 1] if i + 1 < len(grid) else grid[i]
            best = max(best, golden(resp.level, a, b, sign))
        result.append(sign * best)
    return result[0], result[1]


def case_lines(job):
    """The lines of listed_cases.txt for one saved listing (and its Double-format twin)."""
    name, text, twin, edges = job
    design = parse(text)
    design["edges"] = list(zip(edges[0::2], edges[1::2]))
    pairs = listed_filter(design)
    resp = Response(pairs)
    out = ["case " + name, "values " + " ".join(design["texts"])]
    for lo, hi in design["edges"]:
        least, largest = band_extremes(resp, lo, hi)
        out.append("band %s %s %s %s" % (fmt(lo), fmt(hi), fmt(least), fmt(largest)))
    out.append("stable %d" % all(strictly_stable(a) for _, a in pairs))
    out.append("zero %d" % any(all(v == 0 for v in b) for b, _ in pairs))
    out.append("rewritten %d" % (rewritten_count(design, parse(twin)) if twin else 0))
    print(name, "done", file=sys.stderr)
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: listed_reference.py BUILD/tests/output_tests")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "listings.txt")
        env = dict(os.environ, LISTED_LISTINGS=path)
        subprocess.run([sys.argv[1], "--gtest_also_run_disabled_tests", "--gtest_filter=ListedValuesWriter.DISABLED_Write"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        listings, edges = read_listings(path)
    jobs = [(name, text, listings.get(name + "_twin"), edges[name]) for name, text in listings.items()
            if not name.endswith("_twin")]
    with multiprocessing.Pool(min(4, os.cpu_count() or 1)) as pool:
        blocks = pool.map(case_lines, jobs)
    out = ["# The true response of each listing's values as a target reads them: written by",
           "# listed_reference.py (see there for the fields), do not edit."]
    for block in blocks:
        out.extend(block)
    with open(os.path.join(HERE, "listed_cases.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
