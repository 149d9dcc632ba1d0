#pragma once
// One program as the window runs it, on the recording fake platform: the document, the
// program's engine and the compute cycle after the start-up reset, with the plot laid out.
// The checks shared by the targets that drive whole programs live here too.

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "app/design_cycle.h"
#include "app/plot/plot_geometry.h"
#include "fir/remez.h"
#include "output/listing.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/fake_platform.h"
#include "fuzz_input.h"

// The fake platform with one decision of the user scripted: the question before a long
// design ("Are you sure? ... coefficients may take awhile!") is answered OK only up to
// `longestDesign` coefficients, so that a run stays quick under the sanitizers.
class FuzzPlatform : public FakePlatform {
public:
    int longestDesign = 500;
    // Which texts the core wrote last (and not the user): only those must show numbers.
    std::map<BandField, bool> fieldByCore;
    bool sizeBoxByCore = true;

    void setBandFieldText(BandField f, std::string_view text) override
    {
        FakePlatform::setBandFieldText(f, text);
        fieldByCore[f] = true;
    }
    void setSizeBoxText(std::string_view text) override
    {
        sizeBoxByCore = true;
        FakePlatform::setSizeBoxText(text);
    }
    void typeField(BandField f, std::string text)
    {
        fields[f] = std::move(text);
        fieldByCore[f] = false;
    }
    void typeSize(const std::string& text)
    {
        sizeBoxByCore = false;
        typeSizeBox(text);
    }

    // The design the listing shown last was built from, as it stood when the listing was
    // shown, and whether one was.
    DesignedFilter listedDesign;
    bool listed = false;
    void showListing(std::string_view text) override
    {
        FakePlatform::showListing(text);
        if (!cycle) return;
        listedDesign = cycle->document().designed;
        listed = true;
    }

    MessageAnswer messageBox(MessageOwner owner, std::string_view text, std::string_view caption, MessageIcon icon,
                             MessageButtons buttons) override
    {
        const MessageAnswer scripted = FakePlatform::messageBox(owner, text, caption, icon, buttons);
        if (text.rfind("Are you sure?\r\n", 0) == 0) {
            const int size = cycle ? cycle->document().requestedSize : 0;
            return size <= longestDesign ? MessageAnswer::Ok : MessageAnswer::Cancel;
        }
        return scripted;
    }
};

// The pass clock of a run: it stands still but for what the run says each design pass
// takes (fuzzPassTime), so that a run's live drag steps design or not the same way on every
// replay. A pass reads it before and after: between the two it moves by fuzzPassTime.
inline std::chrono::nanoseconds fuzzPassTime{0};
inline std::chrono::nanoseconds fuzzClockTime{0};
inline std::chrono::nanoseconds fuzzPassClock()
{
    const std::chrono::nanoseconds now = fuzzClockTime;
    fuzzClockTime += fuzzPassTime;
    return now;
}

// A new document as createDocument makes it. Its transform tables take longer to build
// than most runs take, so each program's is built once and copied for every run.
inline std::unique_ptr<DesignDocument> newDocument(Program program)
{
    static const std::unique_ptr<DesignDocument> made[2] = {createDocument(Program::Tapsmith),
                                                            createDocument(Program::Polesmith)};
    const DesignDocument& pristine = *made[program == Program::Tapsmith ? 0 : 1];
    FUZZ_CHECK(pristine.program == program, "createDocument");
    return std::make_unique<DesignDocument>(pristine);
}

struct FuzzSession {
    explicit FuzzSession(Program program)
        : doc(newDocument(program)),
          engine(program == Program::Tapsmith ? static_cast<DesignEngine*>(new TapsmithEngine(1))
                                              : static_cast<DesignEngine*>(new PolesmithEngine)),
          cycle(*doc, ui, *engine, buildCoefficientListing)
    {
        ui.cycle = &cycle;
        fuzzPassTime = fuzzClockTime = std::chrono::nanoseconds{0};
        cycle.setPassClock(fuzzPassClock);
        cycle.send(CmdStartupReset);
        layoutPlot(*doc, 640, 480);
        ui.clear();
    }

