// The programs' command line, run as a build runs it: the real binaries, started with no
// display at all (CTest removes QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY from this
// program's environment). The listing they write is the one the window's Save writes for
// the same design file, byte for byte: that one is made here by the core's file commands
// on the fake platform, as the window runs them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "app/file_commands.h"
#include "document/design_file.h"
#include "document/meets.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/program_session.h"
#include "support/test_files.h"

namespace {

using testing::HasSubstr;
using testing::IsEmpty;

struct Outcome {
    // Stays -1 when the command did not exit normally, a value that no test expects.
    int exitCode = -1;
    std::string out, err;
};

// Runs `program` with `arguments` (a shell word list) in `dir`.
Outcome run(const char* program, const std::string& arguments, const std::string& dir)
{
    // Changing into the folder lets the arguments use bare file names, which then appear unchanged
    // in the messages under test. The arguments are left unquoted so that the shell splits them
    // into words.
    const std::string command = "cd '" + dir + "' && '" + program + "' " + arguments + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    Outcome r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The folder name must end with a slash, since the file name is appended directly.
    r.out = readFile(dir + "stdout.txt");
    r.err = readFile(dir + "stderr.txt");
    return r;
}

// A program session usable as a plain local object inside helpers and tests. The framework does
// not run it, so the constructor calls SetUp itself, and the empty TestBody makes the class
// concrete.
template <class Engine, Program P>
struct Session : ProgramSession<Engine, P> {
    Session() { this->SetUp(); }
    void TestBody() override {}
};

// The start design of a program with `edit` applied to its settings, as a design file.
template <class Engine, Program P>
std::string designFile(void (*edit)(DesignSettings&))
{
    Session<Engine, P> s;
    // The size is taken from the size box, as Save design as does, and the edit comes afterwards
    // so that it can override it.
    DesignSettings settings = designSettingsOf(*s.doc, s.ui.sizeBox);
    edit(settings);
    return designFileText(settings);
}

// The listing File > Save writes after File > Open design of `path`.
template <class Engine, Program P>
std::string windowSave(const std::string& path)
{
    Session<Engine, P> s;
    // Failures come back as short words instead of a listing, so the caller's comparison fails and
    // shows which step went wrong.
    if (!openDesignFile(s.cycle, path)) return "refused";
    // The scripted answer of the save dialog, path and then title. The name derives from the
    // design file's, so the listing the binary wrote is not overwritten.
    s.ui.dialogChoice = std::make_pair(path + ".window.h", "window.h");
    if (!saveListingAs(s.cycle)) return "not saved";
    return readFile(path + ".window.h");
}

// The engine type must be known at compile time while the test tables hold the program as a value;
// this and windowSaveOf bridge the two.
std::string designFileOf(Program program, void (*edit)(DesignSettings&))
{
    return program == Program::Tapsmith ? designFile<TapsmithEngine, Program::Tapsmith>(edit)
                                        : designFile<PolesmithEngine, Program::Polesmith>(edit);
}

std::string windowSaveOf(Program program, const std::string& path)
{
    return program == Program::Tapsmith ? windowSave<TapsmithEngine, Program::Tapsmith>(path)
                                        : windowSave<PolesmithEngine, Program::Polesmith>(path);
}

// One design that both the binary and the window path turn into a listing. The edit is a plain
// function pointer, so its lambdas cannot capture anything.
struct Design {
    const char* name;
    Program program;
    void (*edit)(DesignSettings&);
    const char* options;  // besides the file and -o
};

// Lets the test framework show a parameter by its name in failure output.
void PrintTo(const Design& d, std::ostream* os) { *os << d.name; }

void sized31(DesignSettings& s) { s.size = 31; }
void fitted(DesignSettings& s)
{
    s.size.reset();
    s.fitSize = true;
}

const Design DESIGNS[] = {
    {"TapsmithLowPass", Program::Tapsmith, sized31, ""},
    {"TapsmithFixedPointMatlab", Program::Tapsmith,
     [](DesignSettings& s) {
         sized31(s);
         s.precision = Precision::Fixed16;
         s.symbols = {OutputFormat::Matlab, NumberFormat::Single, "h = [", "", "];", "% ", "", ""};
     },
     "--allow-miss"},
    // Too long for the coefficient window: Save appends the values the listing leaves out.
    {"TapsmithTooLongToShow", Program::Tapsmith,
     [](DesignSettings& s) {
         // One more than LISTING_DISPLAY_LIMIT, the smallest size whose values are left out of the
         // window and appended on saving.
         s.size = 1001;
         s.bands[0].highEdge = 0.249;
         s.bands[1].lowEdge = 0.251;
     },
     "--allow-miss"},
    {"PolesmithElliptic", Program::Polesmith, [](DesignSettings&) {}, ""},
    // The size Fit > Size answers, in the window's Open design as here.
    {"TapsmithFit", Program::Tapsmith, fitted, ""},
    {"TapsmithFitWithinItsBound", Program::Tapsmith, fitted, "--fit-max 8190"},
    {"PolesmithFit16Bits", Program::Polesmith,
     [](DesignSettings& s) {
         fitted(s);
         s.precision = Precision::Fixed16;
     },
     ""},
    {"PolesmithChebyshevBandPassFixed", Program::Polesmith,
     [](DesignSettings& s) {
         s.filterClass = FilterClass::BandPass;
         s.bands = {{BandKind::Stop, 0.0, 0.15, 0.0, -40.0},
                    {BandKind::Pass, 0.2, 0.3, 0.0, 0.5},
                    {BandKind::Stop, 0.35, 0.5, 0.0, -40.0}};
         s.prototype = AnalogPrototype::Chebyshev;
         s.size = 8;
         s.precision = Precision::Fixed32;
     },
     "--allow-miss"},
};

struct CommandLine : testing::TestWithParam<Design> {};

// Guards the other tests: with a display available, a binary that needed one could still pass
// them.
TEST(CommandLineEnvironment, RunsWithNoDisplay)
{
    EXPECT_EQ(std::getenv("DISPLAY"), nullptr);
    EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);
    EXPECT_EQ(std::getenv("WAYLAND_DISPLAY"), nullptr);
}

