#include "app/fit.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/design_cycle.h"
#include "app/settings.h"
#include "document/meets.h"
#include "document/number_text.h"
#include "document/quantize.h"

namespace {

// What one candidate came to.
struct Outcome {
    bool designed = false;  // the engine designed it (else it reported a failure)
    MeetsReport report;     // when designed
    bool meets() const { return designed && report.meets; }
};

// Candidates designed on a copy of the document, one after another: each is counted in the
// title area, and before each the user may cancel. The busy cursor shows while it lives.
class Trials {
public:
    Trials(DesignCycle& cycle, const char* progressFormat)
        : cycle_(cycle), copy_(cycle.document()), progressFormat_(progressFormat)
    {
        cycle_.platform().setBusyCursor(true);
    }
    ~Trials()
    {
        cycle_.document().progressText.clear();
        cycle_.platform().invalidate(WindowArea::Title);
        cycle_.platform().setBusyCursor(false);
    }
    Trials(const Trials&) = delete;
    Trials& operator=(const Trials&) = delete;

    DesignDocument& copy() { return copy_; }
    bool cancelled() const { return cancelled_; }

    // Counts one more candidate, shows the count and lets the window report a cancel:
    // false once the user cancelled.
    bool next()
    {
        if (cancelled_) return false;
        ++tried_;
        cycle_.document().progressText = formatText(progressFormat_, {tried_});
        cycle_.platform().invalidate(WindowArea::Title);
        cancelled_ = cycle_.platform().cancelRequested();
        return !cancelled_;
    }

    // The copy's design pass of `size` and its verdict.
    Outcome design(int size)
    {
        Outcome outcome;
        if (runDesignPass(cycle_.engine(), copy_, size)) return outcome;
        outcome.designed = true;
        outcome.report = checkMeets(copy_);
        return outcome;
    }

    // Rounds the copy's designed values and measures what they reach, as the design pass does.
    MeetsReport measure()
    {
        measureDesign(copy_);
        return checkMeets(copy_);
    }

