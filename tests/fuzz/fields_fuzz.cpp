// Every text field of both programs filled with arbitrary bytes, through the code the
// program runs: the band-specs fields through Apply (applyBandFields), the size box through
// the design command's checks (each engine's checkRequest) and the design, the sampling
// rate, the bit count and the Other-class band count through the dialogs' readers, the
// output symbols through their cut and into the listing. A run starts one program with the
// band-specs box open, then makes up to 24 entries, each with its own texts.
//
// Oracle: an entry that is refused leaves the band spec equal to what it was (and the
// setting it would have changed); every entry leaves ordered, finite bands inside the
// frequency limits; a valid design holds finite values; no field, size box or listing
// text shows a value that is not a number; the listing stays within its buffers.

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/band_editing.h"
#include "app/settings.h"
#include "document/text_parse.h"
#include "fuzz_session.h"

namespace {

bool refusedBy(const FakePlatform& ui, std::initializer_list<std::string_view> messages)
{
    for (const RecordedBox& b : ui.boxes)
        for (std::string_view m : messages)
            if (b.text == m) return true;
    return false;
}

// A text for a field: arbitrary bytes, a blank, or a number near a value the document
// holds (so that the checks at the edges of every range are reached).
std::string fieldText(FuzzInput& in, double near)
{
    const uint8_t how = in.byte();
    if (how < 96) return in.text(24);
    if (how < 104) return "";
    if (how < 112) return "   ";
    char text[64];
    if (how < 136) {
        // The bounds of the checks Apply and the unit changes make.
        static const char* bounds[] = {"0",          "1",          "-1",      "6",         "-6",         "6.0000001",
                                       "1e-10",      "-1e-10",     "9e-11",   "-10000",    "-10000.001", "0.5",
                                       "0.49999997", "0.50000006", "5000",    "1.0000001", "0.99999994", "-0",
                                       "1e-45",      "3.4e38",     "-3.4e38", "1e-38",     "100",        "-100"};
        return bounds[how % (sizeof bounds / sizeof bounds[0])];
    }
    double v = near;
    switch (how % 8) {
    case 0: break;
    case 1: v = near * (1.0 + in.fraction(-0.5, 0.5)); break;
    case 2: v = std::nextafter(near, HUGE_VAL); break;
    case 3: v = std::nextafter(near, -HUGE_VAL); break;
    case 4: v = in.number(-10.0, 10.0); break;
    case 5: v = static_cast<double>(static_cast<float>(near)); break;
    case 6: v = near + in.fraction(-0.01, 0.01); break;
    default: v = in.number(0.0, 1.0); break;
    }
    static const char* formats[] = {"%.9g", "%g", "%.17g", "%f", " %.6e ", "%+.3f", "%.10G", "%.1f"};
    std::snprintf(text, sizeof text, formats[in.byte() % 8], v);
    return text;
}

std::string sizeText(FuzzInput& in, int estimate)
{
    const uint8_t how = in.byte();
    if (how < 64) return in.text(24);
    char text[32];
    int v = estimate;
    switch (how % 6) {
    case 0: break;
    case 1: v = in.inRange(-3, 60); break;
    case 2: v = estimate + in.inRange(-3, 3); break;
    case 3: v = in.inRange(0, 600); break;
    case 4: std::snprintf(text, sizeof text, "%u", in.any<uint32_t>()); return text;
    default: v = in.inRange(0, 30); break;
    }
    std::snprintf(text, sizeof text, in.flag() ? "%d" : " %d ", v);
    return text;
}

void checkTexts(const FuzzSession& s, const std::string& after)
{
    if (s.ui.sizeBoxByCore) FUZZ_CHECK(!showsNonFinite(s.ui.sizeBox), "size box \"" + s.ui.sizeBox + "\", " + after);
    for (const auto& [field, text] : s.ui.fields) {
        const auto by = s.ui.fieldByCore.find(field);
        if (by != s.ui.fieldByCore.end() && by->second)
            FUZZ_CHECK(!showsNonFinite(text), "band field \"" + text + "\", " + after);
    }
    const DesignDocument& doc = *s.doc;
    FUZZ_CHECK(doc.listingBuffer.size() <= static_cast<size_t>(LISTING_BUFFER_SIZE),
               "listing of " + std::to_string(doc.listingBuffer.size()) + " characters, " + after);
    FUZZ_CHECK(doc.tooManyToShow || s.ui.listing.size() <= static_cast<size_t>(LISTING_WINDOW_LIMIT),
               "the coefficient window got " + std::to_string(s.ui.listing.size()) + " characters, " + after);
    FUZZ_CHECK(!showsNonFinite(doc.plotTitle), doc.plotTitle + ", " + after);
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        const BandSpec& b = doc.spec.bands[static_cast<size_t>(i)];
        FUZZ_CHECK(std::isfinite(b.worstDeviation), after);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    FuzzSession s(in.flag() ? Program::Polesmith : Program::Tapsmith);
    DesignDocument& doc = *s.doc;
    FuzzPlatform& ui = s.ui;
    DesignCycle& cycle = s.cycle;
    ui.dialogOpen = true;
    ui.typeField(BandField::Number, "1");
    refreshBandFields(cycle);
    if (in.flag()) cycle.setAutoCompute(true);

    std::string log = s.tapsmith() ? "Tapsmith" : "Polesmith";
    for (int step = 0; step < 24 && !in.empty(); ++step) {
        const FilterSpec before = doc.spec;
        ui.clear();
        const uint8_t entry = in.byte() % 10;
        switch (entry) {
        case 0:
        case 1:
        case 2: {  // the band-specs box: band number, then the band's fields, then Apply
            const int band = in.inRange(0, doc.spec.bandCount);
            const BandSpec& b = doc.spec.bands[static_cast<size_t>(std::min(band, doc.spec.bandCount - 1))];
            ui.typeField(BandField::Number, in.byte() < 200 ? std::to_string(band + in.inRange(0, 1)) : in.text(8));
            if (in.flag()) refreshBandFields(cycle);
            ui.typeField(BandField::Amplitude, fieldText(in, b.amplitude));
            ui.typeField(BandField::Deviation, fieldText(in, b.deviation));
            const double lowNeighbour = band > 0 ? doc.spec.bands[static_cast<size_t>(band - 1)].highEdge : b.lowEdge;
            const double highNeighbour =
                band + 1 < doc.spec.bandCount ? doc.spec.bands[static_cast<size_t>(band + 1)].lowEdge : b.highEdge;
            ui.typeField(BandField::Low, fieldText(in, in.flag() ? b.lowEdge : lowNeighbour));
            ui.typeField(BandField::High, fieldText(in, in.flag() ? b.highEdge : highNeighbour));
            log += " | apply [" + ui.fields[BandField::Number] + "] [" + ui.fields[BandField::Amplitude] + "] [" +
                   ui.fields[BandField::Deviation] + "] [" + ui.fields[BandField::Low] + "] [" +
                   ui.fields[BandField::High] + "]";
            applyBandFields(cycle);
            if (refusedBy(ui, {"Invalid Band Number", "Invalid Amplitude", "Invalid Deviation", "Invalid Frequencies"}))
                FUZZ_CHECK(doc.spec == before, "a refused Apply changed the bands, " + log + bandText(doc));
            break;
        }
        case 3:
        case 4: {  // the size box, then COMPUTE
            const std::string text = sizeText(in, cycle.document().requestedSize);
            log += " | size [" + text + "]";
            ui.typeSize(text);
            ui.clear();
            cycle.compute();
            const bool designed = std::find(ui.log.begin(), ui.log.end(), "listing") != ui.log.end();
            if (!designed) FUZZ_CHECK(doc.spec == before, "a refused design changed the bands, " + log + bandText(doc));
            break;
        }
        case 5: {  // X axis: units, and with Hz the typed sampling rate
            const bool hz = in.byte() < 200;
            const std::string text = fieldText(in, doc.spec.samplingRate);
            log += std::string(" | x axis ") + (hz ? "Hz" : "normalized") + " [" + text + "]";
            const std::optional<double> rate = readSamplingRate(text);
            chooseFrequencyAxis(cycle, hz ? FrequencyUnits::Hz : FrequencyUnits::Normalized, hz ? rate : std::nullopt);
            if (hz && !rate)
                FUZZ_CHECK(doc.spec.samplingRate == before.samplingRate, "an unread rate changed the rate, " + log);
            break;
        }
        case 6: {  // Precision: the bit count of Other fixed
            const std::string text = in.byte() < 128 ? in.text(24) : std::to_string(in.inRange(-40, 70));
            log += " | bits [" + text + "]";
            const int bitsBefore = doc.otherFixedBits;
            const CountEntry bits = readFixedBits(text, doc.traits().bitsLimitedSilently);
            FUZZ_CHECK(bits.value.has_value() != !bits.refusal.empty(), log);
            if (bits.value) {
                FUZZ_CHECK(*bits.value >= MIN_FIXED_BITS && *bits.value <= MAX_FIXED_BITS, log);
                chooseOtherFixedPrecision(cycle, *bits.value);
            } else {
                FUZZ_CHECK(doc.otherFixedBits == bitsBefore, log);
            }
            break;
        }
        case 7: {  // Specify Filter Class: the Other class's band count and first band
            const std::string text = in.byte() < 128 ? in.text(24) : std::to_string(in.inRange(-2, 10));
            const FirstBand first = in.flag() ? FirstBand::Pass : FirstBand::Stop;
            log += " | other class [" + text + "]";
            const CountEntry count = readOtherBandCount(text);
            FUZZ_CHECK(count.value.has_value() != !count.refusal.empty(), log);
            if (count.value && doc.traits().hasOtherClass) {
                selectFilterClass(cycle, FilterClass::Other, OtherClassChoice{*count.value, first});
                FUZZ_CHECK(doc.spec.bandCount == *count.value && doc.spec.filterClass == FilterClass::Other, log);
            } else if (!count.value) {
                FUZZ_CHECK(doc.spec == before, log);
            }
            break;
        }
        case 8: {  // Output preferences: the symbols as typed, cut as the dialog cuts them
            std::string typed[6];
            for (std::string& t : typed) t = in.text(60);
            OutputSymbols out = doc.symbols;
            out.preString = leadingCharacters(typed[0], SYMBOL_CHARACTERS);
            if (doc.traits().twoCoefficientArrays) out.preString2 = leadingCharacters(typed[1], SYMBOL_CHARACTERS);
            out.postString = leadingCharacters(typed[2], SYMBOL_CHARACTERS);
            out.beginComment = leadingCharacters(typed[3], MARK_CHARACTERS);
            out.endComment = leadingCharacters(typed[4], MARK_CHARACTERS);
            out.delimiter = leadingCharacters(typed[5], MARK_CHARACTERS);
            chooseOutputSymbols(cycle, out);
            for (int i = 0; i < 6; ++i) {
                const std::string kept = leadingCharacters(typed[i], i < 3 ? SYMBOL_CHARACTERS : MARK_CHARACTERS);
                FUZZ_CHECK(typed[i].compare(0, kept.size(), kept) == 0, "a cut symbol is no prefix, " + log);
                FUZZ_CHECK(kept.size() <= 4u * (i < 3 ? SYMBOL_CHARACTERS : MARK_CHARACTERS), log);
            }
            log += " | symbols";
            if (doc.designValid) cycle.buildListing();
            break;
        }
        default: {  // the magnitude units, or a standard class
            const uint8_t what = in.byte();
            if (what < 128) {
                log += " | y axis";
                changeMagnitudeUnits(cycle, what % 2 ? MagnitudeUnits::Linear : MagnitudeUnits::Decibel);
            } else {
                log += " | class " + std::to_string(what % 4);
                selectFilterClass(cycle, static_cast<FilterClass>(what % 4), std::nullopt);
            }
            break;
        }
        }
        checkBands(doc, log);
        checkDesigned(doc, log);
        checkTexts(s, log);
    }
    // FUZZ_TRACE=1 shows what a run did, for reading a reproducer.
    if (std::getenv("FUZZ_TRACE")) std::fprintf(stderr, "%s\n", log.c_str());
    return 0;
}
