#pragma once

namespace zl {

// Thresholds of the four spur (needle) tests; tolerances in MHz. Tests 1 to 3
// judge one synthesizer's plan, test 4 the pair of signal and heterodyne plans.
struct TNeedleParams {
    bool NeedleOff1 = false;
    double NeedleClr1 = 0.5;
    int NeedleI1 = 5;
    int NeedleJ1 = 6;

    bool NeedleOff2 = false;
    double NeedleClr21 = 0.5;
    double NeedleClr22 = 0.4;
    double NeedleClr23 = 0.2;
    int NeedleI2 = 19;
    int NeedleJ2 = 19;

    bool NeedleOff3 = false;
    double NeedleClr3 = 0.03;
    int NeedleA3 = 1;
    int NeedleN3 = 5;
    int NeedleM3 = 5;

    bool NeedleOff4 = false;
    double NeedleClr4 = 0.03;
    double NeedleB4 = 2200;
    int NeedleN4 = 4;
    int NeedleM4 = 7;
    int NeedleNN4 = 4;
    int NeedleMM4 = 7;
    int NeedleMN1 = 1;
    int NeedleMN2 = 1;
};

// Equal field by field, doubles by near equality.
bool SameNeedleParams(const TNeedleParams& a, const TNeedleParams& b);

} // namespace zl
