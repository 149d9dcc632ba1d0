#pragma once
// The two programs built from this code base, and every constant in which they differ.
// Code that behaves differently per program reads the ProgramTraits of the document's
// program; nothing else tests which program is running.

#include <array>
#include <cstdint>

enum class Program { Tapsmith, Polesmith };

enum class FixedScaling : int16_t;  // document/design_document.h

// Where the inner band edges of the standard presets lie, as fractions of the full
// frequency range W. Tapsmith builds them cumulatively (each low edge is the previous
// high edge plus the gap, the middle band is `middleWidth` wide), Polesmith stores
// the fractions themselves; the two give the same edges up to the last bit.
struct PresetLayout {
    bool cumulative;
    double twoBandHigh;                // high edge of band 1 of a low or high pass
    double twoBandGap;                 // cumulative: gap to band 2
    double twoBandLow;                 // fractions: low edge of band 2
    std::array<double, 4> threeBand;   // fractions: inner edges of a band pass or band stop
    double threeBandGap, middleWidth;  // cumulative: 0.125 W gaps, 0.25 W middle band
};

// The listing symbols a software target starts from.
struct OutputPreset {
    const char* preString;
    const char* preString2;  // the denominator's pre string (two-array listings)
    const char* postString;
    const char* beginComment;
    const char* endComment;
    const char* delimiter;
};

// The rule sets of the plot's mouse dragging (app/plot/band_drag.cpp): what a press grabs
// and how each edge moves. None is no program's.
enum class DragRuleSet { None, Tapsmith, Polesmith };

struct ProgramTraits {
    Program program;
    const char* name;     // "Tapsmith" / "Polesmith"
    const char* version;  // "v2.5" / "v1.5", as it appears in messages

    // The bands.
    int bandCapacity;           // largest bandCount this program uses
    bool hasOtherClass;         // class Other with 1 to 8 free bands, each with its own
                                // amplitude and kind, which Apply stores
    bool hasIntermediateBands;  // bands of any amplitude
    bool lockStepAlways;        // lockStep stays set for every class
    bool onesidedPassband;      // passband deviation lies below the amplitude only; the
                                // dB deviation of a passband is then its attenuation, of
                                // any other band its upper level
    int uniformFewestBands;     // UNIFORM leaves a band list shorter than this as it is
    bool listsBandNumbers;      // the band-specs box names each number, "(1,2,3)", not "(1..3)"
    DragRuleSet dragRules;      // what a press on the plot grabs and how each edge moves
    PresetLayout presets;

    // The design and what it is kept in.
    int coefficientCapacity;    // values per designed array
    int leastSize;              // smallest size the design command designs: Tapsmith 3
                                // coefficients, Polesmith order 1 (2 for band shapes); the
                                // automatic and live designs run from this size on
    bool twoCoefficientArrays;  // numerator and denominator, each with its pre string
    bool fineMeasurementGrid;   // worst deviations are read on a stored fine grid of |H|
    bool choosesPrototype;      // the analog prototype is chosen from a menu
    bool choosesStructure;      // the design is a direct form or a cascade of second-order
                                // sections, as Preferences chooses
    bool choosesGridDensity;    // the design runs on a dense grid whose density Ngrid chooses

    // Settings.
    bool scalingChangeable;  // the fixed-point scaling can be chosen
    FixedScaling startScaling;
    bool showPhaseAtStart;
    bool bitsLimitedSilently;  // an out-of-range bit count is limited, not refused

    // The window.
    int uniformCommand;      // command id of the UNIFORM button
    int showPhaseCommand;    // command id of the Show phase menu item
    const char* sizeButton;  // "NCOEFF" / "ORDER"
    const char* countLabel;  // "NCOEFF = " / "ORDER = "
    // Symbols of the C/C++, MATLAB and Other targets, in the order of OutputFormat; the
    // C/C++ ones are the start values.
    std::array<OutputPreset, 3> outputPresets;
};

const ProgramTraits& programTraits(Program program);

// Largest band capacity of either program: the storage behind FilterSpec::bands.
inline constexpr int MAX_BANDS = 8;
