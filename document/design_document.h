#pragma once
// The design document: the filter the user asks for (its bands), the settings that
// steer estimate, design, quantization, plot and listing, the plot view, the computed
// results, and the flags that say whether those results still match the bands.
// The window owns one; Fit designs on copies of it. Both programs use the same types.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/commands.h"
#include "document/program.h"
#include "numeric/certified_extrema.h"

// Settings chosen by a menu item or radio button are stored as that item's command
// identifier, so the menu check mark and the stored value are the same number.

enum class BandKind : int16_t { Stop = 0, Pass = 1, Intermediate = 2 };

enum class FilterClass : int16_t { LowPass = 0, HighPass = 1, BandPass = 2, BandStop = 3, Other = 4 };

enum class FrequencyUnits : int16_t { Normalized = 0, Hz = 1 };

enum class MagnitudeUnits : int16_t { Decibel = 0, Linear = 1 };

enum class AnalogPrototype : int16_t { Elliptic = CmdElliptic, Butterworth = CmdButterworth, Chebyshev = CmdChebyshev };

enum class Precision : int16_t {
    Ieee64 = CmdPrecisionIeee64,
    Ieee32 = CmdPrecisionIeee32,
    Fixed32 = CmdPrecisionFixed32,
    Fixed16 = CmdPrecisionFixed16,
    Fixed8 = CmdPrecisionFixed8,
    FixedOther = CmdPrecisionOther,
};

enum class FixedScaling : int16_t { UnityGain = CmdUnityGain, FullScale = CmdFullScale };

enum class OutputFormat : int16_t {
    CCompiler = CmdTargetCCompiler,
    Matlab = CmdTargetMatlab,
    OtherFormat = CmdTargetOther,
};

enum class NumberFormat : int16_t { Double = CmdDoubleFloat, Single = CmdSingleFloat };

enum class PlotResolution : int16_t { Fast = 0, High = 1 };

// How Polesmith's design is built and listed: one numerator and one denominator, or a
// cascade of second-order sections.
enum class FilterStructure : int16_t { DirectForm = CmdDirectForm, Sections = CmdSecondOrderSections };

// The kind of the Other class's first band; the kinds alternate from it.
enum class FirstBand : int16_t { Pass = CmdFirstBandPass, Stop = CmdFirstBandStop };

// A rectangle in client pixels, 16-bit like every drawing coordinate.
struct PixelRect {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PixelRect&) const = default;
};

// One band of the filter. What amplitude and deviation hold depends on the
// program, the kind and the magnitude units:
//   Tapsmith pass/intermediate: linear a +- d; dB amplitude 20log10(a), deviation 20log10(a + d)
//   Polesmith pass:             linear a - d ... a; dB amplitude 0, deviation -20log10(a - d) (> 0)
//   stop (both):                linear 0 ... d; dB amplitude 0, deviation 20log10(d) (< 0)
struct BandSpec {
    BandKind kind = BandKind::Stop;
    double lowEdge = 0.0;  // in the current FrequencyUnits
    double highEdge = 0.0;
    double amplitude = 0.0;  // in the current MagnitudeUnits
    double deviation = 0.0;
    double worstDeviation = 0.0;  // measured on the last response
    PixelRect screenRect;         // the band on the plot, placed from band and view
    bool operator==(const BandSpec&) const = default;
};

struct FilterSpec {
    FilterClass filterClass = FilterClass::LowPass;
    int bandCount = 2;
    bool lockStep = true;
    FirstBand firstBand = FirstBand::Pass;    // Other class
    std::array<BandSpec, MAX_BANDS> bands{};  // only the first bandCount are meaningful
    FrequencyUnits frequencyUnits = FrequencyUnits::Normalized;
    MagnitudeUnits magnitudeUnits = MagnitudeUnits::Decibel;
    double samplingRate = 10000.0;  // Hz, at least 1.0
    double previousSamplingRate = 10000.0;
    // Derived from units and sampling rate by resetUnitDependentValues.
    double frequencyMin = 0.0;
    double frequencyMax = 0.5;
    double passAmplitude = 0.0;
    double stopAmplitude = 0.0;
    // Equal when every member is, the unused bands included: a refused edit leaves the
    // whole spec as it was.
    bool operator==(const FilterSpec&) const = default;
};

