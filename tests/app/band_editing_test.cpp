#include "app/band_editing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/design_cycle.h"
#include "document/commands.h"
#include "document/number_text.h"
#include "document/text_parse.h"
#include "support/case_names.h"
#include "support/fake_platform.h"
#include "support/scripted_engine.h"

namespace {

using testing::ElementsAre;

void noListing(DesignDocument& doc) { doc.listingBuffer.clear(); }

// What Apply stores for a field typed as `text` over a stored value: the value itself where
// the text is what the box shows for it, else the text read through single precision.
double typedValue(const char* text, double stored)
{
    return text == shortestSingleText(stored) ? stored : static_cast<double>(std::stof(text));
}

struct BandEditing : testing::TestWithParam<Program> {
    std::unique_ptr<DesignDocument> doc;
    FakePlatform ui;
    ScriptedEngine engine;
    std::unique_ptr<DesignCycle> cycle;

    void start(Program program)
    {
        doc = createDocument(program);
        doc->view.plotRect = {80, 112, 580, 400};
        cycle = std::make_unique<DesignCycle>(*doc, ui, engine, noListing);
        ui.cycle = cycle.get();
        cycle->send(CmdStartupReset);
        ui.dialogOpen = true;
        ui.clear();
    }
    void SetUp() override { start(Program::Tapsmith); }

    void type(const char* number, const char* deviation, const char* low, const char* high, const char* amplitude = "")
    {
        ui.fields[BandField::Number] = number;
        ui.fields[BandField::Deviation] = deviation;
        ui.fields[BandField::Low] = low;
        ui.fields[BandField::High] = high;
        ui.fields[BandField::Amplitude] = amplitude;
    }
    // Applies and returns the message shown, or "" when the values were taken.
    std::string apply()
    {
        ui.clear();
        applyBandFields(*cycle);
        return ui.boxes.empty() ? std::string() : ui.boxes.front().text;
    }
    void choose(FilterClass c, std::optional<OtherClassChoice> other = std::nullopt)
    {
        selectFilterClass(*cycle, c, other);
    }
};

TEST_F(BandEditing, UniformOnTheBandPassPresetChangesNothingThenRestoresAWidenedTransition)
{
    choose(FilterClass::BandPass);
    const auto before = doc->spec.bands;
    equalizeTransitions(*cycle);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc->spec.bands[i].lowEdge, before[i].lowEdge);
        EXPECT_EQ(doc->spec.bands[i].highEdge, before[i].highEdge);
    }
    doc->spec.bands[2].lowEdge = 0.4;  // the upper transition widened from 0.0625 to 0.0875
    equalizeTransitions(*cycle);
    EXPECT_DOUBLE_EQ(doc->spec.bands[1].highEdge, 0.3125 + 0.0125);
    EXPECT_DOUBLE_EQ(doc->spec.bands[2].lowEdge, 0.4 - 0.0125);
    EXPECT_EQ(doc->spec.bands[0].lowEdge, 0.0);
    EXPECT_EQ(doc->spec.bands[2].highEdge, 0.5);
    EXPECT_TRUE(doc->resultsStale);
}

TEST_F(BandEditing, PolesmithUniformIgnoresTwoBands)
{
    start(Program::Polesmith);
    doc->resultsStale = false;
    doc->autoCompute = true;
    equalizeTransitions(*cycle);
    EXPECT_FALSE(doc->resultsStale);
    EXPECT_TRUE(ui.log.empty());
    EXPECT_EQ(engine.designs, 0);
}

