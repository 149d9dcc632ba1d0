#include "app/settings.h"

#include "app/design_cycle.h"

void choosePrecision(DesignCycle& cycle, Precision precision) { cycle.document().precision = precision; }

void chooseOtherFixedPrecision(DesignCycle& cycle, int bits)
{
    DesignDocument& doc = cycle.document();
    doc.otherFixedBits = bits;
    doc.precision = Precision::FixedOther;
}

void chooseScaling(DesignCycle& cycle, FixedScaling scaling) { cycle.document().scaling = scaling; }

void chooseNgrid(DesignCycle& cycle, int ngrid) { cycle.document().ngrid = ngrid; }

void toggleShowPhase(DesignCycle& cycle)
{
    DesignDocument& doc = cycle.document();
    doc.showPhase = !doc.showPhase;
    cycle.platform().invalidate(WindowArea::Whole);
}

void chooseOutputSymbols(DesignCycle& cycle, const OutputSymbols& symbols) { cycle.document().symbols = symbols; }

void chooseStructure(DesignCycle& cycle, FilterStructure structure)
{
    DesignDocument& doc = cycle.document();
    if (doc.traits().choosesStructure) doc.structure = structure;
}
