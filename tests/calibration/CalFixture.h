#pragma once

#include "acquisition/Device.h"
#include "calibration/Calibr.h"
#include "calibration/StandardResponses.h"
#include "model/Range.h"
#include "tests/calibration/KitsFixture.h"
#include "tests/model/SweepRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace zl::test {

using Response = std::function<TComplex(double mhz)>;

// A smooth forward error model of port 0 with transmission to port 1.
struct ErrorBox {
    Response ED = [](double f) { return std::polar(0.04, 0.3 + f * 0.004); };
    Response ES = [](double f) { return std::polar(0.08, 1.0 + f * 0.003); };
    Response ER = [](double f) { return std::polar(0.9 - f * 1e-4, -f * 0.012); };
    Response ET = [](double f) { return std::polar(0.8, -f * 0.02); };

    // What the instrument reads for an actual reflection g.
    TComplex Reflect(double f, const TComplex& g) const { return ED(f) + ER(f) * g / (1.0 - ES(f) * g); }
    // And for a device with reflection s11 and transmission s21 whose far
    // port is matched.
    TComplex Transmit(double f, const TComplex& s11, const TComplex& s21) const
    {
        return ET(f) * s21 / (1.0 - ES(f) * s11);
    }
};

// Kits, a device and helpers to measure standards through an error box.
struct CalFixture : KitsFixture {
    TDevice device{false};
    TCalibr set;
    ErrorBox box;

    CalFixture() { Device = &device; }
    ~CalFixture() override { Device = nullptr; }

    // A linear sweep like a channel's.
    static FOwned<TRange> Sweep(int points = 21, double lo = 100.0, double hi = 1100.0)
    {
        return SweepRange(kSweepLin, lo, hi, points);
    }

    // The kit standard's actual response at f (MHz).
    TComplex Actual(int type, double mhz) const
    {
        const TCalKit& kit = *module.CurrentKit();
        switch (type) {
        case CalStdType::Short: return ShortResponse(kit, mhz * 1e6);
        case CalStdType::Open: return OpenResponse(kit, mhz * 1e6);
        case CalStdType::Load: return LoadResponse(kit, mhz * 1e6);
        default: return ThruResponse(kit, mhz * 1e6);
        }
    }

    // Fills a sweep's readings of `port` with what the error box reads.
    void Measure(TRange& range, int type, int port) const
    {
        for (int i = 0; i < range.PointCount(); ++i) {
            TFPoint* p = range.Point(i);
            const double f = p->Frequency;
            if (type == CalStdType::Thru) {
                // A thru in front of a matched port 2: the reflection is the thru's own (none here).
                range.SetPointSParam(0, i, box.Reflect(f, 0.0));
                range.SetPointSParam(1, i, box.Transmit(f, 0.0, Actual(CalStdType::Thru, f)));
            } else {
                range.SetPointSParam(port, i, box.Reflect(f, Actual(type, f)));
            }
            p->AbsValue = {TComplex(0.5 + f * 1e-4, 0.1), TComplex(0.3, -0.2 - f * 1e-4)};
            p->RefValue = TComplex(0.7, 0.0);
        }
    }

    // Measures and stores a standard in `target` at time `when`.
    void Store(TCalibr& target, int type, int port, const TRange& sweep, TDateTime when = 45000.0)
    {
        FOwned<TRange> measured = CreateOwned<TRange>(nullptr, sweep);
        Measure(*measured, type, port);
        target.StoreStandard(type, port, when, *measured);
        target.SetStandardMeasured(type, port, true);
    }
    void Store(int type, int port, const TRange& sweep, TDateTime when = 45000.0)
    {
        Store(set, type, port, sweep, when);
    }
    // Short, Open and Load at port 0 and the Thru at port 1.
    void StoreAll(TCalibr& target, const TRange& sweep)
    {
        Store(target, CalStdType::Short, 0, sweep);
        Store(target, CalStdType::Open, 0, sweep);
        Store(target, CalStdType::Load, 0, sweep);
        Store(target, CalStdType::Thru, 1, sweep);
    }
};

inline void ExpectComplexNear(const TComplex& actual, const TComplex& expected, double relative = 1e-12)
{
    EXPECT_LE(std::abs(actual - expected), relative * std::max(std::abs(expected), 1e-300))
        << "actual " << actual << " expected " << expected;
}

} // namespace zl::test