TEST_F(BandEditing, ApplyRefusesBadInputWithNothingChanged)
{
    struct Case {
        const char* number;
        const char* deviation;
        const char* low;
        const char* high;
        const char* message;
    };
    const Case cases[] = {
        {"0", "0.4", "0", "0.2", "Invalid Band Number"},
        {"3", "0.4", "0", "0.2", "Invalid Band Number"},
        {"one", "0.4", "0", "0.2", "Invalid Band Number"},
        {"1", "7", "0", "0.2", "Invalid Deviation"},
        {"1", "0", "0", "0.2", "Invalid Deviation"},
        {"2", "-10001", "0.3", "0.5", "Invalid Deviation"},
        {"2", "-3", "0.3", "0.5", ""},
        {"1", "0.4", "0.01", "0.2", "Invalid Frequencies"},  // the first band starts at 0
        {"2", "-30", "0.3", "0.49", "Invalid Frequencies"},  // the last band ends at the limit
        {"1", "0.4", "0", "0.3", "Invalid Frequencies"},     // touching the next band
        {"2", "-30", "0.2", "0.5", "Invalid Frequencies"},   // overlapping the previous band
        {"1", "0.4", "0", "0", "Invalid Frequencies"},
    };
    for (const Case& c : cases) {
        start(Program::Tapsmith);
        const auto before = doc->spec.bands;
        type(c.number, c.deviation, c.low, c.high);
        EXPECT_EQ(apply(), c.message) << c.number << " " << c.deviation << " " << c.low << " " << c.high;
        if (*c.message == 0) continue;
        EXPECT_EQ(ui.boxes[0].caption, "ERROR");
        EXPECT_EQ(ui.boxes[0].owner, MessageOwner::BandDialog);
        EXPECT_EQ(ui.log.front(), "beep");
        EXPECT_EQ(ui.fields[BandField::Deviation], c.deviation);  // the typed text stays
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(doc->spec.bands[i].deviation, before[i].deviation);
            EXPECT_EQ(doc->spec.bands[i].highEdge, before[i].highEdge);
        }
    }
}

// Every value of the bands the operation could touch, compared one by one.
void expectSameBands(const FilterSpec& after, const FilterSpec& before)
{
    ASSERT_EQ(after.bandCount, before.bandCount);
    for (int i = 0; i < before.bandCount; ++i) {
        const BandSpec& a = after.bands[i];
        const BandSpec& b = before.bands[i];
        EXPECT_EQ(a.kind, b.kind) << "band " << i + 1;
        EXPECT_EQ(a.lowEdge, b.lowEdge) << "band " << i + 1;
        EXPECT_EQ(a.highEdge, b.highEdge) << "band " << i + 1;
        EXPECT_EQ(a.amplitude, b.amplitude) << "band " << i + 1;
        EXPECT_EQ(a.deviation, b.deviation) << "band " << i + 1;
        EXPECT_EQ(a.worstDeviation, b.worstDeviation) << "band " << i + 1;
        EXPECT_EQ(a.screenRect.left, b.screenRect.left) << "band " << i + 1;
        EXPECT_EQ(a.screenRect.top, b.screenRect.top) << "band " << i + 1;
        EXPECT_EQ(a.screenRect.right, b.screenRect.right) << "band " << i + 1;
        EXPECT_EQ(a.screenRect.bottom, b.screenRect.bottom) << "band " << i + 1;
    }
}

