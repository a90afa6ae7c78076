/*
 * Decides whether two sets of spur-test thresholds are the same, joining one comparison per field
 * into a single result that is false at the first difference.
 */
#include "acquisition/NeedleParams.h"

#include "model/Complex.h"

namespace zl {

bool SameNeedleParams(const TNeedleParams& a, const TNeedleParams& b)
{
    auto same = [](double x, double y) { return NearlyEqual(x, y); };
    // A switched-off test's thresholds count too. A field added to TNeedleParams must be added
    // here as well, or two sets that differ in it alone would pass as equal.
    return a.NeedleOff1 == b.NeedleOff1 && same(a.NeedleClr1, b.NeedleClr1) && a.NeedleI1 == b.NeedleI1 &&
           a.NeedleJ1 == b.NeedleJ1 && a.NeedleOff2 == b.NeedleOff2 && same(a.NeedleClr21, b.NeedleClr21) &&
           same(a.NeedleClr22, b.NeedleClr22) && same(a.NeedleClr23, b.NeedleClr23) && a.NeedleI2 == b.NeedleI2 &&
           a.NeedleJ2 == b.NeedleJ2 && a.NeedleOff3 == b.NeedleOff3 && same(a.NeedleClr3, b.NeedleClr3) &&
           a.NeedleA3 == b.NeedleA3 && a.NeedleN3 == b.NeedleN3 && a.NeedleM3 == b.NeedleM3 &&
           a.NeedleOff4 == b.NeedleOff4 && same(a.NeedleClr4, b.NeedleClr4) && same(a.NeedleB4, b.NeedleB4) &&
           a.NeedleN4 == b.NeedleN4 && a.NeedleM4 == b.NeedleM4 && a.NeedleNN4 == b.NeedleNN4 &&
           a.NeedleMM4 == b.NeedleMM4 && a.NeedleMN1 == b.NeedleMN1 && a.NeedleMN2 == b.NeedleMN2;
}

} // namespace zl
