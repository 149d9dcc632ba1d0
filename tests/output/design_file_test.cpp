// Design files: every setting through a file and back bit for bit in both programs, the
// files the reader refuses (with their messages, the document left as it was), and File >
// Open design's order of questions, New and the design pass.

#include "document/design_file.h"
#include "app/design_settings.h"
#include "document/meets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/band_editing.h"
#include "app/file_commands.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/program_session.h"
#include "support/test_files.h"

namespace {

using testing::Contains;
using testing::IsEmpty;
using testing::Not;

// A file in the test's own folder.
std::string tempPath(const std::string& name)
{
    // The folder is kept until the running test changes, so all calls within one test share it and
    // a path written by one call can be found by the next. Each parameterized case has its own
    // TestInfo and so gets its own folder.
    static std::string folder;
    static const testing::TestInfo* made = nullptr;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (made != test) folder = testFolder("design_file_");
    made = test;
    // The name is appended as it is, so testFolder has to return the folder with its closing
    // separator. An empty name gives the folder itself.
    return folder + name;
}

// A session of its own inside a test. Made out of line: inlined into a test's body, GCC 12
// takes a temporary of the session's start for one that outlives it (-Wdangling-pointer).
template <class Engine, Program P>
struct Session : ProgramSession<Engine, P> {
    // GoogleTest calls SetUp just for the fixture of the running test, so a session made as a
    // local variable has to call it itself before its document is used.
    [[gnu::noinline]] Session() { this->SetUp(); }
    // testing::Test leaves TestBody pure virtual; without this empty one the session could not be
    // created as a plain object.
    void TestBody() override {}
};
using TapsmithSession = Session<TapsmithEngine, Program::Tapsmith>;
using PolesmithSession = Session<PolesmithEngine, Program::Polesmith>;

// Settings with every value away from its start value, and numbers no short decimal holds.
DesignSettings tapsmithSettings()
{
    DesignSettings s;
    s.program = Program::Tapsmith;
    s.filterClass = FilterClass::Other;
    s.firstBand = FirstBand::Stop;
    s.frequencyUnits = FrequencyUnits::Hz;
    // 6857.142857..., a value with no finite binary or decimal form, so a writer that rounds to a
    // few digits fails the comparison.
    s.samplingRate = 48000.0 / 7.0;
    s.magnitudeUnits = MagnitudeUnits::Linear;
    // With the units in Hz the band edges are fractions of this rate: the first band starts at 0
    // and the last ends at half the rate, which the reader requires of a design's bands.
    const double fs = s.samplingRate;
    // 0.1 + 0.2 is 0.30000000000000004 in double precision, one step away from 0.3, so this
    // amplitude shows whether the last bit survives.
    s.bands = {{BandKind::Stop, 0.0, fs * 0.1, 0.0, 0.01 / 3.0},
               {BandKind::Intermediate, fs * 0.15, fs * 0.2, 0.1 + 0.2, 0.1},
               {BandKind::Pass, fs * 0.3, 0.5 * fs, 1.0, 1.0 / 3.0}};
    s.size = 41;
    s.precision = Precision::FixedOther;
    s.otherFixedBits = 12;
    s.scaling = FixedScaling::FullScale;
    s.ngrid = 32;
    s.plotResolution = PlotResolution::High;
    // The texts hold what the quoting must carry: double quotes, a backslash, a tab, a two-byte
    // UTF-8 character, a trailing space and empty strings.
    s.symbols = {OutputFormat::Matlab, NumberFormat::Single, "h = [\"q\" \\ \xC2\xB5\t", "", "];", "% ", "", ";"};
    return s;
}

// The counterpart for the other program, with prototype and structure set as well. The values have
// to form a design the reader accepts, since the round trip reads them back through its checks.
DesignSettings polesmithSettings()
{
    DesignSettings s;
    s.program = Program::Polesmith;
    s.filterClass = FilterClass::BandStop;
    s.samplingRate = 44100.0 / 3.0;  // kept while the units are normalized
    // Bands 1 and 3 share the deviation 0.5 / 3 because they move in lock step; two different
    // values would be refused on reading.
    s.bands = {{BandKind::Pass, 0.0, 0.1 + 0.1, 0.0, 0.5 / 3.0},
               {BandKind::Stop, 0.25, 0.3, 0.0, -40.0 - 1.0 / 7.0},
               {BandKind::Pass, 0.35, 0.5, 0.0, 0.5 / 3.0}};
    s.prototype = AnalogPrototype::Chebyshev;
    s.structure = FilterStructure::Sections;
    s.size = 6;
    s.precision = Precision::Fixed16;
    // Not in use while the precision is Fixed16, yet it has to survive the file like the settings
    // that are.
    s.otherFixedBits = 20;
    s.scaling = FixedScaling::FullScale;  // Polesmith's only scaling
    s.plotResolution = PlotResolution::High;
    s.symbols = {OutputFormat::OtherFormat, NumberFormat::Double, "b:", "a:", "end", "#", "", " "};
    return s;
}

// Gathers a session's settings in the form a file holds. The size is taken from the text of the
// size box, not from the last design, so typing there is enough to change the result.
template <class AnySession>
DesignSettings settingsOf(AnySession& s)
{
    return designSettingsOf(*s.doc, s.ui.sizeBox);
}

using TapsmithFiles = ProgramSession<TapsmithEngine, Program::Tapsmith>;
using PolesmithFiles = ProgramSession<PolesmithEngine, Program::Polesmith>;

// Runs the settings through two sessions: the first takes them directly and saves them, the second
// opens that file and saves it again. Comparing settings, listing and file text at each stage
// shows at which step a value was lost.
template <class OneSession>
void expectRoundTrip(const DesignSettings& settings)
{
    // Taken into a document, every setting is there, the bands as they were given.
    OneSession a;
    // Applying the settings also runs the design, which is why designValid can be checked without
    // a compute in between.
    applyDesignSettings(a.cycle, settings);
    EXPECT_EQ(settingsOf(a), settings);
    EXPECT_TRUE(a.doc->designValid) << testing::PrintToString(a.ui.messages());

    // Through a file, by the menu commands, into a second document: the same bits.
    const std::string path = tempPath("design.txt");
    // Stands in for the user's choice in the file dialog that saveDesignAs opens.
    a.ui.designChoice = path;
    ASSERT_TRUE(saveDesignAs(a.cycle));
    const std::string text = readFile(path);
    // Reading the text without a session separates a fault of the reader from one of applying the
    // settings; on failure the problem text is printed.
    const DesignFileRead read = readDesignFileText(text, "design", settings.program);
    ASSERT_TRUE(read.settings) << read.problem;
    EXPECT_EQ(*read.settings, settings);

    OneSession b;
    ASSERT_TRUE(openDesignFile(b.cycle, path));
    EXPECT_EQ(b.doc->spec, a.doc->spec);
    EXPECT_EQ(settingsOf(b), settings);
    EXPECT_EQ(b.doc->designPath, path);
    // Equal listings show that the second document was designed from the same numbers, not just
    // filled with equal settings.
    EXPECT_EQ(b.ui.listing, a.ui.listing);
    b.ui.designChoice = path + ".again";
    ASSERT_TRUE(saveDesignAs(b.cycle));
    // Saving what was read must give the same bytes, so opening and saving a design leaves no
    // difference in its file.
    EXPECT_EQ(readFile(path + ".again"), text);
}

TEST(DesignFileRoundTrip, EverySettingOfTapsmithReadsBackBitForBit)
{
    expectRoundTrip<TapsmithSession>(tapsmithSettings());
}

TEST(DesignFileRoundTrip, EverySettingOfPolesmithReadsBackBitForBit)
{
    expectRoundTrip<PolesmithSession>(polesmithSettings());
}

TEST(DesignFileText, NumbersAreShortestExactAndTextsQuoted)
{
    const std::string text = designFileText(tapsmithSettings());
    EXPECT_THAT(text, testing::StartsWith("format = 2\nprogram = Tapsmith\nclass = other\nbands = 3\n"));
    EXPECT_THAT(text, testing::HasSubstr("\nsampling_rate = 6857.142857142857\n"));
    EXPECT_THAT(text, testing::HasSubstr("\nband2.amplitude = 0.30000000000000004\n"));
    EXPECT_THAT(text, testing::HasSubstr("\nband1.deviation = 0.0033333333333333335\n"));
    EXPECT_THAT(text, testing::HasSubstr("\npre_string = \"h = [\\\"q\\\" \\\\ \xC2\xB5\\x09\"\n"));
    EXPECT_THAT(text, testing::HasSubstr("\nbegin_comment = \"% \"\n"));
    EXPECT_THAT(text, Not(testing::HasSubstr("\r")));
}

TEST(DesignFileText, ExponentsAreSignedAndThreeDigitsWideAndReadBack)
{
    DesignSettings s = tapsmithSettings();
    // Small enough to be written with an exponent: 1e-10 becomes 1e-010, in the same three-digit
    // form the reader's messages show.
    s.bands[0].deviation = 1e-10;
    const std::string text = designFileText(s);
    EXPECT_THAT(text, testing::HasSubstr("\nband1.deviation = 1e-010\n"));
    // The settings are an optional, so a refused text compares unequal to s and fails here too.
    EXPECT_EQ(readDesignFileText(text, "x", Program::Tapsmith).settings, s);
}

TEST(DesignFileText, CrLfLinesCommentsBlankLinesAndAByteOrderMarkReadAsTheFileItself)
{
    const DesignSettings s = polesmithSettings();
    // Puts a byte order mark directly before a comment, then a blank line, and ends with an
    // indented comment, so the first key is not on the first line of the file.
    std::string text = "\xEF\xBB\xBF# kept in git\n\n" + designFileText(s) + "\n  # the end\n";
    std::string crlf;
    // Turns each line end into CR LF. A reader that kept the CR would take it as part of the value
    // before it.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(readDesignFileText(text, "x", Program::Polesmith).settings, s);
    EXPECT_EQ(readDesignFileText(crlf, "x", Program::Polesmith).settings, s);
}

// ---- Refused files -------------------------------------------------------------------

// One refused file: the start design of `program` (Tapsmith's low pass, Polesmith's band
// pass) with `key`'s line given `value` (nullptr: the line removed; a key starting with
// '+' appends that line; a key starting with '>' moves that key's line below the line of the
// key `value`), and the message after the file's name ("{end}" is the number of the
// appended line).
struct RefusedFile {
    // Also the suffix of the test's name, so it has to be made of letters and digits without
    // spaces.
    const char* name;
    Program program;
    const char* key;
    const char* value;
    const char* message;
};

void PrintTo(const RefusedFile& f, std::ostream* os) { *os << f.name; }

// Splits at line feeds and drops whatever follows the last one: "a\nb\n" gives a and b, "a\nb"
// gives just a. For a text that ends in a line feed the size is therefore the number of its last
// line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

std::string edited(const std::string& text, const RefusedFile& f)
{
    std::vector<std::string> l = lines(text);
    std::string out;
    if (f.key[0] == '>') {
        const auto starts = [](const std::string& line, const std::string& key) {
            return line.rfind(key + " = ", 0) == 0;
        };
        const auto moved = std::find_if(l.begin(), l.end(), [&](const std::string& x) { return starts(x, f.key + 1); });
        const std::string line = *moved;
        l.erase(moved);
        l.insert(std::find_if(l.begin(), l.end(), [&](const std::string& x) { return starts(x, f.value); }) + 1, line);
        for (const std::string& x : l) out += x + "\n";
        return out;
    }
    for (const std::string& line : l) {
        if (f.key[0] != '+' && line.rfind(std::string(f.key) + " = ", 0) == 0) {
            if (f.value) out += std::string(f.key) + " = " + f.value + "\n";
            continue;
        }
        out += line + "\n";
    }
    if (f.key[0] == '+') out += std::string(f.key + 1) + "\n";
    return out;
}

// clang-format off
const RefusedFile REFUSED[] = {
    {"UnknownKey", Program::Tapsmith, "+colour = blue", nullptr, ", line {end}: unknown key colour in format 2 of Tapsmith"},
    {"KeyOfTheOtherProgram", Program::Polesmith, "+ngrid = 16", nullptr, ", line {end}: unknown key ngrid in format 2 of Polesmith"},
    {"BandBeyondTheCount", Program::Tapsmith, "+band3.low = 0.4", nullptr, ", line {end}: unknown key band3.low in format 2 of Tapsmith"},
    {"MissingKey", Program::Tapsmith, "ngrid", nullptr, ": the key ngrid is missing (format 2 has it)"},
    {"MissingBandKey", Program::Polesmith, "band3.deviation", nullptr, ": the key band3.deviation is missing (format 2 has it)"},
    {"RepeatedKey", Program::Tapsmith, "+precision = ieee32", nullptr, ", line {end}: the key precision is there already, on line 20"},
    {"LaterVersion", Program::Tapsmith, "format", "3", ", line 1: format 3 is of a later version of Tapsmith; this one reads format 2 and earlier"},
    {"VersionNoNumber", Program::Tapsmith, "format", "1.0", ", line 1: format: expected a whole number"},
    {"FormatNotFirst", Program::Tapsmith, "format", nullptr, ": the first key must be format"},
    {"FileOfPolesmith", Program::Tapsmith, "program", "Polesmith", ", line 2: this is a design of Polesmith: open it in Polesmith, not in Tapsmith"},
    {"FileOfTapsmith", Program::Polesmith, "program", "Tapsmith", ", line 2: this is a design of Tapsmith: open it in Tapsmith, not in Polesmith"},
    {"RateOutOfRange", Program::Tapsmith, "sampling_rate", "0.5", ", line 7: sampling_rate: 0.5 is out of the range 1 to 3.4028234663852886e+038"},
    {"SizeOutOfRange", Program::Tapsmith, "size", "8191", ", line 19: size: 8191 is out of the range 1 to 8190"},
    {"OrderOutOfRange", Program::Polesmith, "size", "25", ", line 25: size: 25 is out of the range 1 to 24"},
    {"SizeNoNumber", Program::Polesmith, "size", "four", ", line 25: size: expected a whole number, estimate or fit"},
    {"BitsOutOfRange", Program::Tapsmith, "fixed_bits", "33", ", line 21: fixed_bits: 33 is out of the range 4 to 32"},
    {"BadWord", Program::Tapsmith, "ngrid", "17", ", line 23: ngrid: expected 16, 32 or 64"},
    {"ClassPolesmithHasNot", Program::Polesmith, "class", "other", ", line 3: class: Polesmith has no class other"},
    {"BandCountOfTheClass", Program::Tapsmith, "bands", "3", ", line 4: bands: a lowpass filter has 2 bands"},
    {"NumberWithAComma", Program::Tapsmith, "band1.high", "0,225", ", line 11: band1.high: expected a number, such as 0.25 or 1e-005"},
    {"NumberNotFinite", Program::Tapsmith, "band2.deviation", "-inf", ", line 18: band2.deviation: expected a number, such as 0.25 or 1e-005"},
    {"TextWithoutQuotes", Program::Tapsmith, "post_string", "};", ", line 28: post_string: expected a text between double quotes"},
    {"TextTooLong", Program::Tapsmith, "delimiter", "\"abcd\"", ", line 31: delimiter: longer than the 3 characters the Output preferences keep"},
    {"BadEscape", Program::Tapsmith, "delimiter", "\"\\n\"", ", line 31: delimiter: a backslash starts \\\", \\\\ or \\xHH"},
    {"LineWithoutKey", Program::Tapsmith, "+just words", nullptr, ", line {end}: expected key = value"},
    {"LongValueQuotedShort", Program::Tapsmith, "fixed_bits", "12345678901234567890123456789012345678901234567890", ", line 21: fixed_bits: 1234567890123456789012345678901234567890... is out of the range 4 to 32"},
    {"BandsOverlap", Program::Tapsmith, "band1.high", "0.3", ", line 11: Invalid Frequencies for band 1: the bands run from 0 to 0.5, each clear of the next"},
    {"LastBandShort", Program::Tapsmith, "band2.high", "0.49", ", line 16: Invalid Frequencies for band 2: the bands run from 0 to 0.5, each clear of the next"},
    {"DeviationOutOfRange", Program::Tapsmith, "band1.deviation", "7", ", line 13: Invalid Deviation for band 1"},
    {"KindOfTheClass", Program::Tapsmith, "band1.kind", "stop", ", line 9: band 1 of a lowpass filter is a pass band"},
    {"AmplitudeOfTheClass", Program::Tapsmith, "band2.amplitude", "1", ", line 17: Invalid Amplitude for band 2: a stop band of a lowpass filter has the amplitude 0"},
    {"LockStepBroken", Program::Polesmith, "band3.deviation", "-30", ", line 22: Invalid Deviation for band 3: it moves in lock step with band 1 and has its deviation"},
    {"RateAboveSinglePrecision", Program::Tapsmith, "sampling_rate", "1e39", ", line 7: sampling_rate: 1e39 is out of the range 1 to 3.4028234663852886e+038"},
    {"CountBeyondSixtyFourBits", Program::Tapsmith, "fixed_bits", "18446744073709551632", ", line 21: fixed_bits: 18446744073709551632 is out of the range 4 to 32"},
    {"TextWithoutClosingQuote", Program::Tapsmith, "post_string", "\"};", ", line 28: post_string: expected a text between double quotes"},
    {"RawDeleteInAText", Program::Tapsmith, "delimiter", "\"\x7F\"", ", line 31: delimiter: control characters are written as \\xHH"},
    {"BackslashBeforeTheClosingQuote", Program::Tapsmith, "delimiter", "\",\\\"", ", line 31: delimiter: a backslash starts \\\", \\\\ or \\xHH"},
    {"ProgramBeforeFormat", Program::Tapsmith, ">format", "program", ", line 2: the first key must be format"},
    {"ProgramBelowClass", Program::Tapsmith, ">program", "class", ", line 3: the second key must be program"},
    // Texts are pasted into the listing as they stand: no line of the file's own, no NUL.
    {"LineFeedInAText", Program::Tapsmith, "pre_string", "\"\\x0A#include <\\x2Fetc\\x2Fpasswd>\\x0A\"", ", line 27: pre_string: the text holds the control character \\x0A, which no listing may hold (only TAB may stand in a text)"},
    {"NulInAText", Program::Tapsmith, "post_string", "\"};\\x00\"", ", line 28: post_string: the text holds the control character \\x00, which no listing may hold (only TAB may stand in a text)"},
    {"CarriageReturnInAText", Program::Tapsmith, "begin_comment", "\"/\\x0D\"", ", line 29: begin_comment: the text holds the control character \\x0D, which no listing may hold (only TAB may stand in a text)"},
    {"EscapeInAText", Program::Tapsmith, "delimiter", "\"\\x1b\"", ", line 31: delimiter: the text holds the control character \\x1B, which no listing may hold (only TAB may stand in a text)"},
    {"LineFeedInTheDenominatorsPreString", Program::Polesmith, "pre_string2", "\"a\\x0Ab\"", ", line 32: pre_string2: the text holds the control character \\x0A, which no listing may hold (only TAB may stand in a text)"},
    // A size the design command refuses refuses the file before anything changes.
    {"OddOrderOfABandPass", Program::Polesmith, "size", "5", ", line 25: size: Use an even order for this filter"},
    {"LengthBelowThree", Program::Tapsmith, "size", "2", ", line 19: size: At least 3 coefficients are required"},
};
// clang-format on

struct Refused : testing::TestWithParam<RefusedFile> {};

// Opens the edited file in a session that already holds a design, then compares the document with
// copies taken just before. The size is the one this session designs at first, valid for its
// program and class.
template <class OneSession>
void expectRefused(const RefusedFile& f, const char* size)
{
    OneSession s;
    // The band pass has three bands, which the cases on band 3 and its lock step with band 1 need.
    if (f.program == Program::Polesmith) selectFilterClass(s.cycle, FilterClass::BandPass, std::nullopt);
    const std::string good = designFileText(settingsOf(s));
    const std::string text = edited(good, f);
    // A key in the table that matches no line would leave the text as it was; this stops the case
    // before it is judged on an unedited file.
    ASSERT_NE(text, good);
    std::string message = f.message;
    // The placeholder is five characters long. The number is counted from the text itself, so
    // appended-line cases need no change when a program gets more keys.
    if (const auto at = message.find("{end}"); at != std::string::npos)
        message.replace(at, 5, std::to_string(lines(text).size()));

    const std::string path = tempPath(f.program == Program::Tapsmith ? "bad.tapsmith" : "bad.polesmith");
    writeFile(path, text);
    ASSERT_THAT(s.compute(size), IsEmpty());  // a listing not saved: refusing asks nothing about it
    // Copied after the compute, since designing also writes measured results such as
    // worstDeviation into the spec.
    const FilterSpec spec = s.doc->spec;
    const DesignSettings settings = settingsOf(s);
    const std::string listing = s.ui.listing;
    s.ui.clear();
    EXPECT_FALSE(openDesignFile(s.cycle, path));
    // The whole list is compared, so a second message or a question about the unsaved listing
    // would fail as well.
    EXPECT_EQ(s.ui.messages(), std::vector<std::string>{path + message});
    EXPECT_EQ(s.doc->spec, spec);
    EXPECT_EQ(settingsOf(s), settings);
    EXPECT_EQ(s.ui.listing, listing);
    EXPECT_TRUE(s.doc->designValid);
    // A refused file must not become the document's design file, which the next open dialog would
    // otherwise start on.
    EXPECT_TRUE(s.doc->designPath.empty());
}

TEST_P(Refused, NamesTheFileTheLineAndTheProblemAndChangesNothing)
{
    // Size 9 for Tapsmith and order 4 for Polesmith; the fixture of this test carries just the
    // case, and the session is made inside the helper.
    if (GetParam().program == Program::Tapsmith) expectRefused<TapsmithSession>(GetParam(), "9");
    else expectRefused<PolesmithSession>(GetParam(), "4");
}

// Each row becomes a test of its own, so one wrong message does not hide the others.
INSTANTIATE_TEST_SUITE_P(DesignFile, Refused, testing::ValuesIn(REFUSED),
                         [](const testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

// Here the file is a complete one, written from an untouched session of the other program, whereas
// the table changes just the program line of an own file.
TEST_F(TapsmithFiles, AFileOfTheOtherProgramIsRefused)
{
    PolesmithSession polesmith;
    const std::string path = tempPath("band.polesmith");
    writeFile(path, designFileText(settingsOf(polesmith)));
    const FilterSpec spec = doc->spec;
    EXPECT_FALSE(openDesignFile(cycle, path));
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{
                  path + ", line 2: this is a design of Polesmith: open it in Polesmith, not in Tapsmith"});
    EXPECT_EQ(doc->spec, spec);
}

TEST_F(TapsmithFiles, OnlyRegularFilesOfAtMostAMegabyteAreRead)
{
    const std::string dir = tempPath("folder.tapsmith");
    std::filesystem::create_directories(dir);
    EXPECT_EQ(readDesignFile(dir, Program::Tapsmith).problem, dir + " is not a design file: it is no regular file");
    EXPECT_EQ(readDesignFile(dir + "/none", Program::Tapsmith).problem,
              "Could not read file " + dir + "/none: No such file or directory");
    const std::string big = tempPath("big.tapsmith");
    writeFile(big, std::string(DESIGN_FILE_MAX_BYTES + 1, '#'));
    EXPECT_EQ(readDesignFile(big, Program::Tapsmith).problem, big + " is not a design file: it is larger than 1 MB");
}

// ---- Open design -----------------------------------------------------------------------

TEST_F(TapsmithFiles, OpenAsksBeforeDiscardingAnUnsavedListingAsNewDoes)
{
    const std::string path = tempPath("wide.tapsmith");
    writeFile(path, designFileText(tapsmithSettings()));
    ASSERT_THAT(compute("9"), IsEmpty());
    const FilterSpec spec = doc->spec;
    const std::string listing = ui.listing;
    ui.clear();
    ui.answers = {MessageAnswer::Cancel};
    ui.designChoice = path;
    EXPECT_FALSE(openDesign(cycle));
    EXPECT_EQ(ui.log.front(), "open-design:");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Save current changes in (untitled)?"});
    EXPECT_EQ(doc->spec, spec);
    EXPECT_EQ(ui.listing, listing);

    doc->filePath = doc->fileTitle = "listing.txt";
    ui.clear();
    ui.answers = {MessageAnswer::No};
    EXPECT_TRUE(openDesign(cycle));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Save current changes in listing.txt?"});
    const auto cleared = std::find(ui.log.begin(), ui.log.end(), "clear-listing");
    ASSERT_NE(cleared, ui.log.end());
    EXPECT_NE(std::find(cleared, ui.log.end(), "listing"), ui.log.end());  // then designed
    EXPECT_TRUE(doc->filePath.empty());
    EXPECT_EQ(ui.mainTitle, "Tapsmith - wide.tapsmith");  // the design file names the window
    EXPECT_EQ(settingsOf(*this), tapsmithSettings());
    EXPECT_EQ(doc->designed.count, 41);
    EXPECT_FALSE(doc->resultsStale);

    ui.designChoice.reset();
    ui.clear();
    EXPECT_FALSE(openDesign(cycle));
    EXPECT_EQ(ui.log, std::vector<std::string>{"open-design:" + path});  // on the last design file
}

TEST_F(PolesmithFiles, AFileWithoutASizeIsDesignedAtTheEstimate)
{
    DesignSettings s = polesmithSettings();
    // A design without a size is written with the word estimate in its place, and the reader turns
    // that back into no size.
    s.size.reset();
    const std::string path = tempPath("estimate.polesmith");
    writeFile(path, designFileText(s));
    EXPECT_THAT(readFile(path), testing::HasSubstr("\nsize = estimate\n"));
    doc->autoEstimate = false;  // the estimate is the file's, not the preference's
    ASSERT_TRUE(openDesignFile(cycle, path));
    // The estimate is taken from the document after opening, so it belongs to the bands and
    // prototype of the file. The box and the count must follow the same number.
    EXPECT_EQ(doc->requestedSize, engine.estimate(*doc));
    EXPECT_EQ(ui.sizeBox, std::to_string(doc->requestedSize));
    EXPECT_EQ(doc->designed.count, doc->requestedSize + 1);
    EXPECT_TRUE(doc->designValid);
}

TEST_F(TapsmithFiles, AFileSizedByFitIsDesignedAtFitsAnswerAndSavedSoWhileTheSizeBoxHoldsIt)
{
    DesignSettings s = tapsmithSettings();
    s.size.reset();
    s.fitSize = true;
    s.precision = Precision::Fixed16;
    const std::string path = tempPath("fit.tapsmith");
    writeFile(path, designFileText(s));
    EXPECT_THAT(readFile(path), testing::HasSubstr("\nsize = fit\n"));
    EXPECT_THAT(readFile(path), testing::StartsWith("format = 2\n"));
    ASSERT_TRUE(openDesignFile(cycle, path));
    ASSERT_TRUE(doc->designValid);
    const int answer = doc->requestedSize;
    EXPECT_EQ(ui.sizeBox, std::to_string(answer));
    EXPECT_EQ(doc->designed.count, answer);
    EXPECT_TRUE(checkMeets(*doc).meets);
    // The brute force: the allowed lengths below the answer miss.
    const std::string listing = ui.listing;
    for (int size = 3; size < answer; ++size) {
        compute(std::to_string(size));
        EXPECT_FALSE(doc->designValid && checkMeets(*doc).meets) << size;
    }
    compute(std::to_string(answer));
    EXPECT_EQ(ui.listing, listing);

    // Save design as keeps the file's fit while the size box holds the answer, and writes the
    // number once another one is typed.
    ui.designChoice = tempPath("again.tapsmith");
    ASSERT_TRUE(saveDesignAs(cycle));
    EXPECT_THAT(readFile(*ui.designChoice), testing::HasSubstr("\nsize = fit\n"));
    ui.typeSizeBox(std::to_string(answer + 2));
    ASSERT_TRUE(saveDesignAs(cycle));
    EXPECT_THAT(readFile(*ui.designChoice), testing::HasSubstr("\nsize = " + std::to_string(answer + 2) + "\n"));
    ui.typeSizeBox(std::to_string(answer));
    ASSERT_TRUE(saveDesignAs(cycle));
    EXPECT_THAT(readFile(*ui.designChoice), testing::HasSubstr("\nsize = fit\n"));

    // Another file opened forgets the fit.
    s.fitSize = false;
    s.size = answer;
    writeFile(path, designFileText(s));
    ui.answers = {MessageAnswer::No};  // the listing's changes are not saved
    ASSERT_TRUE(openDesignFile(cycle, path));
    EXPECT_EQ(settingsOf(*this).size, answer);
    EXPECT_FALSE(settingsOf(*this).fitSize);
}

TEST_F(TapsmithFiles, AFileOfFormat1StillOpensAndMayNotSayFit)
{
    DesignSettings s = tapsmithSettings();
    std::string text = designFileText(s);
    ASSERT_THAT(text, testing::StartsWith("format = 2\n"));
    text.replace(0, 10, "format = 1");
    const std::string path = tempPath("one.tapsmith");
    writeFile(path, text);
    ASSERT_TRUE(openDesignFile(cycle, path));
    EXPECT_EQ(settingsOf(*this), s);
    EXPECT_EQ(doc->designed.count, 41);

    text.replace(text.find("size = 41"), 9, "size = fit");
    writeFile(path, text);
    ui.clear();
    EXPECT_FALSE(openDesignFile(cycle, path));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{path + ", line 24: size: fit is a size of format 2 and later; "
                                                             "this file is of format 1"});
    EXPECT_EQ(doc->designed.count, 41);
}

TEST_F(PolesmithFiles, AFileSizedByFitWhereNoOrderMeetsOpensItsBandsUndesigned)
{
    DesignSettings s = polesmithSettings();
    s.size.reset();
    s.fitSize = true;
    s.precision = Precision::Fixed8;
    s.bands[1].deviation = -90.0;
    const std::string path = tempPath("none.polesmith");
    writeFile(path, designFileText(s));
    ui.clear();
    ASSERT_TRUE(openDesignFile(cycle, path));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "ERROR");
    EXPECT_THAT(ui.boxes[0].text, testing::StartsWith("No ORDER up to 24 meets the specification\r\n"));
    EXPECT_FALSE(doc->designValid);
    EXPECT_EQ(ui.sizeBox, std::to_string(engine.estimate(*doc)));
    EXPECT_EQ(doc->spec.bands[1].deviation, -90.0);
    EXPECT_TRUE(settingsOf(*this).fitSize);  // the file's size stays fit
}

