#pragma once

namespace zl {

class TRange;
class TScanner;

// What the key handlers act on, resolved afresh on every press and refresh.
class IKeyTargets {
public:
    virtual ~IKeyTargets() = default;
    // The sweep range of the active channel; none before the channels exist.
    virtual TRange* ActiveRange() = 0;
    // The sweep sequencer; none while there is none.
    virtual TScanner* Scanner() = 0;
};

} // namespace zl