// Each check of Apply at its bounds, with the value just inside taken and the one just
// outside refused. An accepted Apply clears designValid when no automatic design follows;
// a refused one leaves it alone.
TEST_F(BandEditing, ApplyChecksHoldAtTheirBounds)
{
    struct Case {
        const char* what;
        Program program;
        bool other;  // Tapsmith's Other class, three bands, the first a pass band
        MagnitudeUnits units;
        const char* nextLow;  // typed into band 2's low edge first, when not null
        const char* number;
        const char* amplitude;
        const char* deviation;
        const char* high;
        const char* message;
        BandKind kind;  // of the band applied, when taken
    };
    constexpr MagnitudeUnits DB = MagnitudeUnits::Decibel;
    constexpr MagnitudeUnits LINEAR = MagnitudeUnits::Linear;
    constexpr Program T = Program::Tapsmith;
    constexpr Program P = Program::Polesmith;
    constexpr BandKind PASS = BandKind::Pass;
    constexpr BandKind STOP = BandKind::Stop;
    constexpr BandKind MID = BandKind::Intermediate;
    const Case cases[] = {
        {"linear amplitude 1 is a pass band", T, true, LINEAR, nullptr, "2", "1", "0.25", "0.3125", "", PASS},
        {"linear amplitude 0.5 is intermediate", T, true, LINEAR, nullptr, "2", "0.5", "0.25", "0.3125", "", MID},
        {"linear amplitude 0 is a stop band", T, true, LINEAR, nullptr, "2", "0", "0.25", "0.3125", "", STOP},
        {"intermediate 6 dB above its amplitude", T, true, DB, nullptr, "2", "-10", "-4", "0.3125", "", MID},
        {"intermediate 6.5 dB above its amplitude", T, true, DB, nullptr, "2", "-10", "-3.5", "0.3125",
         "Invalid Deviation", MID},
        {"Tapsmith passband deviation of 6 dB", T, false, DB, nullptr, "1", "", "6", "0.225", "", PASS},
        {"Tapsmith passband deviation above 6 dB", T, false, DB, nullptr, "1", "", "6.0001", "0.225",
         "Invalid Deviation", PASS},
        {"Polesmith passband deviation of 6 dB", P, false, DB, nullptr, "1", "", "6", "0.225", "", PASS},
        {"Polesmith passband deviation above 6 dB", P, false, DB, nullptr, "1", "", "6.0001", "0.225",
         "Invalid Deviation", PASS},
        // Typed, 0.275 is 0.2750000059604645, just above the preset's 0.275 ...
        {"Tapsmith high edge on the preset's next low edge", T, false, DB, nullptr, "1", "", "", "0.275",
         "Invalid Frequencies", PASS},
        {"Polesmith high edge on the preset's next low edge", P, false, DB, nullptr, "1", "", "", "0.275",
         "Invalid Frequencies", PASS},
        // ... and equal to the next low edge once that was typed as 0.275 too.
        {"Tapsmith high edge equal to the next low edge", T, false, DB, "0.275", "1", "", "", "0.275",
         "Invalid Frequencies", PASS},
        {"Polesmith high edge equal to the next low edge", P, false, DB, "0.275", "1", "", "", "0.275",
         "Invalid Frequencies", PASS},
        {"high edge just below the next low edge", T, false, DB, "0.275", "1", "", "", "0.2749", "", PASS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.program);
        if (c.units == LINEAR) changeMagnitudeUnits(*cycle, LINEAR);
        if (c.other) choose(FilterClass::Other, OtherClassChoice{3, FirstBand::Pass});
        if (c.nextLow) {
            const double stored = doc->spec.bands[1].lowEdge;
            type("2", "", c.nextLow, "", "");
            ASSERT_EQ(apply(), "");
            ASSERT_EQ(doc->spec.bands[1].lowEdge, typedValue(c.nextLow, stored));
        }
        const int b = std::atoi(c.number) - 1;
        const BandSpec& band = doc->spec.bands[b];
        const double highBefore = band.highEdge;
        type(c.number, c.deviation, formatText("%f", {band.lowEdge}).c_str(), c.high, c.amplitude);
        const FilterSpec before = doc->spec;
        doc->autoCompute = false;
        doc->designValid = true;
        EXPECT_EQ(apply(), c.message);
        if (*c.message) {
            expectSameBands(doc->spec, before);
            EXPECT_TRUE(doc->designValid);
            continue;
        }
        EXPECT_EQ(band.kind, c.kind);
        if (*c.deviation) {
            EXPECT_EQ(band.deviation, static_cast<double>(std::stof(c.deviation)));
        }
        if (*c.amplitude) {
            EXPECT_EQ(band.amplitude, static_cast<double>(std::stof(c.amplitude)));
        }
        EXPECT_EQ(band.highEdge, typedValue(c.high, highBefore));
        EXPECT_FALSE(doc->designValid);
        EXPECT_TRUE(doc->resultsStale);
    }
}

