// Sequences of commands on either program, as the window sends them: designs of typed
// sizes, estimates, classes, units and sampling rates, drags on the plot (press, moves with
// and without Shift, release), the view commands, precisions, scalings, output targets,
// automatic modes, UNIFORM, resolutions, prototypes, window sizes, edits of the coefficient
// window, Apply with typed values, and the file commands New, Save, Save As and the close
// request, writing into a temporary folder. A run makes up to 32 commands. Live design goes
// on and off among them; what each design pass takes is the run's to say (the session's pass
// clock), so that live drag steps design or go stale the same way on every replay.
//
// Oracle, after every command: no text the programs show (size box, band fields, listing,
// captions, plot title and the values the plot writes) holds "nan" or "inf"; the listing fits
// its buffer and a shown listing the coefficient window's 32000 characters; a valid design
// holds finite values; the bands are ordered, finite and inside the limits; and a file a
// command wrote holds exactly the coefficient window's text, followed, for a design too long
// to list, by every value of the listed design in the format the listing was built with and
// the Post string line. Between commands the document holds the design the listing was built
// from; a press or a drag step (live or not) never lists, changes the listing, the window's
// text or listingDirty, nor shows a box.

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "app/band_editing.h"
#include "app/file_commands.h"
#include "app/plot/band_drag.h"
#include "app/plot/view_commands.h"
#include "app/settings.h"
#include "document/quantize.h"
#include "document/text_parse.h"
#include "fuzz_session.h"

