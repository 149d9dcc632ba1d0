#include "document/design_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "document/band_rules.h"
#include "document/number_text.h"
#include "document/text_parse.h"

namespace {

using S = DesignSettings;

// ---- Values ---------------------------------------------------------------------------

// The words a setting is written as, and the value each stands for.
template <class E>
struct Word {
    const char* text;
    E value;
};

// clang-format off
constexpr std::array CLASS_WORDS{Word<FilterClass>{"lowpass", FilterClass::LowPass},
    Word<FilterClass>{"highpass", FilterClass::HighPass}, Word<FilterClass>{"bandpass", FilterClass::BandPass},
    Word<FilterClass>{"bandstop", FilterClass::BandStop}, Word<FilterClass>{"other", FilterClass::Other}};
constexpr std::array FIRST_BAND_WORDS{Word<FirstBand>{"pass", FirstBand::Pass}, Word<FirstBand>{"stop", FirstBand::Stop}};
constexpr std::array KIND_WORDS{Word<BandKind>{"pass", BandKind::Pass}, Word<BandKind>{"stop", BandKind::Stop},
    Word<BandKind>{"intermediate", BandKind::Intermediate}};
constexpr std::array FREQUENCY_WORDS{Word<FrequencyUnits>{"normalized", FrequencyUnits::Normalized},
    Word<FrequencyUnits>{"hz", FrequencyUnits::Hz}};
constexpr std::array MAGNITUDE_WORDS{Word<MagnitudeUnits>{"db", MagnitudeUnits::Decibel},
    Word<MagnitudeUnits>{"linear", MagnitudeUnits::Linear}};
constexpr std::array PROTOTYPE_WORDS{Word<AnalogPrototype>{"elliptic", AnalogPrototype::Elliptic},
    Word<AnalogPrototype>{"butterworth", AnalogPrototype::Butterworth},
    Word<AnalogPrototype>{"chebyshev", AnalogPrototype::Chebyshev}};
constexpr std::array STRUCTURE_WORDS{Word<FilterStructure>{"direct_form", FilterStructure::DirectForm},
    Word<FilterStructure>{"sections", FilterStructure::Sections}};
// The word "fixed" carries no width; its bit count is in the separate fixed_bits key, which is
// written whatever the precision is.
constexpr std::array PRECISION_WORDS{Word<Precision>{"ieee64", Precision::Ieee64},
    Word<Precision>{"ieee32", Precision::Ieee32}, Word<Precision>{"fixed32", Precision::Fixed32},
    Word<Precision>{"fixed16", Precision::Fixed16}, Word<Precision>{"fixed8", Precision::Fixed8},
    Word<Precision>{"fixed", Precision::FixedOther}};
constexpr std::array SCALING_WORDS{Word<FixedScaling>{"unity_gain", FixedScaling::UnityGain},
    Word<FixedScaling>{"full_scale", FixedScaling::FullScale}};
// The numbers are listed as words because only these three are accepted: 48 is refused although it
// lies between two of them.
constexpr std::array NGRID_WORDS{Word<int>{"16", 16}, Word<int>{"32", 32}, Word<int>{"64", 64}};
constexpr std::array RESOLUTION_WORDS{Word<PlotResolution>{"fast", PlotResolution::Fast},
    Word<PlotResolution>{"high", PlotResolution::High}};
constexpr std::array TARGET_WORDS{Word<OutputFormat>{"c", OutputFormat::CCompiler},
    Word<OutputFormat>{"matlab", OutputFormat::Matlab}, Word<OutputFormat>{"other", OutputFormat::OtherFormat}};
constexpr std::array NUMBER_FORMAT_WORDS{Word<NumberFormat>{"double", NumberFormat::Double},
    Word<NumberFormat>{"single", NumberFormat::Single}};
// clang-format on

template <class E, std::size_t N>
const char* wordOf(const std::array<Word<E>, N>& words, E value)
{
    // A value missing from the table is written as the table's first word, so the result is never
    // null. A new enum value therefore needs its row here, or it is saved under another name.
    for (const Word<E>& w : words)
        if (w.value == value) return w.text;
    return words[0].text;
}

// Reads one of `words` into `value`; the problem when the text is none of them.
template <class E, std::size_t N>
std::string readWord(std::string_view text, const std::array<Word<E>, N>& words, E& value)
{
    // The list of words is built up while searching and is used only if no word matches. For three
    // words it reads "a, b or c". `value` is left alone on failure.
    std::string expected;
    for (std::size_t i = 0; i < N; ++i) {
        if (text == words[i].text) {
            value = words[i].value;
            return {};
        }
        expected += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(words[i].text);
    }
    return "expected " + expected;
}

// A text of the file as a message quotes it: at most 40 characters.
std::string shown(std::string_view text)
{
    const std::string start = leadingCharacters(text, 40);
    // The dots are added only if something was cut off, which the shorter byte length tells.
    return start.size() < text.size() ? start + "..." : start;
}

// Like the other read functions here, it returns an empty string on success and the problem
// otherwise, and assigns `value` only on success. Both limits are themselves allowed.
std::string readNumber(std::string_view text, double least, double most, double& value)
{
    const std::optional<double> v = parseExactNumber(text);
    if (!v) return "expected a number, such as 0.25 or 1e-005";
    if (*v < least || *v > most)
        return formatText("%s is out of the range %s to %s",
                          {shown(text), exactNumberText(least), exactNumberText(most)});
    value = *v;
    return {};
}

std::string readCount(std::string_view text, int least, int most, int& value)
{
    // Only digits pass, so a sign, a space or a decimal point is refused here, and so is an empty
    // text. Leading zeros are accepted: "007" gives 7.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return "expected a whole number";
    long long v = 0;
    // Stops the sum at 10000000000, which is above any int, so a long row of digits can't overflow
    // and still fails the range test below. From that cap the next step reaches at most
    // 100000000009, which fits a long long.
    for (const char c : text) v = std::min(v * 10 + (c - '0'), 10000000000LL);
    if (v < least || v > most) return formatText("%s is out of the range %i to %i", {shown(text), least, most});
    value = static_cast<int>(v);
    return {};
}

// Texts are written between double quotes; a quote, a backslash and the control
// characters are written as \", \\ and \xHH.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // The byte is compared as unsigned because a plain char may be signed: bytes from 0x80 up,
        // as in UTF-8 letters, would then be negative and be escaped as control characters. As it
        // is they are written unchanged, while a line feed becomes \x0A.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') out += {'\\', c};
        else if (u < 0x20 || u == 0x7f) out += formatText("\\x%02X", {static_cast<int>(u)});
        else out += c;
    }
    return out + "\"";
}