// Character metrics of the window's font, measured once by the window.
struct CharMetrics {
    int width = 8;         // cw, average character width
    int capitalWidth = 8;  // cc
    int height = 16;       // ch, height plus external leading
};

struct PlotView {
    PixelRect plotRect;
    double xMin = 0.0, xMax = 0.5;
    double yMin = -50.0, yMax = 10.0;
    int xDivisions = 5, yDivisions = 7;
    std::string xCaption, yCaption;
    int marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;
    double defaultYMin = -50.0, defaultYMax = 10.0;
    PixelRect infoRect;
    PixelRect titleRect;
    CharMetrics metrics;
};

// Sizes of the fixed storage.
inline constexpr int MAX_FIR_COEFFICIENTS = 8190;
inline constexpr int MAX_IIR_COEFFICIENTS = 25;   // order 24
inline constexpr int RESPONSE_TABLE_SIZE = 8192;  // largest transform, FFT_TABLE_SIZE of numeric/fft.h
inline constexpr int RESPONSE_FAST_GRID = 1024;
inline constexpr int LISTING_BUFFER_SIZE = 65536;

// The proven peak of |H| over one transition band (from a band's high edge to the next
// band's low edge, both included) of the designed (rounded) filter: `bound` is a proven
// upper bound of max |H| there, within 1e-4 of it (8.7e-4 dB) or 9e-10 where that is larger
// (in linear units within 9e-7), and |H| was seen to reach `reached` at `frequency`.
struct TransitionPeak {
    bool measured = false;   // the bands leave a transition band here, and it was measured
    double bound = 0.0;      // |H|, linear, whatever the units
    double reached = 0.0;    // a proven lower bound of |H| at `frequency`
    double frequency = 0.0;  // cycles per sample, 0 to 0.5
    bool limitReached = false;
    bool operator==(const TransitionPeak&) const = default;
};

// Response storage, sized once for the largest grid so that an evaluation allocates
// nothing. Index i of the spectra holds bin i of the N-point transform.
struct ResponseStorage {
    std::vector<double> inputNum, inputDen;                                   // zero-padded coefficients
    std::vector<double> spectrumNumRe, spectrumNumIm;                         // numerator (Tapsmith: the filter)
    std::vector<double> spectrumDenRe, spectrumDenIm;                         // denominator (Polesmith)
    std::vector<double> responseMagnitude, responsePhase, responseFrequency;  // first N/2 points
    // Tapsmith's worst-deviation measurement: the Taylor coefficients of |H| on a grid of
    // up to 65536 points per turn (numeric/certified_extrema.h).
    FirExtremaScratch extrema;
    // Entry i: the peak of the response between band i and band i + 1
    // (document/transition_peaks.h).
    std::array<TransitionPeak, MAX_BANDS> transitionPeaks{};
};

// What the measurement proved of one band beside its worstDeviation (a proven upper bound
// of the band's worst deviation): the frequency where the filter was seen to reach a
// deviation `gap` below it, so that the true worst lies within [worstDeviation - gap,
// worstDeviation].
struct MeasuredBand {
    double witnessFrequency = 0.0;  // in the current frequency units
    double gap = 0.0;               // in the band report's units (dB or linear), >= 0
    bool limitReached = false;      // the refinement stopped on its bound: gap beyond its tolerance
    // A Polesmith passband's two excursions from its level, proven bounds in the band
    // report's units: the fall below it (level - lowest) and the rise above it (highest -
    // level, negative where the response stays below); worstDeviation is the larger.
    double fall = 0.0;
    double rise = 0.0;
    bool operator==(const MeasuredBand&) const = default;
};

