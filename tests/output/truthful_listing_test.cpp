// What a saved listing holds is the filter that was designed: Save appends the designed
// values, however the size box and the settings changed since; fixed-point values are
// the fractions the target stores; and a rounded filter that does not work says so.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/band_editing.h"
#include "app/file_commands.h"
#include "app/plot/plot_geometry.h"
#include "document/quantize.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/case_names.h"
#include "support/program_session.h"

namespace {

using testing::IsEmpty;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value lines of a listing's text after the given line, up to the Post string line:
// each parsed as a C compiler would read it (strtod), with its delimiter.
struct ValueLines {
    std::vector<double> values;
    std::vector<std::string> delimiters;
    std::string end;  // the line after the last value
};

ValueLines readValueLines(const std::string& text, std::size_t from)
{
    ValueLines v;
    std::istringstream in(text.substr(from));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        char* end = nullptr;
        const double x = std::strtod(line.c_str(), &end);
        if (end == line.c_str()) {
            v.end = line;
            break;
        }
        v.values.push_back(x);
        v.delimiters.emplace_back(end);
    }
    return v;
}

struct SavedValues : ProgramSession<TapsmithEngine, Program::Tapsmith> {
    std::string path = testing::TempDir() + "truthful_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    void TearDown() override { std::remove(path.c_str()); }

    // A low pass with a transition of 0.002: a long design that converges.
    void narrowTransition()
    {
        doc->spec.bands[0].highEdge = 0.2;
        doc->spec.bands[1].lowEdge = 0.202;
    }
    void designLong(const char* size)
    {
        narrowTransition();
        ui.answers = {MessageAnswer::Ok};  // "Are you sure?"
        ASSERT_THAT(compute(size), testing::ElementsAre(testing::HasSubstr("Are you sure?")));
        ASSERT_TRUE(doc->designValid);
        ASSERT_TRUE(doc->tooManyToShow);
    }
    // Saves, and returns the values appended after the window's text.
    ValueLines save()
    {
        ui.dialogChoice = std::make_pair(path, std::string("saved.txt"));
        EXPECT_TRUE(saveListing(cycle));
        const std::string file = readFile(path);
        EXPECT_EQ(file.substr(0, ui.listing.size()), ui.listing);
        return readValueLines(file, ui.listing.size());
    }
    void expectDesignedValues(const ValueLines& saved, int count)
    {
        ASSERT_EQ(saved.values.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // The Double format's 16 significant digits.
            const double v = doc->designed.numerator[i];
            ASSERT_NEAR(saved.values[i], v, 5e-16 * std::fabs(v)) << i;
            ASSERT_EQ(saved.delimiters[i], i + 1 < count ? "," : "") << i;
        }
        EXPECT_EQ(saved.end, "};");
    }
};

TEST_F(SavedValues, AnEstimateAfterTheDesignChangesNothingSaved)
{
    designLong("1001");
    // A drag step with the automatic estimate on writes a new size into the box.
    doc->spec.bands[1].lowEdge = 0.21;
    cycle.dragStepped();
    ASSERT_NE(doc->requestedSize, 1001);
    expectDesignedValues(save(), 1001);
}

TEST_F(SavedValues, ALongerRequestCancelledAtTheQuestionChangesNothingSaved)
{
    designLong("1024");
    ui.answers = {MessageAnswer::Cancel};
    compute("2000");
    ASSERT_EQ(doc->requestedSize, 2000);  // kept, as the size check keeps it
    expectDesignedValues(save(), 1024);
}

TEST_F(SavedValues, APrecisionChosenAfterTheDesignChangesNothingSaved)
{
    designLong("1001");
    doc->precision = Precision::Fixed16;
    doc->symbols.numberFormat = NumberFormat::Single;
    doc->symbols.delimiter = ";";
    doc->symbols.postString = "END";
    expectDesignedValues(save(), 1001);
}

