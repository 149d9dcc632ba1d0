#include "document/design_cycle.h"

#include "document/band_editing.h"
#include "document/commands.h"
#include "document/number_text.h"
#include "document/quantize.h"
#include "document/response.h"

DesignCycle::DesignCycle(DesignDocument& doc, Platform& platform, DesignEngine& engine, ListingBuilder buildListing)
    : doc_(doc), platform_(platform), engine_(engine), buildListing_(buildListing)
{
}

// True means only that the command is known: a compute that stops at a refused size still returns
// true.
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

    platform_.setBusyCursor(true);
    doc_.designValid = true;
    if (const std::optional<std::string> failure = engine_.design(doc_, check.size)) {
        errorBox(*failure);
        doc_.designValid = false;
    }
    if (doc_.designValid) {
        // The response is that of the quantized coefficients, the deviations are measured
        // on that response, and the listing shows both.
        quantize();
        response();
        worstDeviation();
        buildListing();
        doc_.plotTitle = engine_.designTitle(doc_);
        doc_.resultsStale = false;
        invalidateResults();
    }
    platform_.setBusyCursor(false);
}

void DesignCycle::estimate()
{
    const int size = engine_.estimate(doc_);
    // Both places need the number: compute checks the box's text, while the tests for a size above
    // 2 read requestedSize.
    doc_.requestedSize = size;
    platform_.setSizeBoxText(formatText("%i", {size}));
}

void DesignCycle::quantize() { quantizeCoefficients(doc_); }

void DesignCycle::response() { computeResponse(doc_); }

void DesignCycle::worstDeviation() { measureWorstDeviations(doc_); }

void DesignCycle::buildListing()
{
    buildListing_(doc_);
    platform_.showListing(doc_.listingBuffer);
    // The coefficient window's text changed by receiving the listing.
    doc_.listingDirty = true;
}

void DesignCycle::sizeBoxNotify() { markStale(); }

void DesignCycle::startupReset() { selectFilterClass(*this, FilterClass::LowPass, std::nullopt, true); }

void DesignCycle::dragStarted() { markStale(); }

void DesignCycle::dragStepped()
{
    if (doc_.autoEstimate) estimate();
    if (platform_.bandDialogOpen()) refreshBandFields(*this);
    platform_.invalidate(WindowArea::Info);
}

void DesignCycle::dragEnded() { designIfAutoComputeAndSized(); }

void DesignCycle::setAutoCompute(bool on)
{
    doc_.autoCompute = on;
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
    // Without a valid design the resolution is only stored, and the next response uses it.
    if (!doc_.designValid) return;
    platform_.setBusyCursor(true);
    response();
    platform_.setBusyCursor(false);
    platform_.invalidate(WindowArea::Whole);
}

// Sets the flags itself because markStale returns early on stale results and would leave
// designValid as it was. The size is estimated even with autoEstimate off, and no design pass
// follows.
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

// With a requestedSize of 2 this does nothing, whereas designIfAutoCompute would still call
// compute and leave the decision to the engine's check.
void DesignCycle::designIfAutoComputeAndSized()
{
    if (doc_.autoCompute && doc_.requestedSize > 2) compute();
}
