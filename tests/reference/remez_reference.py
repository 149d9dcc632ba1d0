#!/usr/bin/python3
"""Reference coefficients of equiripple FIR designs, computed with scipy.signal.remez.

Writes remez_cases.txt and remez_equiripple_cases.txt beside this script. Run with a python3
that has scipy, e.g.
    /usr/bin/python3 tests/reference/remez_reference.py

Every design is a multiband 'bandpass' design at fs = 1.0 with the band edges, the desired
amplitude of each band, and the weight of each band equal to (1 / deviation) divided by the
smallest such value (the band with the largest deviation gets weight 1), at the grid density
of the case.

Format of the data file, one design per line, fields separated by single spaces:
    name length density bandCount edges[2 * bandCount] desired[bandCount]
    deviations[bandCount] coefficients[length] iterations
Lines starting with '#' are comments. Numbers carry 17 significant digits. `iterations` is the
number of exchange iterations scipy runs: the fewest (maxiter = 1, 2, ... 25) after which its
design is already, bit for bit, the design it returns with the full limit of 25. An exchange
that stops on a settled set has run the iteration that found it settled; one that stops at the
limit has run 25.

remez_equiripple_cases.txt holds, for the designs of EQUIRIPPLE_CASES, the largest weighted
error of scipy's design instead of its coefficients: the amplitude
A(f) = sum_k h(k) cos(2 pi f (k - (length - 1) / 2)) is sampled at 32 * length + 1 points
spread evenly over each band, edges included (a band of one frequency at that frequency), and
|A(f) - desired| is weighted as above. One design per line:
    name length density bandCount edges[2 * bandCount] desired[bandCount]
    deviations[bandCount] largestWeightedError
"""

import os
import sys

import numpy as np
import scipy
from scipy.signal import remez