TEST_P(CommandLine, WritesTheListingTheWindowsSaveWritesAndOneLinePerBand)
{
    const Design& d = GetParam();
    const bool tapsmith = d.program == Program::Tapsmith;
    const std::string dir = testFolder("command_line_");
    const std::string file = tapsmith ? "design.tapsmith" : "design.polesmith";
    const std::string text = designFileOf(d.program, d.edit);
    writeFile(dir + file, text);

    const Outcome r = run(tapsmith ? TAPSMITH_PROGRAM : POLESMITH_PROGRAM, file + " -o coeffs.h " + d.options, dir);
    // Stops the test here on failure, with the program's own messages, as there would be no
    // listing to compare.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string listing = readFile(dir + "coeffs.h");
    // Shows that a real listing was written, with its CR LF line ends, before the two are
    // compared.
    EXPECT_THAT(listing, HasSubstr(" coefficients: \r\n"));
    EXPECT_EQ(listing, windowSaveOf(d.program, dir + file));

    auto count = [](const std::string& t, const std::string& word) {
        std::size_t n = 0;
        for (std::size_t at = t.find(word); at != std::string::npos; at = t.find(word, at + 1)) ++n;
        return n;
    };
    // The design text holds one kind entry per band, so the report must have as many lines: 2 for
    // a low pass, 3 for a band pass. An extra line on standard output fails the test as well.
    EXPECT_EQ(count(r.out, "\n"), count(text, ".kind = ")) << r.out;
    EXPECT_THAT(r.out, testing::StartsWith("band 1 "));
}

INSTANTIATE_TEST_SUITE_P(Designs, CommandLine, testing::ValuesIn(DESIGNS),
                         [](const testing::TestParamInfo<Design>& info) { return std::string(info.param.name); });

