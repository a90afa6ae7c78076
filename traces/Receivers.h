#pragma once

namespace zl {

// The receiver indices of the installed device (the one model's while none
// is installed). A negative index means the device lacks that receiver.
struct TReceivers {
    int Reflection;
    int Transmission;
    int Reference;
};

TReceivers DeviceReceivers();

// The receiver a measured parameter reads: reflection for S11 and Abs A,
// transmission for S21 and Abs B, reference for Power and Abs R; `current`
// for any other code.
int ReceiverOf(int measMode, int current);

} // namespace zl
