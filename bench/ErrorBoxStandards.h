#pragma once

#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/Calibr.h"
#include "calibration/StandardResponses.h"
#include "model/Range.h"

#include <complex>

namespace zl::bench {

// A reflection `g` at `f` (MHz) as a bridge with a fixed error box reads it.
inline TComplex Reflect(double f, const TComplex& g)
{
    const TComplex ed = std::polar(0.04, 0.3 + f * 0.004);
    const TComplex es = std::polar(0.08, 1.0 + f * 0.003);
    const TComplex er = std::polar(0.9 - f * 1e-5, -f * 0.012);
    return ed + er * g / (1.0 - es * g);
}

// Short, Open and Load at port 0 and the Thru at port 1 over `sweep`, read
// through that error box with the current kit's standards.
inline void StoreStandards(TCalibr& set, const TRange& sweep)
{
    const TCalKit& kit = *CalKitsModule->CurrentKit();
    for (int type : {CalStdType::Short, CalStdType::Open, CalStdType::Load, CalStdType::Thru}) {
        FOwned<TRange> m = CreateOwned<TRange>(nullptr, sweep);
        for (int i = 0; i < m->PointCount(); ++i) {
            TFPoint* p = m->Point(i);
            const double f = p->Frequency;
            const double hz = f * 1e6;
            const TComplex actual = type == CalStdType::Short  ? ShortResponse(kit, hz)
                                    : type == CalStdType::Open ? OpenResponse(kit, hz)
                                    : type == CalStdType::Load ? LoadResponse(kit, hz)
                                                               : TComplex();
            p->MeasuredSParam[0] = Reflect(f, actual);
            p->MeasuredSParam[1] = std::polar(0.8, -f * 0.02) * ThruResponse(kit, hz);
            p->AbsValue = {TComplex(0.5, 0), TComplex(0.4, 0)};
            p->RefValue = TComplex(0.7, 0);
        }
        set.StoreStandard(type, type == CalStdType::Thru ? 1 : 0, 45000.0, *m);
    }
}

} // namespace zl::bench
