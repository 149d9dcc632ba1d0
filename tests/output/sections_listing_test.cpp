// The listings of a cascade of second-order sections: the C/C++ rows compile as C99 and,
// run as the df1 biquad routine runs them (a1 and a2 negated, the sum shifted by the
// section's shift in fixed point), give the cascade's own impulse response; the MATLAB
// matrix holds the sections' values with a0 = 1 and the gain; the free form one section
// a line between the user's symbols.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "output/listing.h"
#include "programs/polesmith/iir_driver.h"
#include "support/program_session.h"

namespace {

using testing::HasSubstr;
using testing::IsEmpty;

// Both the reference computation and the generated C loop run for this many samples, so the two
// responses can be compared index by index.
constexpr int IMPULSE_SAMPLES = 40;

struct SectionsListing : ProgramSession<PolesmithEngine, Program::Polesmith> {
    // Designs the start-up low pass at `order` as sections in `precision` for `target`,
    // with the target's preset symbols.
    void design(int order, Precision precision, OutputFormat target)
    {
        // Structure, symbols and precision are all chosen before compute, so the design and
        // listing that follow reflect them. The preset is applied to a copy of the current symbols
        // and then handed over as a whole. A failed ASSERT here leaves only this helper, not the
        // test that called it.
        chooseStructure(cycle, FilterStructure::Sections);
        OutputSymbols symbols = doc->symbols;
        applyTargetPreset(symbols, doc->traits(), target);
        chooseOutputSymbols(cycle, symbols);
        choosePrecision(cycle, precision);
        ASSERT_THAT(compute(std::to_string(order)), IsEmpty());
        ASSERT_FALSE(doc->designed.sections.empty());
    }

