#!/usr/bin/python3
"""Length estimates of Tapsmith's Other class worked out by hand from the published formula,
for FirEstimate.OtherClassWithAnIntermediateBandAndANarrowTransition in
tests/fir/fir_estimate_test.cpp.

Run with any python3:
    python3 tests/reference/fir_estimate_reference.py
It prints each case's steps and its estimate; the test holds the estimates as numbers.

The Other class reduces its bands to a template and estimates that:
    tw     = narrowest transition lowEdge(i+1) - highEdge(i), normalized frequency
    ripple = smallest (level - amplitude level) over pass and intermediate bands, from 3 dB
    stop   = smallest level over stop bands, from -20 dB
where a band's level is its upper limit in dB (linear: 20 log10(amplitude + deviation),
stop bands 20 log10(deviation)) and its amplitude level its amplitude in dB (linear:
20 log10(amplitude)). With three bands or more the template is a band stop of transition
tw, pass levels `ripple` and stop level `stop`:
    a = log10(10^(ripple/20) - 1),  b = stop / 20
    D = (0.005309 a^2 + 0.07114 a - 0.4761) b + (-0.00266 a^2 - 0.5941 a - 0.4278)
    N = D / tw + (-14.6 (a - b) - 16.9) tw + 1
truncated toward zero and forced odd (an even N becomes N + 1).

The arithmetic is done twice: in exact decimals at 50 digits (mpmath) from the values as
typed, and in doubles as a program does it. Both must give the same estimate, and N must
lie well away from an integer, so that no rounding of the program can move it.
"""

import math

from mpmath import mp, mpf, log10, power

mp.dps = 50

# (name, bands) with each band (kind, low, high, amplitude, deviation) as typed.
# Frequencies are normalized; units "dB" or "linear".
CASES = [
    ("dB", "dB", [
        ("pass", "0", "0.2", "0", "0.5"),
        ("intermediate", "0.202", "0.3", "-6", "-5.8"),
        ("stop", "0.35", "0.5", "0", "-40"),
    ]),
    ("linear", "linear", [
        ("pass", "0", "0.2", "1", "0.06"),
        ("intermediate", "0.202", "0.3", "0.5", "0.0125"),
        ("stop", "0.35", "0.5", "0", "0.01"),
    ]),
]


def estimate(units, bands, num, lg, pw):
    """The estimate with number type `num`, decimal logarithm `lg` and power `pw`."""
    level, amp = [], []
    for kind, _, _, a, d in bands:
        a, d = num(a), num(d)
        if units == "dB":
            level.append(d)
            amp.append(a)
        elif kind == "stop":
            level.append(20 * lg(d))
            amp.append(num(0))
        else:
            level.append(20 * lg(a + d))
            amp.append(20 * lg(a))
    low = [num(b[1]) for b in bands]
    high = [num(b[2]) for b in bands]
    tw = min(low[i + 1] - high[i] for i in range(len(bands) - 1))
    ripple = min([num(3)] + [level[i] - amp[i] for i, b in enumerate(bands) if b[0] != "stop"])
    stop = min([num(-20)] + [level[i] for i, b in enumerate(bands) if b[0] == "stop"])
    # The band stop template's two transitions, as the program forms them.
    df = min(num("0.245") - (num("0.245") - tw), (num("0.255") + tw) - num("0.255"))
    a = lg(pw(num(10), num("0.05") * ripple) - 1)
    b = num("0.05") * stop
    D = (num("0.005309") * a * a + num("0.07114") * a - num("0.4761")) * b + (
        num("-0.00266") * a * a - num("0.5941") * a - num("0.4278"))
    n = D / df + (num("-14.6") * (a - b) - num("16.9")) * df + 1
    return dict(tw=tw, ripple=ripple, stop=stop, df=df, a=a, b=b, D=D, N=n)


def main():
    for name, units, bands in CASES:
        exact = estimate(units, bands, mpf, log10, power)
        double = estimate(units, bands, float, math.log10, math.pow)
        n = exact["N"]
        whole = int(n)  # toward zero; N is positive here
        result = (whole & ~1) + 1
        assert int(double["N"]) == whole, (name, double["N"], n)
        assert min(n - whole, whole + 1 - n) > 1e-6, (name, n)
        print(f"{name}:")
        for key in ("tw", "ripple", "stop", "df", "a", "b", "D", "N"):
            print(f"  {key:6} = {mp.nstr(exact[key], 15):>22}   (double {double[key]!r})")
        print(f"  estimate = {result}")


if __name__ == "__main__":
    main()
