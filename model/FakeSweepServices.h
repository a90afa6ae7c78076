#pragma once

#include "model/SweepServices.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace zl {

// Stand-in sequencer and power meter for tests, with one log of what was
// asked of them in order: "stop", "rebuild", "start <item>", "connect",
// "disconnect". The meter opens when `available` and answers readings from
// `readings`; a NaN entry, or none left, is a failed reading.
class FakeSweepServices final : public IRangeSweepControl, public IPowerMeterService {
public:
    void StopSweep() override { log.push_back("stop"); }
    void RebuildScanList() override { log.push_back("rebuild"); }
    void StartSweep(int item) override { log.push_back("start " + std::to_string(item)); }

    bool Connect() override
    {
        log.push_back("connect");
        open = available;
        return open;
    }
    void Disconnect() override
    {
        log.push_back("disconnect");
        open = false;
    }
    bool MeasureDbm(double frequencyHz, double& dbm) override
    {
        frequencies.push_back(frequencyHz);
        if (readings.empty())
            return false;
        const double next = readings.front();
        readings.pop_front();
        if (std::isnan(next))
            return false;
        dbm = next;
        return true;
    }

    bool available = true;
    bool open = false;
    std::deque<double> readings;
    std::vector<double> frequencies;
    std::vector<std::string> log;
};

// Installs a sequencer and a power meter (either may be null) for the
// lifetime of the object.
class ScopedSweepServices {
public:
    ScopedSweepServices(IRangeSweepControl* control, IPowerMeterService* meter)
        : oldControl_(RangeSweepControl), oldMeter_(PowerMeterService)
    {
        RangeSweepControl = control;
        PowerMeterService = meter;
    }
    ~ScopedSweepServices()
    {
        RangeSweepControl = oldControl_;
        PowerMeterService = oldMeter_;
    }
    ScopedSweepServices(const ScopedSweepServices&) = delete;
    ScopedSweepServices& operator=(const ScopedSweepServices&) = delete;

private:
    IRangeSweepControl* oldControl_;
    IPowerMeterService* oldMeter_;
};

} // namespace zl
