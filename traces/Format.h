#pragma once

#include "model/FObject.h"

#include <cstdint>

namespace zl {

// The vertical scale of one display format of a trace. The limits are fixed
// per format; the trace's scale setters keep RefValue within them, ScaleDiv
// within 0.001 .. (upper - lower) / divisions and RefPosition within
// 0 .. divisions.
class TFormat final : public TFObject {
public:
    TFormat(TFObject* owner, double scaleDiv, int32_t refPosition, double upperValueLimit, double lowerValueLimit,
        double refValue)
        : TFObject(owner), ScaleDiv(scaleDiv), UpperValueLimit(upperValueLimit), LowerValueLimit(lowerValueLimit),
          RefValue(refValue), RefPosition(refPosition)
    {
    }

    double ScaleDiv;              // value per grid division
    const double UpperValueLimit; // largest reference value
    const double LowerValueLimit; // smallest reference value
    double RefValue;              // value of the reference line
    int32_t RefPosition;          // reference line, divisions down from the top line

    // The value at the top grid line.
    double TopValue() const { return RefValue + ScaleDiv * RefPosition; }

protected:
    void Init() override {}
};

} // namespace zl
