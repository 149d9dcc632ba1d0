// New, Save, Save As and the questions before a changed listing is discarded, through
// the fake platform's coefficient window and save dialog.

#include "app/file_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/output_file.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/program_session.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A test's name as a file name: parameterized names hold slashes.
std::string fileNameOf(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

struct FileCommands : ProgramSession<TapsmithEngine, Program::Tapsmith> {
    // One file per test: the tests may run side by side.
    std::string path = testing::TempDir() + "file_commands_" +
                       fileNameOf(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt";
    void TearDown() override { std::remove(path.c_str()); }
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

TEST_F(FileCommands, AFailedWriteKeepsTheNameAndReportsIt)
{
    design();
    chooseInDialog(testing::TempDir() + "no/such/folder/out.txt", "out.txt");
    ui.clear();
    EXPECT_FALSE(saveListingAs(cycle));
    EXPECT_THAT(ui.messages(), ElementsAre("Could not write file out.txt"));
    EXPECT_EQ(ui.boxes[0].caption, "Tapsmith");
    EXPECT_EQ(ui.boxes[0].owner, MessageOwner::MainWindow);
    EXPECT_EQ(ui.mainTitle, "Tapsmith - out.txt");  // the chosen name stays
    EXPECT_TRUE(doc->listingDirty);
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

    // After New the window is empty, and Save writes the values alone.
    const std::string pre = "coeff_t coeff[ ] = {\r\n";
    const std::string values = saved.substr(saved.find(pre) + pre.size());
    ui.answers = {MessageAnswer::No};
    doc->listingDirty = true;
    newListing(cycle);
    ASSERT_TRUE(ui.listing.empty());
    chooseInDialog(path, "listing.txt");
    ASSERT_TRUE(saveListing(cycle));
    EXPECT_EQ(readFile(path), values);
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
    const char* title;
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
    chooseInDialog(partWay ? path : c.path, c.title);
    const auto fillTheDisk = [&] {
        if (partWay) outputFailAfterBytes(static_cast<long long>(text.size()) + 40000);
    };
    fillTheDisk();
    ui.clear();
    EXPECT_FALSE(saveListingAs(cycle));
    EXPECT_THAT(ui.messages(), ElementsAre(std::string("Could not write file ") + c.title));
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(doc->listingDirty);
    EXPECT_EQ(ui.listing, text);
    if (partWay) {
        EXPECT_EQ(readFile(path).size(), text.size() + 40000);  // the fault happened where it was put
    }

    // New asks first; Yes runs the Save that fails again, which cancels New.
    fillTheDisk();
    ui.clear();
    ui.answers = {MessageAnswer::Yes};
    newListing(cycle);
    EXPECT_THAT(ui.messages(), ElementsAre(std::string("Save current changes in ") + c.title + "?",
                                           std::string("Could not write file ") + c.title));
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

INSTANTIATE_TEST_SUITE_P(
    Paths, SaveFaults,
    testing::Values(FailedSave{"FolderThatCannotBeWritten", "/proc/nonexistent/out.txt", "out.txt"},
                    FailedSave{"FullDevice", "/dev/full", "full"}, FailedSave{"PathThatIsAFolder", "/tmp", "tmp"},
                    FailedSave{"DiskFullHalfWayThroughTheValues", "", "long.txt"}),
    [](const testing::TestParamInfo<FailedSave>& info) { return std::string(info.param.name); });

}  // namespace