// A field with text after its number, a decimal comma or a number beyond single
// precision was once read as no number at all, so the band silently kept its value and
// Apply reported success. Only a blank field keeps the value now; any other text that is
// not wholly a number is refused with the field's message. Band 2 of three in the Other
// class, linear units, so that all five fields are read; the valid texts are exact in
// single precision.
TEST_F(BandEditing, FieldWithTrailingTextIsRefusedAndABlankOneKeepsTheValue)
{
    struct Field {
        BandField field;
        const char* valid;
        double value;
        double BandSpec::*member;
        const char* message;
    };
    const Field fields[] = {
        {BandField::Number, "2", 2.0, nullptr, "Invalid Band Number"},
        {BandField::Amplitude, "0.5", 0.5, &BandSpec::amplitude, "Invalid Amplitude"},
        {BandField::Deviation, "0.25", 0.25, &BandSpec::deviation, "Invalid Deviation"},
        {BandField::Low, "0.1875", 0.1875, &BandSpec::lowEdge, "Invalid Frequencies"},
        {BandField::High, "0.3125", 0.3125, &BandSpec::highEdge, "Invalid Frequencies"},
    };
    enum Outcome { REFUSED, KEPT, TAKEN };
    struct Variant {
        std::string (*text)(const std::string& valid);
        Outcome outcome;
        Outcome numberOutcome;  // the band number must always be typed
    };
    const Variant variants[] = {
        {[](const std::string& v) { return v + "x"; }, REFUSED, REFUSED},
        {[](const std::string& v) { return v + " 1"; }, REFUSED, REFUSED},
        {[](const std::string& v) { return v + "e"; }, REFUSED, REFUSED},
        {[](const std::string& v) {
             std::string comma = v;
             for (char& c : comma)
                 if (c == '.') c = ',';
             return comma == v ? v + ",0" : comma;
         },
         REFUSED, REFUSED},
        {[](const std::string&) { return std::string("1e39"); }, REFUSED, REFUSED},
        {[](const std::string&) { return std::string("-1e39"); }, REFUSED, REFUSED},
        {[](const std::string&) { return std::string("abc"); }, REFUSED, REFUSED},
        {[](const std::string&) { return std::string(); }, KEPT, REFUSED},
        {[](const std::string&) { return std::string("  "); }, KEPT, REFUSED},
        {[](const std::string&) { return std::string(" \t"); }, KEPT, REFUSED},
        {[](const std::string& v) { return v + " "; }, TAKEN, TAKEN},
        {[](const std::string& v) { return "  " + v; }, TAKEN, TAKEN},
        // Only the first 19 characters are read.
        {[](const std::string& v) { return v + std::string(19 - v.size(), ' ') + "x"; }, TAKEN, TAKEN},
    };
    for (const Field& f : fields) {
        for (const Variant& v : variants) {
            start(Program::Tapsmith);
            changeMagnitudeUnits(*cycle, MagnitudeUnits::Linear);
            choose(FilterClass::Other, OtherClassChoice{3, FirstBand::Pass});
            ASSERT_EQ(doc->spec.bands[1].lowEdge, 0.171875);
            ASSERT_EQ(doc->spec.bands[1].highEdge, 0.328125);
            const FilterSpec before = doc->spec;
            for (const Field& g : fields) ui.fields[g.field] = g.valid;
            const std::string text = v.text(f.valid);
            ui.fields[f.field] = text;
            ui.clear();
            applyBandFields(*cycle);

            const Outcome outcome = f.member ? v.outcome : v.numberOutcome;
            const std::string shown = ui.boxes.empty() ? std::string() : ui.boxes.front().text;
            SCOPED_TRACE("field \"" + std::string(f.valid) + "\" typed as \"" + text + "\"");
            if (outcome == REFUSED) {
                EXPECT_EQ(shown, f.message);
                EXPECT_EQ(ui.fields[f.field], text);  // the typed text stays for the user to mend
                expectSameBands(doc->spec, before);
                continue;
            }
            EXPECT_EQ(shown, "");
            const BandSpec& band = doc->spec.bands[1];
            for (const Field& g : fields) {
                if (!g.member) continue;
                const double expected = g.field != f.field || outcome == TAKEN ? g.value : before.bands[1].*g.member;
                EXPECT_EQ(band.*g.member, expected) << "field \"" << g.valid << "\"";
            }
            EXPECT_EQ(doc->spec.bands[0].deviation, before.bands[0].deviation);  // no lock step in Other
            EXPECT_EQ(doc->spec.bands[2].deviation, before.bands[2].deviation);
        }
    }
}

