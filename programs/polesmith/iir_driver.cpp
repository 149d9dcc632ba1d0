#include "programs/polesmith/iir_driver.h"

#include <algorithm>
#include <cmath>

#include "app/size_hint.h"
#include "document/number_text.h"
#include "document/text_parse.h"
#include "iir/iir_design.h"
#include "iir/iir_sections.h"

namespace {

bool isBandShape(FilterClass c) { return c == FilterClass::BandPass || c == FilterClass::BandStop; }

IirPrototype engineKind(AnalogPrototype p)
{
    switch (p) {
    case AnalogPrototype::Butterworth: return IirPrototype::Butterworth;
    case AnalogPrototype::Chebyshev: return IirPrototype::Chebyshev;
    case AnalogPrototype::Elliptic: break;
    }
    return IirPrototype::Elliptic;
}

// The order formulas give a real number; it becomes an order by truncation. An unbounded
// value (a transition of no width, a stopband of no level at all) gives more than the
// largest order. No value (NaN) or a negative one gives -1: the formula was handed a
// set of bands it is not made for, and the estimate makes that the smallest order.
int truncateOrder(double x)
{
    if (std::isnan(x) || x <= -1.0) return -1;
    if (x >= IIR_MAX_ORDER + 1.0) return IIR_MAX_ORDER + 1;
    return static_cast<int>(x);
}

const char* const DESIGN_FAILURE =
    "Sorry, a floating point error occured.\r\nTry another filter, perhaps less demanding.";

// The design as a cascade into doc.designed.sections; numerator and denominator are
// cleared, count is the order + 1.
std::optional<DesignFailure> designSections(DesignDocument& doc, int order)
{
    const IirDesignInputs in = iirDesignInputs(doc, order);
    IirSection sections[IIR_MAX_SECTIONS];
    int count = 0;
    if (iirDesignSections(in.kind, in.shape, in.order, in.rippleDb, in.fs, in.passEdge, in.otherPassEdge, in.stopEdge,
                          &count, sections) != IIR_OK)
        return DesignFailure{DESIGN_FAILURE};
    DesignedFilter& d = doc.designed;
    d.sections.assign(static_cast<std::size_t>(count), DesignedSection{});
    int zOrder = 0;
    for (int k = 0; k < count; ++k) {
        DesignedSection& s = d.sections[static_cast<std::size_t>(k)];
        std::copy(sections[k].b, sections[k].b + 3, s.b.begin());
        std::copy(sections[k].a, sections[k].a + 3, s.a.begin());
        s.order = sections[k].order;
        zOrder += s.order;
    }
    std::fill(d.numerator.begin(), d.numerator.end(), 0.0);
    std::fill(d.denominator.begin(), d.denominator.end(), 0.0);
    d.count = zOrder + 1;
    return std::nullopt;
}

}  // namespace

IirDesignInputs iirDesignInputs(const DesignDocument& doc, int order)
{
    const FilterSpec& spec = doc.spec;
    const auto& b = spec.bands;
    IirDesignInputs in{};
    in.kind = engineKind(doc.prototype);
    in.order = static_cast<int16_t>(isBandShape(spec.filterClass) ? order / 2 : order);
    in.fs = samplingRateInUnits(spec);
    int rippleBand = 0;
    switch (spec.filterClass) {
    case FilterClass::HighPass:
        in.shape = IirShape::HighPass;
        in.passEdge = b[1].lowEdge;
        in.stopEdge = b[0].highEdge;
        rippleBand = 1;
        break;
    case FilterClass::BandPass:
        in.shape = IirShape::BandPass;
        in.passEdge = b[1].highEdge;
        in.otherPassEdge = b[1].lowEdge;
        in.stopEdge = b[0].highEdge;
        rippleBand = 1;
        break;
    case FilterClass::BandStop:
        in.shape = IirShape::BandStop;
        in.passEdge = b[2].lowEdge;
        in.otherPassEdge = b[0].highEdge;
        in.stopEdge = b[1].lowEdge;
        break;
    default:
        in.shape = IirShape::LowPass;
        in.passEdge = b[0].highEdge;
        in.stopEdge = b[1].lowEdge;
        break;
    }
    in.rippleDb = deviationInDecibel(doc, b[rippleBand]);
    return in;
}

