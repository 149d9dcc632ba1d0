#include "app/fit.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/design_cycle.h"
#include "app/settings.h"
#include "document/meets.h"
#include "document/number_text.h"
#include "document/quantize.h"
#include "numeric/thread_budget.h"

namespace {

// The time a search runs: the busy cursor shows, and at its end the count it wrote into the
// title area goes. Neither copied nor moved.
class SearchInProgress {
public:
    explicit SearchInProgress(DesignCycle& cycle) : cycle_(cycle) { cycle_.platform().setBusyCursor(true); }
    ~SearchInProgress()
    {
        cycle_.document().progressText.clear();
        cycle_.platform().invalidate(WindowArea::Title);
        cycle_.platform().setBusyCursor(false);
    }
    SearchInProgress(const SearchInProgress&) = delete;
    SearchInProgress& operator=(const SearchInProgress&) = delete;

private:
    DesignCycle& cycle_;
};

// Candidates designed on a copy of the document, one after another: each is counted in the
// title area, and before each the user may cancel. The busy cursor shows while it lives.
class Trials {
public:
    Trials(DesignCycle& cycle, const char* progressFormat)
        : cycle_(cycle), search_(cycle), copy_(cycle.document()), progressFormat_(progressFormat)
    {
    }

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
    SearchInProgress search_;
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
std::string missReason(const DesignDocument& doc, const MeetsReport& report)
{
    const int worst = report.worstBand();
    if (!report.bands.empty() && !report.bands[worst].meets) return bandMissText(doc, report, worst);
    for (const TransitionMeets& t : report.transitions)
        if (!t.meets) return transitionMissText(doc, t);
    if (doc.designed.warnings.empty()) return {};
    std::string text = roundingWarningText(doc, doc.designed.warnings.front());
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// ---- Fit > Size ---------------------------------------------------------------------------

// What one candidate size came to.
struct SizeOutcome {
    bool designed = false;         // the engine designed it (else it reported a failure)
    bool excludesSmaller = false;  // its design proves that it and the smaller sizes of its family miss
    MeetsReport report;            // when designed
    bool meets() const { return designed && report.meets; }
};

// Designs candidate sizes on copies of the document, several at once. Each copy (a slot) is
// used by one thread at a time; a batch of k sizes runs on min(k, budget) threads, each design
// on budget / that many exchange threads. Before a batch starts, each of its sizes is counted in
// the title area and the user may cancel; a batch that was cancelled does not start.
class TrialRunner {
public:
    TrialRunner(DesignCycle& cycle, int budget) : cycle_(cycle), search_(cycle), budget_(std::max(1, budget)) {}

    bool cancelled() const { return cancelled_; }
    int budget() const { return budget_; }

    // Designs every size of `sizes` not designed yet into `outcomes`; false when the user
    // cancelled before the batch started (nothing of it is designed then).
    bool run(std::vector<int> sizes, std::map<int, SizeOutcome>& outcomes)
    {
        std::erase_if(sizes, [&](int size) { return outcomes.count(size) > 0; });
        if (sizes.empty()) return !cancelled_;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (cancelled_) return false;
            ++tried_;
            cycle_.document().progressText = formatText("Fit size: sizes tried: %i", {tried_});
            cycle_.platform().invalidate(WindowArea::Title);
            cancelled_ = cycle_.platform().cancelRequested();
            if (cancelled_) return false;
        }
        const int workers = std::min(static_cast<int>(sizes.size()), budget_);
        const int threadsEach = std::max(1, budget_ / workers);
        std::vector<int> slots;
        for (int s = 0; static_cast<int>(slots.size()) < workers; ++s) {
            if (s == pinned_) continue;
            if (s >= static_cast<int>(copies_.size())) {
                copies_.push_back(std::make_unique<DesignDocument>(cycle_.document()));
                held_.push_back(0);
            }
            slots.push_back(s);
        }
        std::vector<SizeOutcome> results(sizes.size());
        std::atomic<std::size_t> next{0};
        const auto work = [&](int slot) {
            for (std::size_t i = next++; i < sizes.size(); i = next++) {
                results[i] = design(slot, sizes[i], threadsEach);
            }
        };
        if (workers == 1) {
            work(slots[0]);
        } else {
            std::vector<std::thread> threads;
            for (int w = 1; w < workers; ++w) threads.emplace_back(work, slots[static_cast<std::size_t>(w)]);
            work(slots[0]);
            for (std::thread& t : threads) t.join();
        }
        for (std::size_t i = 0; i < sizes.size(); ++i) outcomes[sizes[i]] = std::move(results[i]);
        // The copy of the smallest size that meets so far is kept from later batches: it is
        // likely the answer, which then needs no design of its own at the end.
        for (const auto& [size, outcome] : outcomes) {
            if (!outcome.meets()) continue;
            for (std::size_t slot = 0; slot < held_.size(); ++slot)
                if (held_[slot] == size) pinned_ = static_cast<int>(slot);
            break;
        }
        return true;
    }

    // A copy that holds the design pass of `size`, designed again on every thread of the budget
    // where no copy holds it any more; kept from later batches until another size is held.
    DesignDocument& hold(int size)
    {
        for (std::size_t s = 0; s < copies_.size(); ++s) {
            if (held_[s] == size) {
                pinned_ = static_cast<int>(s);
                return *copies_[s];
            }
        }
        if (copies_.empty()) {
            copies_.push_back(std::make_unique<DesignDocument>(cycle_.document()));
            held_.push_back(0);
        }
        const int slot = pinned_ >= 0 ? pinned_ : 0;
        design(slot, size, budget_);
        pinned_ = slot;
        return *copies_[static_cast<std::size_t>(slot)];
    }

    // The document takes the design pass the held copy made, as Trials::finish does.
    void finish()
    {
        DesignDocument& copy = *copies_[static_cast<std::size_t>(pinned_)];
        DesignDocument& doc = cycle_.document();
        doc.designed = std::move(copy.designed);
        doc.targetPrecisionText = copy.targetPrecisionText;
        doc.fullScaleGain = copy.fullScaleGain;
        doc.response = std::move(copy.response);
        doc.responseGridSize = copy.responseGridSize;
        doc.responsePoints = copy.responsePoints;
        for (int i = 0; i < MAX_BANDS; ++i) doc.spec.bands[i].worstDeviation = copy.spec.bands[i].worstDeviation;
        cycle_.showDesignPass(true);
    }

private:
    // The design pass of `size` on slot `slot`'s copy and its verdict.
    SizeOutcome design(int slot, int size, int threads)
    {
        DesignDocument& copy = *copies_[static_cast<std::size_t>(slot)];
        held_[static_cast<std::size_t>(slot)] = 0;
        SizeOutcome outcome;
        const DesignEngine::FitTrial trial = cycle_.engine().fitTrial(copy, size, threads);
        if (trial.failure) return outcome;
        measureDesign(copy);
        held_[static_cast<std::size_t>(slot)] = size;
        outcome.designed = true;
        outcome.excludesSmaller = trial.excludesSmaller;
        outcome.report = checkMeets(copy);
        return outcome;
    }

    DesignCycle& cycle_;
    SearchInProgress search_;
    int budget_;
    std::vector<std::unique_ptr<DesignDocument>> copies_;
    std::vector<int> held_;  // the size whose design pass each copy holds (0: none)
    int pinned_ = -1;        // the copy kept from batches
    int tried_ = 0;
    bool cancelled_ = false;
};

// The search for the largest size of one family that its designs prove to miss (with every
// smaller one). Its sizes, ascending, are indexed 0 .. count - 1; `excluded` is the largest index
// a design proved (-1: none), `open` the least index designed without a proof (count: none).
// Each round proposes sizes to design: up from the excluded end, or down from the open end, in
// steps that double, until both ends are known; then evenly between them, until they are
// neighbours.
class Frontier {
public:
    // `smallGap`: a gap between the two ends of at most this many sizes is not searched: its
    // sizes are designed with those above it, in the same batch.
    Frontier(std::vector<int> sizes, int start, int smallGap)
        : sizes_(std::move(sizes)), start_(start), smallGap_(smallGap), open_(static_cast<int>(sizes_.size()))
    {
    }

