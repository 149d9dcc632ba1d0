#!/usr/bin/python3
"""Reference values for the designs and elliptic-function arguments on which the Landen
and arithmetic-geometric-mean loops once failed to end (a and b one ulp apart just above a
power of two), from scipy (an independent implementation).

Run with a python that has scipy (the system's /usr/bin/python3):
    /usr/bin/python3 tests/reference/termination_reference.py
It rewrites termination_cases.txt beside this script, in the line formats of
iir_cases.txt (see iir_reference.py, whose helpers it uses):
  ellik phi m F                    F(phi | m), scipy.special.ellipkinc
  ellpj u m sn cn dn ph            scipy.special.ellipj
  design ...                       an elliptic design and the filter scipy designs for it,
  stopband lo hi                   with its stopbands and the attenuation given to scipy
  selectivity k1 rs
"""

import os
import sys

from scipy import special

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iir_reference import elliptic_case, fmt  # noqa: E402

# F(phi | m) where the Landen steps of ellik stalled: the arguments three of the designs
# below pass (atan(1 / eps) and the complementary ripple selectivity).
ELLIK = [
    (1.4193446126490823, 0.96910004018892149),
    (0.786585398140346, 0.99999999980300114),
    (1.4193446115250128, 0.9676379358418481),
]

# Parameters whose mean of 1 and sqrt(1 - m) stalls within ellpj's eight halvings.
ELLPJ = [(0.7, 0.99993939996065551), (2.5, 0.99993832618269263)]

# Elliptic designs (shape, order, rippleDb, fs, passEdge, otherPassEdge, stopEdge) that
# never returned: the reported ones, the program's (band fields read in single
# precision: 0.1 dB, pass edge 0.19, stop edge 0.20) and some from a grid of low and
# high passes.
DESIGNS = [
    (1, 2, 0.1, 1.0, 0.08, 0.0, 0.11),
    (3, 2, 3.0, 1.0, 0.49863430857658386, 0.0, 0.33446529507637202),
    (1, 3, 0.10000000149011612, 1.0, 0.18999999761581421, 0.0, 0.20000000298023224),
    (1, 3, 0.1, 1.0, 0.14000000000000001, 0.0, 0.25076923076923074),
    (3, 3, 0.1, 1.0, 0.22, 0.0, 0.11846153846153845),
    (1, 6, 0.1, 1.0, 0.10000000000000001, 0.0, 0.19230769230769235),
    (1, 7, 0.1, 1.0, 0.40000000000000002, 0.0, 0.43846153846153846),
    (3, 6, 0.1, 1.0, 0.40000000000000002, 0.0, 0.30769230769230771),
    (3, 7, 0.1, 1.0, 0.10000000000000001, 0.0, 0.061538461538461542),
]


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "termination_cases.txt")
    with open(path, "w") as out:
        out.write("# Written by termination_reference.py with scipy %s; do not edit.\n" % __import__("scipy").__version__)
        for phi, m in ELLIK:
            out.write("ellik %s %s %s\n" % (fmt(phi), fmt(m), fmt(special.ellipkinc(phi, m))))
        for u, m in ELLPJ:
            sn, cn, dn, ph = special.ellipj(u, m)
            out.write("ellpj %s %s %s %s %s %s\n" % (fmt(u), fmt(m), fmt(sn), fmt(cn), fmt(dn), fmt(ph)))
        for shape, n, rp, fs, pe, ope, se in DESIGNS:
            elliptic_case(out, shape, n, rp, fs, pe, ope, se)


if __name__ == "__main__":
    main()
