#include "app/file_commands.h"

#include "app/design_cycle.h"
#include "app/design_settings.h"
#include "app/output_file.h"
#include "document/design_file.h"
#include "document/number_text.h"
#include "output/listing.h"

namespace {

std::string lastPart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder of a chosen file, as the next dialog of its kind opens in it.
std::string folderPart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where a dialog opens: on the remembered file, or, without one, in the folder last used.
std::string dialogStart(const std::string& remembered, const std::string& folder)
{
    return remembered.empty() ? folder : remembered;
}

void boxOnMainWindow(DesignCycle& cycle, const std::string& text)
{
    cycle.platform().messageBox(MessageOwner::MainWindow, text, cycle.document().traits().name,
                                MessageIcon::Exclamation, MessageButtons::Ok);
}

std::string writeFailure(const std::string& path, const std::string& problem)
{
    return formatText("Could not write file %s: %s", {fullPath(path), problem});
}

}  // namespace

std::string shownFileTitle(const DesignDocument& doc) { return doc.fileTitle.empty() ? "(untitled)" : doc.fileTitle; }

std::string shownDesignTitle(const DesignDocument& doc)
{
    return doc.designPath.empty() ? "(untitled)" : lastPart(doc.designPath);
}

void setMainWindowTitle(DesignCycle& cycle)
{
    const DesignDocument& doc = cycle.document();
    const std::string name = doc.designPath.empty() ? shownFileTitle(doc)
                                                    : shownDesignTitle(doc) + (designChanged(cycle) ? "*" : "");
    cycle.platform().setMainWindowTitle(formatText("%s - %s", {doc.traits().name, name}));
}

void setCoefficientWindowTitle(DesignCycle& cycle)
{
    const DesignDocument& doc = cycle.document();
    cycle.platform().setCoefficientWindowTitle(shownFileTitle(doc) + (doc.listingEdited ? LISTING_EDITED_MARK : ""));
}

std::string currentDesignText(DesignCycle& cycle)
{
    return designFileText(designSettingsOf(cycle.document(), cycle.platform().sizeBoxText()));
}

void keepDesignAsSaved(DesignCycle& cycle) { cycle.document().savedDesignText = currentDesignText(cycle); }

bool designChanged(DesignCycle& cycle)
{
    const DesignDocument& doc = cycle.document();
    return !doc.savedDesignText.empty() && currentDesignText(cycle) != doc.savedDesignText;
}

bool appendCoefficientValues(DesignDocument& doc, OutputFile& file)
{
    const DesignedFilter& d = doc.designed;
    const int count = d.count;
    std::string& buffer = doc.listingBuffer;
    int first = 0;
    for (; first + LISTING_BLOCK_VALUES <= count; first += LISTING_BLOCK_VALUES) {
        buffer.clear();
        appendLeftOutValues(buffer, d, first, LISTING_BLOCK_VALUES, false);
        if (!file.write(buffer)) return false;
    }
    buffer.clear();
    appendLeftOutValues(buffer, d, first, count - first, true);
    return file.write(buffer);
}

namespace {

// Save's writing step to `path`: the window's text, then the values a listing too large to
// show left out, all in one file written whole. The message names the full path and the
// system's reason.
bool writeListingFile(DesignCycle& cycle, const std::string& path)
{
    DesignDocument& doc = cycle.document();
    // The values written are those of the listing's design, not of a drag step's.
    cycle.restoreListedDesign();
    OutputFile file(path);
    bool written = file.write(cycle.platform().coefficientWindowText());
    if (written && doc.tooManyToShow) written = appendCoefficientValues(doc, file);
    if (!written || !file.commit()) {
        boxOnMainWindow(cycle, writeFailure(path, file.problem()));
        return false;
    }
    doc.listingDirty = false;
    doc.listingEdited = false;
    setCoefficientWindowTitle(cycle);
    return true;
}

// After New the coefficient window is empty while the plot may still show a design: saving
// would write a file of nothing without a word.
bool refuseEmptyListing(DesignCycle& cycle)
{
    if (!cycle.platform().coefficientWindowText().empty()) return false;
    boxOnMainWindow(cycle, "The coefficient listing is empty: there is nothing to save.\r\nCOMPUTE lists the design.");
    return true;
}

// The design's text written whole to `path`, checked first against the reader. On success
// the design takes the name and counts as saved.
bool writeDesignFile(DesignCycle& cycle, const std::string& path)
{
    DesignDocument& doc = cycle.document();
    const std::string text = currentDesignText(cycle);
    // Unit conversions can carry a band beyond what the band editing takes (a -300 dB
    // stopband made linear): such a file would not open again, and is not written.
    const DesignFileRead check = readDesignFileText(text, path, doc.program);
    std::string problem;
    if (!check.settings) problem = "The design cannot be kept in a design file: " + check.problem;
    else if (const std::string reason = writeWholeFile(path, text); !reason.empty())
        problem = writeFailure(path, reason);
    if (!problem.empty()) {
        boxOnMainWindow(cycle, problem);
        return false;
    }
    doc.designPath = path;
    doc.savedDesignText = text;
    setMainWindowTitle(cycle);
    return true;
}

bool chooseDesignFile(DesignCycle& cycle, bool save, std::string& path)
{
    DesignDocument& doc = cycle.document();
    path = dialogStart(doc.designPath, doc.designFolder);
    Platform& ui = cycle.platform();
    if (!(save ? ui.saveDesignFileDialog(path) : ui.openDesignFileDialog(path))) return false;
    doc.designFolder = folderPart(path);
    return true;
}

// Save design: to the design's own file, or through Save design as while it has none.
bool saveDesign(DesignCycle& cycle)
{
    const std::string path = cycle.document().designPath;
    return path.empty() ? saveDesignAs(cycle) : writeDesignFile(cycle, path);
}

}  // namespace