// The value of a hex digit in either case, or -1 for another character, which readQuoted tests for
// before it combines two digits.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string readQuoted(std::string_view text, int characters, std::string& value)
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return "expected a text between double quotes";
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return "control characters are written as \\xHH";
        if (c == '"') return "a double quote inside the text is written as \\\"";
        if (c != '\\') {
            out += c;
            continue;
        }
        const char e = i + 2 < text.size() ? text[i + 1] : '\0';
        if (e == '"' || e == '\\') {
            out += e;
            ++i;
        } else if (e == 'x' && i + 4 < text.size() && hexDigit(text[i + 2]) >= 0 && hexDigit(text[i + 3]) >= 0) {
            out += static_cast<char>(16 * hexDigit(text[i + 2]) + hexDigit(text[i + 3]));
            i += 3;
        } else {
            return "a backslash starts \\\", \\\\ or \\xHH";
        }
    }
    // A text is pasted into the listing as it stands: a line break or a NUL in it would put
    // a line of the file's choosing, or a cut, into the product's source. The Output
    // preferences field holds one line; TAB stays, as the Other target's natural delimiter.
    for (const char c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t')
            return formatText(
                "the text holds the control character \\x%02X, which no listing may hold (only TAB "
                "may stand in a text)",
                {static_cast<int>(u)});
    }
    if (leadingCharacters(out, characters) != out)
        return formatText("longer than the %i characters the Output preferences keep", {characters});
    value = out;
    return {};
}

// ---- The keys --------------------------------------------------------------------------

using Applies = bool (*)(const ProgramTraits&);

