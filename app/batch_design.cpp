#include "app/batch_design.h"

#include "app/design_settings.h"
#include "app/file_commands.h"
#include "document/design_file.h"
#include "document/meets.h"
#include "document/number_text.h"
#include "output/listing.h"

namespace {

// The window system of a run without windows: message boxes are written as text, and a
// box with only OK, the form every error takes, fails the run. A question (a long design
// to confirm) is answered OK: the build asked for the design. The coefficient window is
// the text the cycle hands it; the size box notifies the cycle as the real one does.
class HeadlessPlatform : public Platform {
public:
    DesignCycle* cycle = nullptr;
    std::string messages;
    bool failed = false;

    MessageAnswer messageBox(MessageOwner, std::string_view text, std::string_view caption, MessageIcon,
                             MessageButtons buttons) override
    {
        std::string line(text);
        for (std::size_t at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at))
            line.replace(at, 2, " ");
        messages += line + "\n";
        // A note (Fit's word on the sizes just above its answer) informs; any other box
        // with only OK is an error.
        if (buttons == MessageButtons::Ok && caption != "NOTE") failed = true;
        return buttons == MessageButtons::YesNoCancel ? MessageAnswer::No : MessageAnswer::Ok;
    }
    void beep() override {}
    void setBusyCursor(bool) override {}
    std::string sizeBoxText() override { return sizeBox_; }
    void setSizeBoxText(std::string_view text) override
    {
        sizeBox_ = std::string(text);
        if (cycle) cycle->send(CmdSizeBoxNotify);
    }
    bool bandDialogOpen() override { return false; }
    std::string bandFieldText(BandField) override { return {}; }
    void setBandFieldText(BandField, std::string_view) override {}
    void bandDialogLayoutChanged() override {}
    void invalidate(WindowArea) override {}
    void invalidateRect(PixelRect) override {}
    void repaintNow() override {}
    void showListing(std::string_view text) override { listing_ = std::string(text); }
    void clearCoefficientWindow() override { listing_.clear(); }
    std::string coefficientWindowText() override { return listing_; }
    void setMainWindowTitle(std::string_view) override {}
    void setCoefficientWindowTitle(std::string_view) override {}
    bool saveFileDialog(std::string&, std::string&) override { return false; }
    bool openDesignFileDialog(std::string&) override { return false; }
    bool saveDesignFileDialog(std::string&) override { return false; }

private:
    std::string sizeBox_;
    std::string listing_;
};

std::string fileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

BatchResult runBatchDesign(Program program, DesignEngine& engine, const BatchRequest& request)
{
    BatchResult result;
    result.exitCode = 1;
    const DesignFileRead read = readDesignFile(request.designPath, program);
    if (!read.settings) {
        result.err = read.problem + "\n";
        return result;
    }
    // A size the design command refuses refuses the file, as Open design does.
    if (std::string problem = designSizeProblem(engine, read, request.designPath); !problem.empty()) {
        for (std::size_t at = problem.find("\r\n"); at != std::string::npos; at = problem.find("\r\n", at))
            problem.replace(at, 2, " ");
        result.err = problem + "\n";
        return result;
    }
    const std::unique_ptr<DesignDocument> doc = createDocument(program);
    if (!doc) {
        result.err = "Insufficient memory\n";
        return result;
    }
    HeadlessPlatform ui;
    DesignCycle cycle(*doc, ui, engine, buildCoefficientListing);
    ui.cycle = &cycle;
    cycle.send(CmdStartupReset);
    const std::optional<FitSizeResult> fit = applyDesignSettings(cycle, *read.settings, request.fitMax);
    if (fit && *fit == FitSizeResult::NoneMeets) {
        result.err = ui.messages + formatText(
                                       "%s: no size meets its specification, so there is no design to write "
                                       "(--allow-miss cannot accept it)\n",
                                       {request.designPath});
        return result;
    }
    if (ui.failed || !doc->designValid) {
        result.err = ui.messages + formatText("%s: the design failed\n", {request.designPath});
        return result;
    }

    // The band reports in the document's units, as the listing's header writes them.
    const char* units = doc->spec.magnitudeUnits == MagnitudeUnits::Decibel ? " dB" : "";
    for (int i = 0; i < doc->spec.bandCount; ++i) {
        const BandSpec& b = doc->spec.bands[i];
        appendText(result.out, "band %i %s: specified %.10G%s, worst %.10G%s",
                   {i + 1, bandKindWord(b.kind), b.deviation, units, b.worstDeviation, units});
        // A passband that may lie further below its level than above, or rises above it.
        if (showsBothExcursions(*doc, i)) appendText(result.out, " (%s%s)", {excursionsText(*doc, i), units});
        appendText(result.out, ", %s\n", {worstDeviationBoundText(*doc, i)});
    }
    // What the design misses, and what the listing's header notes about it.
    const MeetsReport meets = checkMeets(*doc);
    std::string notes;
    for (int i = 0; i < static_cast<int>(meets.bands.size()); ++i)
        if (!meets.bands[static_cast<std::size_t>(i)].meets) notes += bandMissText(*doc, meets, i) + "\n";
    for (const TransitionMeets& t : meets.transitions)
        if (!t.meets) notes += transitionMissText(*doc, t) + "\n";
    if (meets.roundingWarnings) notes += "The rounded filter does not work: see the WARNING lines of the listing\n";
    if (doc->designed.stoppedAtIterationLimit) notes += std::string(ITERATION_LIMIT_HEADER_LINE) + "\n";
    if (!meets.meets && !request.allowMiss) {
        result.err =
            ui.messages + notes +
            formatText("%s: the design misses its specification (--allow-miss accepts it)\n", {request.designPath});
        return result;
    }

    bool written = true;
    if (!request.listingPath.empty()) {
        // Save's own writing step, on the text the coefficient window was given.
        doc->filePath = request.listingPath;
        doc->fileTitle = fileName(request.listingPath);
        written = saveListing(cycle);
    }
    result.err = ui.messages + notes;
    if (written) result.exitCode = 0;
    return result;
}
