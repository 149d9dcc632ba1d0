#pragma once
// The compute cycle: keeps estimate, coefficients, response, deviations and listing in
// step with the bands. Every event that changes a band, the class or a setting
// that matters goes through here, so that the stale/valid flags, the automatic estimate
// and the automatic design follow one table of rules. A command runs to completion before
// its caller continues; a long design may use worker threads of the engine inside it, and
// a Fit search lets the window paint and cancel between its designs.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/platform.h"
#include "document/design_document.h"

// What a program's design command makes of the size box's text. The checks only judge;
// DesignCycle::compute carries the verdict out, in this order: it stores `kept` as the
// requested size, asks `question` (a beep, then a box with the caption "NOTE", the
// exclamation icon, OK and Cancel; anything but OK ends the pass), and then designs `size`,
// shows `refusal` in an error box, or ends the pass without a word.
struct SizeCheck {
    enum class Verdict { Design, Refuse, Quiet };
    Verdict verdict = Verdict::Quiet;
    int size = 0;             // Design: the size to design
    std::string refusal;      // Refuse: the error box's text
    std::string question;     // asked before the verdict when not empty
    std::optional<int> kept;  // stored as the requested size before anything is shown

    static SizeCheck design(int size) { return {Verdict::Design, size, {}, {}, {}}; }
    static SizeCheck refuse(std::string text) { return {Verdict::Refuse, 0, std::move(text), {}, {}}; }
    static SizeCheck quiet() { return {}; }
    bool operator==(const SizeCheck&) const = default;
};

// What each program plugs into the shared cycle: its design command's checks and design,
// its size estimate and its design title.
// Why a design failed: the message to show, and whether another size might design where
// this one did not (the cycle then asks the engine for a hint naming the nearest ones).
struct DesignFailure {
    std::string message;
    bool otherSizesMayDesign = true;
};

class DesignEngine {
public:
    virtual ~DesignEngine() = default;

    // The program's checks of the text typed into the size box, in their order, against the
    // document's bands and settings. Shows nothing and changes nothing: the cycle does what
    // the returned check says.
    virtual SizeCheck checkRequest(const DesignDocument& doc, std::string_view sizeText) const = 0;

    // Designs the filter of the given size into the document's coefficient storage.
    // Returns nothing on success, else why it failed; on failure the coefficient storage is
    // left as it was. Everything a design reports travels in its return value and the
    // document, so that designs of several documents may run on different threads.
    virtual std::optional<DesignFailure> design(DesignDocument& doc, int size) = 0;

    // The size (number of coefficients or order) the bands need.
    virtual int estimate(const DesignDocument& doc) const = 0;

    // The title of a finished design, from the class and targetPrecisionText.
    virtual std::string designTitle(const DesignDocument& doc) const = 0;

    // Called after design(doc, size) failed with otherSizesMayDesign: a line that tells the
    // user what to do, added below the failure's message, or nothing. Leaves the document as
    // it was.
    virtual std::string failureHint(DesignDocument&, int) { return {}; }

    // Fit > Size's design of one candidate: design(doc, size) on at most `threads` threads of
    // the process's budget (1: the calling thread only), safe to run on several documents at
    // once, with the same values as design. `excludesSmaller` is a proof that neither this size
    // nor any smaller size of its family (sizeFamily) can meet the bands, however the values are
    // rounded; the search then designs none of them. The default proves nothing.
    struct FitTrial {
        std::optional<DesignFailure> failure;
        bool excludesSmaller = false;
    };
    virtual FitTrial fitTrial(DesignDocument& doc, int size, int /*threads*/) { return {design(doc, size), false}; }
    // The family of a size, for the proofs of fitTrial (Tapsmith: odd and even lengths).
    virtual int sizeFamily(int /*size*/) const { return 0; }
    // Whether fitTrial can prove anything at all; without proofs Fit designs every size.
    virtual bool provesMisses() const { return false; }
};

// The clock a design pass is timed with: steady_clock's time since its epoch. Tests put in
// their own.
using PassClock = std::chrono::nanoseconds (*)();
std::chrono::nanoseconds steadyClockNow();

// With Live design on, a drag step designs when the pass before it took no longer than this.
inline constexpr std::chrono::nanoseconds LIVE_STEP_BUDGET = std::chrono::milliseconds(16);

// Builds the coefficient listing of the document into doc.listingBuffer (and sets
// doc.tooManyToShow). Supplied by the output library.
using ListingBuilder = void (*)(DesignDocument& doc);

// What a design pass does after the design: rounds the designed values to the target
// precision, then evaluates the response of the rounded values and measures the worst
// deviations on that response.
void measureDesign(DesignDocument& doc);

