#pragma once

#include "charts/MarkerModel.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace zl::test {

// A series RLC load (10 ohm, 1 uH, 10 pF; resonance near 50 MHz) against
// 50 ohm, read out as resistance, reactance and |reflection|. Mode 1 shows
// only the first two columns. Its points can be replaced to feed bad data.
class SeriesRlcSource final : public I_SmithChartData {
public:
    double start = 1e6, stop = 150e6;
    int count = 301;
    std::vector<TscComplex> points; // replaces the load when not empty
    int updates = 0;

    TscComplex Gamma(double f) const
    {
        const double w = 2 * std::numbers::pi * f;
        const TscComplex z(10, w * 1e-6 - 1 / (w * 10e-12));
        return (z - 50.0) / (z + 50.0);
    }
    double FreqAt(int i) const { return count > 1 ? start + (stop - start) * i / (count - 1) : start; }

    int GetPointCount() override { return points.empty() ? count : static_cast<int>(points.size()); }
    TscComplex GetPoint(int i) override { return points.empty() ? Gamma(FreqAt(i)) : points[static_cast<size_t>(i)]; }
    double GetStartFreq() override { return start; }
    double GetStopFreq() override { return stop; }
    void UpdateMarker(I_scMarker* marker, TscMode mode) override
    {
        ++updates;
        const double f = marker->GetFreqParam()->GetValue();
        const TscComplex g = Gamma(f);
        marker->SetPoint(g);
        const TscComplex z = 50.0 * (1.0 + g) / (1.0 - g);
        I_scMarkerParam* p = marker->GetFirstParam();
        p->SetValue(z.real());
        p->SetUnit("Ohm");
        p = marker->GetNextParam();
        p->SetValue(z.imag());
        p->SetUnit("Ohm");
        p = marker->GetNextParam();
        p->SetValue(std::abs(g));
        p->SetUnit(mode == 1 ? "" : "U");
    }
    void FillParamAttrs(I_scParamAttrsStore* store, TscMode mode) override
    {
        store->GetFirstAttrs()->SetName("R");
        store->GetNextAttrs()->SetName("X");
        store->GetNextAttrs()->SetName(mode == 1 ? "" : "|G|");
    }
};

} // namespace zl::test
