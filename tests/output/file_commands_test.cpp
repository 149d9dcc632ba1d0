// New, Save, Save As and the questions before a changed listing is discarded, through
// the fake platform's coefficient window and save dialog.

#include "output/file_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "fir/fir_driver.h"
#include "support/program_session.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FileCommands : ProgramSession<TapsmithEngine, Program::Tapsmith> {
    // One file per test: the tests may run side by side.
    std::string path = testing::TempDir() + "file_commands_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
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
    EXPECT_EQ(doc->ncoeff, 21);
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

}  // namespace