// One key of the format: the programs it belongs to (nullptr: both), the version that
// brought it, and how its value is written and read. `read` returns the problem, empty
// when the value was taken.
struct Key {
    // Null in the one row that marks where the band keys go. Both loops over the table must test
    // for it before they use the function pointers, which are null in that row too.
    const char* name;
    Applies applies;
    int since;
    std::string (*write)(const S&);
    // Gets the program's traits as well, because the allowed classes, band counts and sizes differ
    // between programs. It may use values that earlier rows have already put into the settings.
    std::string (*read)(std::string_view, S&, const ProgramTraits&);
};

// The member and the word table are template arguments, so the lambdas capture nothing and convert
// to the plain function pointers that Key holds. The other key builders work the same way.
template <auto member, const auto& words>
Key wordKey(const char* name, Applies applies = nullptr, int since = 1)
{
    return {name, applies, since, [](const S& s) { return std::string(wordOf(words, s.*member)); },
            [](std::string_view v, S& s, const ProgramTraits&) { return readWord(v, words, s.*member); }};
}

// The range a number of the file must lie in.
struct Range {
    double least, most;
};
constexpr Range SAMPLING_RATES{1.0, double{FLT_MAX}};  // the X axis dialog's single precision

// The range is passed by reference to a constant because a double can't itself be a template
// argument before C++20.
template <auto member, const Range& range>
Key numberKey(const char* name, Applies applies = nullptr, int since = 1)
{
    return {name, applies, since, [](const S& s) { return exactNumberText(s.*member); },
            [](std::string_view v, S& s, const ProgramTraits&) {
                return readNumber(v, range.least, range.most, s.*member);
            }};
}

template <auto member, int least, int most>
Key countKey(const char* name, Applies applies = nullptr, int since = 1)
{
    return {name, applies, since, [](const S& s) { return formatText("%i", {s.*member}); },
            [](std::string_view v, S& s, const ProgramTraits&) { return readCount(v, least, most, s.*member); }};
}

// Here `member` belongs to the output symbols inside the settings, not to the settings themselves.
template <auto member, int characters>
Key textKey(const char* name, Applies applies = nullptr, int since = 1)
{
    return {name, applies, since, [](const S& s) { return quoted(s.symbols.*member); },
            [](std::string_view v, S& s, const ProgramTraits&) {
                return readQuoted(v, characters, s.symbols.*member);
            }};
}

// The class is stored before the program's own limit is checked. That does no harm because the
// Reader drops the settings as soon as a problem is returned.
std::string readClass(std::string_view v, S& s, const ProgramTraits& traits)
{
    std::string problem = readWord(v, CLASS_WORDS, s.filterClass);
    if (problem.empty() && s.filterClass == FilterClass::Other && !traits.hasOtherClass)
        problem = formatText("%s has no class other", {traits.name});
    return problem;
}

// The band count; the class read before it fixes it but for the Other class.
std::string readBandCount(std::string_view v, S& s, const ProgramTraits& traits)
{
    int count = 0;
    if (std::string problem = readCount(v, 1, traits.bandCapacity, count); !problem.empty()) return problem;
    // For the Other class `fixed` is set to the count just read, so the comparison below can't
    // fail and the program's band capacity is the only limit.
    const int fixed = s.filterClass == FilterClass::Other ? count : standardBandCount(s.filterClass);
    if (count != fixed) return formatText("a %s filter has %i bands", {wordOf(CLASS_WORDS, s.filterClass), fixed});
    // Creates the bands that readBands then fills by index. The band keys must therefore come
    // after this one in the table, or there would be no bands to fill.
    s.bands.assign(static_cast<std::size_t>(count), DesignBand{});
    return {};
}

std::string readSize(std::string_view v, S& s, const ProgramTraits& traits)
{
    s.fitSize = false;
    if (v == "estimate" || v == "fit") {
        s.size.reset();
        s.fitSize = v == "fit";
        return {};
    }
    int size = 0;
    std::string problem = readCount(v, 1, largestDesignSize(traits), size);
    if (problem == "expected a whole number") problem = "expected a whole number, estimate or fit";
    if (problem.empty()) s.size = size;
    return problem;
}

