#pragma once

#include "acquisition/Scanner.h"

namespace zl {

// The application object that owns the one TScanner.
class TScannerModule final : public TFObject {
public:
    // `link` makes the device connection; by default the link threads on the
    // USB backend in use.
    TScannerModule(MainLoop& loop, ISleeper& sleeper = RealSleeper::Instance(), TScannerLinkFactory link = {});
    ~TScannerModule() override;

    // Creates the scanner and installs it as the sweep control of the
    // synthesizer settings and of the ranges.
    void DataModuleCreate();
    // Closes a running link, uninstalls the scanner and frees it.
    void DataModuleDestroy();

    TScanner* Scanner = nullptr;

private:
    MainLoop& loop_;
    ISleeper& sleeper_;
    TScannerLinkFactory link_;
};

// The application's scanner module; set by start-up, not owned.
extern TScannerModule* ScannerModule;

} // namespace zl
