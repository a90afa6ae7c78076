#pragma once

namespace zl {

// What the model and the traces need of the calibration kits, which live in
// a higher layer: the system reference impedance. The kits implement it and
// start-up installs them in SystemZ0Source.
class ISystemZ0Source {
public:
    virtual ~ISystemZ0Source() = default;

    // Ohm, 5..250.
    virtual double SystemZ0() const = 0;
};

// Not owned; null while no kits exist.
extern ISystemZ0Source* SystemZ0Source;

// The installed kits' reference impedance, 50 ohm while none are installed.
double GetSystemZ0();

} // namespace zl