// These small functions give a field of the traits the form that Key::applies needs. A key whose
// function returns false is neither written nor accepted for that program.
bool hasOtherClass(const ProgramTraits& t) { return t.hasOtherClass; }
bool choosesPrototype(const ProgramTraits& t) { return t.choosesPrototype; }
bool choosesStructure(const ProgramTraits& t) { return t.choosesStructure; }
bool scalingChangeable(const ProgramTraits& t) { return t.scalingChangeable; }
bool choosesGridDensity(const ProgramTraits& t) { return t.choosesGridDensity; }
bool twoArrays(const ProgramTraits& t) { return t.twoCoefficientArrays; }

// The keys of every format version in the order they are written and read; the band keys
// stand where the row without a name is. A key that a later version brings gets that
// version as `since`: files of earlier versions do not have it and keep its start value.
const std::vector<Key>& settingKeys()
{
    static const std::vector<Key> keys{
        {"class", nullptr, 1, [](const S& s) { return std::string(wordOf(CLASS_WORDS, s.filterClass)); }, readClass},
        {"bands", nullptr, 1, [](const S& s) { return formatText("%i", {static_cast<int>(s.bands.size())}); },
         readBandCount},
        wordKey<&S::firstBand, FIRST_BAND_WORDS>("first_band", hasOtherClass),
        wordKey<&S::frequencyUnits, FREQUENCY_WORDS>("frequency_units"),
        numberKey<&S::samplingRate, SAMPLING_RATES>("sampling_rate"),
        wordKey<&S::magnitudeUnits, MAGNITUDE_WORDS>("magnitude_units"),
        {nullptr, nullptr, 1, nullptr, nullptr},
        wordKey<&S::prototype, PROTOTYPE_WORDS>("prototype", choosesPrototype),
        wordKey<&S::structure, STRUCTURE_WORDS>("structure", choosesStructure),
        {"size", nullptr, 1,
         [](const S& s) {
             if (s.fitSize) return std::string("fit");
             return s.size ? formatText("%i", {*s.size}) : std::string("estimate");
         },
         readSize},
        wordKey<&S::precision, PRECISION_WORDS>("precision"),
        countKey<&S::otherFixedBits, MIN_FIXED_BITS, MAX_FIXED_BITS>("fixed_bits"),
        wordKey<&S::scaling, SCALING_WORDS>("scaling", scalingChangeable),
        wordKey<&S::ngrid, NGRID_WORDS>("ngrid", choosesGridDensity),
        wordKey<&S::plotResolution, RESOLUTION_WORDS>("plot_resolution"),
        {"output_target", nullptr, 1,
         [](const S& s) { return std::string(wordOf(TARGET_WORDS, s.symbols.outputFormat)); },
         [](std::string_view v, S& s, const ProgramTraits&) {
             return readWord(v, TARGET_WORDS, s.symbols.outputFormat);
         }},
        {"number_format", nullptr, 1,
         [](const S& s) { return std::string(wordOf(NUMBER_FORMAT_WORDS, s.symbols.numberFormat)); },
         [](std::string_view v, S& s, const ProgramTraits&) {
             return readWord(v, NUMBER_FORMAT_WORDS, s.symbols.numberFormat);
         }},
        textKey<&OutputSymbols::preString, SYMBOL_CHARACTERS>("pre_string"),
        textKey<&OutputSymbols::preString2, SYMBOL_CHARACTERS>("pre_string2", twoArrays),
        textKey<&OutputSymbols::postString, SYMBOL_CHARACTERS>("post_string"),
        textKey<&OutputSymbols::beginComment, MARK_CHARACTERS>("begin_comment"),
        textKey<&OutputSymbols::endComment, MARK_CHARACTERS>("end_comment"),
        textKey<&OutputSymbols::delimiter, MARK_CHARACTERS>("delimiter"),
    };
    return keys;
}

// The keys of each band, "band<i>.<name>", i counted from 1.
struct BandKey {
    // The part of the key after the dot. There is no program or version test here: each band key
    // is required for each band of a file.
    const char* name;
    std::string (*write)(const DesignBand&);
    std::string (*read)(std::string_view, DesignBand&);
};