// A problem of the rounded filter that makes it no working filter, found when the
// coefficients are rounded to the target precision.
enum class RoundingFault {
    Unstable,       // a pole of the rounded denominator on or outside the unit circle
    ZeroNumerator,  // every numerator value rounded to zero
    WordOverflow,   // a fixed-point value whose integer does not fit the word
    // a fixed-point fraction whose listed decimal reads back as another integer: the number
    // format has too few digits for the word (the Single format above 30 bits)
    UnwritableFraction,
};

struct RoundingWarning {
    RoundingFault fault = RoundingFault::Unstable;
    double poleRadius = 0.0;  // Unstable: largest pole radius of the rounded denominator
    int index = 0;            // WordOverflow: the first such coefficient, counted from 0
    double step = 0.0;        // WordOverflow: its integer k
    int bits = 0;             // WordOverflow, UnwritableFraction: the word length n
    int section = -1;         // with sections: the section it is found in, counted from 0
};

// One second-order section of a designed cascade, rounded: (b0 + b1 z^-1 + b2 z^-2) /
// (1 + a1 z^-1 + a2 z^-2), a first-order section with order 1 and b2 = a2 = 0. In fixed
// point the section's six values (a0 = 1 among them) are divided by 2^shift and rounded
// to k 2^(1-n): each value is k 2^(1-n) 2^shift, with the integers k (as exact doubles)
// kept for the listing, a0 = 2^(n-1-shift).
struct DesignedSection {
    std::array<double, 3> b{};
    std::array<double, 3> a{1.0, 0.0, 0.0};
    std::array<double, 3> bSteps{};
    std::array<double, 3> aSteps{};
    int shift = 0;
    int order = 2;
    bool operator==(const DesignedSection&) const = default;
};

// How the listing wrote the values when it was built; Save appends the values a long
// listing left out with exactly these. The rounding sets the number format and the target
// first, to read the values back as the listing will write them.
struct ListedValueFormat {
    NumberFormat numberFormat = NumberFormat::Double;
    std::string delimiter;
    std::string postString;
    OutputFormat target = OutputFormat::CCompiler;  // how a cascade's rows are written
};

// Where one number of a cascade's row comes from: value `entry` of the section (0 to 2 b0
// to b2, 3 to 5 a0 to a2), written as sign 2^-exponent times the stored value, an exact
// product (the sign as 0 - v, so that a zero stays +0).
struct ListedSectionNumber {
    int entry = 0;
    bool negated = false;
    int exponent = 0;
};

// The numbers of a section's row, in the order the listing writes them for `target`: for
// C/C++ {b0, b1, b2, -a1, -a2}, in fixed point without the section's shift (the fractions
// k 2^(1-n) the target stores, exponent = shift); for the other targets b0 b1 b2 a0 a1 a2 as
// stored.
std::vector<ListedSectionNumber> listedSectionRow(OutputFormat target, const DesignedSection& section);

// The one record of what was designed: the values of the last successful design,
// rounded to the target precision, and what the listing was built with. The numerator
// holds an FIR filter's coefficients; the denominator is empty for FIR. Both hold the
// lowest power of z^-1 first and are sized once for the program's largest design; only
// the first `count` entries of each belong to the design.
struct DesignedFilter {
    std::vector<double> numerator;
    std::vector<double> denominator;
    int count = 0;  // values per array: FIR coefficients, IIR order + 1; 0 before any design
    // Fixed point: each value is k 2^(1-n) / gain with an integer k, kept here (as exact
    // doubles) so that the listing can write the fraction k 2^(1-n) the target stores.
    // fixedBits is n, 0 for the IEEE precisions.
    std::vector<double> numeratorSteps;
    std::vector<double> denominatorSteps;
    int fixedBits = 0;
    double gain = 1.0;
    // Every value above (and every section's) is the listing's decimal of the rounded value
    // as the target reads it back (see readListedValues of document/quantize.h), so that the
    // response, the deviations and the warnings are those of the filter the listing writes.
    // In fixed point k is the integer nearest the listed fraction times 2^(n-1); where that
    // was not the rounded integer, unwritableBits is n (0 otherwise).
    int unwritableBits = 0;
    std::vector<RoundingWarning> warnings;  // problems of the rounded filter; empty when it works
    ListedValueFormat listed;
    // With sections the design is this cascade, applied from the first; numerator and
    // denominator then hold nothing of it (zeros), and count stays the order + 1. Empty
    // for a direct form.
    std::vector<DesignedSection> sections;
    // The design that made these values stopped at the exchange's iteration limit: its
    // deviations are those of the last iteration, not of an equiripple filter.
    bool stoppedAtIterationLimit = false;

