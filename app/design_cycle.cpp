#include "app/design_cycle.h"

#include "app/band_editing.h"
#include "app/file_commands.h"
#include "document/commands.h"
#include "document/number_text.h"
#include "document/quantize.h"
#include "document/response.h"

std::chrono::nanoseconds steadyClockNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

DesignCycle::DesignCycle(DesignDocument& doc, Platform& platform, DesignEngine& engine, ListingBuilder buildListing)
    : doc_(doc), platform_(platform), engine_(engine), buildListing_(buildListing)
{
}

bool DesignCycle::send(int command)
{
    switch (command) {
    case CmdCompute: compute(); return true;
    case CmdEstimate: estimate(); return true;
    case CmdQuantize: quantize(); return true;
    case CmdResponse: response(); return true;
    case CmdWorstDeviation: worstDeviation(); return true;
    case CmdBuildListing: buildListing(); return true;
    case CmdSizeBoxNotify: sizeBoxNotify(); return true;
    case CmdRefreshBandDialog: refreshBandFields(*this); return true;
    case CmdStartupReset: startupReset(); return true;
    default: return false;
    }
}

void DesignCycle::compute()
{
    // The engine judges the size box's text; what the user is told is told here.
    const SizeCheck check = engine_.checkRequest(doc_, platform_.sizeBoxText());
    if (check.kept) doc_.requestedSize = *check.kept;
    if (!check.question.empty()) {
        platform_.beep();
        const MessageAnswer answer = platform_.messageBox(errorOwner(), check.question, "NOTE",
                                                          MessageIcon::Exclamation, MessageButtons::OkCancel);
        if (answer != MessageAnswer::Ok) return;
    }
    if (check.verdict == SizeCheck::Verdict::Refuse) errorBox(check.refusal);
    if (check.verdict != SizeCheck::Verdict::Design) return;
    if (!confirmListingReplaced()) return;

    platform_.setBusyCursor(true);
    if (const std::optional<DesignFailure> failure = designPass(check.size)) {
        const std::string hint = failure->otherSizesMayDesign ? engine_.failureHint(doc_, check.size) : std::string();
        errorBox(hint.empty() ? failure->message : failure->message + "\r\n" + hint);
        doc_.designValid = false;
    } else {
        // The listing shows the rounded coefficients and the deviations of their response.
        showDesignPass(true);
    }
    platform_.setBusyCursor(false);
}

void measureDesign(DesignDocument& doc)
{
    // The response is that of the quantized coefficients, the deviations are measured on
    // that response.
    quantizeCoefficients(doc);
    computeResponse(doc);
    measureWorstDeviations(doc);
}

std::optional<DesignFailure> runDesignPass(DesignEngine& engine, DesignDocument& doc, int size)
{
    std::optional<DesignFailure> failure = engine.design(doc, size);
    if (!failure) measureDesign(doc);
    return failure;
}

std::optional<DesignFailure> DesignCycle::designPass(int size)
{
    const std::chrono::nanoseconds start = clock_();
    std::optional<DesignFailure> failure = runDesignPass(engine_, doc_, size);
    lastPassTime_ = clock_() - start;
    return failure;
}

void DesignCycle::showDesignPass(bool list)
{
    doc_.designValid = true;
    if (list) buildListing();
    doc_.plotTitle = engine_.designTitle(doc_);
    doc_.resultsStale = false;
    invalidateResults();
}

void DesignCycle::designLive()
{
    // A step designs what the release would design (see dragEnded), asks nothing, and shows
    // no failure: the release does, with its own pass.
    if (lastPassTime_ && *lastPassTime_ <= LIVE_STEP_BUDGET && sizedForDesign()) {
        const SizeCheck check = engine_.checkRequest(doc_, platform_.sizeBoxText());
        if (check.verdict == SizeCheck::Verdict::Design) {
            if (!liveShown_) {
                listedDesign_ = doc_.designed;
                listedTitle_ = doc_.plotTitle;
                liveShown_ = true;
            }
            if (!designPass(check.size)) {
                showDesignPass(false);
                return;
            }
        }
    }
    markStale();
}