    // The cascade's impulse response from the sections as designed.
    std::vector<double> impulseResponse() const
    {
        // Four delays per section, all zero at the start: the filter is at rest when the impulse
        // arrives.
        std::vector<std::array<double, 4>> state(doc->designed.sections.size(), {0.0, 0.0, 0.0, 0.0});
        std::vector<double> h;
        for (int n = 0; n < IMPULSE_SAMPLES; ++n) {
            // Starts as the unit impulse, then carries each section's output into the next; after
            // the inner loop it is the cascade's output.
            double x = n == 0 ? 1.0 : 0.0;
            for (size_t k = 0; k < state.size(); ++k) {
                const DesignedSection& s = doc->designed.sections[k];
                auto& z = state[k];  // x[n-1], x[n-2], y[n-1], y[n-2]
                // There is no division by a[0], so this relies on sections normalized to a0 = 1.
                // The feedback terms are subtracted because the designed a1 and a2 keep their own
                // sign, unlike those in the C rows.
                const double y = s.b[0] * x + s.b[1] * z[0] + s.b[2] * z[1] - s.a[1] * z[2] - s.a[2] * z[3];
                // The braced list is built from the old values before it is assigned, so the
                // delays need no particular shifting order.
                z = {x, z[0], y, z[2]};
                x = y;
            }
            h.push_back(x);
        }
        return h;
    }
};

bool haveGcc() { return std::system("gcc --version > /dev/null 2>&1") == 0; }

// A C99 program around the listing: the df1 routine over the rows, printing the impulse
// response. Returns the printed samples; empty when it does not compile or run.
std::vector<double> runListingInC(const std::string& listing, bool fixed, const std::string& name)
{
    const std::string dir = testing::TempDir();
    const std::string source = dir + name + ".c";
    const std::string program = dir + name;
    const std::string output = dir + name + ".txt";
    // Binary mode keeps the listing's \r\n line ends exactly as they were written.
    std::ofstream c(source, std::ios::binary);
    // The listing uses coeff_t and ncoeff_t without defining them, so the typedefs must come
    // before it. With coeff_t as double, fixed-point rows also run without further rounding.
    c << "typedef double coeff_t;\ntypedef int ncoeff_t;\n" << listing << "\n#include <stdio.h>\n";
    // The state array holds up to 12 sections; the largest case, order 12, needs 6. All five
    // products are added, since the rows hold a1 and a2 negated. In fixed point the sum is
    // multiplied by 2^shift, so a shift of 1 doubles it. The delays move oldest first, and %.17g
    // lets each double survive the trip through text.
    c << "int main(void)\n{\n    double state[12][4] = {{0.0}};\n    int n, i;\n"
         "    for (n = 0; n < "
      << IMPULSE_SAMPLES
      << "; ++n) {\n"
         "        double x = n == 0 ? 1.0 : 0.0;\n"
         "        for (i = 0; i < nsections; ++i) {\n"
         "            double *z = state[i];\n"
      << (fixed ? "            double scale = (double)(1L << shift[i]);\n" : "            double scale = 1.0;\n")
      << "            double y = scale * (sos[i][0] * x + sos[i][1] * z[0] + sos[i][2] * z[1] + sos[i][3] * z[2] + "
         "sos[i][4] * z[3]);\n"
         "            z[1] = z[0]; z[0] = x; z[3] = z[2]; z[2] = y; x = y;\n"
         "        }\n"
         "        printf(\"%.17g\\n\", x);\n"
         "    }\n    return 0;\n}\n";
    // Flushes the source to disk before gcc reads it.
    c.close();
    // With -Werror and -pedantic, a mere warning about the listing fails the test; the messages go
    // to a file that is quoted in the failure.
    const std::string compile = "gcc -std=c99 -Wall -Wextra -pedantic -Werror -o " + program + " " + source + " 2> " +
                                output + ".err";
    if (std::system(compile.c_str()) != 0) {
        std::ifstream err(output + ".err");
        ADD_FAILURE() << "gcc refused the listing:\n" << std::string(std::istreambuf_iterator<char>(err), {});
        return {};
    }
    // A program that exits with an error gives no samples, which the caller's size check turns
    // into a failure.
    if (std::system((program + " > " + output).c_str()) != 0) return {};
    std::ifstream in(output);
    std::vector<double> samples;
    for (double v = 0.0; in >> v;) samples.push_back(v);
    return samples;
}

struct ListingCase {
    int order;
    Precision precision;
};

// Serves as the test name suffix, so it must be unique per case and hold only letters, digits and
// underscores, as in Order5_Double.
std::string listingCaseName(const ListingCase& c)
{
    return "Order" + std::to_string(c.order) + (c.precision == Precision::Ieee64 ? "_Double" : "_Fixed16");
}

void PrintTo(const ListingCase& c, std::ostream* os) { *os << listingCaseName(c); }

class CListing : public SectionsListing, public testing::WithParamInterface<ListingCase> {};

TEST_P(CListing, CompilesAsC99AndRunsAsTheCascade)
{
    if (!haveGcc()) GTEST_SKIP() << "no gcc";
    const ListingCase c = GetParam();
    design(c.order, c.precision, OutputFormat::CCompiler);
    const bool fixed = doc->designed.fixedBits > 0;
    const std::string& listing = ui.listing;
    // Each section covers two orders and an odd order needs one more: 5 gives 3, 8 gives 4, 12
    // gives 6.
    EXPECT_THAT(listing, HasSubstr("ncoeff_t nsections = " + std::to_string((c.order + 1) / 2) + ";\r\n"));
    EXPECT_THAT(listing, HasSubstr("coeff_t sos[ ][5] = {\r\n"));
    EXPECT_THAT(listing, HasSubstr("a1 and a2 negated as arm_biquad_cascade_df1"));
    // The shift table must appear in fixed point and be absent otherwise.
    EXPECT_EQ(listing.find("ncoeff_t shift[ ]") != std::string::npos, fixed);
    const std::vector<double> want = impulseResponse();
    const std::vector<double> got =
        runListingInC(listing, fixed, "sections_" + std::to_string(c.order) + (fixed ? "_fixed" : "_double"));
    // Stops here on an empty or short result, because the loop below indexes both vectors.
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < want.size(); ++n) EXPECT_NEAR(got[n], want[n], 1e-13) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P(SectionsListing, CListing,
                         testing::Values(ListingCase{5, Precision::Ieee64}, ListingCase{8, Precision::Ieee64},
                                         ListingCase{5, Precision::Fixed16}, ListingCase{12, Precision::Fixed16}),
                         [](const testing::TestParamInfo<ListingCase>& info) { return listingCaseName(info.param); });

// The lines of the listing after the one that starts with `first`, up to (without) the one
// that starts with `last`.
std::vector<std::string> linesBetween(const std::string& listing, const std::string& first, const std::string& last)
{
    std::vector<std::string> lines;
    std::istringstream in(listing);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // getline splits at \n only, so the \r of the Windows line end is still there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The end is tested before a line is stored and the start after, which keeps both marker
        // lines out. Without a start marker the result is empty; without an end marker it runs to
        // the end of the listing.
        if (inside && line.rfind(last, 0) == 0) break;
        if (inside) lines.push_back(line);
        if (line.rfind(first, 0) == 0) inside = true;
    }
    return lines;
}