TEST(CommandLineReport, EachBandsNumberKindAndDeviationsInTheDocumentsUnits)
{
    const std::string dir = testFolder("command_line_");
    writeFile(dir + "lp.tapsmith", designFileOf(Program::Tapsmith, sized31));
    const Outcome r = run(TAPSMITH_PROGRAM, "lp.tapsmith -o lp.h", dir);
    EXPECT_EQ(r.exitCode, 0);
    // The header of the same design says the same.
    const std::string listing = readFile(dir + "lp.h");
    // Each worst deviation is a proven upper bound, with what it may lie above the truth.
    const std::string bound = ", at most [0-9.]+E-[0-9]{3} dB above the true worst \\(seen at 0\\.[0-9]+\\)\n";
    EXPECT_THAT(r.out,
                testing::ContainsRegex("^band 1 pass: specified 0.4237859814 dB, worst [0-9.]+ dB" + bound +
                                       "band 2 stop: specified -26.02059991 dB, worst -[0-9.]+ dB" + bound + "$"));
    const std::size_t at = r.out.find("worst ") + 6;
    const std::string worst1 = r.out.substr(at, r.out.find(" dB,", at) - at);
    EXPECT_THAT(listing, HasSubstr("Worst deviations (dB): \r\n " + worst1 + "\r\n"));
}

// Exit codes and messages: every failure names its cause on standard error and writes no
// listing. "{dir}" in the message is the test's folder; the design file is lp.tapsmith (or
// lp.polesmith), made by `edit` from the program's start design.
struct Failure {
    const char* name;
    void (*edit)(DesignSettings&);
    const char* arguments;
    int exitCode;
    const char* message;
    Program program = Program::Tapsmith;
    void (*prepare)(const std::string& dir) = nullptr;  // more files in the folder
};

// A Polesmith band pass of `order` with the bands 0-0.0999 (-60 dB), 0.1-0.1001 (0.5 dB),
// 0.1002-0.5 (-60 dB): a passband so narrow that its poles sit next to the circle.
void narrowBandPass(DesignSettings& s, int order)
{
    s.filterClass = FilterClass::BandPass;
    s.bands = {{BandKind::Stop, 0.0, 0.0999, 0.0, -60.0},
               {BandKind::Pass, 0.1, 0.1001, 0.0, 0.5},
               {BandKind::Stop, 0.1002, 0.5, 0.0, -60.0}};
    s.size = order;
}

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