TEST_F(BandEditing, ApplyStoresThroughSinglePrecisionAndRunsTheFollowUps)
{
    doc->autoCompute = true;
    engine.estimateResult = 25;
    doc->resultsStale = false;
    doc->designValid = true;
    type("1", "", "0", "0.3", "");  // a blank deviation keeps the band's
    const double deviation = doc->spec.bands[0].deviation;
    doc->spec.bands[1].lowEdge = 0.35;
    EXPECT_EQ(apply(), "");
    EXPECT_EQ(doc->spec.bands[0].highEdge, 0.30000001192092896);
    EXPECT_EQ(doc->spec.bands[0].deviation, deviation);
    EXPECT_EQ(ui.fields[BandField::High], "0.3");
    EXPECT_EQ(ui.fields[BandField::Deviation], "0.42378598");
    EXPECT_EQ(ui.sizeBox, "25");
    EXPECT_EQ(engine.designs, 1);
    EXPECT_FALSE(doc->resultsStale);  // the automatic design made them current again
    EXPECT_THAT(std::vector<std::string>(ui.log.begin(), ui.log.begin() + 4),
                ElementsAre("invalidate:plot", "invalidate:info", "invalidate:title", "repaint"));
}

TEST_F(BandEditing, LockStepSharesTheDeviationOverBandsOfTheSameParity)
{
    changeMagnitudeUnits(*cycle, MagnitudeUnits::Linear);
    choose(FilterClass::BandPass);
    type("1", "0.01", "0", "0.125");
    EXPECT_EQ(apply(), "");
    EXPECT_EQ(doc->spec.bands[0].deviation, static_cast<double>(0.01f));
    EXPECT_EQ(doc->spec.bands[2].deviation, static_cast<double>(0.01f));
    EXPECT_EQ(doc->spec.bands[1].deviation, 0.05);
}

TEST_F(BandEditing, OtherClassAmplitudeDecidesTheKind)
{
    choose(FilterClass::Other, OtherClassChoice{3, FirstBand::Pass});
    EXPECT_FALSE(doc->spec.lockStep);
    EXPECT_THAT(ui.log, testing::Contains("dialog-layout"));
    const double low = doc->spec.bands[1].lowEdge;
    const double high = doc->spec.bands[1].highEdge;
    const std::string lo = formatText("%f", {low + 1e-6});
    const std::string hi = formatText("%f", {high - 1e-6});
    type("2", "-2", lo.c_str(), hi.c_str(), "-3");
    EXPECT_EQ(apply(), "");
    EXPECT_EQ(doc->spec.bands[1].kind, BandKind::Intermediate);
    EXPECT_EQ(doc->spec.bands[1].amplitude, -3.0);
    EXPECT_EQ(doc->spec.bands[0].amplitude, 0.0);  // no lock step in the Other class

    type("2", "-4", lo.c_str(), hi.c_str(), "-3");
    EXPECT_EQ(apply(), "Invalid Deviation");  // below the amplitude
    type("2", "3.5", lo.c_str(), hi.c_str(), "-3");
    EXPECT_EQ(apply(), "Invalid Deviation");  // above 0 dB
    type("2", "-2", lo.c_str(), hi.c_str(), "1");
    EXPECT_EQ(apply(), "Invalid Amplitude");
    type("2", "-40", lo.c_str(), hi.c_str(), "0");
    EXPECT_EQ(apply(), "");
    EXPECT_EQ(doc->spec.bands[1].kind, BandKind::Stop);
    type("2", "0.5", lo.c_str(), hi.c_str(), "0");
    EXPECT_EQ(apply(), "");
    EXPECT_EQ(doc->spec.bands[1].kind, BandKind::Pass);
}

