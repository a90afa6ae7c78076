#pragma once

#include "acquisition/ScannerCalibrator.h"

#include <functional>
#include <string>
#include <vector>

namespace zl {

// Stand-in calibrator for tests of the sequencer. Its corrections are plain
// and tell apart: the system correction doubles both values, the user
// correction adds 1, the receiver correction quarters the magnitudes; each
// call is logged with its receiver indices ("system 0 1", "user 0 1",
// "receiver 0 2 1", "eeprom").
class FakeScannerCalibrator final : public IScannerCalibrator {
public:
    void ApplySystemCorrection(int a, TComplex& reflection, TComplex& transmission, int b, const TCorrectionPoint&) const override
    {
        log.push_back("system " + std::to_string(a) + " " + std::to_string(b));
        reflection *= 2.0;
        transmission *= 2.0;
    }
    void ApplyUserCorrection(int a, TComplex& reflection, TComplex& transmission, int b, const TCorrectionPoint&) const override
    {
        log.push_back("user " + std::to_string(a) + " " + std::to_string(b));
        reflection += 1.0;
        transmission += 1.0;
    }
    void ApplyReceiverCorrection(int a, TComplex& reflection, TComplex& reference, int r, TComplex& transmission, int b,
                                 const TCorrectionPoint&) const override
    {
        log.push_back("receiver " + std::to_string(a) + " " + std::to_string(r) + " " + std::to_string(b));
        reflection *= 0.25;
        reference *= 0.25;
        transmission *= 0.25;
    }
    void LoadFromEeprom() override
    {
        log.push_back("eeprom");
        if (onLoad)
            onLoad();
    }
    uint32_t SerialNumber() const override { return serialNumber; }

    uint32_t serialNumber = 0;
    std::function<void()> onLoad;
    mutable std::vector<std::string> log;
};

// Installs a calibrator for the lifetime of the object.
class ScopedScannerCalibrator {
public:
    explicit ScopedScannerCalibrator(IScannerCalibrator* calibrator) : old_(ScannerCalibrator)
    {
        ScannerCalibrator = calibrator;
    }
    ~ScopedScannerCalibrator() { ScannerCalibrator = old_; }
    ScopedScannerCalibrator(const ScopedScannerCalibrator&) = delete;
    ScopedScannerCalibrator& operator=(const ScopedScannerCalibrator&) = delete;

private:
    IScannerCalibrator* old_;
};

} // namespace zl