// Takes any finite double. Whether an edge, amplitude or deviation makes sense depends on the
// units and the neighbouring bands, so that is left to checkBands.
template <auto member>
BandKey bandNumberKey(const char* name)
{
    return {name, [](const DesignBand& b) { return exactNumberText(b.*member); },
            [](std::string_view v, DesignBand& b) { return readNumber(v, -DBL_MAX, DBL_MAX, b.*member); }};
}

const std::array<BandKey, 5>& bandKeys()
{
    static const std::array<BandKey, 5> keys{
        BandKey{"kind", [](const DesignBand& b) { return std::string(wordOf(KIND_WORDS, b.kind)); },
                [](std::string_view v, DesignBand& b) { return readWord(v, KIND_WORDS, b.kind); }},
        bandNumberKey<&DesignBand::lowEdge>("low"),
        bandNumberKey<&DesignBand::highEdge>("high"),
        bandNumberKey<&DesignBand::amplitude>("amplitude"),
        bandNumberKey<&DesignBand::deviation>("deviation"),
    };
    return keys;
}

// Takes the index from 0 and writes it from 1: index 0 with "low" gives band1.low.
std::string bandKeyName(int band, const char* name) { return formatText("band%i.%s", {band + 1, name}); }

// Decides for both directions. The writer asks with the current format version and the Reader with
// the file's own, so an older file is not asked for keys that came after it.
bool keyApplies(const Key& key, const ProgramTraits& traits, int version)
{
    return key.since <= version && (!key.applies || key.applies(traits));
}

// ---- Reading ---------------------------------------------------------------------------

struct Line {
    // Counted from 1 over all lines, blank ones and comments included, so that it matches what an
    // editor shows.
    int number;
    std::string value;
};

// A carriage return is dropped at the end only, which lets files with Windows line ends read like
// the others.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

class Reader {
public:
    Reader(std::string_view name, Program program) : name_(name), traits_(programTraits(program)) {}

    DesignFileRead read(std::string_view text)
    {
        // The start document gives the values of keys an earlier version has not, and is
        // the scratch document on which the band list is checked.
        const std::unique_ptr<DesignDocument> scratch = createDocument(traits_.program);
        if (!scratch) return refuse(0, "Insufficient memory");
        S s = designSettingsOf(*scratch, "");
        if (!split(text)) return failure_;

        const Line* format = line("format");
        if (order_.empty() || order_[0] != "format")
            return refuse(format ? format->number : 0, "the first key must be format");
        int& version = version_;
        if (const std::string p = readCount(format->value, 1, 1000000, version); !p.empty())
            return refuse(format->number, "format: " + p);
        if (version > DESIGN_FORMAT_VERSION)
            return refuse(format->number,
                          formatText("format %i is of a later version of %s; this one reads format %i and earlier",
                                     {version, traits_.name, DESIGN_FORMAT_VERSION}));
        taken_["format"] = true;

        const Line* program = line("program");
        if (order_.size() < 2 || order_[1] != "program")
            return refuse(program ? program->number : format->number, "the second key must be program");
        taken_["program"] = true;
        if (program->value != traits_.name) {
            for (Program named : {Program::Tapsmith, Program::Polesmith}) {
                const char* name = programTraits(named).name;
                if (program->value == name)
                    return refuse(program->number, formatText("this is a design of %s: open it in %s, not in %s",
                                                              {name, name, traits_.name}));
            }
            return refuse(program->number, formatText("program: expected %s", {traits_.name}));
        }

        for (const Key& key : settingKeys()) {
            if (!keyApplies(key, traits_, version)) continue;
            if (!key.name) {
                if (!readBands(s)) return failure_;
                continue;
            }
            const Line* l = take(key.name);
            if (!l) return missing(key.name, version);
            if (const std::string p = key.read(l->value, s, traits_); !p.empty())
                return refuse(l->number, std::string(key.name) + ": " + p);
            if (std::string_view(key.name) == "size") sizeLine_ = l->number;
        }
        // Format 2 brought the size fit; a file of format 1 does not have it.
        if (s.fitSize && version < 2)
            return refuse(line("size")->number, "size: fit is a size of format 2 and later; this file is of format 1");
        for (const std::string& key : order_)
            if (!taken_[key])
                return refuse(line(key)->number,
                              formatText("unknown key %s in format %i of %s", {shown(key), version, traits_.name}));
        if (!checkBands(*scratch, s)) return failure_;
        return {s, {}, sizeLine_};
    }

private:
    DesignFileRead refuse(int lineNumber, const std::string& problem)
    {
        failure_.settings.reset();
        failure_.problem = lineNumber > 0 ? formatText("%s, line %i: %s", {name_, lineNumber, problem})
                                          : formatText("%s: %s", {name_, problem});
        return failure_;
    }
    DesignFileRead missing(const std::string& key, int version)
    {
        return refuse(0, formatText("the key %s is missing (format %i has it)", {key, version}));
    }