std::vector<double> numbersOf(std::string line)
{
    // Separators become spaces in the function's own copy, so "1,2;" reads as 1 and 2. Reading
    // stops at the first text that is not a number.
    for (char& ch : line)
        if (ch == ',' || ch == ';') ch = ' ';
    std::istringstream in(line);
    std::vector<double> v;
    for (double x = 0.0; in >> x;) v.push_back(x);
    return v;
}

TEST_F(SectionsListing, MatlabMatrixHoldsEachSectionWithUnitA0AndTheGain)
{
    for (Precision p : {Precision::Ieee64, Precision::Fixed16}) {
        design(7, p, OutputFormat::Matlab);
        const std::vector<std::string> rows = linesBetween(ui.listing, "sos = [", "];");
        const auto& sections = doc->designed.sections;
        ASSERT_EQ(rows.size(), sections.size());
        for (size_t k = 0; k < rows.size(); ++k) {
            const std::vector<double> v = numbersOf(rows[k]);
            ASSERT_EQ(v.size(), 6u) << rows[k];
            EXPECT_EQ(v[3], 1.0);
            const std::array<double, 6> want{sections[k].b[0], sections[k].b[1], sections[k].b[2],
                                             sections[k].a[0], sections[k].a[1], sections[k].a[2]};
            // The tolerance is relative, so a zero coefficient must be listed as exactly zero.
            // Here a1 and a2 keep their designed sign.
            for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], want[i], 1e-15 * std::fabs(want[i])) << rows[k];
        }
        // A gain of 1 means the sections themselves carry the filter's whole scale.
        EXPECT_THAT(ui.listing, HasSubstr("];\r\ng = 1;\r\n"));
        EXPECT_THAT(ui.listing, HasSubstr("sos2tf(sos, g)"));
        EXPECT_EQ(ui.listing.find("ncoeff"), std::string::npos);
    }
}

TEST_F(SectionsListing, FreeFormWritesOneSectionALineBetweenTheUsersSymbols)
{
    design(6, Precision::Ieee64, OutputFormat::OtherFormat);
    OutputSymbols symbols = doc->symbols;
    symbols.preString = "BEGIN";
    symbols.postString = "END";
    symbols.delimiter = ";";
    chooseOutputSymbols(cycle, symbols);
    // Computes again so that the listing read below is written with the new symbols.
    ASSERT_THAT(compute("6"), IsEmpty());
    const std::vector<std::string> rows = linesBetween(ui.listing, "BEGIN", "END");
    ASSERT_EQ(rows.size(), 3u);
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(numbersOf(rows[k]).size(), 6u) << rows[k];
        // The delimiter stands between sections: rows 0 and 1 end with it, row 2 does not.
        EXPECT_EQ(rows[k].back() == ';', k + 1 < rows.size()) << rows[k];
    }
    EXPECT_THAT(ui.listing, HasSubstr("3 second-order sections"));
}

// The sections' part of the listing of a 3rd-order Butterworth low pass (one second- and
// one first-order section), byte for byte for each target: no fixed-point lines in floating
// point, a first-order section's -a2 written as +0, no delimiter after the last C row or
// the last shift.
struct SectionsBodyCase {
    const char* name;
    OutputFormat target;
    Precision precision;
    const char* body;
};

void PrintTo(const SectionsBodyCase& c, std::ostream* os) { *os << c.name; }

class SectionsBody : public SectionsListing, public testing::WithParamInterface<SectionsBodyCase> {};

// The listing from the line that counts the sections to its end.
std::string bodyOf(const std::string& listing)
{
    const std::size_t count = listing.find("2 second-order sections");
    if (count == std::string::npos) return listing;
    return listing.substr(listing.rfind("\r\n", count) + 2);
}

