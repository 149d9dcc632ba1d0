#pragma once
// The rules a band list is held to, by the band-specs dialog's Apply and by the design
// file reader: the ranges of a band's amplitude, deviation and edges, the kind of an Other
// class's band, and the band count of a standard class.

#include "document/design_document.h"

// Whether deviation d is in the range of its kind for amplitude a in the given units.
bool deviationInRange(const ProgramTraits& traits, MagnitudeUnits units, BandKind kind, double a, double d);

// Whether amplitude a is in the range of the units: -10000 ... 0 dB, or 0 ... 1.
bool amplitudeInRange(MagnitudeUnits units, double a);

// Band b's edges lo and hi against the limits and the neighbouring bands of `spec`: the
// first band starts on the lower limit, the last ends on the upper one, and the bands
// neither touch nor overlap.
bool edgesInRange(const FilterSpec& spec, int b, double lo, double hi);

// The kind Apply gives a band of the Other class from its amplitude a and deviation d: in
// dB an amplitude below 0 makes an intermediate band, and 0 dB a stopband when d is
// negative, else a passband; in linear units 0 makes a stopband, 1 a passband and any
// other amplitude an intermediate band.
BandKind otherBandKind(MagnitudeUnits units, double a, double d);

// The rules Apply holds every band to, as a stored band list breaks them: band b's
// amplitude (the Other class's own, in its range), its kind (the Other class's follows
// from amplitude and deviation), its deviation in the range of its kind, its edges
// within the limits and clear of its neighbours, and, in lock step, the deviation of the
// earlier bands it moves with. Returns the first rule broken.
enum class BandRule { Kept, Amplitude, Kind, Deviation, Frequencies, LockStep };
BandRule brokenBandRule(const ProgramTraits& traits, const FilterSpec& spec, int b);

// The bands of a standard class: 2 for low and high pass, 3 for band pass and band stop.
int standardBandCount(FilterClass filterClass);
