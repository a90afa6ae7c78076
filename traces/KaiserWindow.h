#pragma once

#include <vector>

namespace zl {

// The modified Bessel function of the first kind and order zero, summed as a
// power series until a term falls to 1e-20 of the sum (at least one term).
double BesselI0(double x);

// The Kaiser window: w_i = I0(beta sqrt(1 - (e/h)^2)) / I0(beta), e = i - h,
// h = (n - 1) / 2; 1 in the middle, all ones for beta 0. Held by value by
// every trace, memory trace and time gate; rebuilt only when n or beta change.
class TKaiserWindow {
public:
    // Beta is taken within 0..kMaxBeta (a non-finite beta counts as 0), as the
    // trace's setter clamps it. A window of fewer than 2 points is all ones.
    void BuildWindow(int n, double beta);

    double GetCoefficient(int i) const { return coefficients_[i]; }
    const std::vector<double>& Coefficients() const { return coefficients_; }
    int Count() const { return static_cast<int>(coefficients_.size()); }
    double Beta() const { return beta_; }
    // Sum of the coefficients (1 for an empty window, so it can always divide).
    double Sum() const { return sum_; }

    static constexpr double kMaxBeta = 13.0;

private:
    std::vector<double> coefficients_;
    double beta_ = 0.0;
    double sum_ = 1.0;
};

} // namespace zl
