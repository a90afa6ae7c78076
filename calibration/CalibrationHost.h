#pragma once

namespace zl {

class MainLoop;
class ModalWait;
class TRange;
class TScanner;
class UiServices;

// What a calibration run needs of the main window: the active channel's
// sweep to copy, the scanner to borrow, the progress window, the loop it
// pumps and the message boxes. Each may be missing (null), and then the
// run measures nothing.
class ICalibrationHost {
public:
    virtual ~ICalibrationHost() = default;
    virtual TRange* ActiveRange() = 0;
    virtual TScanner* Scanner() = 0;
    virtual ModalWait* WaitWindow() = 0;
    virtual MainLoop* Loop() = 0;
    virtual UiServices* Dialogs() = 0;
};

} // namespace zl
