#pragma once

#include "calibration/NeedleSearch.h"

namespace zl {

class TMainFrm;

// The spur search's way to the main window: its scanner, channel layout,
// active channel and trace, and its own sweep-done handler.
class TNeedleSearchHost final : public INeedleSearchHost {
public:
    explicit TNeedleSearchHost(TMainFrm& frm) : frm_(frm) {}

    TScanner* Scanner() override;
    void SetChannelLayout(int layout) override;
    TRange* ActiveRange() override;
    void SetTraceFormat(int format) override;
    void SetupTrace(int measMode, int format, double scaleDiv, double refValue) override;
    void ReadTrace(std::vector<double>& values, std::vector<double>& stimuli) override;
    TNotifyEvent MainSweepDone() override;
    MainLoop& EventLoop() override;

private:
    TMainFrm& frm_;
};

} // namespace zl
