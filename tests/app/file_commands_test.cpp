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