    // The file's lines into keys and values: blank lines and lines starting with # are
    // comments; every other line is `key = value`, each key once, split at its first '='.
    bool split(std::string_view text)
    {
        // An editor may start the file with the byte order mark of UTF-8.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        // Raised for every line before blank lines and comments are skipped, so the numbers in
        // messages stay right.
        int number = 0;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view raw = text.substr(0, end);
            // The test matters for a last line without a line feed: adding 1 to npos wraps to 0,
            // which would give the same text again and never end the loop.
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            ++number;
            const std::string_view l = trimmed(raw);
            if (l.empty() || l.front() == '#') continue;
            const std::size_t eq = l.find('=');
            if (eq == std::string_view::npos) {
                refuse(number, "expected key = value");
                return false;
            }
            // Spaces around the key are dropped, so size=64 and size = 64 are the same. An empty
            // value is let through here and left to the key's own read function.
            const std::string key(trimmed(l.substr(0, eq)));
            if (key.empty()) {
                refuse(number, "expected key = value");
                return false;
            }
            // A repeated key is refused instead of letting one of the two win, and the message
            // points to the earlier line.
            if (const Line* earlier = line(key)) {
                refuse(number, formatText("the key %s is there already, on line %i", {shown(key), earlier->number}));
                return false;
            }
            lines_[key] = {number, std::string(trimmed(l.substr(eq + 1)))};
            order_.push_back(key);
        }
        return true;
    }

    // Null when the file lacks the key. The pointer leads into the map, whose entries stay in
    // place when others are added.
    const Line* line(const std::string& key) const
    {
        const auto it = lines_.find(key);
        return it == lines_.end() ? nullptr : &it->second;
    }
    // Looks a key up and marks it as known. Whatever is unmarked after the table has been walked
    // counts as an unknown key.
    const Line* take(const std::string& key)
    {
        const Line* l = line(key);
        if (l) taken_[key] = true;
        return l;
    }
    // Uses the line without a null test, so it may be called only after readBands has succeeded,
    // which proves that each band key is in the file.
    int lineOf(int band, const char* name) const { return line(bandKeyName(band, name))->number; }

    // Runs when the table walk meets the unnamed row. readBandCount has already set the number of
    // bands.
    bool readBands(S& s)
    {
        for (int i = 0; i < static_cast<int>(s.bands.size()); ++i) {
            for (const BandKey& key : bandKeys()) {
                const std::string name = bandKeyName(i, key.name);
                const Line* l = take(name);
                if (!l) {
                    missing(name, version_);
                    return false;
                }
                if (const std::string p = key.read(l->value, s.bands[static_cast<std::size_t>(i)]); !p.empty()) {
                    refuse(l->number, name + ": " + p);
                    return false;
                }
            }
        }
        return true;
    }

    // The band list as the band editing holds it: on the scratch document in the file's
    // units, a standard class's bands of the kinds and amplitudes of its preset, and every
    // band by the rules Apply holds it to.
    bool checkBands(DesignDocument& doc, const S& s)
    {
        FilterSpec& spec = doc.spec;
        spec.frequencyUnits = s.frequencyUnits;
        spec.samplingRate = s.samplingRate;
        spec.magnitudeUnits = s.magnitudeUnits;
        resetUnitDependentValues(doc, false);
        spec.filterClass = s.filterClass;
        spec.bandCount = static_cast<int>(s.bands.size());
        spec.firstBand = s.firstBand;
        spec.lockStep = traits_.lockStepAlways || s.filterClass != FilterClass::Other;
        applyPresetLayout(doc);
        const bool other = isOtherClass(doc);
        for (int i = 0; i < spec.bandCount; ++i) {
            const DesignBand& b = s.bands[static_cast<std::size_t>(i)];
            BandSpec& band = spec.bands[i];
            const char* cls = wordOf(CLASS_WORDS, s.filterClass);
            if (!other && b.kind != band.kind) {
                refuse(lineOf(i, "kind"),
                       formatText("band %i of a %s filter is a %s band", {i + 1, cls, wordOf(KIND_WORDS, band.kind)}));
                return false;
            }
            if (!other && b.amplitude != band.amplitude) {
                refuse(lineOf(i, "amplitude"),
                       formatText("Invalid Amplitude for band %i: a %s band of a %s filter has the amplitude %s",
                                  {i + 1, wordOf(KIND_WORDS, band.kind), cls, exactNumberText(band.amplitude)}));
                return false;
            }
            takeFileBand(band, b);
        }
        for (int i = 0; i < spec.bandCount; ++i) {
            const BandSpec& band = spec.bands[i];
            switch (brokenBandRule(traits_, spec, i)) {
            case BandRule::Kept: continue;
            case BandRule::Amplitude:
                refuse(lineOf(i, "amplitude"), formatText("Invalid Amplitude for band %i", {i + 1}));
                return false;
            case BandRule::Kind:
                refuse(lineOf(i, "kind"),
                       formatText("band %i of amplitude %s and deviation %s is a %s band",
                                  {i + 1, exactNumberText(band.amplitude), exactNumberText(band.deviation),
                                   wordOf(KIND_WORDS,
                                          otherBandKind(spec.magnitudeUnits, band.amplitude, band.deviation))}));
                return false;
            case BandRule::Deviation:
                refuse(lineOf(i, "deviation"), formatText("Invalid Deviation for band %i", {i + 1}));
                return false;
            case BandRule::Frequencies: {
                const bool lowFirst = !edgeKept(spec, i);
                refuse(
                    lineOf(i, lowFirst ? "low" : "high"),
                    formatText("Invalid Frequencies for band %i: the bands run from %s to %s, each clear of the next",
                               {i + 1, exactNumberText(spec.frequencyMin), exactNumberText(spec.frequencyMax)}));
                return false;
            }
            case BandRule::LockStep:
                refuse(lineOf(i, "deviation"),
                       formatText(
                           "Invalid Deviation for band %i: it moves in lock step with band %i and has its deviation",
                           {i + 1, i - 1}));
                return false;
            }
        }
        return true;
    }

    // Whether band i's low edge is one the rules keep, so that the high edge is at fault.
    static bool edgeKept(const FilterSpec& spec, int i)
    {
        const double lo = spec.bands[i].lowEdge;
        // The first band must start exactly at the lowest frequency, and a later one strictly
        // above the end of the band before. With a band ending at 0.2, a next low edge of 0.2
        // fails. A low edge at or above its own high edge, such as 0.3 with 0.25, also counts
        // against the low edge.
        return lo >= spec.frequencyMin && (i != 0 || lo == spec.frequencyMin) &&
               (i == 0 || lo > spec.bands[i - 1].highEdge) && lo < spec.bands[i].highEdge;
    }

    std::string name_;
    const ProgramTraits& traits_;
    std::map<std::string, Line> lines_;
    std::map<std::string, bool> taken_;
    std::vector<std::string> order_;
    DesignFileRead failure_;
    int version_ = 0;
    int sizeLine_ = 0;
};

}  // namespace