TEST_F(TapsmithFiles, SaveDesignWritesTheSizeTheSizeBoxHolds)
{
    ui.typeSizeBox("35");
    EXPECT_EQ(settingsOf(*this).size, 35);
    ui.typeSizeBox("3x");
    EXPECT_EQ(settingsOf(*this).size, std::nullopt);
    ui.designChoice = tempPath("") + "no/such/folder/x.tapsmith";
    ui.clear();
    EXPECT_FALSE(saveDesignAs(cycle));
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"Could not write file " + *ui.designChoice + ": No such file or directory"});
    EXPECT_TRUE(doc->designPath.empty());  // the design keeps its name: none
}

TEST_F(TapsmithFiles, ADesignNoFileCouldOpenIsNotWritten)
{
    // -300 dB is a stopband the band-specs box takes; in linear units it is 1e-15, which it
    // does not.
    doc->spec.bands[1].deviation = -300.0;
    // The change of units converts the deviation: 10^(-300/20) = 1e-15.
    changeMagnitudeUnits(cycle, MagnitudeUnits::Linear);
    ui.designChoice = tempPath("deep.tapsmith");
    ui.clear();
    EXPECT_FALSE(saveDesignAs(cycle));
    // The reason is in the reader's own form, with the path and the line number the deviation of
    // band 2 would have had in the file.
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"The design cannot be kept in a design file: " +
                                                      *ui.designChoice + ", line 18: Invalid Deviation for band 2"});
    // The refusal comes without leaving an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(*ui.designChoice));
}

}  // namespace
