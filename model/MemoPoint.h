#pragma once

#include "model/Complex.h"
#include "model/FObject.h"

namespace zl {

// One point of a memory trace, a member of a TMemoRange.
class TMemoPoint final : public TFObject {
public:
    TMemoPoint(TFObject* owner, const TComplex& value, float stimulus)
        : TFObject(owner), Stimulus(stimulus), Value(value)
    {
    }

    // MHz, or dBm for a memory of a power sweep.
    float Stimulus;
    TComplex Value;

protected:
    void Init() override {}
};

} // namespace zl
