#pragma once

namespace zl {

// What a range needs of the sweep sequencer, which lives in a higher layer:
// a point-by-point sweep stops the sweep and starts it again with records
// built for the new mode. The sequencer implements it and start-up installs
// it in RangeSweepControl.
class IRangeSweepControl {
public:
    virtual ~IRangeSweepControl() = default;
    virtual void StopSweep() = 0;
    virtual void RebuildScanList() = 0;
    virtual void StartSweep(int item) = 0;
};

// What a range needs of the external power meter: open it, close it, and
// read it at a frequency (Hz) in dBm; every call may pump messages. The
// power meter implements it and start-up installs it in PowerMeterService.
class IPowerMeterService {
public:
    virtual ~IPowerMeterService() = default;
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool MeasureDbm(double frequencyHz, double& dbm) = 0;
};

// Not owned; null while there is no sequencer (nothing to stop or start) or
// no power meter (it never connects and every reading fails).
extern IRangeSweepControl* RangeSweepControl;
extern IPowerMeterService* PowerMeterService;

} // namespace zl
