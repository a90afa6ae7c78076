#include "traces/KaiserWindow.h"

#include "model/Complex.h"

#include <algorithm>
#include <cmath>

namespace zl {

double BesselI0(double x)
{
    if (std::isnan(x))
        return x;
    // Term k is ((x/2)^k / k!)^2, built from the previous one so that neither
    // the power nor the factorial overflows on its own.
    const double q = 0.25 * x * x;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1;; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
        // An overflowing sum ends the loop too: inf <= inf.
        if (term <= 1e-20 * sum)
            break;
    }
    return sum;
}

void TKaiserWindow::BuildWindow(int n, double beta)
{
    beta = std::isfinite(beta) ? std::clamp(beta, 0.0, kMaxBeta) : 0.0;
    n = std::max(n, 0);
    if (Count() == n && NearlyEqual(beta, beta_))
        return;
    coefficients_.assign(n, 1.0);
    beta_ = beta;
    if (n == 0) {
        sum_ = 1.0;
        return;
    }
    sum_ = 0.0;
    if (n >= 2) {
        const double h = (n - 1) / 2.0;
        const double i0 = BesselI0(beta);
        for (int i = 0; i < n; ++i) {
            const double e = (i - h) / h;
            coefficients_[i] = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - e * e))) / i0;
        }
    }
    for (double c : coefficients_)
        sum_ += c;
}

} // namespace zl
