#pragma once

namespace zl {

class TMeasurement;
class TRange;
class TScanner;
class UiServices;

// What the key handlers act on, resolved afresh on every press and refresh.
class IKeyTargets {
public:
    virtual ~IKeyTargets() = default;
    // The sweep range of the active channel; none before the channels exist.
    virtual TRange* ActiveRange() = 0;
    // The sweep sequencer; none while there is none.
    virtual TScanner* Scanner() = 0;
    // The active trace of the active channel; none before the channels exist.
    virtual TMeasurement* ActiveTrace() { return nullptr; }
    // The velocity factor that turns delays into electrical lengths.
    virtual double ActiveVelocityFactor() const { return 1.0; }
    // The dialogs; none leaves them unanswered.
    virtual UiServices* Dialogs() { return nullptr; }
};

} // namespace zl