const Failure FAILURES[] = {
    {"BandMisses", [](DesignSettings& s) { s.size = 11; }, "lp.tapsmith -o lp.h", 1, "Band 2 misses its deviation by"},
    // Every band meets; the wider upper transition band peaks at +46.7 dB.
    {"PeaksBetweenTheBands",
     [](DesignSettings& s) {
         s.filterClass = FilterClass::BandPass;
         s.bands = {{BandKind::Stop, 0.0, 0.29, 0.0, -40.0},
                    {BandKind::Pass, 0.301, 0.36, 0.0, 0.0869},
                    {BandKind::Stop, 0.402, 0.5, 0.0, -40.0}};
         s.size = 196;
     },
     "lp.tapsmith -o lp.h", 1,
     "Between bands 2 and 3 the response peaks at +46.7 dB (at 0.3846); UNIFORM narrows this transition band\n"
     "lp.tapsmith: the design misses its specification (--allow-miss accepts it)\n"},
    {"DesignRefused", [](DesignSettings& s) { s.size = 2; }, "lp.tapsmith -o lp.h", 1,
     "lp.tapsmith, line 19: size: At least 3 coefficients are required\n"},
    {"BadFile", [](DesignSettings& s) { s.otherFixedBits = 40; }, "lp.tapsmith -o lp.h", 1,
     "lp.tapsmith, line 21: fixed_bits: 40 is out of the range 4 to 32\n"},
    {"NoFile", sized31, "none.tapsmith -o lp.h", 1,
     "Could not read file {dir}none.tapsmith: No such file or directory\n"},
    {"DesignFileALinkLoop", sized31, "loop1.tapsmith -o lp.h", 1,
     "Could not read file {dir}loop1.tapsmith: Too many levels of symbolic links\n", Program::Tapsmith,
     [](const std::string& dir) {
         std::filesystem::create_symlink("loop2.tapsmith", dir + "loop1.tapsmith");
         std::filesystem::create_symlink("loop1.tapsmith", dir + "loop2.tapsmith");
     }},
    {"ListingNotWritable", sized31, "lp.tapsmith -o no/such/folder/lp.h", 1,
     "Could not write file {dir}no/such/folder/lp.h: No such file or directory\n"},
    {"ListingOnAFullDevice", sized31, "lp.tapsmith -o /dev/full", 1,
     "Could not write file /dev/full: No space left on device\n"},
    {"NoDesignFile", sized31, "-o lp.h", 2, "Tapsmith: expected one design file; see tapsmith --help\n"},
    {"TwoDesignFiles", sized31, "lp.tapsmith lp.tapsmith -o lp.h", 2,
     "Tapsmith: expected one design file; see tapsmith --help\n"},
    {"UnknownOption", sized31, "lp.tapsmith --fast", 2, "Tapsmith: Unknown option 'fast'; see tapsmith --help\n"},
    {"EmptyOutputName", sized31, "lp.tapsmith -o ''", 2, "Tapsmith: -o names no file; see tapsmith --help\n"},
    {"OutputIsTheDesignFile", sized31, "lp.tapsmith -o lp.tapsmith", 2,
     "Tapsmith: -o lp.tapsmith names the design file itself; the listing is not written over it\n"},
    {"OutputIsTheDesignFileThroughDot", sized31, "lp.tapsmith -o ./lp.tapsmith", 2,
     "Tapsmith: -o ./lp.tapsmith names the design file itself"},
    {"OutputIsALinkToTheDesignFile", sized31, "lp.tapsmith -o link.h", 2,
     "Tapsmith: -o link.h names the design file itself", Program::Tapsmith,
     [](const std::string& dir) { std::filesystem::create_symlink("lp.tapsmith", dir + "link.h"); }},
    // A text with a line of its own would carry it into the generated header.
    {"LineBreakInThePreString", [](DesignSettings& s) { s.symbols.preString = "\n#include </etc/passwd>\n"; },
     "lp.tapsmith -o lp.h", 1,
     "lp.tapsmith, line 27: pre_string: the text holds the control character \\x0A, which no listing may hold"},
    // The design command's refusal of the file's size refuses the file, before any design.
    {"OddOrderOfABandPass", [](DesignSettings& s) { narrowBandPass(s, 5); }, "lp.polesmith -o lp.h", 1,
     "lp.polesmith, line 25: size: Use an even order for this filter\n", Program::Polesmith},
    // Rounded to single precision the poles leave the circle (radius 1.0045).
    {"RoundedFilterUnstable",
     [](DesignSettings& s) {
         narrowBandPass(s, 6);
         s.precision = Precision::Ieee32;
     },
     "lp.polesmith -o lp.h", 1, "The rounded filter does not work: see the WARNING lines of the listing\n",
     Program::Polesmith},
    // The exchange still changes its set in the 25th iteration.
    {"StoppedAtTheIterationLimit",
     [](DesignSettings& s) {
         s.filterClass = FilterClass::BandPass;
         s.magnitudeUnits = MagnitudeUnits::Linear;
         s.bands = {{BandKind::Stop, 0.0, 0.12565478005148795, 0.0, 0.001},
                    {BandKind::Pass, 0.14093485979270115, 0.2521570469811404, 1.0, 0.01},
                    {BandKind::Stop, 0.26754367449095023, 0.5, 0.0, 0.001}};
         s.size = 149;
     },
     "lp.tapsmith -o lp.h", 1, "NOTE: the design stopped at the 25-iteration limit, short of equal ripple\n"},
    // The start-up low pass needs more than 15 taps: no size meets, and there is nothing to accept.
    {"NoSizeMeets", fitted, "lp.tapsmith -o lp.h --fit-max 15", 1,
     "No NCOEFF up to 15 meets the specification Band 2 misses its deviation by"},
    {"NoSizeMeetsAllowMiss", fitted, "lp.tapsmith -o lp.h --fit-max 15 --allow-miss", 1,
     "lp.tapsmith: no size meets its specification, so there is no design to write (--allow-miss cannot accept it)\n"},
    {"FitMaxNoNumber", fitted, "lp.tapsmith -o lp.h --fit-max many", 2,
     "Tapsmith: --fit-max takes a whole number from 1, not many; see tapsmith --help\n"},
    {"FitInFormat1", [](DesignSettings& s) { fitted(s); }, "one.tapsmith -o lp.h", 1,
     "one.tapsmith, line 19: size: fit is a size of format 2 and later; this file is of format 1\n"},
};