// A band as the file holds it, and the file's band into the document's (the measured
// worst deviation and the screen rectangle stay as they are).
DesignBand fileBand(const BandSpec& b) { return {b.kind, b.lowEdge, b.highEdge, b.amplitude, b.deviation}; }

void takeFileBand(BandSpec& band, const DesignBand& b)
{
    band.kind = b.kind;
    band.lowEdge = b.lowEdge;
    band.highEdge = b.highEdge;
    band.amplitude = b.amplitude;
    band.deviation = b.deviation;
}

const char* bandKindWord(BandKind kind) { return wordOf(KIND_WORDS, kind); }

// The limit applies both when a size is taken from the window and when it is read from a file, so
// a size that was saved can be read again.
int largestDesignSize(const ProgramTraits& traits)
{
    // Two arrays hold order + 1 values each.
    return traits.twoCoefficientArrays ? traits.coefficientCapacity - 1 : traits.coefficientCapacity;
}

DesignSettings designSettingsOf(const DesignDocument& doc, std::string_view sizeText)
{
    S s;
    const FilterSpec& spec = doc.spec;
    s.program = doc.program;
    s.filterClass = spec.filterClass;
    s.firstBand = spec.firstBand;
    for (int i = 0; i < spec.bandCount; ++i) s.bands.push_back(fileBand(spec.bands[i]));
    s.frequencyUnits = spec.frequencyUnits;
    s.samplingRate = spec.samplingRate;
    s.magnitudeUnits = spec.magnitudeUnits;
    s.prototype = doc.prototype;
    s.structure = doc.structure;
    const std::optional<WholeNumber> size = parseUnsigned(sizeText);
    if (size && !size->beyondRange && size->value >= 1 &&
        size->value <= static_cast<unsigned long>(largestDesignSize(doc.traits())))
        s.size = static_cast<int>(size->value);
    if (!doc.fitSizeText.empty() && sizeText == doc.fitSizeText) {
        s.size.reset();
        s.fitSize = true;
    }
    s.precision = doc.precision;
    s.otherFixedBits = doc.otherFixedBits;
    s.scaling = doc.scaling;
    s.ngrid = doc.ngrid;
    s.plotResolution = doc.plotResolution;
    s.symbols = doc.symbols;
    return s;
}