int estimateIirOrder(const DesignDocument& doc)
{
    const auto& bands = doc.spec.bands;
    const bool passFirst = bands[0].kind == BandKind::Pass;
    const double pass = deviationInDecibel(doc, bands[passFirst ? 0 : 1]);
    const double stop = deviationInDecibel(doc, bands[passFirst ? 1 : 0]);
    const double e1 = bands[0].highEdge;
    const double e2 = bands[1].lowEdge;
    const double s = std::pow(10.0, 0.05 * stop);

    // The formulas are made for a stopband that asks for attenuation, 0 < s < 1. At or above
    // 0 dB they have nothing to say: Butterworth's logarithm is -inf or no number, Chebyshev's
    // A no number, and the elliptic value a number that means nothing. Such a band layout,
    // like a formula that gives no number or less than one pole, gets the smallest order of
    // the class from every prototype: 1, doubled to 2 for band pass and band stop. So the
    // estimate never writes 0, which COMPUTE would take for no design at all.
    int estimate = -1;
    if (s < 1.0) {
        switch (doc.prototype) {
        case AnalogPrototype::Elliptic: {
            const double p = std::pow(10.0, 0.05 * pass);
            const double r = (e2 - e1) / e2;
            estimate = truncateOrder(std::sqrt(1.0 / (std::sqrt(r) * std::sqrt(s) * p))) + 1;
            break;
        }
        case AnalogPrototype::Butterworth: {
            const double x = 0.5 * (std::log10(1.0 / s - 1.0) / std::log10(e2 / e1) + 1.0);
            estimate = truncateOrder(std::min(x, 32767.0)) + 1;
            break;
        }
        case AnalogPrototype::Chebyshev: {
            const double a0 = std::sqrt(1.0 / (s * s) - 1.0);
            const double d = passFirst ? std::pow(10.0, 0.05 * (pass - 1.0)) : std::pow(10.0, 0.05 * pass) - 1.0;
            const double a = a0 / d;
            auto acosh = [](double x) { return std::log(x + std::sqrt(x * x - 1.0)); };
            // Below A = 1 the stopband needs no more than the passband gives: order 1.
            estimate = a < 1.0 ? 1 : truncateOrder(acosh(a) / acosh(e2 / e1) + 0.5);
            break;
        }
        }
    }
    if (estimate < 1) estimate = 1;
    if (doc.spec.bandCount > 2) estimate *= 2;
    return std::min(estimate, IIR_MAX_ORDER);
}

SizeCheck PolesmithEngine::checkRequest(const DesignDocument& doc, std::string_view sizeText) const
{
    const std::optional<WholeNumber> requested = parseUnsigned(sizeText);
    if (!requested) return SizeCheck::refuse("ORDER must be a whole number, such as 4");
    const std::string tooHigh =
        formatText("Order no higher than %i allowed in %s", {IIR_MAX_ORDER, doc.traits().version});
    // A number beyond 32 bits is out of range before its parity means anything.
    if (requested->beyondRange) return SizeCheck::refuse(tooHigh);
    const unsigned long order = requested->value;
    if (order == 0) return SizeCheck::quiet();
    if (isBandShape(doc.spec.filterClass) && order % 2 == 1)
        return SizeCheck::refuse("Use an even order for this filter\r\n");
    if (order > static_cast<unsigned long>(IIR_MAX_ORDER)) return SizeCheck::refuse(tooHigh);
    return SizeCheck::design(static_cast<int>(order));
}

std::optional<DesignFailure> PolesmithEngine::design(DesignDocument& doc, int size)
{
    if (doc.structure == FilterStructure::Sections) return designSections(doc, size);
    const IirDesignInputs in = iirDesignInputs(doc, size);
    int16_t zOrder = 0;
    const int result = iirDesign(in.kind, in.shape, in.order, in.rippleDb, in.fs, in.passEdge, in.otherPassEdge,
                                 in.stopEdge, &zOrder, doc.designed.denominator.data(), doc.designed.numerator.data());
    if (result != IIR_OK) return DesignFailure{DESIGN_FAILURE};
    doc.designed.count = zOrder + 1;
    doc.designed.sections.clear();
    return std::nullopt;
}

std::string PolesmithEngine::failureHint(DesignDocument& doc, int size) { return nearestSizesHint(*this, doc, size); }

int PolesmithEngine::estimate(const DesignDocument& doc) const { return estimateIirOrder(doc); }

std::string PolesmithEngine::designTitle(const DesignDocument& doc) const
{
    const char* format = "Elliptical %s filter, %s";
    if (doc.prototype == AnalogPrototype::Butterworth) format = "Butterworth %s filter, %s";
    if (doc.prototype == AnalogPrototype::Chebyshev) format = "Chebychev %s filter, %s";
    const char* word = "lowpass";
    switch (doc.spec.filterClass) {
    case FilterClass::HighPass: word = "highpass"; break;
    case FilterClass::BandPass: word = "bandpass"; break;
    case FilterClass::BandStop: word = "bandstop"; break;
    default: break;
    }
    return formatText(format, {word, doc.targetPrecisionText});
}
