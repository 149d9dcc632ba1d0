// New, Save, Save As and the questions before a changed listing is discarded, through
// the fake platform's coefficient window and save dialog.

#include "app/file_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/output_file.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/program_session.h"
#include "support/test_files.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The names in a folder, sorted.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct FileCommands : ProgramSession<TapsmithEngine, Program::Tapsmith> {
    // One folder per test: the tests may run side by side.
    std::string folder = testFolder("file_commands_");
    std::string path = folder + "listing.txt";
    void TearDown() override { std::filesystem::remove_all(folder); }
    void design(const char* size = "21") { ASSERT_THAT(compute(size), IsEmpty()); }
    void chooseInDialog(const std::string& p, const std::string& title) { ui.dialogChoice = std::make_pair(p, title); }
};

TEST_F(FileCommands, SaveOfAnUntitledListingAsksForANameAndWritesTheWindowsText)
{
    design();
    ui.listing += "edited by hand\r\n";  // the user's edit is what gets saved
    chooseInDialog(path, "listing.txt");
    ui.clear();
    EXPECT_TRUE(saveListing(cycle));
    EXPECT_EQ(ui.log.front(), "save-dialog:");
    EXPECT_EQ(readFile(path), ui.listing);
    EXPECT_FALSE(doc->listingDirty);
    EXPECT_EQ(doc->filePath, path);
    EXPECT_EQ(ui.mainTitle, "Tapsmith - listing.txt");
    EXPECT_EQ(ui.coefficientTitle, "listing.txt");

    // The next Save writes to the same file without asking.
    design("23");
    ui.clear();
    EXPECT_TRUE(saveListing(cycle));
    EXPECT_TRUE(ui.log.empty());
    EXPECT_EQ(readFile(path), ui.listing);
}

TEST_F(FileCommands, CancelledSaveAsLeavesTheListingUntitledAndChanged)
{
    design();
    EXPECT_FALSE(saveListing(cycle));
    EXPECT_TRUE(doc->filePath.empty());
    EXPECT_TRUE(doc->listingDirty);
}

TEST_F(FileCommands, AFailedSaveAsKeepsTheOldNameAndReportsThePathAndTheReason)
{
    design();
    chooseInDialog(path, "listing.txt");
    ASSERT_TRUE(saveListing(cycle));
    design("23");
    const std::string bad = testing::TempDir() + "no/such/folder/out.txt";
    chooseInDialog(bad, "out.txt");
    ui.clear();
    EXPECT_FALSE(saveListingAs(cycle));
    EXPECT_THAT(ui.messages(), ElementsAre("Could not write file " + bad + ": No such file or directory"));
    EXPECT_EQ(ui.boxes[0].caption, "Tapsmith");
    EXPECT_EQ(ui.boxes[0].owner, MessageOwner::MainWindow);
    EXPECT_EQ(ui.mainTitle, "Tapsmith - listing.txt");  // the name the listing had stays
    EXPECT_EQ(ui.coefficientTitle, "listing.txt");
    EXPECT_EQ(doc->filePath, path);
    EXPECT_TRUE(doc->listingDirty);

    // Save then writes to the file it had, not to the impossible one.
    ui.clear();
    EXPECT_TRUE(saveListing(cycle));
    EXPECT_TRUE(ui.log.empty());
    EXPECT_EQ(readFile(path), ui.listing);
}

// New then Save: the window is empty while the plot still shows the design; no file of
// nothing is written without a word.
TEST_F(FileCommands, AnEmptyListingIsNotSaved)
{
    design();
    ui.answers = {MessageAnswer::No};
    ASSERT_TRUE(newListing(cycle));
    chooseInDialog(path, "listing.txt");
    ui.clear();
    EXPECT_FALSE(saveListing(cycle));
    EXPECT_THAT(ui.messages(),
                ElementsAre(
                    "The coefficient listing is empty: there is nothing to save.\r\nCOMPUTE lists the design."));
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(doc->filePath.empty());
}