std::string designFileText(const DesignSettings& s)
{
    const ProgramTraits& traits = programTraits(s.program);
    // These two lines come first because the Reader insists on that order and needs them to know
    // which keys to expect.
    std::string out = formatText("format = %i\nprogram = %s\n", {DESIGN_FORMAT_VERSION, traits.name});
    for (const Key& key : settingKeys()) {
        if (!keyApplies(key, traits, DESIGN_FORMAT_VERSION)) continue;
        if (key.name) {
            appendText(out, "%s = %s\n", {key.name, key.write(s)});
            continue;
        }
        // The row without a name: all keys of the first band are written, then those of the
        // second, and so on.
        for (int i = 0; i < static_cast<int>(s.bands.size()); ++i)
            for (const BandKey& b : bandKeys())
                appendText(out, "%s = %s\n", {bandKeyName(i, b.name), b.write(s.bands[static_cast<std::size_t>(i)])});
    }
    return out;
}

DesignFileRead readDesignFileText(std::string_view text, std::string_view name, Program program)
{
    return Reader(name, program).read(text);
}

std::string fullPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || path.empty()) return path;
    return absolute.lexically_normal().string();
}

DesignFileRead readDesignFile(const std::string& path, Program program)
{
    auto refuse = [&path](const char* problem) { return DesignFileRead{std::nullopt, formatText(problem, {path})}; };
    // The system's reason after the full path: "No such file or directory".
    auto unreadable = [&path](int error) {
        return DesignFileRead{std::nullopt,
                              formatText("Could not read file %s: %s", {fullPath(path), std::strerror(error)})};
    };
    // A pipe or a device could keep the read waiting for good; only files are read.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return unreadable(errno);
    if (!S_ISREG(info.st_mode)) return refuse("%s is not a design file: it is no regular file");
    if (info.st_size > DESIGN_FILE_MAX_BYTES) return refuse("%s is not a design file: it is larger than 1 MB");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return unreadable(errno);
    std::string text(static_cast<std::size_t>(DESIGN_FILE_MAX_BYTES) + 1, '\0');
    const std::size_t n = std::fread(text.data(), 1, text.size(), file);
    const int readError = std::ferror(file) != 0 ? errno : 0;
    std::fclose(file);
    if (readError != 0) return unreadable(readError);
    if (n > static_cast<std::size_t>(DESIGN_FILE_MAX_BYTES))
        return refuse("%s is not a design file: it is larger than 1 MB");
    text.resize(n);
    return readDesignFileText(text, path, program);
}
