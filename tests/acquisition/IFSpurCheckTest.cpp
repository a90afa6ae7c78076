#include "acquisition/IFSpurCheck.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

// Signal at 100 MHz and heterodyne at 105.037 MHz (MHz).
TEST(IFSpurCheckTest, ProductsOneIFApartAreSpurs)
{
    TNeedleParams needles;
    struct Case {
        const char* what;
        double wbs, nbs, wbh, nbh;
        bool spur;
    } cases[] = {
        // Equal low-band loops: 2 NBh - WBh and 2 NBs - WBs lie one IF apart.
        {"shared low band", 2400, 2300, 2405.037, 2300, true},
        {"0.02 MHz off", 2400, 2300, 2405.057, 2300.02, true},
        {"low bands 7 MHz apart", 2400, 2300, 2412.037, 2307, false},
        // Only the wanted pair is one IF apart.
        {"wanted pair only", 2401.3, 2301.3, 2112.337, 2007.3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IFSpurCheck(needles, c.wbs, c.nbs, c.wbh, c.nbh), c.spur);
    }
    needles.NeedleOff4 = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(IFSpurCheck(needles, c.wbs, c.nbs, c.wbh, c.nbh));
    }
}

} // namespace
} // namespace zl
