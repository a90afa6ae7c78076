#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zl {

// One fraction FRAC/MOD of a fractional-N loop. Sixteen bits each keep the
// 1.8 million entries of the start-up table at 4 bytes apiece; the ratio is
// the same double the division always gives.
struct CMult {
    uint16_t Numerator = 0;
    uint16_t Denominator = 1;

    double Ratio() const { return static_cast<double>(Numerator) / static_cast<double>(Denominator); }
};

using TCMult = std::vector<CMult>;

// Every value FRAC/MOD with MOD in [min, max] denominator and the value in
// [lower, upper] ratio, strictly ascending, each value once.
class TMultiplierBase {
public:
    // Rebuilds the table unless the arguments equal those of the last build.
    // Denominators are taken as whole numbers within 1..65535 and ratios
    // within 0..1; non-finite arguments leave the table empty and not built.
    void BuildMultiplierTable(double minDenominator, double maxDenominator, double upperRatio, double lowerRatio);

    bool Built() const { return built_; }
    int Count() const { return static_cast<int>(cmults_.size()); }
    double MinDenominator() const { return minDenominator_; }
    double MaxDenominator() const { return maxDenominator_; }
    double UpperRatio() const { return upperRatio_; }
    double LowerRatio() const { return lowerRatio_; }

    // Entry i, 0 <= i < Count().
    const CMult& operator[](int i) const { return cmults_[static_cast<size_t>(i)]; }
    double Ratio(int i) const { return cmults_[static_cast<size_t>(i)].Ratio(); }
    const TCMult& CMults() const { return cmults_; }
    // Bytes held by the table.
    size_t MemoryBytes() const { return cmults_.capacity() * sizeof(CMult); }

private:
    TCMult cmults_;
    bool built_ = false;
    double minDenominator_ = 0;
    double maxDenominator_ = 0;
    double upperRatio_ = 1.0;
    double lowerRatio_ = 0.0;
};

} // namespace zl
