#include "app/file_commands.h"

#include "app/design_cycle.h"
#include "app/design_settings.h"
#include "app/output_file.h"
#include "document/design_file.h"
#include "document/number_text.h"
#include "output/listing.h"

std::string shownFileTitle(const DesignDocument& doc) { return doc.fileTitle.empty() ? "(untitled)" : doc.fileTitle; }

void setMainWindowTitle(DesignCycle& cycle)
{
    const DesignDocument& doc = cycle.document();
    cycle.platform().setMainWindowTitle(formatText("%s - %s", {doc.traits().name, shownFileTitle(doc)}));
}

void setCoefficientWindowTitle(DesignCycle& cycle)
{
    const DesignDocument& doc = cycle.document();
    cycle.platform().setCoefficientWindowTitle(shownFileTitle(doc) + (doc.listingEdited ? LISTING_EDITED_MARK : ""));
}

bool writeWindowText(const std::string& path, std::string_view text)
{
    OutputFile file(path, "wb");
    const bool written = file.write(text);
    return file.close() && written;
}

bool appendCoefficientValues(DesignDocument& doc, const std::string& path)
{
    OutputFile file(path, "r+b");
    if (!file.isOpen()) return false;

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
    return file.write(buffer) && file.close();
}

namespace {

void reportFileError(DesignCycle& cycle)
{
    const DesignDocument& doc = cycle.document();
    cycle.platform().messageBox(MessageOwner::MainWindow, formatText("Could not write file %s", {shownFileTitle(doc)}),
                                doc.traits().name, MessageIcon::Exclamation, MessageButtons::Ok);
}

// Save's writing step: the window's text, then the values a listing too large to show
// left out.
bool writeListingFile(DesignCycle& cycle)
{
    DesignDocument& doc = cycle.document();
    // The values written are those of the listing's design, not of a drag step's.
    cycle.restoreListedDesign();
    bool written = writeWindowText(doc.filePath, cycle.platform().coefficientWindowText());
    if (written && doc.tooManyToShow) written = appendCoefficientValues(doc, doc.filePath);
    if (!written) {
        reportFileError(cycle);
        return false;
    }
    doc.listingDirty = false;
    doc.listingEdited = false;
    setCoefficientWindowTitle(cycle);
    return true;
}

}  // namespace

bool saveListing(DesignCycle& cycle)
{
    if (cycle.document().filePath.empty()) return saveListingAs(cycle);
    return writeListingFile(cycle);
}

bool saveListingAs(DesignCycle& cycle)
{
    DesignDocument& doc = cycle.document();
    std::string path = doc.filePath;
    std::string title = doc.fileTitle;
    if (!cycle.platform().saveFileDialog(path, title)) return false;
    doc.filePath = path;
    doc.fileTitle = title;
    setMainWindowTitle(cycle);
    setCoefficientWindowTitle(cycle);
    return writeListingFile(cycle);
}

MessageAnswer confirmSaveChanges(DesignCycle& cycle)
{
    const DesignDocument& doc = cycle.document();
    const MessageAnswer answer =
        cycle.platform().messageBox(MessageOwner::MainWindow,
                                    formatText("Save current changes in %s?", {shownFileTitle(doc)}), doc.traits().name,
                                    MessageIcon::Question, MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::Yes && !saveListing(cycle)) return MessageAnswer::Cancel;
    return answer;
}

bool newListing(DesignCycle& cycle)
{
    DesignDocument& doc = cycle.document();
    if (doc.listingDirty && confirmSaveChanges(cycle) == MessageAnswer::Cancel) return false;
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
    return !cycle.document().listingDirty || confirmSaveChanges(cycle) != MessageAnswer::Cancel;
}

bool openDesign(DesignCycle& cycle)
{
    std::string path = cycle.document().designPath;
    return cycle.platform().openDesignFileDialog(path) && openDesignFile(cycle, path);
}

bool openDesignFile(DesignCycle& cycle, const std::string& path)
{
    DesignDocument& doc = cycle.document();
    const DesignFileRead read = readDesignFile(path, doc.program);
    if (!read.settings) {
        cycle.errorBox(read.problem);
        return false;
    }
    if (!newListing(cycle)) return false;
    doc.designPath = path;
    applyDesignSettings(cycle, *read.settings);
    return true;
}

bool saveDesignAs(DesignCycle& cycle)
{
    DesignDocument& doc = cycle.document();
    std::string path = doc.designPath;
    if (!cycle.platform().saveDesignFileDialog(path)) return false;
    doc.designPath = path;
    const std::string text = designFileText(designSettingsOf(doc, cycle.platform().sizeBoxText()));
    // Unit conversions can carry a band beyond what the band editing takes (a -300 dB
    // stopband made linear): such a file would not open again, and is not written.
    const DesignFileRead check = readDesignFileText(text, path, doc.program);
    std::string problem;
    if (!check.settings) problem = "The design cannot be kept in a design file: " + check.problem;
    else if (!writeWindowText(path, text)) problem = formatText("Could not write file %s", {path});
    if (problem.empty()) return true;
    cycle.platform().messageBox(MessageOwner::MainWindow, problem, doc.traits().name, MessageIcon::Exclamation,
                                MessageButtons::Ok);
    return false;
}