// Full-scale fixed point: k 2^(1-n) / g times g is often not k 2^(1-n) in doubles; the
// listing writes the fraction itself. 0.125 maps to 52.92 at 8 bits, so to k = 53.
TEST(FixedPointListing, ValuesAreTheFractionsTheTargetStores)
{
    auto doc = createDocument(Program::Tapsmith);
    doc->designed.count = 2;
    doc->designed.numerator[0] = 0.3;
    doc->designed.numerator[1] = 0.125;
    doc->precision = Precision::Fixed8;
    doc->scaling = FixedScaling::FullScale;
    quantizeCoefficients(*doc);
    buildCoefficientListing(*doc);
    const std::string& pre = doc->symbols.preString;
    const ValueLines v = readValueLines(doc->listingBuffer, doc->listingBuffer.find(pre) + pre.size() + 2);
    ASSERT_EQ(v.values.size(), 2u);
    EXPECT_EQ(v.values[0], 127.0 / 128.0);
    EXPECT_EQ(v.values[1], 53.0 / 128.0);
    EXPECT_NE(doc->listingBuffer.find("4.140625000000000E-001\r\n"), std::string::npos);
}

struct FixedCase {
    Program program;
    Precision precision;
    int otherBits;
    FixedScaling scaling;
    NumberFormat format;
};

void PrintTo(const FixedCase& c, std::ostream* os)
{
    *os << nameOf(c.program) << ' ' << nameOf(c.precision) << " (other bits " << c.otherBits << ") "
        << nameOf(c.scaling) << ' ' << nameOf(c.format);
}

// Tapsmith_Fixed16_FullScale_Double; the other fixed precision with its bits: FixedOther17.
std::string fixedCaseName(const testing::TestParamInfo<FixedCase>& info)
{
    const FixedCase& c = info.param;
    std::string precision = nameOf(c.precision);
    if (c.precision == Precision::FixedOther) precision += std::to_string(c.otherBits);
    return std::string(nameOf(c.program)) + "_" + precision + "_" + nameOf(c.scaling) + "_" + nameOf(c.format);
}

class FixedPointDesigns : public testing::TestWithParam<FixedCase> {};

// Every value of a designed listing, read back as a C compiler reads it, is k 2^(1-n):
// exactly with the Double format up to 17 bits, and rounding to k at any length; with
// the Single format rounding to k up to 28 bits.
TEST_P(FixedPointDesigns, ReadBackGivesTheTargetsIntegers)
{
    const FixedCase c = GetParam();
    auto doc = createDocument(c.program);
    FakePlatform ui;
    TapsmithEngine fir;
    PolesmithEngine iir;
    DesignCycle cycle(*doc, ui, c.program == Program::Tapsmith ? static_cast<DesignEngine&>(fir) : iir,
                      buildCoefficientListing);
    ui.cycle = &cycle;
    cycle.send(CmdStartupReset);
    doc->precision = c.precision;
    doc->otherFixedBits = c.otherBits;
    doc->scaling = c.scaling;
    doc->symbols.numberFormat = c.format;
    ui.typeSizeBox(c.program == Program::Tapsmith ? "41" : "6");
    cycle.send(CmdCompute);
    ASSERT_TRUE(doc->designValid);
    const DesignedFilter& d = doc->designed;
    const int n = d.fixedBits;
    ASSERT_GT(n, 0);

    std::vector<double> steps(d.numeratorSteps.begin(), d.numeratorSteps.begin() + d.count);
    if (d.isIir()) steps.insert(steps.end(), d.denominatorSteps.begin(), d.denominatorSteps.begin() + d.count);
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string path = testing::TempDir() + "fixed_point_" + name + ".txt";
    ui.dialogChoice = std::make_pair(path, std::string("fixed.txt"));
    ASSERT_TRUE(saveListing(cycle));
    const std::string saved = readFile(path);
    std::remove(path.c_str());
    std::vector<double> listed;
    for (std::size_t at = 0; (at = saved.find(" = ", at)) != std::string::npos;) {
        at = saved.find("\r\n", at) + 2;
        const ValueLines v = readValueLines(saved, at);
        listed.insert(listed.end(), v.values.begin(), v.values.end());
    }
    ASSERT_EQ(listed.size(), steps.size());
    const bool single = c.format == NumberFormat::Single;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const double scaled = std::ldexp(listed[i], n - 1);
        EXPECT_EQ(std::round(scaled), steps[i]) << i;
        if (!single && n <= 17) {
            EXPECT_EQ(scaled, steps[i]) << i;
            // A target that truncates, as (int)(c * 2^(n-1)) does, gets k too.
            EXPECT_EQ(std::trunc(scaled), steps[i]) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, FixedPointDesigns,
    testing::Values(
        FixedCase{Program::Tapsmith, Precision::Fixed16, 8, FixedScaling::FullScale, NumberFormat::Double},
        FixedCase{Program::Tapsmith, Precision::FixedOther, 17, FixedScaling::FullScale, NumberFormat::Double},
        FixedCase{Program::Tapsmith, Precision::Fixed32, 8, FixedScaling::FullScale, NumberFormat::Double},
        FixedCase{Program::Tapsmith, Precision::FixedOther, 28, FixedScaling::FullScale, NumberFormat::Single},
        FixedCase{Program::Tapsmith, Precision::Fixed8, 8, FixedScaling::UnityGain, NumberFormat::Double},
        FixedCase{Program::Polesmith, Precision::Fixed16, 8, FixedScaling::FullScale, NumberFormat::Double},
        FixedCase{Program::Polesmith, Precision::FixedOther, 13, FixedScaling::FullScale, NumberFormat::Single},
        FixedCase{Program::Polesmith, Precision::Fixed32, 8, FixedScaling::FullScale, NumberFormat::Double}),
    fixedCaseName);

}  // namespace