# name, length, density, edges, desired, deviations
CASES = [
    ("lowpass_3", 3, 16, [0.0, 0.1, 0.3, 0.5], [1.0, 0.0], [0.1, 0.1]),
    ("lowpass_4", 4, 16, [0.0, 0.1, 0.3, 0.5], [1.0, 0.0], [0.1, 0.1]),
    ("lowpass_5_d64", 5, 64, [0.0, 0.15, 0.3, 0.5], [1.0, 0.0], [0.05, 0.01]),
    ("lowpass_24_d32", 24, 32, [0.0, 0.2, 0.25, 0.5], [1.0, 0.0], [0.01, 0.001]),
    ("lowpass_31", 31, 16, [0.0, 0.2, 0.25, 0.5], [1.0, 0.0], [0.01, 0.001]),
    ("lowpass_32", 32, 16, [0.0, 0.2, 0.25, 0.5], [1.0, 0.0], [0.01, 0.001]),
    ("lowpass_49_d64", 49, 64, [0.0, 0.2, 0.25, 0.5], [1.0, 0.0], [0.01, 0.001]),
    ("lowpass_50_d64", 50, 64, [0.0, 0.2, 0.25, 0.5], [1.0, 0.0], [0.01, 0.001]),
    ("lowpass_101", 101, 16, [0.0, 0.2, 0.25, 0.5], [1.0, 0.0], [0.01, 0.01]),
    ("lowpass_256_d32", 256, 32, [0.0, 0.1, 0.12, 0.5], [1.0, 0.0], [0.02, 0.001]),
    ("lowpass_1001", 1001, 16, [0.0, 0.2, 0.2 + 5.0 / 1001, 0.5], [1.0, 0.0], [0.01, 0.01]),
    ("lowpass_2001", 2001, 16, [0.0, 0.2, 0.2025, 0.5], [1.0, 0.0], [0.01, 0.01]),
    ("lowpass_2000", 2000, 16, [0.0, 0.2, 0.2025, 0.5], [1.0, 0.0], [0.01, 0.01]),
    ("highpass_7", 7, 16, [0.0, 0.2, 0.35, 0.5], [0.0, 1.0], [0.01, 0.05]),
    ("highpass_45_d64", 45, 64, [0.0, 0.25, 0.3, 0.5], [0.0, 1.0], [0.001, 0.01]),
    ("highpass_151_d32", 151, 32, [0.0, 0.3, 0.32, 0.5], [0.0, 1.0], [0.001, 0.01]),
    ("bandpass_33", 33, 16, [0.0, 0.1, 0.2, 0.3, 0.4, 0.5], [0.0, 1.0, 0.0], [0.01, 0.05, 0.01]),
    ("bandpass_88_d32", 88, 32, [0.0, 0.1, 0.15, 0.3, 0.35, 0.5], [0.0, 1.0, 0.0],
     [0.001, 0.01, 0.001]),
    ("bandpass_601", 601, 16, [0.0, 0.1, 0.11, 0.3, 0.31, 0.5], [0.0, 1.0, 0.0],
     [0.01, 0.05, 0.001]),
    ("bandstop_35", 35, 16, [0.0, 0.15, 0.2, 0.3, 0.35, 0.5], [1.0, 0.0, 1.0],
     [0.01, 0.001, 0.01]),
    ("bandstop_121_d64", 121, 64, [0.0, 0.1, 0.13, 0.3, 0.33, 0.5], [1.0, 0.0, 1.0],
     [0.005, 0.0005, 0.01]),
    ("fourband_63", 63, 16, [0.0, 0.08, 0.13, 0.2, 0.26, 0.33, 0.4, 0.5],
     [0.0, 1.0, 0.5, 0.0], [0.01, 0.02, 0.02, 0.005]),
    ("fiveband_81_d32", 81, 32, [0.0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.45, 0.5],
     [1.0, 0.0, 0.7, 0.0, 1.0], [0.02, 0.005, 0.02, 0.005, 0.02]),
    ("sixband_96", 96, 16,
     [0.0, 0.04, 0.08, 0.12, 0.16, 0.2, 0.24, 0.3, 0.34, 0.4, 0.44, 0.5],
     [0.0, 1.0, 0.0, 1.0, 0.0, 0.0], [0.01, 0.05, 0.01, 0.05, 0.01, 0.001]),
    ("eightband_127_d64", 127, 64,
     [0.0, 0.03, 0.06, 0.09, 0.12, 0.15, 0.18, 0.22, 0.25, 0.3, 0.33, 0.37, 0.4, 0.45,
      0.47, 0.5],
     [1.0, 0.0, 0.5, 0.0, 1.0, 0.0, 0.8, 0.0], [0.05, 0.01, 0.05, 0.01, 0.05, 0.01, 0.05, 0.002]),
    ("eightband_64_d32", 64, 32,
     [0.0, 0.02, 0.07, 0.1, 0.15, 0.18, 0.23, 0.26, 0.31, 0.34, 0.39, 0.42, 0.47, 0.48,
      0.49, 0.5],
     [0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0], [0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1]),
    ("single_band_3", 3, 16, [0.0, 0.5], [1.0], [0.01]),
    # stops at the limit of 25 iterations, which is not a failure
    ("bandpass_149_limit", 149, 16,
     [0.0, 0.12565478005148795, 0.14093485979270115, 0.2521570469811404, 0.26754367449095023, 0.5], [0.0, 1.0, 0.0],
     [0.001, 0.01, 0.001]),
    ("stopband_to_half_301", 301, 16, [0.0, 0.05, 0.08, 0.5], [1.0, 0.0], [0.05, 0.0001]),
    # one search finds an error beyond the levels both below the first extremal point and above
    # the last: the one above enters the set (about one random request in 4000 reaches this)
    ("both_candidates_28", 28, 16,
     [0.067976905007486058, 0.10105793551001099, 0.27088055270499978, 0.33319081608594608, 0.44559638428973314,
      0.45040879209905943],
     [0.41423136073954991, 1.0, 0.0], [0.0023403105581245665, 0.041275518978674826, 0.048278949673849464]),
    ("both_candidates_22_d64", 22, 64,
     [0.02544652410462285, 0.073966899201069983, 0.18828296242428466, 0.32043943154263554, 0.36396779749907693,
      0.36615420127198217, 0.46424126206510075, 0.47627445825389797],
     [1.0, 0.0, 0.0, 1.0], [0.0083816372141958355, 0.08639259392600436, 0.050948610890189719, 0.0015364750315215339]),
    ("both_candidates_16", 16, 16,
     [0.023318815014238523, 0.030781536773132199, 0.10498165759130834, 0.35061539809030101, 0.42862802685880369,
      0.456925390899317],
     [0.0, 1.0, 0.11821149391711129], [0.099241217566792772, 0.090631496541337425, 0.068275630819596075]),
    ("both_candidates_29_d64", 29, 64,
     [0.087270633924136531, 0.11983609180129172, 0.17393345324405565, 0.34578609489009049, 0.4011921005374588,
      0.41780479911515017],
     [0.0, 1.0, 0.0], [0.034803612079249695, 0.058293521424801167, 0.0051264926664924574]),
]

# Designs whose bands nearly touch (or a band of one frequency next to another) with weights far
# apart, and ordinary designs beside them: name, length, density, edges, desired, deviations.
EQUIRIPPLE_CASES = [
    # pass band 0 .. 0.352273038 at 1.168, stop band 4.5e-10 above it at 1, deviations 1.54e-6 and 1e-6
    ("near_touching_41_d64", 41, 64, [0.0, 0.352273038, 0.352273038 + 4.5e-10, 0.5], [1.168, 1.0],
     [1.54e-6, 1e-6]),
    ("near_touching_801", 801, 16, [0.0, 0.352273038, 0.352273038 + 4.5e-10, 0.5], [1.168, 1.0],
     [1.54e-6, 1e-6]),
    # a band of one frequency 1e-10 above the first band
    ("point_band_4_taps", 4, 16, [0.0, 0.05, 0.05 + 1e-10, 0.05 + 1e-10, 0.24, 0.37, 0.38, 0.45],
     [0.0, 1.0, 0.5, 0.5], [1e-4, 1e-4, 1e-3, 1e-6]),
    # the same bands apart
    ("transition_41_d64", 41, 64, [0.0, 0.352273038, 0.37, 0.5], [1.168, 1.0], [1.54e-6, 1e-6]),
    ("gap_of_1e-5_41_d64", 41, 64, [0.0, 0.352273038, 0.352283038, 0.5], [1.168, 1.0], [1.54e-6, 1e-6]),
    ("point_band_apart_4_taps", 4, 16, [0.0, 0.05, 0.1, 0.1, 0.24, 0.37, 0.38, 0.45], [0.0, 1.0, 0.5, 0.5],
     [1e-4, 1e-4, 1e-3, 1e-6]),
    ("multiband_point_band_45", 45, 16, [0.0, 0.05, 0.1, 0.15, 0.22, 0.22, 0.3, 0.4, 0.45, 0.5],
     [1.0, 0.0, 0.5, 0.0, 1.0], [0.02, 0.005, 0.05, 0.005, 0.02]),
    ("lowpass_32", 32, 16, [0.0, 0.2, 0.25, 0.5], [1.0, 0.0], [0.01, 0.001]),
]


