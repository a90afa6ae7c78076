/*
 * Maps a measured parameter to the receiver index it reads, asking the installed device at each
 * call so that the answer follows a change of Device.
 */
#include "traces/Receivers.h"

#include "acquisition/Device.h"
#include "model/ReceiverIndices.h"
#include "traces/MeasMode.h"

namespace zl {

TReceivers DeviceReceivers()
{
    // Fixed indices serve here, so callers need no device test of their own.
    if (!Device)
        return {kReflectionReceiver, kTransmissionReceiver, kReferenceReceiver};
    return {Device->ReflectionReceiver, Device->TransmissionReceiver, Device->ReferenceReceiver};
}

int ReceiverOf(int measMode, int current)
{
    const TReceivers r = DeviceReceivers();
    switch (measMode) {
    case kMeasS11:
    case kMeasAbsA:
        return r.Reflection;
    case kMeasS21:
    case kMeasAbsB:
        return r.Transmission;
    case kMeasPower:
    case kMeasAbsR:
        return r.Reference;
    default:
        return current;
    }
}

} // namespace zl