namespace {

// The longest design a run may ask for: above the 1000 values a listing shows, so that
// Save appends values, and still quick enough under the sanitizers.
constexpr int LONGEST_DESIGN = 1040;

std::string folder;  // the temporary folder of this process

const char* FILE_NAMES[] = {"listing.txt", "taps.asc"};

void clearFolder()
{
    for (const char* name : FILE_NAMES) unlink((folder + "/" + name).c_str());
}

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A value as the listing writes it, worked out here on its own: printf's %.15E (or %.8E
// for single format) with the exponent widened to a sign and three digits.
std::string valueText(double v, bool single)
{
    char text[64];
    std::snprintf(text, sizeof text, single ? "%.8E" : "%.15E", v);
    std::string s(text);
    const size_t e = s.find('E');
    if (e == std::string::npos) return s;
    std::string digits = s.substr(e + 2);
    while (digits.size() < 3) digits.insert(0, "0");
    return s.substr(0, e + 2) + digits;
}

// What Save appends after the window's text for a design too long to list: the numerator,
// one value a line, the delimiter after all but the last, then the Post string line.
std::string appendedValues(const DesignedFilter& d)
{
    const bool single = d.listed.numberFormat == NumberFormat::Single;
    std::string s;
    for (int i = 0; i < d.count; ++i) {
        const double v = d.fixedBits > 0 ? std::ldexp(d.numeratorSteps[static_cast<size_t>(i)], 1 - d.fixedBits)
                                         : d.numerator[static_cast<size_t>(i)];
        s += valueText(v, single);
        if (i < d.count - 1) s += d.listed.delimiter;
        s += "\r\n";
    }
    return s + d.listed.postString + "\r\n";
}

void checkTexts(const FuzzSession& s, const std::string& after)
{
    const DesignDocument& doc = *s.doc;
    const FuzzPlatform& ui = s.ui;
    auto clean = [&](const std::string& text, const char* where) {
        FUZZ_CHECK(!showsNonFinite(text), std::string(where) + " \"" + text.substr(0, 400) + "\", " + after);
    };
    if (ui.sizeBoxByCore) clean(ui.sizeBox, "size box");
    for (const auto& [field, text] : ui.fields) {
        const auto by = ui.fieldByCore.find(field);
        if (by != ui.fieldByCore.end() && by->second) clean(text, "band field");
    }
    clean(ui.listing, "coefficient window");
    clean(ui.mainTitle, "main window caption");
    clean(ui.coefficientTitle, "coefficient window caption");
    clean(doc.plotTitle, "plot title");
    clean(doc.targetPrecisionText, "target precision");
    clean(doc.view.xCaption, "x caption");
    clean(doc.view.yCaption, "y caption");
    clean(roundingWarningLine(doc.designed), "warning line");
    for (const RoundingWarning& w : doc.designed.warnings) clean(roundingWarningText(doc, w), "warning");
    // The plot writes the axis values from the view and each band's values.
    const PlotView& v = doc.view;
    FUZZ_CHECK(std::isfinite(v.xMin) && std::isfinite(v.xMax) && std::isfinite(v.yMin) && std::isfinite(v.yMax),
               "the view is not finite, " + after);
    FUZZ_CHECK(doc.listingBuffer.size() <= static_cast<size_t>(LISTING_BUFFER_SIZE),
               "listing of " + std::to_string(doc.listingBuffer.size()) + " characters, " + after);
}

std::string fieldNumber(FuzzInput& in, double near)
{
    double v = near;
    switch (in.byte() % 4) {
    case 0: break;
    case 1: v = near * (1.0 + in.fraction(-0.3, 0.3)); break;
    case 2: v = near + in.fraction(-0.05, 0.05); break;
    default: v = in.number(-1.0, 1.0); break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

int pickSize(FuzzInput& in, const FuzzSession& s)
{
    const uint8_t how = in.byte();
    const int current = s.cycle.document().requestedSize;
    if (!s.tapsmith()) return how < 200 ? in.inRange(0, 26) : in.inRange(-2, 100);
    if (how < 96) return current;
    if (how < 192) return in.inRange(0, 61);
    if (how < 240) return in.inRange(62, 300);
    return in.inRange(1001, LONGEST_DESIGN);
}

// Between commands the document holds the design the listing was built from: a design pass
// that succeeds lists, one that fails leaves the design as it was, and a drag whose live steps
// designed lists at its release or puts the listed design back.
void checkListedDesign(const FuzzSession& s, const std::string& after)
{
    if (!s.ui.listed) return;
    const DesignedFilter& d = s.doc->designed;
    const DesignedFilter& l = s.ui.listedDesign;
    FUZZ_CHECK(d.count == l.count && d.numerator == l.numerator && d.denominator == l.denominator &&
                   d.numeratorSteps == l.numeratorSteps && d.denominatorSteps == l.denominatorSteps &&
                   d.fixedBits == l.fixedBits && d.sections == l.sections,
               "the document holds a design the listing was not built from, " + after);
}

// What a live drag step must leave as it was: the listing, the window's text and whether
// that text changed since it was saved, and the boxes shown (a step asks and tells nothing).
struct ListingState {
    std::string buffer, window;
    bool dirty;
    size_t boxes;
    explicit ListingState(const FuzzSession& s)
        : buffer(s.doc->listingBuffer), window(s.ui.listing), dirty(s.doc->listingDirty), boxes(s.ui.boxes.size())
    {
    }
    void check(const FuzzSession& s, const std::string& after) const
    {
        FUZZ_CHECK(std::find(s.ui.log.begin(), s.ui.log.end(), "listing") == s.ui.log.end(),
                   "a drag step listed, " + after);
        FUZZ_CHECK(s.doc->listingBuffer == buffer && s.ui.listing == window,
                   "a drag step changed the listing, " + after);
        FUZZ_CHECK(s.doc->listingDirty == dirty, "a drag step changed listingDirty, " + after);
        FUZZ_CHECK(s.ui.boxes.size() == boxes, "a drag step showed a box, " + after);
    }
};

// What the next design passes take by the run's clock: within the live step budget or past
// it (a live drag step after such a pass only marks the results stale).
void choosePassTime(FuzzInput& in, std::string& log)
{
    using std::chrono::nanoseconds;
    static const nanoseconds times[] = {nanoseconds{0}, LIVE_STEP_BUDGET, LIVE_STEP_BUDGET + nanoseconds{1},
                                        std::chrono::milliseconds(200)};
    fuzzPassTime = times[in.byte() % 4];
    log += " (pass " + std::to_string(fuzzPassTime.count()) + " ns)";
}

void fileCommand(FuzzInput& in, FuzzSession& s, std::string& log);

// One drag: a press near a band's rectangle, moves, and the release; with Live design on,
// each step's pass time chosen, now and then a file command between steps or right after the
// release, and now and then the release's question before a long design cancelled.
void drag(FuzzInput& in, FuzzSession& s, std::string& log)
{
    DesignDocument& doc = *s.doc;
    const int b = in.inRange(0, std::max(0, doc.spec.bandCount - 1));
    const PixelRect r = doc.spec.bands[static_cast<size_t>(b)].screenRect;
    const int xs[] = {r.left, r.right, (r.left + r.right) / 2, r.left + 3, r.right - 3};
    const int ys[] = {r.top, r.bottom, (r.top + r.bottom) / 2, r.top + 3, r.bottom - 3};
    int x = xs[in.byte() % 5] + in.inRange(-8, 8);
    int y = ys[in.byte() % 5] + in.inRange(-8, 8);
    const MouseButton button = in.byte() < 200 ? MouseButton::Left : MouseButton::Right;
    const bool ctrl = in.byte() > 230;
    log += " | drag band " + std::to_string(b) + " from " + std::to_string(x) + "," + std::to_string(y) +
           (button == MouseButton::Right ? " right" : "") + (ctrl ? " ctrl" : "");
    std::optional<ListingState> before(s);
    pressOnPlot(s.cycle, x, y, button, ctrl);
    before->check(s, log + " (the press)");
    const int moves = in.inRange(0, 6);
    for (int m = 0; m < moves; ++m) {
        if (doc.liveDesign) {
            // Now and then a file command between two live steps: Save then writes the
            // listing's values, not the steps' design.
            if (in.byte() >= 224) {
                fileCommand(in, s, log);
                before.emplace(s);
            }
            choosePassTime(in, log);
        }
        const uint8_t how = in.byte();
        if (how < 200) {
            x += in.inRange(-60, 60);
            y += in.inRange(-60, 60);
        } else {
            x = in.inRange(-40000, 40000);
            y = in.inRange(-40000, 40000);
        }
        const bool shift = in.flag();
        log += " to " + std::to_string(x) + "," + std::to_string(y) + (shift ? " shift" : "");
        moveOnPlot(s.cycle, x, y, shift);
        checkBands(doc, log + " (while dragging)");
        before->check(s, log + " (while dragging)");
    }
    const bool live = doc.liveDesign;
    // With Live design on the release designs and lists; now and then its question before a
    // long design is answered Cancel, so that it lists nothing and the listed design comes back.
    const bool cancel = live && in.flag();
    const int longest = s.ui.longestDesign;
    if (cancel) s.ui.longestDesign = 0;
    releaseOnPlot(s.cycle);
    s.ui.longestDesign = longest;
    log += cancel ? " release (cancel)" : " release";
    if (!live) return;
    checkListedDesign(s, log);
    if (in.flag()) fileCommand(in, s, log);
}

// A file command, with the answers to its questions; then the file it wrote, if any.
void fileCommand(FuzzInput& in, FuzzSession& s, std::string& log)
{
    DesignDocument& doc = *s.doc;
    FuzzPlatform& ui = s.ui;
    const uint8_t which = in.byte() % 4;
    // Mostly the answers that go on (Yes to the save prompt, OK to the exit question).
    static const MessageAnswer replies[] = {MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::Yes,
                                            MessageAnswer::Ok,  MessageAnswer::No, MessageAnswer::Cancel};
    for (int i = 0; i < 3; ++i) ui.answers.push_back(replies[in.byte() % 6]);
    const uint8_t choice = in.byte() % 3;
    if (choice == 2) ui.dialogChoice.reset();
    else ui.dialogChoice = std::make_pair(folder + "/" + FILE_NAMES[choice], std::string(FILE_NAMES[choice]));
    static const char* names[] = {"new", "save", "save as", "close request"};
    log += std::string(" | ") + names[which];

    clearFolder();
    const std::string window = ui.listing;
    const bool appends = doc.tooManyToShow;
    const std::string tail = appends ? appendedValues(ui.listedDesign) : std::string();
    switch (which) {
    case 0: newListing(s.cycle); break;
    case 1: saveListing(s.cycle); break;
    case 2: saveListingAs(s.cycle); break;
    default: confirmClose(s.cycle); break;
    }
    ui.answers.clear();
    for (const RecordedBox& box : ui.boxes)
        FUZZ_CHECK(box.text.rfind("Could not write file", 0) != 0, box.text + ", " + log);
    if (!doc.filePath.empty()) {
        if (const std::optional<std::string> saved = readFile(doc.filePath)) {
            FUZZ_CHECK(saved->size() == window.size() + tail.size() && saved->compare(0, window.size(), window) == 0,
                       "the saved file does not begin with the window's text, " + log);
            FUZZ_CHECK(saved->compare(window.size(), std::string::npos, tail) == 0,
                       "the saved file's values are not the designed ones, " + log);
            FUZZ_CHECK(!doc.listingDirty || which == 0, "saved, but the listing is still marked changed, " + log);
            log += " [file of " + std::to_string(saved->size()) + " bytes" +
                   (appends ? ", " + std::to_string(doc.designed.count) + " values appended" : "") + "]";
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/fuzz_commands.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) oracleFailed("no temporary folder");
    folder = made;
    // The folder goes with the process.
    std::atexit([] {
        clearFolder();
        rmdir(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    FuzzSession s(in.flag() ? Program::Polesmith : Program::Tapsmith);
    DesignDocument& doc = *s.doc;
    FuzzPlatform& ui = s.ui;
    DesignCycle& cycle = s.cycle;
    ui.longestDesign = LONGEST_DESIGN;
    doc.filePath.clear();
    std::string log = s.tapsmith() ? "Tapsmith" : "Polesmith";

    for (int step = 0; step < 32 && !in.empty(); ++step) {
        ui.clear();
        const uint8_t command = in.byte() % 20;
        switch (command) {
        case 0:
        case 1: {
            const int n = pickSize(in, s);
            log += " | compute " + std::to_string(n);
            ui.typeSize(std::to_string(n));
            cycle.compute();
            log += doc.designValid ? " designed" : " refused";
            // Now and then saved at once: the file of a design too long to list gets its values.
            if (doc.tooManyToShow && in.flag()) fileCommand(in, s, log);
            break;
        }
        case 2:
            log += " | estimate";
            cycle.estimate();
            break;
        case 3: {
            const uint8_t c = in.byte();
            if (c < 200 || !doc.traits().hasOtherClass) {
                log += " | class " + std::to_string(c % 4);
                selectFilterClass(cycle, static_cast<FilterClass>(c % 4), std::nullopt);
            } else {
                const int bands = 1 + c % MAX_BANDS;
                log += " | other class " + std::to_string(bands);
                selectFilterClass(cycle, FilterClass::Other,
                                  OtherClassChoice{bands, in.flag() ? FirstBand::Pass : FirstBand::Stop});
            }
            break;
        }
        case 4:
            log += " | y axis";
            changeMagnitudeUnits(cycle, doc.spec.magnitudeUnits == MagnitudeUnits::Decibel ? MagnitudeUnits::Linear
                                                                                           : MagnitudeUnits::Decibel);
            break;
        case 5: {
            static const double rates[] = {1.0, 2.0, 3.0, 8000.0, 44100.0, 1e6, 3.4028234663852886e38, 0.5, 10000.0};
            const uint8_t r = in.byte();
            const bool hz = r < 220;
            const double rate = r % 10 == 9 ? static_cast<double>(static_cast<float>(in.number(1.0, 1e5)))
                                            : rates[r % 10];
            // The rate as the X axis dialog shows it and reads it back.
            char typed[40];
            std::snprintf(typed, sizeof typed, "%.9g", rate);
            log += std::string(" | x axis ") + (hz ? std::string("Hz ") + typed : "normalized");
            chooseFrequencyAxis(cycle, hz ? FrequencyUnits::Hz : FrequencyUnits::Normalized,
                                hz ? readSamplingRate(typed) : std::nullopt);
            break;
        }
        case 6:
        case 7: drag(in, s, log); break;
        case 8: {
            const int id = in.inRange<int>(CmdYZoomIn, CmdXDefault);
            log += " | view " + std::to_string(id);
            viewCommand(cycle, id);
            break;
        }
        case 9: {
            const int id = in.inRange(85, 90);
            log += " | precision " + std::to_string(id);
            if (id == 90) chooseOtherFixedPrecision(cycle, in.inRange(4, 32));
            else choosePrecision(cycle, static_cast<Precision>(id));
            if (in.flag() && doc.traits().scalingChangeable)
                chooseScaling(cycle, in.flag() ? FixedScaling::FullScale : FixedScaling::UnityGain);
            break;
        }
        case 10: {
            const int target = in.inRange(0, 2);
            OutputSymbols out = doc.symbols;
            applyTargetPreset(out, doc.traits(),
                              static_cast<OutputFormat>(static_cast<int>(OutputFormat::CCompiler) + target));
            out.numberFormat = in.flag() ? NumberFormat::Single : NumberFormat::Double;
            chooseOutputSymbols(cycle, out);
            log += " | output " + std::to_string(target);
            break;
        }
        case 11:
            if (in.flag()) {
                log += " | auto compute";
                cycle.setAutoCompute(!doc.autoCompute);
            } else if (in.flag()) {
                log += " | auto estimate";
                cycle.setAutoEstimate(!doc.autoEstimate);
            } else {
                log += " | live design";
                choosePassTime(in, log);
                cycle.setLiveDesign(!doc.liveDesign);
            }
            break;
        case 12:
            log += " | uniform";
            equalizeTransitions(cycle);
            break;
        case 13: {
            const uint8_t what = in.byte() % 3;
            if (what == 0) {
                log += " | resolution";
                cycle.changePlotResolution(doc.plotResolution == PlotResolution::Fast ? PlotResolution::High
                                                                                      : PlotResolution::Fast);
            } else if (what == 1 && s.tapsmith()) {
                chooseNgrid(cycle, 16 << in.inRange(0, 2));
                log += " | ngrid " + std::to_string(doc.ngrid);
            } else {
                log += " | phase";
                toggleShowPhase(cycle);
            }
            break;
        }
        case 14:
            if (s.tapsmith()) break;
            if (const int id = in.inRange(115, 118); id <= 117) {
                log += " | prototype " + std::to_string(id);
                cycle.choosePrototype(static_cast<AnalogPrototype>(id));
            } else {
                const bool sections = doc.structure == FilterStructure::DirectForm;
                log += sections ? " | sections" : " | direct form";
                chooseStructure(cycle, sections ? FilterStructure::Sections : FilterStructure::DirectForm);
            }
            break;
        case 15:
        case 16: fileCommand(in, s, log); break;
        case 17: {  // the user edits the coefficient window
            const size_t at = in.inRange<size_t>(0, ui.listing.size());
            const size_t cut = in.inRange<size_t>(0, std::min<size_t>(40, ui.listing.size() - at));
            std::string typed;
            static const char keys[] = "0123456789 .-+E,;\r\n";
            for (int k = in.inRange(0, 20); k > 0; --k) typed += keys[in.byte() % (sizeof keys - 1)];
            ui.listing.replace(at, cut, typed);
            if (ui.listing.size() > static_cast<size_t>(LISTING_WINDOW_LIMIT)) ui.listing.resize(LISTING_WINDOW_LIMIT);
            doc.listingDirty = true;
            log += " | edit";
            break;
        }
        case 18: {  // Apply with a typed band
            ui.dialogOpen = true;
            const int b = in.inRange(0, doc.spec.bandCount - 1);
            const BandSpec& band = doc.spec.bands[static_cast<size_t>(b)];
            ui.typeField(BandField::Number, std::to_string(b + 1));
            ui.typeField(BandField::Amplitude, fieldNumber(in, band.amplitude));
            ui.typeField(BandField::Deviation, fieldNumber(in, band.deviation));
            ui.typeField(BandField::Low, fieldNumber(in, band.lowEdge));
            ui.typeField(BandField::High, fieldNumber(in, band.highEdge));
            log += " | apply " + std::to_string(b + 1) + " [" + ui.fields[BandField::Amplitude] + "] [" +
                   ui.fields[BandField::Deviation] + "] [" + ui.fields[BandField::Low] + "] [" +
                   ui.fields[BandField::High] + "]";
            applyBandFields(cycle);
            break;
        }
        default: {
            const uint8_t what = in.byte();
            if (what < 160) {
                const int cx = what < 140 ? in.inRange(0, 2000) : in.inRange(-5, 40);
                const int cy = what < 140 ? in.inRange(0, 1500) : in.inRange(-5, 40);
                log += " | window " + std::to_string(cx) + "x" + std::to_string(cy);
                layoutPlot(doc, cx, cy);
            } else {
                ui.dialogOpen = !ui.dialogOpen;
                log += ui.dialogOpen ? " | open band specs" : " | close band specs";
                if (ui.dialogOpen) {
                    ui.typeField(BandField::Number, std::to_string(in.inRange(0, 9)));
                    refreshBandFields(cycle);
                }
            }
            break;
        }
        }
        ui.answers.clear();
        if (std::find(ui.log.begin(), ui.log.end(), "listing") != ui.log.end())
            FUZZ_CHECK(ui.listing.size() <= static_cast<size_t>(LISTING_WINDOW_LIMIT),
                       "the coefficient window got a listing of " + std::to_string(ui.listing.size()) +
                           " characters, " + log);
        checkBands(doc, log);
        checkDesigned(doc, log);
        checkListedDesign(s, log);
        checkTexts(s, log);
    }
    // FUZZ_TRACE=1 shows what a run did, for reading a reproducer.
    if (std::getenv("FUZZ_TRACE")) std::fprintf(stderr, "%s\n", log.c_str());
    return 0;
}
