/*
 * Looks up kits by list position, switches the current one and hands change notices on to the
 * module.
 */
#include "calibration/CalKits.h"

#include "calibration/CalKit.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStd.h"

namespace zl {

TCalKits::TCalKits(TCalKitsModule* module) : TFContainer(module), module_(module) {}

TCalKit* TCalKits::Kit(int index) const
{
    if (index < 0 || index >= KitCount())
        return nullptr;
    return dynamic_cast<TCalKit*>(Members()[static_cast<size_t>(index)]);
}

void TCalKits::SetCurrentKit(int index)
{
    TCalKit* kit = Kit(index);
    if (!kit)
        return;
    CurrentKitIndex = index;
    // Runs after the index is set, since a new impedance already raises OnChange from the module,
    // before the list's own notice below.
    if (module_)
        if (const TCalStd* load = kit->Standard(kKitLoad))
            module_->SetSystemZ0(load->GetOffset(1));
    NotifyChange(this);
}

void TCalKits::NotifyChange(TFObject* sender)
{
    if (module_)
        module_->NotifyChange(sender);
}

} // namespace zl
