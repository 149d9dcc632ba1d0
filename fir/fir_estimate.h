#pragma once
// Closed-form estimate of the FIR length an equiripple design needs, from transition
// width, passband ripple and stopband level.

// The four shapes the formula knows.
enum class FirShape { LowPass, HighPass, BandPass, BandStop };

// Estimate for a shape: LowPass (band 1 pass, band 2 stop), HighPass (band 1
// stop, band 2 pass), BandPass (bands 1 and 3 stop, 2 pass), BandStop (bands 1 and 3
// pass, 2 stop); any other value gives 0. Edges are normalized (0 ... 0.5);
// levels are each band's deviation as a level in dB (a passband's upper limit, a
// stopband's level). With a = log10(10^(Lp/20) - 1), b = Ls/20 and
//   D = (0.005309 a^2 + 0.07114 a - 0.4761) b + (-0.00266 a^2 - 0.5941 a - 0.4278),
// low and high pass give N = D/df - (11.01217 + 0.5124401 (a - b)) df + 1 and band pass
// and band stop N = D/df + (-14.6 (a - b) - 16.9) df + 1, df the (narrowest) transition
// width; N is truncated toward zero, and high pass and band stop are forced odd.
// Where the formula has no finite value (a passband level at or below 0 dB, a transition
// of zero or negative width) or its value exceeds 32767, the result is 32767.
int estimateFirLength(FirShape shape, const double* lowEdges, const double* highEdges, const double* levels);