    bool done() const
    {
        const int count = static_cast<int>(sizes_.size());
        if (!started_) return false;
        if (excluded_ + 1 + smallGap_ >= open_) return true;
        if (excluded_ == count - 1) return true;
        return open_ == 0;
    }
    int excluded() const { return excluded_; }
    const std::vector<int>& sizes() const { return sizes_; }

    // Up to `count` sizes to design next.
    std::vector<int> propose(int count) const
    {
        const int last = static_cast<int>(sizes_.size()) - 1;
        std::vector<int> indices;
        if (!started_) {
            // The estimate, and on both sides of it in steps growing fourfold.
            indices.push_back(start_);
            for (long k = 1; static_cast<int>(indices.size()) < count && (start_ + k <= last || start_ - k >= 0);
                 k *= 4) {
                if (start_ + k <= last) indices.push_back(static_cast<int>(start_ + k));
                if (static_cast<int>(indices.size()) < count && start_ - k >= 0)
                    indices.push_back(static_cast<int>(start_ - k));
            }
        } else if (open_ > last) {
            // Every size designed so far was proved to miss: up in doubling steps.
            for (int k = 0; k < count; ++k) {
                const long step = step_ << k;
                indices.push_back(static_cast<int>(std::min<long>(last, excluded_ + step)));
            }
        } else if (excluded_ < 0) {
            // Nothing proved yet: down in doubling steps.
            for (int k = 0; k < count; ++k) {
                const long step = step_ << k;
                indices.push_back(static_cast<int>(std::max<long>(0, open_ - step)));
            }
        } else {
            const int gap = open_ - excluded_;
            const int inside = std::min(count, gap - 1);
            for (int k = 1; k <= inside; ++k)
                indices.push_back(excluded_ + static_cast<int>(static_cast<long>(gap) * k / (inside + 1)));
        }
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        std::vector<int> out;
        for (int i : indices) out.push_back(sizes_[static_cast<std::size_t>(i)]);
        return out;
    }