TEST_F(FileCommands, ALongDesignIsSavedWithTheValuesTheWindowLeftOut)
{
    doc->spec.bands[0].highEdge = 0.2;
    doc->spec.bands[1].lowEdge = 0.2015;
    ui.answers = {MessageAnswer::Ok};
    ASSERT_THAT(compute("1025"), ElementsAre("Are you sure?\r\n  1025 coefficients may take awhile!"));
    ASSERT_TRUE(doc->tooManyToShow);
    chooseInDialog(path, "listing.txt");
    ASSERT_TRUE(saveListing(cycle));
    const std::string saved = readFile(path);
    EXPECT_EQ(saved.substr(0, ui.listing.size()), ui.listing);
    std::size_t lines = 0;
    for (char c : saved.substr(ui.listing.size())) lines += c == '\n';
    EXPECT_EQ(lines, 1026u);  // every value and the Post string line
    EXPECT_EQ(saved.substr(saved.size() - 4), "};\r\n");

    // After New the window is empty, and Save writes nothing: the values alone are no listing.
    ui.answers = {MessageAnswer::No};
    doc->listingDirty = true;
    newListing(cycle);
    ASSERT_TRUE(ui.listing.empty());
    EXPECT_FALSE(saveListing(cycle));
    EXPECT_EQ(readFile(path), saved);
}

TEST_F(FileCommands, NewAsksFirstAndKeepsTheDesign)
{
    design();
    const double tap = doc->designed.numerator[3];
    ui.answers = {MessageAnswer::Cancel};
    ui.clear();
    newListing(cycle);
    EXPECT_THAT(ui.messages(), ElementsAre("Save current changes in (untitled)?"));
    EXPECT_EQ(ui.boxes[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(ui.boxes[0].caption, "Tapsmith");
    EXPECT_FALSE(ui.listing.empty());

    ui.answers = {MessageAnswer::No};
    newListing(cycle);
    EXPECT_TRUE(ui.listing.empty());
    EXPECT_FALSE(doc->listingDirty);
    EXPECT_TRUE(doc->designValid);
    EXPECT_EQ(doc->designed.numerator[3], tap);
    EXPECT_EQ(doc->requestedSize, 21);
    EXPECT_EQ(ui.mainTitle, "Tapsmith - (untitled)");

    ui.clear();
    newListing(cycle);  // nothing changed since: no question
    EXPECT_THAT(ui.messages(), IsEmpty());
}

TEST_F(FileCommands, ExitAsksTwiceWhenTheListingChanged)
{
    EXPECT_FALSE(doc->listingDirty);
    ui.answers = {MessageAnswer::Ok};
    EXPECT_TRUE(confirmClose(cycle));
    EXPECT_THAT(ui.messages(), ElementsAre("Are you sure you want to exit?"));
    EXPECT_EQ(ui.boxes[0].caption, "");
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Question);

    design();
    ui.clear();
    ui.answers = {MessageAnswer::Ok, MessageAnswer::Cancel};
    EXPECT_FALSE(confirmClose(cycle));
    EXPECT_THAT(ui.messages(), ElementsAre("Are you sure you want to exit?", "Save current changes in (untitled)?"));

    ui.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(confirmClose(cycle));

    // Yes with a cancelled Save As counts as Cancel; No discards.
    ui.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
    EXPECT_FALSE(confirmClose(cycle));
    ui.answers = {MessageAnswer::Ok, MessageAnswer::No};
    EXPECT_TRUE(confirmClose(cycle));
}

// A Save that cannot finish says so and loses nothing: the window keeps its text, the
// listing stays changed, and New and Exit still ask before they discard it.
struct FailedSave {
    const char* name;
    std::string path;  // empty: the test's own file, failing part-way through the values
    const char* reason;
};
void PrintTo(const FailedSave& c, std::ostream* os) { *os << c.name; }

class SaveFaults : public FileCommands, public testing::WithParamInterface<FailedSave> {};

TEST_P(SaveFaults, ReportedWithNothingLost)
{
    const FailedSave c = GetParam();
    const bool partWay = c.path.empty();
    if (partWay) {
        // 3000 values after the header: the disk fills up after the first 40 kB of them.
        doc->spec.bands[0].highEdge = 0.2;
        doc->spec.bands[1].lowEdge = 0.2008;
        ui.answers = {MessageAnswer::Ok};
        ASSERT_THAT(compute("3000"), ElementsAre(testing::HasSubstr("Are you sure?")));
        ASSERT_TRUE(doc->tooManyToShow);
    } else {
        design();
    }
    const std::string text = ui.listing;
    const std::string target = partWay ? path : c.path;
    const std::string old = "the listing saved before\r\n";
    if (partWay) writeFile(path, old);
    chooseInDialog(target, "out.txt");
    const auto fillTheDisk = [&] {
        if (partWay) outputFailAfterBytes(static_cast<long long>(text.size()) + 40000);
    };
    const std::string failure = "Could not write file " + target + ": " + c.reason;
    fillTheDisk();
    ui.clear();
    EXPECT_FALSE(saveListingAs(cycle));
    EXPECT_THAT(ui.messages(), ElementsAre(failure));
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(doc->listingDirty);
    EXPECT_EQ(ui.listing, text);
    EXPECT_TRUE(doc->filePath.empty());
    if (partWay) {
        // The old bytes survive the fault, and no temporary file is left beside them.
        EXPECT_EQ(readFile(path), old);
        EXPECT_THAT(filesIn(folder), ElementsAre("listing.txt"));
    }

    // New asks first; Yes runs the Save that fails again, which cancels New.
    fillTheDisk();
    ui.clear();
    ui.answers = {MessageAnswer::Yes};
    newListing(cycle);
    EXPECT_THAT(ui.messages(), ElementsAre("Save current changes in (untitled)?", failure));
    EXPECT_EQ(ui.listing, text);
    EXPECT_TRUE(doc->listingDirty);

    // Exit asks twice, and the failing Save keeps the program open.
    fillTheDisk();
    ui.clear();
    ui.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
    EXPECT_FALSE(confirmClose(cycle));
    EXPECT_EQ(ui.listing, text);
    EXPECT_TRUE(doc->listingDirty);
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveFaults,
                         testing::Values(FailedSave{"FolderThatCannotBeWritten", "/proc/nonexistent/out.txt",
                                                    "No such file or directory"},
                                         FailedSave{"FullDevice", "/dev/full", "No space left on device"},
                                         FailedSave{"PathThatIsAFolder", "/tmp", "Is a directory"},
                                         FailedSave{"DiskFullHalfWayThroughTheValues", "", "No space left on device"}),
                         [](const testing::TestParamInfo<FailedSave>& info) { return std::string(info.param.name); });

}  // namespace

