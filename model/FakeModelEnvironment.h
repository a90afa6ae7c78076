/*
 * Answers the model's environment queries from plain public fields, which a test can change
 * between calls, and swaps such an object in behind the global ModelEnvironment pointer. The
 * installer does not own the environment it is given, so that object has to outlive it.
 */
#pragma once

#include "model/ModelEnvironment.h"

#include <array>

namespace zl {

// Fixed texts and values for tests.
class FakeModelEnvironment final : public IModelEnvironment {
public:
    std::string Manufacturer() const override { return manufacturer; }
    std::string ModelName() const override { return modelName; }
    std::string SerialNumberText() const override { return serial; }
    std::string SoftwareVersion() const override { return software; }
    std::string HardwareRevision() const override { return hardware; }
    std::string CalibrationInfoText(const TRange&, int index) const override
    {
        // Only 0 and 1 have a text; any other index, a negative one included, gives an empty
        // string instead of reading outside the array.
        return index >= 0 && index < 2 ? calibrationInfo[static_cast<size_t>(index)] : std::string();
    }
    double SystemZ0() const override { return z0; }
    bool UseEnglish() const override { return english; }
    std::string DateTimeText() const override { return dateTime; }

    std::string manufacturer = "Manufacturer";
    std::string modelName = "ZL2650";
    std::string serial = "0000";
    std::string software = "1.0";
    std::string hardware = "A";
    std::array<std::string, 2> calibrationInfo;
    double z0 = 50.0;
    bool english = true;
    std::string dateTime = "01.01.2026 12:00:00";
};

// Installs an environment for the lifetime of the object.
class ScopedModelEnvironment {
public:
    explicit ScopedModelEnvironment(IModelEnvironment* env) : old_(ModelEnvironment) { ModelEnvironment = env; }
    // Puts back the pointer found at construction, so nested installers must end in reverse order.
    ~ScopedModelEnvironment() { ModelEnvironment = old_; }
    ScopedModelEnvironment(const ScopedModelEnvironment&) = delete;
    ScopedModelEnvironment& operator=(const ScopedModelEnvironment&) = delete;

private:
    IModelEnvironment* old_;
};

} // namespace zl