// With a sampling rate whose half has no exact single-precision value, the upper limit
// typed back as shown must still be accepted for the last band.
TEST_F(BandEditing, LastBandReachesALimitWithoutASinglePrecisionValue)
{
    doc->spec.samplingRate = 3.3;
    changeFrequencyUnits(*cycle, FrequencyUnits::Hz);
    ASSERT_NE(static_cast<double>(static_cast<float>(doc->spec.frequencyMax)), doc->spec.frequencyMax);
    ui.fields[BandField::Number] = "2";
    refreshBandFields(*cycle);
    EXPECT_EQ(ui.fields[BandField::High], "1.65");
    ui.fields[BandField::Deviation] = "-30";
    EXPECT_EQ(apply(), "");
    EXPECT_EQ(doc->spec.bands[1].highEdge, doc->spec.frequencyMax);
    EXPECT_EQ(doc->spec.bands[1].deviation, -30.0);
}

TEST_F(BandEditing, RefreshWritesTheNamedBandOrBlanks)
{
    ui.fields[BandField::Number] = "1";
    refreshBandFields(*cycle);
    // The shortest text of each value as a single: 20 log10(1.05) = 0.4237859... is the
    // single 0.42378598.
    EXPECT_EQ(ui.fields[BandField::Deviation], "0.42378598");
    EXPECT_EQ(ui.fields[BandField::Low], "0");
    EXPECT_EQ(ui.fields[BandField::High], "0.225");
    EXPECT_EQ(ui.fields.count(BandField::Amplitude), 0u);  // only the Other class shows it
    ui.fields[BandField::Number] = "7";
    refreshBandFields(*cycle);
    EXPECT_EQ(ui.fields[BandField::Deviation], " ");
    EXPECT_EQ(ui.fields[BandField::High], " ");
}

TEST_F(BandEditing, FrequencyUnitsScaleEdgesAndView)
{
    changeFrequencyUnits(*cycle, FrequencyUnits::Hz);
    EXPECT_DOUBLE_EQ(doc->spec.bands[0].highEdge, 2250.0);
    EXPECT_DOUBLE_EQ(doc->spec.bands[1].lowEdge, 2750.0);
    EXPECT_EQ(doc->view.xMax, 5000.0);
    EXPECT_EQ(doc->view.xCaption, "Frequency (Hz)");
    doc->spec.previousSamplingRate = doc->spec.samplingRate;
    doc->spec.samplingRate = 20000.0;
    changeFrequencyUnits(*cycle, FrequencyUnits::Hz);
    EXPECT_DOUBLE_EQ(doc->spec.bands[0].highEdge, 4500.0);
    EXPECT_DOUBLE_EQ(doc->spec.bands[1].lowEdge, 5500.0);
    EXPECT_EQ(doc->spec.bands[1].highEdge, 10000.0);
    changeFrequencyUnits(*cycle, FrequencyUnits::Normalized);
    EXPECT_DOUBLE_EQ(doc->spec.bands[0].highEdge, 0.225);
    EXPECT_EQ(doc->spec.bands[1].highEdge, 0.5);
    EXPECT_EQ(doc->view.xMax, 0.5);
    ui.clear();
    changeFrequencyUnits(*cycle, FrequencyUnits::Normalized);  // already normalized
    EXPECT_TRUE(ui.log.empty());
}