namespace {

// The header lines from "Target precision" on, up to the blank line after them.
std::vector<std::string> precisionLines(const std::string& listing)
{
    std::vector<std::string> lines;
    std::istringstream in(listing.substr(listing.find("Target precision: ")));
    std::string line;
    while (std::getline(in, line) && line.size() > 2) lines.push_back(line);
    return lines;
}

struct BrokenPolesmith : ProgramSession<PolesmithEngine, Program::Polesmith> {};

// The start-up elliptic low pass at order 12 rounded to 16 bits has a pole outside the
// unit circle; the listing says so and the plot's reports are no longer current.
TEST_F(BrokenPolesmith, UnstableRoundedFilterIsNamedInTheListing)
{
    doc->precision = Precision::Fixed16;
    ASSERT_THAT(compute("12"), IsEmpty());
    EXPECT_THAT(precisionLines(ui.listing),
                testing::ElementsAre("Target precision: fixed point 16 bits \r",
                                     "WARNING: the rounded filter is unstable (largest pole radius 1.0116)\r"));
    EXPECT_EQ(roundingWarningLine(doc->designed), "WARNING: unstable, pole radius 1.0116");

    // The same design in double precision works and lists no warning.
    doc->precision = Precision::Ieee64;
    ASSERT_THAT(compute("12"), IsEmpty());
    EXPECT_THAT(precisionLines(ui.listing), testing::ElementsAre("Target precision: IEEE 754 64 bits \r"));
    EXPECT_EQ(roundingWarningLine(doc->designed), "");
}

// A narrow Butterworth low pass: at 8 bits every numerator value rounds to zero while
// the denominator stays stable.
TEST_F(BrokenPolesmith, NumeratorRoundedToZeroIsNamedInTheListing)
{
    doc->prototype = AnalogPrototype::Butterworth;
    doc->spec.bands[0].highEdge = 0.05;
    doc->spec.bands[1].lowEdge = 0.075;
    doc->precision = Precision::Fixed8;
    ASSERT_THAT(compute("4"), IsEmpty());
    EXPECT_THAT(precisionLines(ui.listing), testing::ElementsAre("Target precision: fixed point 8 bits \r",
                                                                 "WARNING: the rounded numerator is all zero\r"));
    EXPECT_EQ(roundingWarningLine(doc->designed), "WARNING: numerator all zero");
}

struct BrokenTapsmith : ProgramSession<TapsmithEngine, Program::Tapsmith> {};

// Unity gain lets the centre tap of an all-pass reach 1.0: k = 32768 at 16 bits, which a
// 16-bit word would wrap to -32768.
TEST_F(BrokenTapsmith, ValueOutsideTheWordIsNamedInTheListing)
{
    selectFilterClass(cycle, FilterClass::Other, OtherClassChoice{1, FirstBand::Pass});
    doc->precision = Precision::Fixed16;
    ASSERT_THAT(compute("11"), IsEmpty());
    EXPECT_THAT(
        precisionLines(ui.listing),
        testing::ElementsAre("Target precision: fixed point 16 bits, unnormalized \r",
                             "WARNING: coefficient 6 does not fit 16 bits at unity gain (k = 32768, largest 32767)\r"));
    EXPECT_EQ(roundingWarningLine(doc->designed), "WARNING: coefficient 6 does not fit 16 bits");

    // At full scale the same filter fits.
    doc->scaling = FixedScaling::FullScale;
    ASSERT_THAT(compute("11"), IsEmpty());
    EXPECT_EQ(precisionLines(ui.listing).size(), 1u);
}

}  // namespace
