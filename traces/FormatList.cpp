#include "traces/FormatList.h"

#include "traces/TraceFormat.h"

#include <algorithm>

namespace zl {
namespace {

struct DefaultScale {
    double scaleDiv, refValue, lower, upper;
};

// Every format's reference line starts at division 5, the middle of the
// default grid. The SWR limit of 1001 also caps the SWR of |v| = 1.
constexpr DefaultScale kDefaults[kFormatCount] = {
    {10, 0, -1000, 1000},    // Log Mag, dB
    {40, 0, -360, 360},      // Phase, degrees
    {800, 0, -50000, 50000}, // Expand Phase, degrees
    {10, 50, 0, 10000},      // Group Delay, ns
    {1, 6, 1, 1001},         // SWR
    {2, 0, -1000, 1000},     // Real
    {2, 0, -1000, 1000},     // Imag
    {1, 5, 0, 10000},        // Lin Mag
    {0.1, 0.5, 0, 10000},    // Smith (Lin)
    {0.1, 0.5, 0, 10000},    // Smith (Log)
    {0.1, 0.5, 0, 10000},    // Smith (Re/Im)
    {0.1, 0.5, 0, 10000},    // Smith (R+jX)
    {0.1, 0.5, 0, 10000},    // Smith (G+jB)
    {0.1, 0.5, 0, 10000},    // Polar (Lin)
    {0.1, 0.5, 0, 10000},    // Polar (Log)
    {0.1, 0.5, 0, 10000},    // Polar (Re/Im)
};

constexpr int32_t kDefaultRefPosition = 5;

} // namespace

TFormatList::TFormatList(TFObject* owner) : TFContainer(owner)
{
    for (const DefaultScale& d : kDefaults)
        TFObject::Create<TFormat>(this, d.scaleDiv, kDefaultRefPosition, d.upper, d.lower, d.refValue);
}

TFormat* TFormatList::GetFormat(int index) const
{
    const int last = static_cast<int>(Count()) - 1;
    return static_cast<TFormat*>(Members()[static_cast<size_t>(std::clamp(index, 0, last))]);
}

} // namespace zl
