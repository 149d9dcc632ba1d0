#!/usr/bin/python3
"""Reference values of polynomials on the unit circle where doubles cancel badly, for
tests/numeric/circle_polynomial_test.cpp.

Run with /usr/bin/python3 (mpmath); rewrites circle_polynomial_cases.txt beside this script.
Each case is a polynomial c[0] + c[1] x + ... + c[n] x^n with double coefficients and a
frequency w (radians). The point evaluated is the one the kernel evaluates: x = (cos w -
j sin w) / |cos w + j sin w| from the doubles cos w and sin w of the C library (Python's
math.cos and math.sin are the same functions), scaled onto the circle exactly; the sums
S_m = sum c[k] (k - centre)^m x^k, centre n / 2, m = 0 .. 3, in 60-digit mpmath.

Lines: "case NAME N W" (W as "%.17g"), "c V ..." (the coefficients, "%.17g"), and
"s M RE IM" for each order M (the exact sums rounded to "%.17g").
"""

import math
import os

import mpmath

HERE = os.path.dirname(os.path.abspath(__file__))
mpmath.mp.dps = 60


def expand(roots):
    """Coefficients (lowest power first, in doubles as numpy's poly would round them) of
    prod (1 - r x) over the real or complex-conjugate roots given."""
    c = [complex(1.0)]
    for r in roots:
        nxt = [complex(0.0)] * (len(c) + 1)
        for i, v in enumerate(c):
            nxt[i] += v
            nxt[i + 1] -= v * r
        c = nxt
    return [float(v.real) for v in c]


def cases():
    out = []
    # (1 - 0.999 x)^12 and a pole pair cluster near x = 1: |p| near w = 0 is 1e-36 of the
    # coefficients' 1e3.
    out.append(("twelve_fold_root", expand([0.999] * 12), 1.0e-4))
    # 24 roots crowded on an arc of radius 0.995 near angle 0.3: the elliptic denominator's kind.
    roots = []
    for k in range(12):
        a = 0.3 + 0.01 * k
        roots += [0.995 * complex(math.cos(a), math.sin(a)), 0.995 * complex(math.cos(a), -math.sin(a))]
    out.append(("crowded_arc", expand(roots), 0.3 + 0.055))
    out.append(("crowded_arc_edge", expand(roots), 0.3 + 0.111))
    # A root 1e-9 inside the circle at half the rate, evaluated at it.
    out.append(("root_at_half_rate", expand([-(1.0 - 1e-9)] * 6), math.pi))
    return out


def main():
    lines = ["# Polynomials on the unit circle, exact sums: written by circle_polynomial_reference.py, do not edit."]
    for name, c, w in cases():
        n = len(c) - 1
        lines.append("case %s %d %.17g" % (name, n, w))
        lines.append("c " + " ".join("%.17g" % v for v in c))
        if w == math.pi:
            x = mpmath.mpc(-1, 0)
        else:
            cw, sw = mpmath.mpf(math.cos(w)), mpmath.mpf(math.sin(w))
            x = mpmath.mpc(cw, -sw) / mpmath.sqrt(cw * cw + sw * sw)
        centre = mpmath.mpf(n) / 2
        for m in range(4):
            s = mpmath.fsum(mpmath.mpf(c[k]) * (k - centre) ** m * x ** k for k in range(n + 1))
            lines.append("s %d %.17g %.17g" % (m, float(s.real), float(s.imag)))
    with open(os.path.join(HERE, "circle_polynomial_cases.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