TEST_P(BandEditing, MagnitudeUnitsRoundTrip)
{
    start(GetParam());
    choose(FilterClass::BandStop);
    EXPECT_THAT(ui.log, testing::Contains("dialog-layout"));  // the open box follows the new band count
    const auto before = doc->spec.bands;
    changeMagnitudeUnits(*cycle, MagnitudeUnits::Linear);
    EXPECT_EQ(doc->spec.bands[0].amplitude, 1.0);
    EXPECT_NEAR(doc->spec.bands[0].deviation, 0.05, 1e-12);
    EXPECT_EQ(doc->spec.bands[1].amplitude, 0.0);
    EXPECT_NEAR(doc->spec.bands[1].deviation, 0.05, 1e-12);
    EXPECT_EQ(doc->view.yMax, 1.2);
    changeMagnitudeUnits(*cycle, MagnitudeUnits::Decibel);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc->spec.bands[i].amplitude, 0.0);
        EXPECT_NEAR(doc->spec.bands[i].deviation, before[i].deviation, 1e-12);
    }
    EXPECT_EQ(doc->view.yMin, -50.0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, BandEditing, testing::Values(Program::Tapsmith, Program::Polesmith),
                         [](const testing::TestParamInfo<Program>& info) { return nameOf(info.param); });

TEST_F(BandEditing, MagnitudeUnitsConvertTheResponseAndMeasureAgain)
{
    // The measurement reads the designed filter: here H = 0.1 at every frequency.
    doc->designed.count = 1;
    doc->designed.numerator[0] = 0.1;
    if (doc->designed.isIir()) doc->designed.denominator[0] = 1.0;
    doc->responsePoints = 2;
    doc->response.responseMagnitude[0] = -20.0;
    doc->response.responseMagnitude[1] = -200.0;
    doc->response.responseFrequency[0] = 0.0;
    doc->response.responseFrequency[1] = 0.3;
    changeMagnitudeUnits(*cycle, MagnitudeUnits::Linear);
    EXPECT_NEAR(doc->response.responseMagnitude[0], 0.1, 1e-15);
    // Proven bounds: at or above the truth, within 1e-11 of it.
    EXPECT_GE(doc->spec.bands[0].worstDeviation, 0.9 - 1e-15);
    EXPECT_LE(doc->spec.bands[0].worstDeviation, 0.9 + 1e-11);
    EXPECT_GE(doc->spec.bands[1].worstDeviation, 0.1 - 1e-15);
    EXPECT_LE(doc->spec.bands[1].worstDeviation, 0.1 + 1e-11);
    changeMagnitudeUnits(*cycle, MagnitudeUnits::Decibel);
    EXPECT_NEAR(doc->response.responseMagnitude[1], -180.0, 1e-12);  // floored at 1e-9
}

}  // namespace

namespace {

TEST_F(BandEditing, XAxisChoiceStoresTheTypedRateAtLeastOne)
{
    chooseFrequencyAxis(*cycle, FrequencyUnits::Hz, 0.5);
    EXPECT_EQ(doc->spec.samplingRate, 1.0);
    EXPECT_EQ(doc->spec.previousSamplingRate, 10000.0);
    EXPECT_DOUBLE_EQ(doc->spec.bands[0].highEdge, 0.225);
    chooseFrequencyAxis(*cycle, FrequencyUnits::Hz, std::nullopt);  // not a number: the rate stays
    EXPECT_EQ(doc->spec.samplingRate, 1.0);
    chooseFrequencyAxis(*cycle, FrequencyUnits::Hz, 48000.0);
    EXPECT_DOUBLE_EQ(doc->spec.bands[0].highEdge, 0.225 * 48000.0);
    EXPECT_EQ(doc->spec.bands[1].highEdge, 24000.0);
    chooseFrequencyAxis(*cycle, FrequencyUnits::Normalized, 5.0);  // the field is ignored
    EXPECT_EQ(doc->spec.samplingRate, 48000.0);
    EXPECT_DOUBLE_EQ(doc->spec.bands[0].highEdge, 0.225);
}

// A deviation of 1 in linear units is within Apply's range for every band; converted to dB it
// must stay a number. A Polesmith passband's lower limit a - d is then 0, whose attenuation
// once came out infinite ("inf" in the band field, the plot and the listing); it counts as the
// floor of the levels, 1e-9 (180 dB).
TEST_F(BandEditing, DeviationOfOneInLinearUnitsConvertsToAFiniteDecibelValue)
{
    struct Case {
        Program program;
        const char* band;
        double decibel;  // the deviation after the change to dB
    };
    const Case cases[] = {
        {Program::Polesmith, "1", 180.0},                  // pass: -20 log10(1e-9)
        {Program::Polesmith, "2", 0.0},                    // stop: 20 log10(1)
        {Program::Tapsmith, "1", 20.0 * std::log10(2.0)},  // pass: 20 log10(1 + 1)
        {Program::Tapsmith, "2", 0.0},
    };
    for (const Case& c : cases) {
        start(c.program);
        changeMagnitudeUnits(*cycle, MagnitudeUnits::Linear);
        type(c.band, "1", "", "");
        ASSERT_EQ(apply(), "") << c.band;
        changeMagnitudeUnits(*cycle, MagnitudeUnits::Decibel);
        const int b = std::atoi(c.band) - 1;
        EXPECT_NEAR(doc->spec.bands[b].deviation, c.decibel, 1e-6) << c.band;
        EXPECT_EQ(ui.fields[BandField::Deviation], shortestSingleText(doc->spec.bands[b].deviation)) << c.band;
        EXPECT_TRUE(std::isfinite(doc->spec.bands[b].deviation)) << c.band;
    }
}

}  // namespace

