#pragma once
// Polesmith's design command and order estimate: checks the order typed into the size
// box, turns the document's bands into the parameters of iirDesign, and estimates the
// order the bands need for the chosen analog prototype.

#include "app/design_cycle.h"
#include "iir/iir_design.h"

inline constexpr int IIR_MAX_ORDER = 24;

// The parameters of iirDesign for the document's class, prototype and units.
struct IirDesignInputs {
    IirPrototype kind;
    IirShape shape;
    int16_t order;    // prototype order: the requested order, halved for band shapes
    double rippleDb;  // passband attenuation in dB
    double fs;        // 1 in normalized units, the sampling rate in Hz
    double passEdge, otherPassEdge, stopEdge;
};
IirDesignInputs iirDesignInputs(const DesignDocument& doc, int order);

// The order estimate: 1 to 24 for low and high pass, 2 to 24 for band pass and band stop.
int estimateIirOrder(const DesignDocument& doc);

class PolesmithEngine : public DesignEngine {
public:
    SizeCheck checkRequest(const DesignDocument& doc, std::string_view sizeText) const override;
    std::optional<DesignFailure> design(DesignDocument& doc, int size) override;
    // After a design that could not be carried out: the nearest orders that can.
    std::string failureHint(DesignDocument& doc, int size) override;
    int estimate(const DesignDocument& doc) const override;
    std::string designTitle(const DesignDocument& doc) const override;
};
