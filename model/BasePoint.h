#pragma once

#include "model/FObject.h"

#include <cstdint>

namespace zl {

// The stimulus of one point of a range. Only derived points exist; their
// ranges and users read and write the fields directly.
class TBasePoint : public TFObject {
public:
    double Frequency = 0.0; // MHz
    double Power = 0.0;     // dBm
    int32_t IFBW = 0;       // Hz

protected:
    TBasePoint(TFObject* owner, double frequency, double power, int32_t ifbw)
        : TFObject(owner), Frequency(frequency), Power(power), IFBW(ifbw)
    {
    }
    void Init() override = 0;
};

} // namespace zl