namespace {

// Apply keeps what the user did not change: a field that still shows the box's text for the
// stored value stores that value exactly, not its text read back through single precision.
// The box once wrote "%f": 1.6e-6 became 2e-6, 1.4e-6 1e-6, 1e-7 was refused as 0, and
// -26.02059991 dB became -26.02059937 dB, when only the low edge was changed.
TEST_F(BandEditing, ApplyKeepsTheStoredValueOfEveryFieldTheUserDidNotChange)
{
    struct Case {
        MagnitudeUnits units;
        double deviation;
    };
    const Case cases[] = {
        {MagnitudeUnits::Linear, 1.6e-6},
        {MagnitudeUnits::Linear, 1.4e-6},
        {MagnitudeUnits::Linear, 1e-7},
        {MagnitudeUnits::Decibel, -26.02059991},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviation);
        start(Program::Tapsmith);
        if (c.units == MagnitudeUnits::Linear) changeMagnitudeUnits(*cycle, MagnitudeUnits::Linear);
        doc->spec.bands[1].deviation = c.deviation;
        ui.fields[BandField::Number] = "2";
        refreshBandFields(*cycle);
        const std::string shown = ui.fields[BandField::Deviation];
        EXPECT_EQ(parseSingle(shown), static_cast<double>(static_cast<float>(c.deviation)));
        ui.fields[BandField::Low] = "0.3";
        ASSERT_EQ(apply(), "");
        EXPECT_EQ(doc->spec.bands[1].deviation, c.deviation);
        EXPECT_EQ(doc->spec.bands[1].highEdge, doc->spec.frequencyMax);
        EXPECT_EQ(doc->spec.bands[1].lowEdge, static_cast<double>(0.3f));
    }
}

// A new sampling rate rescales every edge in Hz: the results are stale as after Apply, and
// the automatic estimate and design follow. Choosing the rate it already has changes nothing.
TEST_F(BandEditing, ANewSamplingRateMakesTheResultsStale)
{
    confirmFrequencyAxis(*cycle, FrequencyUnits::Hz, 10000.0);
    doc->resultsStale = false;
    doc->designValid = true;
    doc->autoCompute = true;
    confirmFrequencyAxis(*cycle, FrequencyUnits::Hz, 10000.0);
    EXPECT_FALSE(doc->resultsStale);
    EXPECT_EQ(engine.designs, 0);
    confirmFrequencyAxis(*cycle, FrequencyUnits::Hz, 48000.0);
    EXPECT_EQ(doc->spec.bands[1].highEdge, 24000.0);
    EXPECT_EQ(engine.designs, 1);
    doc->autoCompute = false;
    doc->resultsStale = false;
    doc->designValid = true;
    confirmFrequencyAxis(*cycle, FrequencyUnits::Hz, 44100.0);
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_FALSE(doc->designValid);
}

}  // namespace