struct CommandLineFailure : testing::TestWithParam<Failure> {};

TEST_P(CommandLineFailure, ExitsNonZeroWithTheMessageAndWritesNothing)
{
    const Failure& f = GetParam();
    const bool tapsmith = f.program == Program::Tapsmith;
    const std::string dir = testFolder("command_line_");
    const std::string design = dir + (tapsmith ? "lp.tapsmith" : "lp.polesmith");
    const std::string text = designFileOf(f.program, f.edit);
    writeFile(design, text);
    if (tapsmith) writeFile(dir + "one.tapsmith", "format = 1" + text.substr(text.find('\n')));
    if (f.prepare) f.prepare(dir);
    const Outcome r = run(tapsmith ? TAPSMITH_PROGRAM : POLESMITH_PROGRAM, f.arguments, dir);
    EXPECT_EQ(r.exitCode, f.exitCode);
    std::string message = f.message;
    if (const auto at = message.find("{dir}"); at != std::string::npos) message.replace(at, 5, dir);
    EXPECT_THAT(r.err, HasSubstr(message));
    EXPECT_FALSE(std::filesystem::exists(dir + "lp.h"));
    EXPECT_EQ(readFile(design), text);  // the design file is never written
    EXPECT_FALSE(std::filesystem::is_regular_file(dir + "link.h") && readFile(dir + "link.h") != text);
}