// ---- The design as a document ------------------------------------------------------------

// Started as the window starts: the start-up design is the one a change is told from.
struct DesignDocumentFiles : FileCommands {
    void SetUp() override
    {
        FileCommands::SetUp();
        keepDesignAsSaved(cycle);
    }
    // A design file of the current design, saved through the menu command.
    void saveDesignTo(const std::string& file)
    {
        ui.designChoice = file;
        ASSERT_TRUE(saveDesignAs(cycle));
    }
};

// What each command would lose, and the one question it asks about it: New loses the
// listing only (the bands and settings stay), Open design and Exit the listing and the design.
struct LostWork {
    const char* name;
    bool listingChanged, designChanged;
    const char* newAsks;   // nullptr: no question
    const char* exitAsks;  // after "Are you sure you want to exit?"
};
void PrintTo(const LostWork& c, std::ostream* os) { *os << c.name; }

class LostWorkPrompts : public DesignDocumentFiles, public testing::WithParamInterface<LostWork> {};

TEST_P(LostWorkPrompts, OnePromptNamesWhatWouldBeLost)
{
    const LostWork& c = GetParam();
    if (c.listingChanged) design();
    if (c.designChanged) ui.typeSizeBox("35");
    else ui.typeSizeBox(ui.sizeBox);
    ASSERT_EQ(designChanged(cycle), c.designChanged);

    ui.clear();
    ui.answers = {MessageAnswer::Ok, MessageAnswer::Cancel};
    EXPECT_EQ(confirmClose(cycle), !c.listingChanged && !c.designChanged);
    std::vector<std::string> exit{"Are you sure you want to exit?"};
    if (c.exitAsks) exit.push_back(c.exitAsks);
    EXPECT_EQ(ui.messages(), exit);

    ui.clear();
    ui.answers = {MessageAnswer::Cancel};
    EXPECT_EQ(newListing(cycle), c.newAsks == nullptr);
    EXPECT_EQ(ui.messages(), c.newAsks ? std::vector<std::string>{c.newAsks} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Changes, LostWorkPrompts,
                         testing::Values(LostWork{"Nothing", false, false, nullptr, nullptr},
                                         LostWork{"ListingOnly", true, false, "Save current changes in (untitled)?",
                                                  "Save current changes in (untitled)?"},
                                         LostWork{"DesignOnly", false, true, nullptr,
                                                  "Save current changes in the design (untitled)?"},
                                         LostWork{"Both", true, true, "Save current changes in (untitled)?",
                                                  "Save current changes in (untitled) and in the design (untitled)?"}),
                         [](const testing::TestParamInfo<LostWork>& info) { return std::string(info.param.name); });

TEST_F(DesignDocumentFiles, YesSavesTheListingAndTheDesignBeforeTheProgramEnds)
{
    design();
    ui.typeSizeBox("35");
    const std::string designFile = folder + "kept.tapsmith";
    chooseInDialog(path, "listing.txt");
    ui.designChoice = designFile;
    ui.clear();
    ui.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
    EXPECT_TRUE(confirmClose(cycle));
    EXPECT_EQ(readFile(path), ui.listing);
    EXPECT_EQ(readFile(designFile), currentDesignText(cycle));
    EXPECT_THAT(readFile(designFile), testing::HasSubstr("\nsize = 35\n"));
    EXPECT_FALSE(designChanged(cycle));

    // A design save that is cancelled keeps the program open.
    ui.typeSizeBox("37");
    ui.designChoice.reset();
    doc->designPath.clear();
    ui.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
    EXPECT_FALSE(confirmClose(cycle));
}

TEST_F(DesignDocumentFiles, OpenDesignSavesTheChangedDesignIntoItsOwnFileFirst)
{
    const std::string first = folder + "first.tapsmith", second = folder + "second.tapsmith";
    saveDesignTo(first);
    ui.typeSizeBox("35");
    saveDesignTo(second);
    ASSERT_TRUE(openDesignFile(cycle, first));
    ui.typeSizeBox("41");  // the design changes after it was opened
    chooseInDialog(path, "listing.txt");
    ui.clear();
    ui.answers = {MessageAnswer::Yes};
    ASSERT_TRUE(openDesignFile(cycle, second));
    EXPECT_THAT(ui.messages(), ElementsAre("Save current changes in (untitled) and in the design first.tapsmith?"));
    EXPECT_THAT(readFile(first), testing::HasSubstr("\nsize = 41\n"));
    EXPECT_EQ(doc->designPath, second);
    EXPECT_FALSE(designChanged(cycle));
}

TEST_F(DesignDocumentFiles, TheTitleNamesTheDesignFileAndMarksItsChanges)
{
    setMainWindowTitle(cycle);
    EXPECT_EQ(ui.mainTitle, "Tapsmith - (untitled)");  // no design file: the listing's name
    const std::string file = folder + "low.tapsmith";
    saveDesignTo(file);
    EXPECT_EQ(ui.mainTitle, "Tapsmith - low.tapsmith");

    ui.typeSizeBox("35");
    setMainWindowTitle(cycle);
    EXPECT_EQ(ui.mainTitle, "Tapsmith - low.tapsmith*");
    doc->spec.bands[0].highEdge = 0.2;  // back to the file's size, but a band moved
    ui.typeSizeBox(std::to_string(doc->requestedSize));
    setMainWindowTitle(cycle);
    EXPECT_EQ(ui.mainTitle, "Tapsmith - low.tapsmith*");

    ASSERT_TRUE(openDesignFile(cycle, file));
    EXPECT_EQ(ui.mainTitle, "Tapsmith - low.tapsmith");
    // The coefficient window keeps the listing's name.
    EXPECT_EQ(ui.coefficientTitle, "(untitled)");

    // A failed Save design as keeps the design's name.
    ui.designChoice = folder + "no/such/folder/x.tapsmith";
    ui.typeSizeBox("35");
    ui.clear();
    EXPECT_FALSE(saveDesignAs(cycle));
    EXPECT_EQ(doc->designPath, file);
    setMainWindowTitle(cycle);
    EXPECT_EQ(ui.mainTitle, "Tapsmith - low.tapsmith*");
}

TEST_F(DesignDocumentFiles, EachKindOfDialogOpensInTheFolderItWasLastUsedIn)
{
    const std::string listings = folder + "listings/", designs = folder + "designs/";
    std::filesystem::create_directories(listings);
    std::filesystem::create_directories(designs);
    design();
    chooseInDialog(listings + "a.txt", "a.txt");
    ASSERT_TRUE(saveListing(cycle));
    saveDesignTo(designs + "a.tapsmith");

    // After New the listing has no name, and its dialog still opens where listings went.
    ui.answers = {MessageAnswer::No};
    ASSERT_TRUE(newListing(cycle));
    design("23");
    ui.clear();
    ui.dialogChoice.reset();
    EXPECT_FALSE(saveListingAs(cycle));
    EXPECT_THAT(ui.log, ElementsAre("save-dialog:" + listings));

    ui.clear();
    ui.designChoice.reset();
    EXPECT_FALSE(openDesign(cycle));
    EXPECT_THAT(ui.log, ElementsAre("open-design:" + designs + "a.tapsmith"));

    // A design session that has no design file yet opens in the designs' last folder.
    doc->designPath.clear();
    ui.clear();
    EXPECT_FALSE(saveDesignAs(cycle));
    EXPECT_THAT(ui.log, ElementsAre("save-design:" + designs));
}