TEST_P(SectionsBody, IsTheGoldenText)
{
    const SectionsBodyCase& c = GetParam();
    doc->spec.bands[0].highEdge = 0.2;
    cycle.choosePrototype(AnalogPrototype::Butterworth);
    design(3, c.precision, c.target);
    EXPECT_EQ(bodyOf(ui.listing), c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SectionsBody,
    testing::Values(
        SectionsBodyCase{
            "CDouble", OutputFormat::CCompiler, Precision::Ieee64,
            "2 second-order sections, applied first to last: \r\n"
            " each row {b0, b1, b2, -a1, -a2} is the section \r\n"
            " y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2], \r\n"
            " a1 and a2 negated as arm_biquad_cascade_df1 (CMSIS-DSP) takes them \r\n"
            "*/\r\n"
            "ncoeff_t nsections = 2;\r\n"
            "coeff_t sos[ ][5] = {\r\n"
            "{4.208077798377319E-001, 4.208077798377319E-001, 0.000000000000000E+000, 1.583844403245363E-001, 0.000000000000000E+000},\r\n"
            "{2.341476694226560E-001, 4.682953388453120E-001, 2.341476694226560E-001, 4.188560844817663E-001, -3.554467621723904E-001}\r\n"
            "};\r\n"},
        SectionsBodyCase{
            "CFixed16", OutputFormat::CCompiler, Precision::Fixed16,
            "2 second-order sections, applied first to last: \r\n"
            " each row {b0, b1, b2, -a1, -a2} is the section \r\n"
            " y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2], \r\n"
            " a1 and a2 negated as arm_biquad_cascade_df1 (CMSIS-DSP) takes them \r\n"
            " fixed point: row i holds the section divided by 2^shift[i] (a0 = 1 \r\n"
            " stored as 2^-shift[i]); shift the sum left by shift[i] bits \r\n"
            "*/\r\n"
            "ncoeff_t nsections = 2;\r\n"
            "coeff_t sos[ ][5] = {\r\n"
            "{2.104187011718750E-001, 2.104187011718750E-001, 0.000000000000000E+000, 7.919311523437500E-002, 0.000000000000000E+000},\r\n"
            "{1.170654296875000E-001, 2.341613769531250E-001, 1.170654296875000E-001, 2.094421386718750E-001, -1.777343750000000E-001}\r\n"
            "};\r\n"
            "ncoeff_t shift[ ] = {1, 1};\r\n"},
        SectionsBodyCase{
            "MatlabDouble", OutputFormat::Matlab, Precision::Ieee64,
            "% 2 second-order sections, applied first to last: \r\n"
            "%  each row [b0 b1 b2 1 a1 a2] is the section \r\n"
            "%  (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2): \r\n"
            "%  y = sosfilt(sos, x) * g; [b, a] = sos2tf(sos, g) \r\n"
            "sos = [\r\n"
            "4.208077798377319E-001 4.208077798377319E-001 0.000000000000000E+000 1.000000000000000E+000 -1.583844403245363E-001 0.000000000000000E+000;\r\n"
            "2.341476694226560E-001 4.682953388453120E-001 2.341476694226560E-001 1.000000000000000E+000 -4.188560844817663E-001 3.554467621723904E-001;\r\n"
            "];\r\n"
            "g = 1;\r\n"},
        SectionsBodyCase{
            "FreeFixed16", OutputFormat::OtherFormat, Precision::Fixed16,
            "2 second-order sections, applied first to last: \r\n"
            " each line b0 b1 b2 a0 a1 a2 is the section \r\n"
            " (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2), a0 = 1 \r\n"
            " fixed point: each value k 2^(1-16) 2^shift, shifts: 1 1 \r\n"
            "\r\n"
            "4.208374023437500E-001 4.208374023437500E-001 0.000000000000000E+000 1.000000000000000E+000 -1.583862304687500E-001 0.000000000000000E+000\r\n"
            "2.341308593750000E-001 4.683227539062500E-001 2.341308593750000E-001 1.000000000000000E+000 -4.188842773437500E-001 3.554687500000000E-001\r\n"
            "\r\n"}),
    [](const testing::TestParamInfo<SectionsBodyCase>& info) { return info.param.name; });

}  // namespace