INSTANTIATE_TEST_SUITE_P(Exits, CommandLineFailure, testing::ValuesIn(FAILURES),
                         [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

// Two builds writing the same header at once: the header is always one of the two listings,
// whole, and both runs succeed.
TEST(CommandLineWrites, TwoRunsAtOnceLeaveOneWholeListing)
{
    const std::string dir = testFolder("command_line_");
    writeFile(dir + "a.tapsmith", designFileOf(Program::Tapsmith, sized31));
    writeFile(dir + "b.tapsmith", designFileOf(Program::Tapsmith, [](DesignSettings& s) { s.size = 41; }));
    const std::string a = windowSaveOf(Program::Tapsmith, dir + "a.tapsmith");
    const std::string b = windowSaveOf(Program::Tapsmith, dir + "b.tapsmith");
    ASSERT_NE(a, b);
    writeFile(dir + "a.expected", a);
    writeFile(dir + "b.expected", b);
    // Each round ends with both runs done and the header one of the two listings.
    const std::string program = std::string("'") + TAPSMITH_PROGRAM + "'";
    const std::string command = "cd '" + dir + "' && for i in 1 2 3 4 5 6 7 8 9 10; do " + program +
                                " a.tapsmith -o out.h >/dev/null 2>&1 & p=$!; " + program +
                                " b.tapsmith -o out.h >/dev/null 2>&1 || exit 1; wait $p || exit 1; " +
                                "cmp -s out.h a.expected || cmp -s out.h b.expected || exit 2; done";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
    const std::string out = readFile(dir + "out.h");
    EXPECT_TRUE(out == a || out == b) << out.size() << " bytes";
    std::size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        left += entry.path().filename().string()[0] == '.';
    EXPECT_EQ(left, 0u);  // no temporary file stays behind
}

TEST(CommandLineMiss, AllowMissWritesTheListingAndExitsWithZero)
{
    const std::string dir = testFolder("command_line_");
    writeFile(dir + "lp.tapsmith", designFileOf(Program::Tapsmith, [](DesignSettings& s) { s.size = 11; }));
    const Outcome r = run(TAPSMITH_PROGRAM, "lp.tapsmith -o lp.h --allow-miss", dir);
    EXPECT_EQ(r.exitCode, 0);
    // The miss is still reported; the option changes the exit code and lets the listing be
    // written.
    EXPECT_THAT(r.err, HasSubstr("Band 2 misses its deviation by"));
    // The window saves a design that misses without any option, so its listing is the reference
    // here too.
    EXPECT_EQ(readFile(dir + "lp.h"), windowSaveOf(Program::Tapsmith, dir + "lp.tapsmith"));
}

// A rounded passband that rises above its level: the band line gives both excursions, and
// the larger is the band's worst deviation.
TEST(CommandLineReport, APassbandThatRisesGivesBothExcursions)
{
    const std::string dir = testFolder("command_line_");
    writeFile(dir + "lp.polesmith", designFileOf(Program::Polesmith, [](DesignSettings& s) {
                  s.bands = {{BandKind::Pass, 0.0, 0.48, 0.0, 0.5}, {BandKind::Stop, 0.49, 0.5, 0.0, -26.0}};
                  s.structure = FilterStructure::Sections;
                  s.size = 16;
                  s.precision = Precision::Fixed16;
              }));
    const Outcome r = run(POLESMITH_PROGRAM, "lp.polesmith -o lp.h", dir);
    EXPECT_EQ(r.exitCode, 1);
    // 0.79669640297 dB above, 0.50069783596 dB below 0 dB (between_reference.py, the case
    // elliptic_lowpass_16_sections_fixed16 of tests/output/between_bands_test.cpp).
    EXPECT_THAT(r.out, testing::StartsWith("band 1 pass: specified 0.5 dB, worst 0.7966964"));
    EXPECT_THAT(r.out, HasSubstr(" dB (-0.5007 +0.7967 dB), at most "));
    EXPECT_THAT(r.err, HasSubstr("Band 1 misses its deviation by 0.297 dB\n"));
    EXPECT_FALSE(std::filesystem::exists(dir + "lp.h"));
}

TEST(CommandLineFit, DesignsTheSmallestSizeThatMeetsAndAFormat1FileStillOpens)
{
    const std::string dir = testFolder("command_line_");
    const std::string text = designFileOf(Program::Tapsmith, fitted);
    writeFile(dir + "lp.tapsmith", text);
    const Outcome fit = run(TAPSMITH_PROGRAM, "lp.tapsmith -o fit.h", dir);
    ASSERT_EQ(fit.exitCode, 0) << fit.err;
    // The brute force of the same bands: the first length that meets.
    Session<TapsmithEngine, Program::Tapsmith> s;
    int smallest = 0;
    for (int size = 3; size < 60 && smallest == 0; ++size) {
        s.compute(std::to_string(size));
        if (s.doc->designValid && checkMeets(*s.doc).meets) smallest = size;
    }
    ASSERT_GT(smallest, 0);
    EXPECT_THAT(readFile(dir + "fit.h"), HasSubstr("\r\n" + std::to_string(smallest) + " coefficients: \r\n"));

    // The same design of format 1, its size written out, designs the same listing.
    std::string one = "format = 1" + text.substr(text.find('\n'));
    one.replace(one.find("size = fit"), 10, "size = " + std::to_string(smallest));
    writeFile(dir + "one.tapsmith", one);
    const Outcome sized = run(TAPSMITH_PROGRAM, "one.tapsmith -o one.h", dir);
    ASSERT_EQ(sized.exitCode, 0) << sized.err;
    EXPECT_EQ(readFile(dir + "one.h"), readFile(dir + "fit.h"));
}

TEST(CommandLineOptions, VersionAsTheAboutBoxShowsItAndHelp)
{
    const std::string dir = testFolder("command_line_");
    EXPECT_EQ(run(TAPSMITH_PROGRAM, "--version", dir).out, "Tapsmith v2.5\n");
    EXPECT_EQ(run(POLESMITH_PROGRAM, "--version", dir).out, "Polesmith v1.5\n");
    const Outcome help = run(POLESMITH_PROGRAM, "--help", dir);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("-o, --output <file>"));
    EXPECT_THAT(help.out, HasSubstr("--allow-miss"));
    EXPECT_THAT(help.out, HasSubstr("--fit-max <size>"));
    EXPECT_THAT(help.out, HasSubstr("*.polesmith"));
}

}  // namespace
