#pragma once

#include "model/Events.h"
#include "model/FObject.h"
#include "model/SweepServices.h"
#include "platform/DynamicLibrary.h"
#include "platform/MainLoop.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zl {

class IRegistry;

// The external power meter: an R&S NRP-Z sensor on USB through the sensor
// driver library, or an R&S NRVS on GPIB through a VISA library. Both
// libraries are loaded on first use, by their usual names through the
// system's search path or from an absolute path given in the registry
// values "VisaLibrary" and "PowerSensorLibrary" (never from the data
// folder). No failure throws: operations return false and leave a status
// text. Waits pump the main loop. Main thread only.
class TPowerMeter final : public TFObject, public IPowerMeterService {
public:
    static constexpr uint8_t kNrpz = 0; // R&S NRP-Z sensor (USB)
    static constexpr uint8_t kNrvs = 1; // R&S NRVS (GPIB)

    static constexpr uint8_t kIdle = 0;
    static constexpr uint8_t kConnected = 1;
    static constexpr uint8_t kZeroing = 2;
    static constexpr uint8_t kMeasuring = 3;

    // `registry` (may be null) gives the library paths.
    explicit TPowerMeter(MainLoop& loop, IRegistry* registry = nullptr);
    // Does not close an open meter (shutdown disconnects it first).
    ~TPowerMeter() override;

    uint8_t MeterType() const { return static_cast<uint8_t>(meterType_); }
    int GpibBoard() const { return gpibBoard_; }
    int GpibAddress() const { return gpibAddress_; }
    uint8_t State() const { return state_; }
    const std::string& StatusText() const { return statusText_; }
    // "R&S NRP-Z", "R&S NRVS", or "" for another type.
    std::string MeterTypeName() const;

    // Clamped (type 0..1, address 0..31, board 0..7); only while idle;
    // OnChange when changed.
    void SetMeterType(int type);
    void SetGpibAddress(int address);
    void SetGpibBoard(int board);

    // Opens the meter (true at once when it is open).
    bool Connect() override;
    // Closes an open meter and writes "PowerMeter.cfg" to the data folder.
    void Disconnect() override;
    // Zeroes the meter (no power may reach it) and leaves it closed.
    bool Zero();
    // One reading at `frequencyHz`, in W or dBm; opens the meter when needed
    // and closes it after a failed reading. A reading of 0 W gives
    // kMinimumDbm, an answer that is no number a failed reading.
    bool MeasureWatt(double frequencyHz, double& watt);
    bool MeasureDbm(double frequencyHz, double& dbm) override;
    // The settings file: a name without folder goes to the data folder, one
    // without extension gets ".ini".
    void SaveConfig(std::string fileName) const;

    // Library locations: empty for the usual name; only absolute paths
    // outside the data folder are used.
    std::string VisaLibraryPath;
    std::string SensorLibraryPath;

    TNotifyEvent OnChange;

    static constexpr double kMinimumDbm = -200.0;

private:
    struct VisaApi;
    struct SensorApi;

    void SetStatus(std::string_view english, std::string_view russian);
    void Changed() { Raise(OnChange, this); }
    // Clamped, stored while idle, OnChange when changed.
    void SetSetting(int& field, int value, int lowest, int highest);
    bool OpenNrvs();
    bool OpenNrpz();
    void CloseSession();
    bool ZeroNrvs();
    bool ZeroNrpz();
    bool MeasureNrvs(double frequencyHz, double& watt);
    bool MeasureNrpz(double frequencyHz, double& watt);
    // Asks the sensor `isComplete` every poll period until it is done; false
    // on a sensor error, after `timeoutMs`, or when the meter closed meanwhile.
    template <typename Check>
    bool PollSensor(Check isComplete, int64_t timeoutMs);
    // Pumps the main loop for `ms` of the program clock, or until the meter
    // became idle.
    void Wait(int64_t ms);
    bool NrvsWrite(std::string_view text);
    bool NrvsRead(std::string& reply);
    bool SensorOpen() const { return sessionOpen_ && sensor_; }
    const VisaApi* Visa();
    const SensorApi* Sensor();

    MainLoop& loop_;
    int meterType_ = kNrpz;
    int gpibBoard_ = 0;
    int gpibAddress_ = 7;
    uint8_t state_ = kIdle;
    std::string statusText_;
    uint32_t resourceManager_ = 0;
    uint32_t session_ = 0;
    bool sessionOpen_ = false;
    bool busy_ = false; // a reading or zeroing waits

    DynamicLibrary visaLibrary_;
    DynamicLibrary sensorLibrary_;
    std::unique_ptr<VisaApi> visa_;
    std::unique_ptr<SensorApi> sensor_;
};

// The application's power meter; set by start-up, not owned.
extern TPowerMeter* PowerMeter;

} // namespace zl