    bool tapsmith() const { return doc->program == Program::Tapsmith; }

    std::unique_ptr<DesignDocument> doc;
    FuzzPlatform ui;
    std::unique_ptr<DesignEngine> engine;
    DesignCycle cycle;
};

inline std::string bandText(const DesignDocument& doc)
{
    std::string s;
    char line[200];
    std::snprintf(line, sizeof line, " [fs %.17g, limits %.17g ... %.17g]", doc.spec.samplingRate,
                  doc.spec.frequencyMin, doc.spec.frequencyMax);
    s += line;
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        const BandSpec& b = doc.spec.bands[static_cast<size_t>(i)];
        std::snprintf(line, sizeof line, " {kind %d, %.17g ... %.17g, a %.17g, d %.17g, worst %.17g}",
                      static_cast<int>(b.kind), b.lowEdge, b.highEdge, b.amplitude, b.deviation, b.worstDeviation);
        s += line;
    }
    return s;
}

// The bands are ordered and finite and lie inside the frequency limits: the first starts
// at the lower limit, the last ends at the upper one, each band's low edge lies at or below
// its high edge, and a transition of positive width lies between neighbours.
inline void checkBands(const DesignDocument& doc, const std::string& after)
{
    const FilterSpec& s = doc.spec;
    const std::string where = after + bandText(doc);
    FUZZ_CHECK(s.bandCount >= 1 && s.bandCount <= doc.traits().bandCapacity, where);
    FUZZ_CHECK(std::isfinite(s.samplingRate) && s.samplingRate >= 1.0, where);
    const double top = s.frequencyUnits == FrequencyUnits::Hz ? s.samplingRate / 2 : 0.5;
    FUZZ_CHECK(s.frequencyMin == 0.0 && s.frequencyMax == top, where);
    FUZZ_CHECK(s.bands[0].lowEdge == s.frequencyMin, where);
    FUZZ_CHECK(s.bands[static_cast<size_t>(s.bandCount - 1)].highEdge == s.frequencyMax, where);
    for (int i = 0; i < s.bandCount; ++i) {
        const BandSpec& b = s.bands[static_cast<size_t>(i)];
        FUZZ_CHECK(std::isfinite(b.lowEdge) && std::isfinite(b.highEdge) && std::isfinite(b.amplitude) &&
                       std::isfinite(b.deviation) && std::isfinite(b.worstDeviation),
                   "band " + std::to_string(i) + " not finite, " + where);
        FUZZ_CHECK(b.lowEdge <= b.highEdge, "band " + std::to_string(i) + " reversed, " + where);
        if (i + 1 < s.bandCount)
            FUZZ_CHECK(b.highEdge < s.bands[static_cast<size_t>(i + 1)].lowEdge,
                       "bands " + std::to_string(i) + " and " + std::to_string(i + 1) + " touch, " + where);
    }
}

// A valid design holds finite values.
inline void checkDesigned(const DesignDocument& doc, const std::string& after)
{
    if (!doc.designValid) return;
    const DesignedFilter& d = doc.designed;
    FUZZ_CHECK(d.count >= 1, after);
    for (int i = 0; i < d.count; ++i) {
        FUZZ_CHECK(std::isfinite(d.numerator[static_cast<size_t>(i)]), "numerator " + std::to_string(i) + ", " + after);
        if (d.isIir())
            FUZZ_CHECK(std::isfinite(d.denominator[static_cast<size_t>(i)]),
                       "denominator " + std::to_string(i) + ", " + after);
    }
    // Sections: as many as the order needs, each with finite values and a0 = 1.
    if (!d.hasSections()) return;
    FUZZ_CHECK(static_cast<int>(d.sections.size()) == d.count / 2, "section count, " + after);
    for (const DesignedSection& section : d.sections) {
        FUZZ_CHECK(section.a[0] == 1.0, "a0 of a section, " + after);
        for (int i = 0; i < 3; ++i)
            FUZZ_CHECK(std::isfinite(section.b[i]) && std::isfinite(section.a[i]), "section value, " + after);
    }
}