bool saveListing(DesignCycle& cycle)
{
    if (cycle.document().filePath.empty()) return saveListingAs(cycle);
    if (refuseEmptyListing(cycle)) return false;
    return writeListingFile(cycle, cycle.document().filePath);
}

bool saveListingAs(DesignCycle& cycle)
{
    DesignDocument& doc = cycle.document();
    if (refuseEmptyListing(cycle)) return false;
    std::string path = dialogStart(doc.filePath, doc.listingFolder);
    std::string title = doc.fileTitle;
    if (!cycle.platform().saveFileDialog(path, title)) return false;
    doc.listingFolder = folderPart(path);
    if (!writeListingFile(cycle, path)) return false;
    doc.filePath = path;
    doc.fileTitle = title;
    setMainWindowTitle(cycle);
    setCoefficientWindowTitle(cycle);
    return true;
}

MessageAnswer confirmSaveChanges(DesignCycle& cycle, bool designToo)
{
    const DesignDocument& doc = cycle.document();
    const bool listing = doc.listingDirty;
    const bool design = designToo && designChanged(cycle);
    if (!listing && !design) return MessageAnswer::No;
    std::string text;
    if (listing && design)
        text = formatText("Save current changes in %s and in the design %s?",
                          {shownFileTitle(doc), shownDesignTitle(doc)});
    else if (listing) text = formatText("Save current changes in %s?", {shownFileTitle(doc)});
    else text = formatText("Save current changes in the design %s?", {shownDesignTitle(doc)});
    const MessageAnswer answer = cycle.platform().messageBox(MessageOwner::MainWindow, text, doc.traits().name,
                                                             MessageIcon::Question, MessageButtons::YesNoCancel);
    if (answer != MessageAnswer::Yes) return answer;
    if (listing && !saveListing(cycle)) return MessageAnswer::Cancel;
    if (design && !saveDesign(cycle)) return MessageAnswer::Cancel;
    return answer;
}

bool newListing(DesignCycle& cycle)
{
    DesignDocument& doc = cycle.document();
    if (confirmSaveChanges(cycle) == MessageAnswer::Cancel) return false;
    cycle.platform().clearCoefficientWindow();
    doc.filePath.clear();
    doc.fileTitle.clear();
    doc.listingDirty = false;
    doc.listingEdited = false;
    setMainWindowTitle(cycle);
    setCoefficientWindowTitle(cycle);
    return true;
}

bool confirmClose(DesignCycle& cycle)
{
    const MessageAnswer sure = cycle.platform().messageBox(MessageOwner::MainWindow, "Are you sure you want to exit?",
                                                           "", MessageIcon::Question, MessageButtons::OkCancel);
    if (sure != MessageAnswer::Ok) return false;
    return confirmSaveChanges(cycle, true) != MessageAnswer::Cancel;
}

bool openDesign(DesignCycle& cycle)
{
    std::string path;
    return chooseDesignFile(cycle, false, path) && openDesignFile(cycle, path);
}

bool openDesignFile(DesignCycle& cycle, const std::string& path)
{
    DesignDocument& doc = cycle.document();
    const DesignFileRead read = readDesignFile(path, doc.program);
    const std::string problem = read.settings ? designSizeProblem(cycle.engine(), read, path) : read.problem;
    if (!problem.empty()) {
        cycle.errorBox(problem);
        return false;
    }
    if (confirmSaveChanges(cycle, true) == MessageAnswer::Cancel) return false;
    // New's part: the listing of the design that goes is emptied and its name forgotten.
    cycle.platform().clearCoefficientWindow();
    doc.filePath.clear();
    doc.fileTitle.clear();
    doc.listingDirty = false;
    setCoefficientWindowTitle(cycle);
    doc.designPath = path;
    applyDesignSettings(cycle, *read.settings);
    keepDesignAsSaved(cycle);
    setMainWindowTitle(cycle);
    return true;
}

bool saveDesignAs(DesignCycle& cycle)
{
    std::string path;
    return chooseDesignFile(cycle, true, path) && writeDesignFile(cycle, path);
}
