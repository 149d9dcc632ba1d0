#pragma once
// The response between the bands. The bands say nothing of a transition band, but a gain
// there amplifies whatever lies between the bands (noise, an interferer) and overflows a
// fixed-point path: the response must stay below the highest level either band beside it
// allows. Measured with the promise of the bands' worst deviations, on the values as the
// listing writes them.

struct BandSpec;
struct DesignDocument;

// The peak of |H| over every transition band of the designed (rounded) filter, from band
// i's high edge to band i + 1's low edge (both included, normalized 0 to 0.5), into
// doc.response.transitionPeaks[i]: a proven upper bound of max |H| there and a frequency
// where |H| was seen to come within the measurement's gap of it (numeric/certified_extrema.h).
// Bands that touch or overlap leave no transition band (measured off). Reads the FIR
// extrema scratch measureWorstDeviations prepared for the same values: run right after it.
void measureTransitionPeaks(DesignDocument& doc);

// The highest level band `band` allows, in the document's magnitude units: a stopband's
// amplitude + deviation (in dB its level), a Tapsmith passband's upper limit (in dB its
// deviation, 20 log10(a + d); linear a + d), a Polesmith passband's level + its deviation.
double upperLimit(const DesignDocument& doc, const BandSpec& band);

// The limit of the transition band above band i (0 <= i < bandCount - 1): the higher of the
// two upper limits beside it.
double transitionLimit(const DesignDocument& doc, int i);

// The transition band above band i is wider than the narrowest transition band of the
// document (by more than 1 part in 1000): equiripple FIR designs leave a wider transition
// band unconstrained, and UNIFORM narrows it.
bool widerThanNarrowestTransition(const DesignDocument& doc, int i);
