#pragma once

#include "model/FObject.h"

namespace zl {

class TCalKit;
class TCalKitsModule;

// The list of calibration kits, in list order, and which one is current.
class TCalKits final : public TFContainer {
public:
    // Held by `module` (not a container), which gets every change.
    explicit TCalKits(TCalKitsModule* module);

    int CurrentKitIndex = 0;

    int KitCount() const { return static_cast<int>(Count()); }
    // Kit `index`, null outside the list.
    TCalKit* Kit(int index) const;
    TCalKit* CurrentKit() const { return Kit(CurrentKitIndex); }

    // Ignored outside the list. Otherwise makes the kit current, takes the
    // system impedance from its Load's offset impedance and raises OnChange
    // (sender: the list), also when the kit already was current.
    void SetCurrentKit(int index);

    void NotifyChange(TFObject* sender);

protected:
    void Init() override {}
    void BeforeAdd(TFObject*) override {}

private:
    TCalKitsModule* module_;
};

} // namespace zl