    bool isIir() const { return !denominator.empty(); }
    bool hasSections() const { return !sections.empty(); }
    // The value the listing writes for a rounded value and its integer k (its step): the
    // target's fraction k 2^(1-n) in fixed point, the rounded value itself otherwise.
    double listedValue(double value, double step) const;
    // The text the listing writes for one listed number: "%.15E" in the Double number format
    // (16 significant digits), "%.8E" in the Single (9), in listed.numberFormat.
    std::string listedText(double number) const;
};

// The listing's target, number format and symbols, as the Output preferences set them. Each
// symbol is cut as its field cuts it: the pre and post strings to 38 characters, the comment
// marks and the delimiter to 3. preString2 stands before the denominator of a two-array
// listing.
struct OutputSymbols {
    OutputFormat outputFormat = OutputFormat::CCompiler;
    NumberFormat numberFormat = NumberFormat::Double;
    std::string preString, preString2, postString, beginComment, endComment, delimiter;
    bool operator==(const OutputSymbols&) const = default;
};

// Sets the target and the six symbols of its preset (`traits.outputPresets`, in the order of
// OutputFormat); the number format stays as it is.
void applyTargetPreset(OutputSymbols& symbols, const ProgramTraits& traits, OutputFormat target);

// What a mouse drag on the plot is moving.
enum class DragMode { TopEdge, BottomEdge, MoveVertical, LeftEdge, RightEdge, MoveHorizontal };

struct DragState {
    bool dragActive = false;
    DragMode dragMode = DragMode::TopEdge;
    int dragBand = 0;                  // index of the band that was hit
    int16_t anchorX = 0, anchorY = 0;  // client position the next movement is measured from
};

struct DesignDocument {
    Program program = Program::Tapsmith;
    FilterSpec spec;
    PlotView view;

    // The size the user asks for: Tapsmith's number of coefficients, Polesmith's order. The
    // estimate stores it and writes it into the size box; Tapsmith's design command also keeps
    // what was typed once it is within the limit. What was designed is designed.count.
    int requestedSize = 0;
    AnalogPrototype prototype = AnalogPrototype::Elliptic;

    bool autoCompute = false;
    bool liveDesign = false;  // drag steps design while a design pass stays within its time budget
    bool autoEstimate = true;
    bool showPhase = false;
    PlotResolution plotResolution = PlotResolution::Fast;
    int ngrid = 16;

    Precision precision = Precision::Ieee64;
    int otherFixedBits = 8;
    FilterStructure structure = FilterStructure::DirectForm;  // Polesmith: how the next design is built
    FixedScaling scaling = FixedScaling::UnityGain;
    double fullScaleGain = 0.0;

    OutputSymbols symbols;

    std::string targetPrecisionText;
    std::string plotTitle;
    std::string progressText;  // a running search's count in the title area; empty otherwise

    DesignedFilter designed;  // what the last successful design produced

    ResponseStorage response;
    int responseGridSize = 0;                             // N, 1024 or 8192
    int responsePoints = 0;                               // N/2; 0 means no response exists
    std::array<MeasuredBand, MAX_BANDS> measuredBands{};  // beside each band's worstDeviation

