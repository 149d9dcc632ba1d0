#pragma once
// Design files: everything the user defines of a filter and the settings that steer its
// design, rounding, plot and listing, kept as `key = value` lines of text, one format per
// program (.tapsmith, .polesmith). Numbers are written in their shortest exact form and
// read back bit for bit, with the point whatever the locale. Reading is strict: a file of
// a later format, of the other program, with an unknown, missing or repeated key, a value
// out of its range or a band list the band editing would refuse is refused with a message
// that names the file, the line and the problem, and nothing is changed.
//
// The format is described for users in docs/design-files.md.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/design_document.h"

// The format version this program writes; it reads this one and every earlier one.
// Format 2 added the size `fit`.
inline constexpr int DESIGN_FORMAT_VERSION = 2;

// Files larger than this are no design files: reading refuses them before it reads them.
inline constexpr long long DESIGN_FILE_MAX_BYTES = 1 << 20;

// One band as a design file holds it, in the file's units.
struct DesignBand {
    BandKind kind = BandKind::Stop;
    double lowEdge = 0.0, highEdge = 0.0, amplitude = 0.0, deviation = 0.0;
    bool operator==(const DesignBand&) const = default;
};

// Everything a design file holds: the record between a file's text and the document.
struct DesignSettings {
    Program program = Program::Tapsmith;
    FilterClass filterClass = FilterClass::LowPass;
    FirstBand firstBand = FirstBand::Pass;  // the Other class's first kind (Tapsmith)
    std::vector<DesignBand> bands;
    FrequencyUnits frequencyUnits = FrequencyUnits::Normalized;
    double samplingRate = 10000.0;  // Hz, kept in normalized units too
    MagnitudeUnits magnitudeUnits = MagnitudeUnits::Decibel;
    AnalogPrototype prototype = AnalogPrototype::Elliptic;    // Polesmith
    FilterStructure structure = FilterStructure::DirectForm;  // Polesmith
    std::optional<int> size;                                  // none: the estimate's, or Fit's
    bool fitSize = false;  // size = fit (format 2): the size Fit > Size answers; size is then none
    Precision precision = Precision::Ieee64;
    int otherFixedBits = 8;
    FixedScaling scaling = FixedScaling::UnityGain;  // Tapsmith
    int ngrid = 16;                                  // Tapsmith
    PlotResolution plotResolution = PlotResolution::Fast;
    OutputSymbols symbols;
    bool operator==(const DesignSettings&) const = default;
};

// The word a design file writes for a band's kind: "pass", "stop" or "intermediate".
const char* bandKindWord(BandKind kind);

// The largest size a design file may ask for: the number of coefficients, or the order.
int largestDesignSize(const ProgramTraits& traits);

// The document's settings, with the size the size box holds (`sizeText`) when it is a
// whole number from 1 to largestDesignSize, else none; `fit` while the size box still holds
// what Fit > Size left in it when a design file asked for that (DesignDocument::fitSizeText).
DesignSettings designSettingsOf(const DesignDocument& doc, std::string_view sizeText);

// The file's text: `format` and `program` first, then every key of the program, one per
// line, LF line ends.
std::string designFileText(const DesignSettings& settings);

// What reading a design file gave: the settings, or the message refusing the file.
struct DesignFileRead {
    std::optional<DesignSettings> settings;
    std::string problem;  // "<name>, line <n>: <problem>" or "<name>: <problem>"
    int sizeLine = 0;     // the line of the size key, for the design command's verdict on it
};

// Reads the text of a design file of `program`; `name` names the file in messages.
DesignFileRead readDesignFileText(std::string_view text, std::string_view name, Program program);

// The path as the messages that the system's reason follows name it: absolute, with "."
// and ".." taken out; the path itself when no working folder can be had.
std::string fullPath(const std::string& path);

// Reads the design file at `path` (a regular file of at most DESIGN_FILE_MAX_BYTES), naming
// it by its path; a file that cannot be read is named by its full path, with the system's
// reason ("Could not read file /x/loop1: Too many levels of symbolic links").
DesignFileRead readDesignFile(const std::string& path, Program program);

// A band as the file holds it, and the file's band into the document's (the measured
// worst deviation and the screen rectangle stay as they are).
DesignBand fileBand(const BandSpec& b);
void takeFileBand(BandSpec& band, const DesignBand& b);