// A design pass on any document, the cycle's own or a copy of it: the engine's design of
// `size`, then measureDesign. Returns the engine's failure; on failure nothing of the
// document's results changed.
std::optional<DesignFailure> runDesignPass(DesignEngine& engine, DesignDocument& doc, int size);

class DesignCycle {
public:
    DesignCycle(DesignDocument& doc, Platform& platform, DesignEngine& engine, ListingBuilder buildListing);

    DesignDocument& document() { return doc_; }
    const DesignDocument& document() const { return doc_; }
    Platform& platform() { return platform_; }
    DesignEngine& engine() { return engine_; }

    // Runs an internal command by its identifier (CmdCompute, CmdEstimate, CmdQuantize,
    // CmdResponse, CmdWorstDeviation, CmdBuildListing, CmdSizeBoxNotify,
    // CmdRefreshBandDialog, CmdStartupReset). Returns false for any other identifier.
    bool send(int command);

    // The internal commands.
    void compute();         // CmdCompute: one design pass
    void estimate();        // CmdEstimate: store the estimated size and write the size box
    void quantize();        // CmdQuantize
    void response();        // CmdResponse
    void worstDeviation();  // CmdWorstDeviation
    void buildListing();    // CmdBuildListing: build and hand to the coefficient window
    void sizeBoxNotify();   // CmdSizeBoxNotify: any notification from the size box
    void startupReset();    // the low-pass preset at start, with its estimate

    // Events of the event table.
    void dragStarted();  // a press on a band handle
    void dragStepped();  // a drag step that changed a band
    void dragEnded();    // release after a drag
    void setAutoCompute(bool on);
    void setAutoEstimate(bool on);
    // Preferences > Live design; turning it on designs, as Auto-compute does.
    void setLiveDesign(bool on);
    // Plot resolution dialog confirmed with a changed resolution.
    void changePlotResolution(PlotResolution resolution);
    // Polesmith: analog prototype chosen.
    void choosePrototype(AnalogPrototype prototype);

    // Marking results stale: if they are current, clear designValid, set resultsStale
    // and repaint plot, band labels and title.
    void markStale();
    // Repaint plot, band labels and title (after the results changed state).
    void invalidateResults();
    // The results a successful design pass left in the document shown as current: valid,
    // listed when `list` (a drag step's pass is not), titled, and repainted.
    void showDesignPass(bool list);

    // Before a design replaces the listing: where the coefficient window holds edits the
    // user typed (listingEdited), the save prompt that New shows ("Save current changes in
    // %s?", Yes saving them first). False when the user cancelled or the save failed: the
    // design is not run and the edits stay.
    bool confirmListingReplaced();

    // Error box: default beep, then a message box with the caption "ERROR", the
    // exclamation icon and OK, owned by the band-specs dialog while it is open.
    void errorBox(std::string_view text);
    MessageOwner errorOwner();

    // The design pass without its own size check (UNIFORM's design) and with it (the
    // automatic design after an edit, only from the program's least size on).
    void designIfAutoCompute();
    void designIfAutoComputeAndSized();
    // The requested size is one the program can design: at least its least size
    // (ProgramTraits::leastSize).
    bool sizedForDesign() const;

    // How long the last design pass took, from the design to the deviations (the listing
    // not included); nothing before the first.
    std::optional<std::chrono::nanoseconds> lastPassTime() const { return lastPassTime_; }
    void setPassClock(PassClock clock) { clock_ = clock; }

    // Where drag steps designed (Live design) since the listing was built: puts the design
    // the listing was built from back into the document and marks what the plot shows stale.
    // Save calls it before it writes the listing's values; the release when it lists nothing.
    void restoreListedDesign();

private:
    // runDesignPass on the document, timed.
    std::optional<DesignFailure> designPass(int size);
    // A drag step's design with Live design on: the pass the release would run, without the
    // listing and without a word to the user, when the pass before took no longer than
    // LIVE_STEP_BUDGET; otherwise, or when it cannot design, the results just turn stale.
    void designLive();

    DesignDocument& doc_;
    Platform& platform_;
    DesignEngine& engine_;
    ListingBuilder buildListing_;
    PassClock clock_ = steadyClockNow;
    std::optional<std::chrono::nanoseconds> lastPassTime_;
    // The design the listing was built from and its title, kept while a drag's live steps
    // replace them (liveShown_) and until a listing is built again, so that the listing and
    // the values Save writes always belong together.
    bool liveShown_ = false;
    DesignedFilter listedDesign_;
    std::string listedTitle_;
};