    // The document takes what the design pass of the copy's last design produced (the
    // values, the precision's words and gain, the response and the worst deviations), and is
    // left as that pass leaves it: listed, titled and current. Nothing else of the copy goes
    // over: the window may have placed the view and the bands anew meanwhile.
    void finish()
    {
        DesignDocument& doc = cycle_.document();
        doc.designed = std::move(copy_.designed);
        doc.targetPrecisionText = copy_.targetPrecisionText;
        doc.fullScaleGain = copy_.fullScaleGain;
        doc.response = std::move(copy_.response);
        doc.responseGridSize = copy_.responseGridSize;
        doc.responsePoints = copy_.responsePoints;
        for (int i = 0; i < MAX_BANDS; ++i) doc.spec.bands[i].worstDeviation = copy_.spec.bands[i].worstDeviation;
        doc.measuredBands = copy_.measuredBands;
        cycle_.showDesignPass(true);
    }

private:
    DesignCycle& cycle_;
    DesignDocument copy_;
    const char* progressFormat_;
    int tried_ = 0;
    bool cancelled_ = false;
};

// The sizes the design command would design for the document's bands, ascending.
std::vector<int> allowedSizes(const DesignDocument& doc, const DesignEngine& engine)
{
    std::vector<int> sizes;
    for (int size = 1; size <= doc.traits().coefficientCapacity; ++size)
        if (engine.checkRequest(doc, formatText("%i", {size})).verdict == SizeCheck::Verdict::Design)
            sizes.push_back(size);
    return sizes;
}

// "NCOEFF 39 and 43", "ORDER 9, 10 and 12".
std::string sizeList(const char* name, const std::vector<int>& sizes)
{
    std::string text = name;
    for (size_t i = 0; i < sizes.size(); ++i) {
        text += i == 0 ? " " : (i + 1 == sizes.size() ? " and " : ", ");
        text += formatText("%i", {sizes[i]});
    }
    return text;
}

// Why a design that was measured does not meet: the band that misses most, the first
// transition band that peaks above its bands where every band meets, or else the first
// problem of its rounded filter.
std::string missReason(const DesignDocument& doc, const Outcome& outcome)
{
    const MeetsReport& report = outcome.report;
    const int worst = report.worstBand();
    if (!report.bands.empty() && !report.bands[worst].meets) return bandMissText(doc, report, worst);
    for (const TransitionMeets& t : report.transitions)
        if (!t.meets) return transitionMissText(doc, t);
    if (doc.designed.warnings.empty()) return {};
    std::string text = roundingWarningText(doc, doc.designed.warnings.front());
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// The size search over the allowed sizes, by their index.
class SizeSearch {
public:
    SizeSearch(DesignCycle& cycle, std::vector<int> allowed)
        : trials_(cycle, "Fit size: sizes tried: %i"), allowed_(std::move(allowed))
    {
    }

    bool cancelled() const { return trials_.cancelled(); }
    int size(int i) const { return allowed_[i]; }
    int last() const { return static_cast<int>(allowed_.size()) - 1; }
    int indexOf(int size) const
    {
        const auto at = std::lower_bound(allowed_.begin(), allowed_.end(), size);
        return std::min(static_cast<int>(at - allowed_.begin()), last());
    }

    // Whether allowed size i meets, designed the first time it is asked; false once cancelled.
    bool meets(int i)
    {
        auto at = outcomes_.find(i);
        if (at == outcomes_.end()) {
            if (!trials_.next()) return false;
            at = outcomes_.emplace(i, trials_.design(allowed_[i])).first;
            held_ = i;
        }
        return at->second.meets();
    }

    // The design of allowed size i into the document (the copy holds it, or designs it anew).
    void adopt(int i)
    {
        if (held_ != i) trials_.design(allowed_[i]);
        trials_.finish();
    }

    // The tried design that came closest, measured again on the copy so that its texts can
    // be read from there: the least excess of its worst band. Nothing when none designed.
    std::optional<int> closest()
    {
        const auto excess = [](const Outcome& o) {
            return o.report.bands.empty() ? 0.0 : o.report.bands[o.report.worstBand()].excess;
        };
        std::optional<int> best;
        for (const auto& [i, outcome] : outcomes_)
            if (outcome.designed && (!best || excess(outcome) < excess(outcomes_.at(*best)))) best = i;
        if (best && held_ != *best) {
            trials_.design(allowed_[*best]);
            held_ = *best;
        }
        return best;
    }
    const Outcome& outcome(int i) const { return outcomes_.at(i); }
    const DesignDocument& copy() { return trials_.copy(); }

private:
    Trials trials_;
    std::vector<int> allowed_;
    std::map<int, Outcome> outcomes_;
    int held_ = -1;  // the index whose design the copy holds
};

}  // namespace

void fitSize(DesignCycle& cycle)
{
    const DesignDocument& doc = cycle.document();
    const char* name = doc.traits().sizeButton;
    std::vector<int> allowed = allowedSizes(doc, cycle.engine());
    if (allowed.empty()) {
        cycle.errorBox(formatText("No %s can be designed for these bands", {name}));
        return;
    }
    const int limit = allowed.back();
    std::string failure;
    std::vector<int> missedAbove;
    {
        SizeSearch search(cycle, std::move(allowed));
        // Up from the estimate by doubling steps, to the first size that meets.
        const int start = search.indexOf(cycle.engine().estimate(doc));
        int miss = -1;
        int hit = -1;
        for (int step = 1, i = start;; step *= 2) {
            if (search.meets(i)) {
                hit = i;
                break;
            }
            if (search.cancelled()) return;
            miss = i;
            if (i == search.last()) break;
            i = std::min(search.last(), start + step);
        }
        if (hit < 0) {
            const std::optional<int> best = search.closest();
            failure = formatText("No %s up to %i meets the specification", {name, limit});
            if (best)
                failure += formatText("\r\n%s at %s %i",
                                      {missReason(search.copy(), search.outcome(*best)), name, search.size(*best)});
        } else {
            // Bisection between the last miss and the first hit, then down until
            // FIT_SIZES_BELOW allowed sizes in a row miss.
            while (miss >= 0 && hit - miss > 1) {
                const int mid = miss + (hit - miss) / 2;
                if (search.meets(mid)) hit = mid;
                else if (search.cancelled()) return;
                else miss = mid;
            }
            for (int i = hit - 1, run = 0; i >= 0 && run < FIT_SIZES_BELOW; --i) {
                if (search.meets(i)) {
                    hit = i;
                    run = 0;
                } else if (search.cancelled()) {
                    return;
                } else {
                    ++run;
                }
            }
            for (int i = hit + 1; i <= std::min(search.last(), hit + FIT_SIZES_ABOVE); ++i) {
                if (search.meets(i)) continue;
                if (search.cancelled()) return;
                missedAbove.push_back(search.size(i));
            }
            // As the design command keeps what the size box holds.
            cycle.platform().setSizeBoxText(formatText("%i", {search.size(hit)}));
            cycle.document().requestedSize = search.size(hit);
            search.adopt(hit);
        }
    }
    if (!failure.empty()) {
        cycle.errorBox(failure);
        return;
    }
    if (!missedAbove.empty()) {
        const char* verb = missedAbove.size() == 1 ? "misses" : "miss";
        const std::string text = formatText("%s %i meets the specification, but %s just above it %s",
                                            {name, doc.requestedSize, sizeList(name, missedAbove), verb});
        cycle.platform().beep();
        cycle.platform().messageBox(cycle.errorOwner(), text, "NOTE", MessageIcon::Exclamation, MessageButtons::Ok);
    }
}

void fitWordLength(DesignCycle& cycle)
{
    DesignDocument& doc = cycle.document();
    const SizeCheck check = cycle.engine().checkRequest(doc, cycle.platform().sizeBoxText());
    if (check.verdict == SizeCheck::Verdict::Refuse) cycle.errorBox(check.refusal);
    if (check.verdict != SizeCheck::Verdict::Design) return;
    std::string failure;
    {
        Trials trials(cycle, "Fit word length: word lengths tried: %i");
        DesignDocument& copy = trials.copy();
        if (const std::optional<DesignFailure> designFailure = cycle.engine().design(copy, check.size)) {
            failure = designFailure->message;
        } else {
            const DesignedFilter unrounded = copy.designed;
            MeetsReport report;
            int bits = FIT_FEWEST_BITS;
            for (; bits <= FIT_MOST_BITS; ++bits) {
                if (!trials.next()) return;
                // The precision item of the count, as the Precision menu sets it.
                copy.precision = bits == 8    ? Precision::Fixed8
                                 : bits == 16 ? Precision::Fixed16
                                 : bits == 32 ? Precision::Fixed32
                                              : Precision::FixedOther;
                copy.otherFixedBits = bits;  // read by Other fixed only
                copy.designed = unrounded;
                report = trials.measure();
                if (report.meets) break;
            }
            if (bits <= FIT_MOST_BITS) {
                if (check.kept) doc.requestedSize = *check.kept;
                if (copy.precision == Precision::FixedOther) chooseOtherFixedPrecision(cycle, bits);
                else choosePrecision(cycle, copy.precision);
                trials.finish();
            } else {
                failure = formatText("Even %i bits do not meet the specification\r\n%s",
                                     {FIT_MOST_BITS, missReason(copy, {true, report})});
            }
        }
    }
    if (!failure.empty()) cycle.errorBox(failure);
}