    // Takes the outcomes of the sizes designed.
    void take(const std::map<int, SizeOutcome>& outcomes, int proposals)
    {
        const bool up = started_ && open_ >= static_cast<int>(sizes_.size());
        const bool down = started_ && !up && excluded_ < 0;
        started_ = true;
        for (int i = 0; i < static_cast<int>(sizes_.size()); ++i) {
            const auto at = outcomes.find(sizes_[static_cast<std::size_t>(i)]);
            if (at == outcomes.end()) continue;
            if (at->second.excludesSmaller) excluded_ = std::max(excluded_, i);
        }
        open_ = static_cast<int>(sizes_.size());
        for (int i = static_cast<int>(sizes_.size()) - 1; i > excluded_; --i)
            if (outcomes.count(sizes_[static_cast<std::size_t>(i)])) open_ = i;
        if (up || down) step_ <<= std::max(1, proposals);
    }

private:
    std::vector<int> sizes_;
    int start_;
    int smallGap_;
    bool started_ = false;
    int excluded_ = -1;
    int open_;
    long step_ = 1;
};

}  // namespace

FitSizeResult fitSize(DesignCycle& cycle, const FitSizeOptions& options)
{
    const DesignDocument& doc = cycle.document();
    DesignEngine& engine = cycle.engine();
    const char* name = doc.traits().sizeButton;
    std::vector<int> allowed = allowedSizes(doc, engine);
    if (options.largestSize > 0) std::erase_if(allowed, [&](int size) { return size > options.largestSize; });
    if (allowed.empty()) {
        cycle.errorBox(formatText("No %s can be designed for these bands", {name}));
        return FitSizeResult::NoSizes;
    }
    const int limit = options.largestSize > 0 ? options.largestSize : allowed.back();

    std::map<int, SizeOutcome> outcomes;
    std::map<int, int> excludedUpTo;  // family: the largest size proved to miss with all below
    std::string failure;
    std::string stopped;
    std::vector<int> missedAbove;
    int answer = 0;
    {
        TrialRunner runner(cycle, options.threads > 0 ? options.threads : processThreadBudget());
        // Whether every allowed size up to `size` is known to miss (proved or designed); the
        // largest such size of the allowed ones, for the message of a stopped search.
        const auto provedMiss = [&](int size) {
            const auto family = excludedUpTo.find(engine.sizeFamily(size));
            return family != excludedUpTo.end() && size <= family->second;
        };
        const auto knownMiss = [&](int size) {
            if (provedMiss(size)) return true;
            const auto at = outcomes.find(size);
            return at != outcomes.end() && !at->second.meets();
        };
        const auto stoppedText = [&]() {
            int reached = 0;
            for (int size : allowed) {
                if (!knownMiss(size)) break;
                reached = size;
            }
            return reached > 0 ? formatText("No %s up to %i meets the specification\r\nThe search was stopped there",
                                            {name, reached})
                               : std::string();
        };

        // The proofs' frontier in each family, searched from the estimate, the families side by side.
        if (engine.provesMisses()) {
            std::map<int, std::vector<int>> families;
            for (int size : allowed) families[engine.sizeFamily(size)].push_back(size);
            const int estimate = engine.estimate(doc);
            std::vector<Frontier> frontiers;
            for (auto& [family, sizes] : families) {
                const int start =
                    static_cast<int>(std::lower_bound(sizes.begin(), sizes.end(), estimate) - sizes.begin());
                frontiers.emplace_back(sizes, std::min(start, static_cast<int>(sizes.size()) - 1),
                                       std::max(0, runner.budget() / static_cast<int>(families.size()) - 1));
            }
            for (;;) {
                std::vector<int> batch;
                std::vector<int> counts(frontiers.size(), 0);
                int active = 0;
                for (const Frontier& f : frontiers) active += f.done() ? 0 : 1;
                if (active == 0) break;
                const int each = std::max(1, runner.budget() / active);
                for (std::size_t i = 0; i < frontiers.size(); ++i) {
                    if (frontiers[i].done()) continue;
                    const std::vector<int> sizes = frontiers[i].propose(each);
                    counts[i] = static_cast<int>(sizes.size());
                    batch.insert(batch.end(), sizes.begin(), sizes.end());
                }
                // Each round designs sizes not designed before, so the rounds end; a round with
                // nothing to design ends them too.
                if (batch.empty()) break;
                if (!runner.run(batch, outcomes)) {
                    stopped = stoppedText();
                    break;
                }
                for (std::size_t i = 0; i < frontiers.size(); ++i)
                    if (!frontiers[i].done()) frontiers[i].take(outcomes, counts[i]);
            }
            for (std::size_t i = 0; i < frontiers.size(); ++i) {
                const Frontier& f = frontiers[i];
                if (f.excluded() >= 0)
                    excludedUpTo[engine.sizeFamily(f.sizes()[0])] = f.sizes()[static_cast<std::size_t>(f.excluded())];
            }
        }

        // Upwards through every size no proof covers, to the first that meets. A batch holds
        // the sizes below the least one known to meet, or as many as the budget has threads.
        if (!runner.cancelled()) {
            std::vector<int> candidates;
            for (int size : allowed)
                if (!provedMiss(size)) candidates.push_back(size);
            std::size_t at = 0;
            while (at < candidates.size() && answer == 0) {
                const int size = candidates[at];
                const auto known = outcomes.find(size);
                if (known != outcomes.end()) {
                    if (known->second.meets()) answer = size;
                    ++at;
                    continue;
                }
                // With the allowed sizes just above the least one known to meet: should that be
                // the answer, the note about them needs no batch of its own.
                std::vector<int> batch;
                for (std::size_t i = at; i < candidates.size(); ++i) {
                    const auto o = outcomes.find(candidates[i]);
                    if (o == outcomes.end()) batch.push_back(candidates[i]);
                    if (o != outcomes.end() && o->second.meets()) {
                        const auto next = std::upper_bound(allowed.begin(), allowed.end(), candidates[i]);
                        for (auto above = next; above != allowed.end() && above < next + FIT_SIZES_ABOVE; ++above)
                            if (!provedMiss(*above) && !outcomes.count(*above)) batch.push_back(*above);
                        break;
                    }
                }
                if (static_cast<int>(batch.size()) > runner.budget())
                    batch.resize(static_cast<std::size_t>(runner.budget()));
                if (!runner.run(batch, outcomes)) {
                    stopped = stoppedText();
                    break;
                }
            }
        }

        if (!runner.cancelled() && answer > 0) {
            // The allowed sizes just above the answer: proved to miss, or designed.
            const auto next = std::upper_bound(allowed.begin(), allowed.end(), answer);
            const std::vector<int> above(next, std::min(allowed.end(), next + FIT_SIZES_ABOVE));
            runner.hold(answer);
            std::vector<int> batch;
            for (int size : above)
                if (!provedMiss(size)) batch.push_back(size);
            if (!runner.run(batch, outcomes)) {
                stopped = stoppedText();
            } else {
                for (int size : above)
                    if (knownMiss(size)) missedAbove.push_back(size);
                // As the design command keeps what the size box holds.
                cycle.platform().setSizeBoxText(formatText("%i", {answer}));
                cycle.document().requestedSize = answer;
                runner.hold(answer);
                runner.finish();
            }
        } else if (!runner.cancelled()) {
            // No size meets: the design that came closest, the least excess of its worst band.
            const auto excess = [](const SizeOutcome& o) {
                return o.report.bands.empty() ? 0.0 : o.report.bands[o.report.worstBand()].excess;
            };
            int best = 0;
            for (const auto& [size, outcome] : outcomes)
                if (outcome.designed && (best == 0 || excess(outcome) < excess(outcomes.at(best)))) best = size;
            failure = formatText("No %s up to %i meets the specification", {name, limit});
            if (best > 0) {
                const DesignDocument& copy = runner.hold(best);
                const std::string reason = missReason(copy, outcomes.at(best).report);
                if (!reason.empty()) failure += formatText("\r\n%s at %s %i", {reason, name, best});
            }
        }
    }
    if (!stopped.empty()) {
        cycle.platform().messageBox(cycle.errorOwner(), stopped, "NOTE", MessageIcon::Exclamation, MessageButtons::Ok);
        return FitSizeResult::Cancelled;
    }
    if (answer == 0 && failure.empty()) return FitSizeResult::Cancelled;
    if (!failure.empty()) {
        cycle.errorBox(failure);
        return FitSizeResult::NoneMeets;
    }
    if (!missedAbove.empty()) {
        const char* verb = missedAbove.size() == 1 ? "misses" : "miss";
        const std::string text = formatText("%s %i meets the specification, but %s just above it %s",
                                            {name, answer, sizeList(name, missedAbove), verb});
        cycle.platform().beep();
        cycle.platform().messageBox(cycle.errorOwner(), text, "NOTE", MessageIcon::Exclamation, MessageButtons::Ok);
    }
    return FitSizeResult::Answered;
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
                                     {FIT_MOST_BITS, missReason(copy, report)});
            }
        }
    }
    if (!failure.empty()) cycle.errorBox(failure);
}