void DesignCycle::estimate()
{
    const int size = engine_.estimate(doc_);
    doc_.requestedSize = size;
    platform_.setSizeBoxText(formatText("%i", {size}));
}

void DesignCycle::quantize() { quantizeCoefficients(doc_); }

void DesignCycle::response() { computeResponse(doc_); }

void DesignCycle::worstDeviation() { measureWorstDeviations(doc_); }

void DesignCycle::buildListing()
{
    buildListing_(doc_);
    liveShown_ = false;  // the listing is that of the design in the document
    platform_.showListing(doc_.listingBuffer);
    // The coefficient window's text changed by receiving the listing, and holds no typed
    // edits any more.
    doc_.listingDirty = true;
    if (doc_.listingEdited) {
        doc_.listingEdited = false;
        setCoefficientWindowTitle(*this);
    }
}

bool DesignCycle::confirmListingReplaced()
{
    return !doc_.listingEdited || confirmSaveChanges(*this) != MessageAnswer::Cancel;
}

void DesignCycle::sizeBoxNotify() { markStale(); }

void DesignCycle::startupReset() { selectFilterClass(*this, FilterClass::LowPass, std::nullopt, true); }

void DesignCycle::dragStarted() { markStale(); }

void DesignCycle::dragStepped()
{
    if (doc_.autoEstimate) estimate();
    if (platform_.bandDialogOpen()) refreshBandFields(*this);
    if (doc_.liveDesign) designLive();
    platform_.invalidate(WindowArea::Info);
}

void DesignCycle::dragEnded()
{
    // With Live design on a drag always ends in the whole design pass, listing included;
    // where it lists nothing (its question cancelled, its design failed), the listing's own
    // design comes back.
    if (doc_.liveDesign && sizedForDesign()) compute();
    else designIfAutoComputeAndSized();
    restoreListedDesign();
}

void DesignCycle::restoreListedDesign()
{
    if (!liveShown_) return;
    liveShown_ = false;
    doc_.designed = listedDesign_;
    doc_.plotTitle = listedTitle_;
    markStale();
}

void DesignCycle::setAutoCompute(bool on)
{
    doc_.autoCompute = on;
    if (on) compute();
}

void DesignCycle::setLiveDesign(bool on)
{
    doc_.liveDesign = on;
    if (on) compute();
}

void DesignCycle::setAutoEstimate(bool on)
{
    doc_.autoEstimate = on;
    if (!on) return;
    estimate();
    designIfAutoComputeAndSized();
}

void DesignCycle::changePlotResolution(PlotResolution resolution)
{
    doc_.plotResolution = resolution;
    if (!doc_.designValid) return;
    platform_.setBusyCursor(true);
    response();
    platform_.setBusyCursor(false);
    platform_.invalidate(WindowArea::Whole);
}

void DesignCycle::choosePrototype(AnalogPrototype prototype)
{
    doc_.prototype = prototype;
    doc_.resultsStale = true;
    doc_.designValid = false;
    estimate();
    invalidateResults();
}

void DesignCycle::markStale()
{
    if (doc_.resultsStale) return;
    doc_.designValid = false;
    doc_.resultsStale = true;
    invalidateResults();
}

void DesignCycle::invalidateResults()
{
    platform_.invalidate(WindowArea::Plot);
    platform_.invalidate(WindowArea::Info);
    platform_.invalidate(WindowArea::Title);
}

MessageOwner DesignCycle::errorOwner()
{
    return platform_.bandDialogOpen() ? MessageOwner::BandDialog : MessageOwner::NoWindow;
}

void DesignCycle::errorBox(std::string_view text)
{
    platform_.beep();
    platform_.messageBox(errorOwner(), text, "ERROR", MessageIcon::Exclamation, MessageButtons::Ok);
}

void DesignCycle::designIfAutoCompute()
{
    if (doc_.autoCompute) compute();
}

bool DesignCycle::sizedForDesign() const { return doc_.requestedSize >= doc_.traits().leastSize; }

void DesignCycle::designIfAutoComputeAndSized()
{
    if (doc_.autoCompute && sizedForDesign()) compute();
}