def weights(deviations):
    w = [1.0 / d for d in deviations]
    smallest = min(w)
    return [x / smallest for x in w]


def scipy_edges(length, density, edges):
    """Band edges to give scipy so that it works on the grid of the engine under test.

    For an even length the engine drops the top grid point when it lies above 0.5 - df
    (df = 0.5 / (density * r), r = length / 2): there the weights are multiplied by
    cos(pi f), which vanishes at 0.5. scipy keeps that point. Its grid is otherwise built in
    the same way (f(j) = f(j - 1) + df from each lower edge until the upper edge is passed, the
    last point moved onto the edge), so ending the last band at the last point the engine
    keeps gives scipy exactly the engine's grid.
    """
    if length % 2 == 1:
        return list(edges)
    r = length // 2
    step = 0.5 / (density * r)
    points = []
    for b in range(len(edges) // 2):
        f = edges[2 * b]
        upper = edges[2 * b + 1]
        band = []
        while True:
            band.append(f)
            f = f + step
            if f > upper:
                break
        band[-1] = upper
        points += band
    if points[-1] <= 0.5 - step:
        return list(edges)
    kept = points[-2]
    if kept < edges[-2]:
        raise ValueError("the dropped point is the whole last band; choose another case")
    return list(edges[:-1]) + [kept]


def largest_weighted_error(h, edges, desired, deviations):
    """max over the bands of |A(f) - desired| * weight, A sampled as the module text says."""
    w = weights(deviations)
    length = len(h)
    centre = np.arange(length) - (length - 1) / 2.0
    largest = 0.0
    for b in range(len(desired)):
        low, high = edges[2 * b], edges[2 * b + 1]
        count = 1 if low == high else 32 * length + 1
        f = np.array([low + (high - low) * i / max(count - 1, 1) for i in range(count)])
        a = np.cos(2.0 * np.pi * np.outer(f, centre)) @ h
        largest = max(largest, float(np.max(np.abs(a - desired[b]))) * w[b])
    return largest


def design(length, density, edges, desired, deviations, maxiter=25):
    return remez(length, scipy_edges(length, density, edges), desired, weight=weights(deviations),
                 fs=1.0, grid_density=density, type="bandpass", maxiter=maxiter)


def iterations(length, density, edges, desired, deviations):
    """The iterations scipy's exchange runs, as the module text says."""
    final = design(length, density, edges, desired, deviations)
    for count in range(1, 26):
        if np.array_equal(design(length, density, edges, desired, deviations, count), final):
            return count
    raise ValueError("no limit gives the final design")


def main():
    out_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "remez_cases.txt")
    lines = [
        "# Written by remez_reference.py with scipy %s; do not edit by hand." % scipy.__version__,
        "# name length density bandCount edges desired deviations coefficients iterations",
    ]
    for name, length, density, edges, desired, deviations in CASES:
        h = design(length, density, edges, desired, deviations)
        fields = [name, str(length), str(density), str(len(desired))]
        fields += ["%.17g" % x for x in edges]
        fields += ["%.17g" % x for x in desired]
        fields += ["%.17g" % x for x in deviations]
        fields += ["%.17g" % x for x in h]
        fields.append(str(iterations(length, density, edges, desired, deviations)))
        lines.append(" ".join(fields))
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote %d designs to %s" % (len(CASES), out_path), file=sys.stderr)

    out_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "remez_equiripple_cases.txt")
    lines = [
        "# Written by remez_reference.py with scipy %s; do not edit by hand." % scipy.__version__,
        "# name length density bandCount edges desired deviations largestWeightedError",
    ]
    for name, length, density, edges, desired, deviations in EQUIRIPPLE_CASES:
        h = design(length, density, edges, desired, deviations)
        fields = [name, str(length), str(density), str(len(desired))]
        fields += ["%.17g" % x for x in edges]
        fields += ["%.17g" % x for x in desired]
        fields += ["%.17g" % x for x in deviations]
        fields.append("%.17g" % largest_weighted_error(h, edges, desired, deviations))
        lines.append(" ".join(fields))
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote %d designs to %s" % (len(EQUIRIPPLE_CASES), out_path), file=sys.stderr)


if __name__ == "__main__":
    main()
