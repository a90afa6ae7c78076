/*
 * Compares the harmonic mixing products of the signal loops with those of the heterodyne loops and
 * stops at the first pair whose spacing, or a whole fraction of it, hits an IF target.
 */
#include "acquisition/IFSpurCheck.h"

#include <cmath>

namespace zl {

bool IFSpurCheck(const TNeedleParams& n, double wbs, double nbs, double wbh, double nbh)
{
    if (n.NeedleOff4)
        return false;
    for (int i = 1; i <= n.NeedleNN4; ++i)
        for (int j = 1; j <= n.NeedleMM4; ++j) {
            if (i == j && i > 1)
                continue;
            const double a = std::fabs(i * wbs - j * nbs);
            if (a > n.NeedleB4)
                continue;
            for (int k = 1; k <= n.NeedleN4; ++k)
                for (int l = 1; l <= n.NeedleM4; ++l) {
                    // The pair k = l = 1 is left out only beside i = j = 1; it is still tested
                    // against the other signal products.
                    if (k == l && (k > 1 || (i == 1 && j == 1)))
                        continue;
                    const double b = std::fabs(k * wbh - l * nbh);
                    // The IF distance is fixed at 5.037 MHz and its multiples,
                    // whatever the IF setting.
                    for (int m = 1; m <= n.NeedleMN1; ++m)
                        for (int r = 1; r <= n.NeedleMN2; ++r)
                            if (std::fabs(std::fabs(b - a) / m - (5 * r + 0.037)) < n.NeedleClr4)
                                return true;
                }
        }
    return false;
}

} // namespace zl
