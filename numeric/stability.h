#pragma once
// Stability of a denominator a[0] + a[1] z^-1 + ... + a[n] z^-n as it is stored: whether
// every pole lies strictly inside the unit circle, and how far out the largest one lies.
// Shared by the IIR engine (which hands out only strictly stable filters) and by the
// check of a rounded filter.

// True when a[0] != 0 and every root of the polynomial above lies strictly inside the
// unit circle, decided for the doubles exactly as stored: a step-down recursion with a
// rigorous bound on its rounding error, and exact rational arithmetic where that bound
// cannot decide. n from 0 to 48; n = 0 is stable when a[0] != 0.
bool strictlyStable(const double* a, int n);

// Largest modulus of the roots of the polynomial above (the largest pole radius), to
// about 1e-10 relative; 0 for n = 0. a[0] != 0.
double largestPoleRadius(const double* a, int n);
