#pragma once
// An IIR design as a cascade of second-order sections, built from the design's own poles
// and zeros (iirDesignRoots), never from the expanded polynomials: at high orders, and
// where poles crowd near z = 1 or z = -1, the expanded polynomials no longer describe the
// filter, while each section's three coefficients still place its two roots.
//
// Pairing: the pole pairs are taken from the one nearest the unit circle (largest radius)
// inwards, each with the zero pair nearest to it: a complex zero and its conjugate, or the
// two real zeros nearest the pole. Real poles go in pairs, the larger two together; an odd
// order leaves one real pole, which with the remaining real zero forms a first-order
// section.
// Ordering: by pole radius, the smallest first, so that the most selective section (poles
// nearest the circle) comes last.
// Scaling (L-infinity): each section's numerator is scaled so that the peak gain of the
// partial cascade of sections 1 ... k is 1, for k = 1 ... K-1; the last section takes what
// remains of the overall gain, so that the whole cascade is the designed filter.

#include "iir/iir_design.h"

// Sections of a design of order up to 24.
inline constexpr int IIR_MAX_SECTIONS = 12;

// One section (b[0] + b[1] z^-1 + b[2] z^-2) / (a[0] + a[1] z^-1 + a[2] z^-2), a[0] = 1;
// a first-order section has order 1 and b[2] = a[2] = 0.
struct IirSection {
    double b[3] = {};
    double a[3] = {};
    int order = 2;
};

// Designs the filter of iirDesign (same arguments and results) as sections[0 ... count-1],
// applied in that order; count = (N + 1) / 2 for the z-domain order N. On IIR_OK every
// section's denominator is strictly stable as stored and the cascade as stored keeps the
// promise of iirResponseKept: its peak gain within 0.01 dB of 1, its passband within its
// bounds, proven for the product of the sections' own quotients; on any other result the
// outputs are left untouched. IIR_MATH_ERROR also when a partial cascade's peak cannot be
// had.
int iirDesignSections(IirWorkspace& workspace, IirPrototype kind, IirShape shape, int16_t order, double rippleDb,
                      double fs, double passEdge, double otherPassEdge, double stopEdge, int* outCount,
                      IirSection* outSections);

// The same with a workspace of its own.
int iirDesignSections(IirPrototype kind, IirShape shape, int16_t order, double rippleDb, double fs, double passEdge,
                      double otherPassEdge, double stopEdge, int* outCount, IirSection* outSections);

// The pairing and ordering above for the given roots (poles[0 ... n-1], zeros[0 ... n-1],
// each set closed under conjugation, a complex root's conjugate anywhere in the set,
// n <= 24): fills sections with the unscaled factors (b[0] = 1, numerator prod (1 - zero
// z^-1), denominator prod (1 - pole z^-1)) and returns their count; -1 when the roots cannot
// be paired so (n beyond 24, more pole groups than (n + 1) / 2, a pole left without zeros).
int pairSections(const ComplexPair* poles, const ComplexPair* zeros, int n, IirSection* sections);

// The L-infinity scaling above of sections[0 ... count-1] for the overall gain `gain`, in
// place. False when a partial cascade's peak cannot be had (cascadePeakGain's HUGE_VAL).
bool scaleSections(IirSection* sections, int count, double gain);