    bool resultsStale = true;
    bool designValid = false;
    bool listingDirty = false;
    // The coefficient window holds text the user typed since its listing was built, saved or
    // cleared: a design asks before it replaces that, and the window's title marks it.
    bool listingEdited = false;
    bool tooManyToShow = false;
    std::string listingBuffer;  // the listing is assembled here; capacity LISTING_BUFFER_SIZE

    std::string filePath, fileTitle;  // the current listing file; empty while untitled
    std::string designPath;           // the design file last opened or saved; empty before any
    // The design as a design file would hold it when it was last opened, saved or started
    // (app/file_commands.h); the design has changed when its text differs. Empty: not tracked.
    std::string savedDesignText;
    // The folders the listing's and the design files' dialogs were last left in: each kind
    // opens where it was used last, even after New forgot the listing's name.
    std::string listingFolder, designFolder;
    // What Fit > Size left in the size box when the design file opened asked for `size = fit`;
    // empty otherwise. Save design as writes `size = fit` again while the box holds it.
    std::string fitSizeText;
    DragState drag;

    const ProgramTraits& traits() const { return programTraits(program); }
};

// Creates the document with every start value and all large arrays allocated, the
// transform tables built and the start-up low pass laid out (the size estimate is the
// compute cycle's, run by its owner). Returns nullptr when the arrays cannot be had.
std::unique_ptr<DesignDocument> createDocument(Program program, const CharMetrics& metrics = {});

// Recomputes frequencyMin/Max, passAmplitude, stopAmplitude, the default Y range, the
// divisions and the axis captions from the units and the sampling rate. With `initial`
// also the margins, both units back to normalized and dB, and the full visible range.
void resetUnitDependentValues(DesignDocument& doc, bool initial);

// Fills the bands for spec.filterClass and spec.bandCount with the preset layout, in the
// current units and limits, and zeroes every worstDeviation. The band rectangles are the
// plot's to place (placeAllBands of app/plot/plot_geometry.h).
void applyPresetLayout(DesignDocument& doc);

// The dB value of a deviation given in linear terms (amplitude a, deviation d), with the
// meaning the dB deviation has for the band's kind and program: a stopband's level
// 20 log10(d); a Tapsmith passband's upper limit 20 log10(a + d); a Polesmith passband's
// attenuation -20 log10(a - d).
double decibelDeviation(const ProgramTraits& traits, BandKind kind, double a, double d);

// A band's deviation in dB whatever the current magnitude units.
double deviationInDecibel(const DesignDocument& doc, const BandSpec& band);

// Deviations the presets give, in the current magnitude units.
double presetPassDeviation(const DesignDocument& doc);
double presetStopDeviation(const DesignDocument& doc);

// The sampling rate in the current frequency units: the rate in Hz, or 1 (a cycle per
// sample) for normalized frequencies. A band edge divided by it is normalized.
inline double samplingRateInUnits(const FilterSpec& spec)
{
    return spec.frequencyUnits == FrequencyUnits::Hz ? spec.samplingRate : 1.0;
}

// The bands carry worst deviations measured on a response of a design: false before the
// first design and after the band list was replaced (a class change removes the response).
inline bool deviationsMeasured(const DesignDocument& doc) { return doc.designed.count > 0 && doc.responsePoints > 0; }

// The bands are the Other class's free bands (Tapsmith), each with a typed amplitude.
inline bool isOtherClass(const DesignDocument& doc)
{
    return doc.traits().hasOtherClass && doc.spec.filterClass == FilterClass::Other;
}

// An edit of band b's deviation and magnitude rows goes to band j as well: j is b, or
// lock step ties the bands of b's index parity.
inline bool movesWith(const FilterSpec& spec, int j, int b) { return j == b || (spec.lockStep && j % 2 == b % 2); }

// The dB level mirroring `level` about a band's amplitude a (dB) in linear terms,
// 20 log10(2 10^(a/20) - 10^(level/20)): the lower limit of a band whose upper limit is
// `level`, and the other way round. Not finite once `level` lies 6.02 dB or more above a.
double mirroredLevel(double a, double level);
