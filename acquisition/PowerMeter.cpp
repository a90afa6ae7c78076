/*
 * Turns requests for a reading or a zeroing into commands for one of two instruments and leads
 * both through one state machine. Connect opens the session, MeasureWatt and Zero run the branch
 * for the meter type, and CloseSession ends the session through the driver that opened it. The
 * driver functions are bound into tables of pointers before a session opens. Since waits pump the
 * main loop, other code can run in the middle of an operation: busy_ turns away a second reading
 * or zeroing, and a state that became idle ends the wait.
 */
#include "acquisition/PowerMeter.h"

#include "display/LangModule.h"
#include "model/FastIni.h"
#include "model/TextRoutines.h"
#include "platform/Folders.h"
#include "platform/NumberText.h"
#include "platform/ProgramClock.h"
#include "platform/Registry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <type_traits>

namespace zl {

TPowerMeter* PowerMeter = nullptr;

namespace {

// The VISA and sensor driver types on this platform (LP64: 32-bit sessions
// and statuses, 64-bit attribute values).
using ViStatus = int32_t;
using ViSession = uint32_t;
using ViUInt32 = uint32_t;
using ViUInt16 = uint16_t;
using ViBoolean = uint16_t;
using ViAttr = uint32_t;
using ViAttrState = std::conditional_t<sizeof(void*) == 8, uint64_t, uint32_t>;

constexpr ViAttr kViAttrTmoValue = 0x3FFF001A;
constexpr ViUInt16 kViGpibRenAddressGtl = 6;
constexpr ViAttrState kIoTimeoutMs = 5000;
constexpr int32_t kChannel = 1;
constexpr size_t kReplySize = 256;

// A wait is cut into slices so that a meter closed meanwhile is noticed soon; the longer poll
// period spaces the questions to the sensor.
constexpr int64_t kWaitSliceMs = 10;
constexpr int64_t kPollMs = 100;
constexpr int64_t kReadingTimeoutMs = 7000;
constexpr int64_t kZeroingTimeoutMs = 10000;
constexpr int64_t kNrvsZeroSettleMs = 7000;
constexpr double kZeroRefusedWatt = 1e-5;

// Where the libraries usually are on Linux.
constexpr std::array<const char*, 3> kVisaNames{"libvisa.so", "libvisa.so.0", "librsvisa.so"};
constexpr std::array<const char*, 1> kSensorNames{"librsnrpz.so"};

// Compares whole path components, not characters: with folder "/data", "/data/lib/x.so" is inside
// and "/database/x.so" is not. A path that cannot be resolved counts as inside, so LoadLibrary
// refuses it.
bool InsideFolder(const std::string& path, std::string folder)
{
    namespace fs = std::filesystem;
    // A trailing slash would give the path an empty last component that matches nothing; the root
    // "/" itself is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec)
        return true;
    const fs::path f = fs::weakly_canonical(folder, ec);
    if (ec)
        return true;
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi)
        if (pi == p.end() || *pi != *fi)
            return false;
    return true;
}

// A library from an absolute path outside the data folder, else the usual names.
template <size_t N>
bool LoadLibrary(DynamicLibrary& library, const std::string& path, const std::array<const char*, N>& names)
{
    if (library.Loaded())
        return true;
    if (!path.empty()) {
        if (path.front() == '/' && !InsideFolder(path, DataFolder()) && library.Load(path))
            return true;
        // A given path that is refused or fails to load does not fall back to the usual names.
        return false;
    }
    for (const char* name : names)
        if (library.Load(name))
            return true;
    return false;
}

// F is deduced from the table's pointer, so the symbol gets the signature declared there. The
// lookup is not checked against the library: a wrong declaration would still bind.
template <typename F>
bool Bind(const DynamicLibrary& library, F*& function, const char* name)
{
    function = library.Find<F>(name);
    return function != nullptr;
}

} // namespace

// Callers take only status 0 as success here, so a positive completion code counts as a failure
// too.
struct TPowerMeter::VisaApi {
    ViStatus (*OpenDefaultRM)(ViSession*) = nullptr;
    ViStatus (*Open)(ViSession, const char*, ViUInt32, ViUInt32, ViSession*) = nullptr;
    ViStatus (*Write)(ViSession, const unsigned char*, ViUInt32, ViUInt32*) = nullptr;
    ViStatus (*Read)(ViSession, unsigned char*, ViUInt32, ViUInt32*) = nullptr;
    ViStatus (*SetAttribute)(ViSession, ViAttr, ViAttrState) = nullptr;
    ViStatus (*GpibControlREN)(ViSession, ViUInt16) = nullptr;
    ViStatus (*Close)(ViSession) = nullptr;
};

// Here only a negative status is a failure; positive ones pass as warnings.
struct TPowerMeter::SensorApi {
    ViStatus (*Init)(const char*, ViBoolean, ViBoolean, ViSession*) = nullptr;
    ViStatus (*ChanInfo)(ViSession, int32_t, const char*, int32_t, char*) = nullptr;
    ViStatus (*ConfigureAvgAuto)(ViSession, int32_t, int32_t) = nullptr;
    ViStatus (*SetCorrectionFrequency)(ViSession, int32_t, double) = nullptr;
    ViStatus (*Initiate)(ViSession) = nullptr;
    ViStatus (*IsMeasurementComplete)(ViSession, int32_t, ViBoolean*) = nullptr;
    ViStatus (*FetchMeasurement)(ViSession, int32_t, double*) = nullptr;
    ViStatus (*Zero)(ViSession) = nullptr;
    ViStatus (*IsZeroingComplete)(ViSession, ViBoolean*) = nullptr;
    ViStatus (*Close)(ViSession) = nullptr;
};

TPowerMeter::TPowerMeter(MainLoop& loop, IRegistry* registry) : TFObject(nullptr), loop_(loop)
{
    statusText_ = UseEnglishTexts() ? "Not Ready" : "Не готов";
    if (!registry)
        return;
    auto read = [&](const char* name) {
        // The per-user value wins over the machine-wide one, even when it is present but empty.
        for (RegistryHive hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine})
            if (auto value = registry->ReadString(hive, TLangModule::RegistryKey(), name))
                return *value;
        return std::string();
    };
    VisaLibraryPath = read("VisaLibrary");
    SensorLibraryPath = read("PowerSensorLibrary");
}

// Defined here because the unique_ptr members need the complete VisaApi and SensorApi types to
// delete them.
TPowerMeter::~TPowerMeter() = default;

std::string TPowerMeter::MeterTypeName() const
{
    switch (meterType_) {
    case kNrpz: return "R&S NRP-Z";
    case kNrvs: return "R&S NRVS";
    default: return "";
    }
}

void TPowerMeter::SetStatus(std::string_view english, std::string_view russian)
{
    // The language is chosen when the status is set; the stored text stays as it is until the next
    // call.
    statusText_ = std::string(UseEnglishTexts() ? english : russian);
}

// ---- Settings -----------------------------------------------------------------

void TPowerMeter::SetSetting(int& field, int value, int lowest, int highest)
{
    value = std::clamp(value, lowest, highest);
    // The comparison follows the clamping: address 40 becomes 31 and raises nothing if 31 is
    // already set. Settings are frozen while the meter is open because CloseSession picks the
    // driver by meterType_.
    if (state_ != kIdle || value == field)
        return;
    field = value;
    Changed();
}

void TPowerMeter::SetMeterType(int type) { SetSetting(meterType_, type, kNrpz, kNrvs); }
void TPowerMeter::SetGpibAddress(int address) { SetSetting(gpibAddress_, address, 0, 31); }
void TPowerMeter::SetGpibBoard(int board) { SetSetting(gpibBoard_, board, 0, 7); }

void TPowerMeter::SaveConfig(std::string fileName) const
{
    if (!HasFolder(fileName))
        fileName = ProgramFolder() + fileName;
    DefaultFileExt(fileName, ".ini");
    TFastIni ini;
    ini.Rename(fileName, false);
    ini.WriteInteger("Power Meter", "PowerMeterType", meterType_);
    ini.WriteInteger("Power Meter", "GpibAddress", gpibAddress_);
    ini.WriteInteger("Power Meter", "GpibBoard", gpibBoard_);
    SaveIniReplacing(ini);
}

// ---- Libraries -------------------------------------------------------------------

const TPowerMeter::VisaApi* TPowerMeter::Visa()
{
    if (visa_)
        return visa_.get();
    if (!LoadLibrary(visaLibrary_, VisaLibraryPath, kVisaNames))
        return nullptr;
    auto api = std::make_unique<VisaApi>();
    const DynamicLibrary& l = visaLibrary_;
    if (!Bind(l, api->OpenDefaultRM, "viOpenDefaultRM") || !Bind(l, api->Open, "viOpen") ||
        !Bind(l, api->Write, "viWrite") || !Bind(l, api->Read, "viRead") ||
        !Bind(l, api->SetAttribute, "viSetAttribute") || !Bind(l, api->GpibControlREN, "viGpibControlREN") ||
        !Bind(l, api->Close, "viClose"))
        return nullptr;
    // Stored only once all the functions are found, so a non-null table needs no check of its
    // single pointers. After a missing symbol visa_ stays null and the next call binds again.
    visa_ = std::move(api);
    return visa_.get();
}

const TPowerMeter::SensorApi* TPowerMeter::Sensor()
{
    if (sensor_)
        return sensor_.get();
    if (!LoadLibrary(sensorLibrary_, SensorLibraryPath, kSensorNames))
        return nullptr;
    auto api = std::make_unique<SensorApi>();
    const DynamicLibrary& l = sensorLibrary_;
    if (!Bind(l, api->Init, "rsnrpz_init") || !Bind(l, api->ChanInfo, "rsnrpz_chan_info") ||
        !Bind(l, api->ConfigureAvgAuto, "rsnrpz_avg_configureAvgAuto") ||
        !Bind(l, api->SetCorrectionFrequency, "rsnrpz_chan_setCorrectionFrequency") ||
        !Bind(l, api->Initiate, "rsnrpz_chans_initiate") ||
        !Bind(l, api->IsMeasurementComplete, "rsnrpz_chan_isMeasurementComplete") ||
        !Bind(l, api->FetchMeasurement, "rsnrpz_meass_fetchMeasurement") || !Bind(l, api->Zero, "rsnrpz_chans_zero") ||
        !Bind(l, api->IsZeroingComplete, "rsnrpz_chans_isZeroingComplete") || !Bind(l, api->Close, "rsnrpz_close"))
        return nullptr;
    // Published only when complete, as in Visa().
    sensor_ = std::move(api);
    return sensor_.get();
}

// ---- Opening and closing ---------------------------------------------------------

bool TPowerMeter::Connect()
{
    if (state_ != kIdle)
        return true;
    SetStatus("Connecting", "Подключение");
    // Listeners hear of the attempt before the opening calls, which block, and once more with the
    // outcome; state_ is still kIdle at this first event.
    Changed();
    bool ok = false;
    try {
        ok = meterType_ == kNrvs ? OpenNrvs() : meterType_ == kNrpz ? OpenNrpz() : false;
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        state_ = kConnected;
        SetStatus("Ready", "Готов");
    } else {
        SetStatus("Not Ready", "Не готов");
    }
    Changed();
    return ok;
}

bool TPowerMeter::OpenNrvs()
{
    const VisaApi* visa = Visa();
    if (!visa || visa->OpenDefaultRM(&resourceManager_) != 0)
        return false;
    const std::string resource =
        "GPIB" + std::to_string(gpibBoard_) + "::" + std::to_string(gpibAddress_) + "::INSTR";
    if (visa->Open(resourceManager_, resource.c_str(), 0, 0, &session_) != 0) {
        // CloseSession does nothing before sessionOpen_ is set, so the resource manager has to be
        // released here.
        visa->Close(resourceManager_);
        return false;
    }
    // Set before the first command, since NrvsWrite and NrvsRead refuse to work without it.
    sessionOpen_ = true;
    std::string identity;
    // The reply only shows that the meter answers; its text is not examined. From here on the
    // first failure skips all remaining commands.
    bool ok = NrvsWrite("SP\n") && NrvsRead(identity);
    for (const char* command : {"C1\n", "W4\n", "N1\n", "A0\n", "U1\n", "KF1\n"})
        ok = ok && NrvsWrite(command);
    // The set-up commands above still run under the library's default timeout; this one applies to
    // the readings.
    ok = ok && visa->SetAttribute(session_, kViAttrTmoValue, kIoTimeoutMs) == 0;
    if (!ok)
        CloseSession();
    return ok;
}

bool TPowerMeter::OpenNrpz()
{
    const SensorApi* sensor = Sensor();
    if (!sensor)
        return false;
    if (sensor->Init("USB::0x0aad::*::*", 1, 1, &session_) < 0)
        return false;
    sessionOpen_ = true;
    std::array<char, kReplySize> type{};
    // The type text is not used; the query serves as a check that the channel responds.
    const bool ok = sensor->ChanInfo(session_, kChannel, "Type", static_cast<int32_t>(type.size()), type.data()) >= 0 &&
                    sensor->ConfigureAvgAuto(session_, kChannel, 3) >= 0;
    if (!ok)
        CloseSession();
    return ok;
}

void TPowerMeter::CloseSession()
{
    if (!sessionOpen_)
        return;
    // Cleared first, so a second call does nothing and the handles are closed once.
    sessionOpen_ = false;
    if (meterType_ == kNrvs && visa_) {
        // The meter goes back to local control while its session still exists. The session is then
        // closed before the resource manager it was opened from.
        visa_->GpibControlREN(session_, kViGpibRenAddressGtl);
        visa_->Close(session_);
        visa_->Close(resourceManager_);
    } else if (meterType_ == kNrpz && sensor_) {
        sensor_->Close(session_);
    }
}

void TPowerMeter::Disconnect()
{
    if (state_ == kIdle)
        return;
    try {
        SaveConfig("PowerMeter.cfg");
    } catch (const std::exception&) {
        // The file only records the settings; the program never reads it.
    }
    // When this runs from a handler during a pumped wait, the closed session and the idle state
    // make the waiting operation stop.
    CloseSession();
    state_ = kIdle;
    SetStatus("Not Ready", "Не готов");
    Changed();
}

// ---- Zeroing ------------------------------------------------------------------------

bool TPowerMeter::Zero()
{
    if (busy_ || !Connect())
        return false;
    SetStatus("Zeroing", "Обнуление");
    state_ = kZeroing;
    Changed();
    // Set before the waits begin. The catch below keeps an exception from leaving it set, which
    // would block every later reading and zeroing.
    busy_ = true;
    bool ok = false;
    try {
        ok = meterType_ == kNrvs ? ZeroNrvs() : meterType_ == kNrpz ? ZeroNrpz() : false;
    } catch (const std::exception&) {
        ok = false;
    }
    busy_ = false;
    // Disconnect writes "Not Ready", so the error text has to be set after it.
    Disconnect();
    if (!ok) {
        SetStatus("Error", "Ошибка");
        Changed();
    }
    return ok;
}

bool TPowerMeter::ZeroNrvs()
{
    if (!NrvsWrite("AV3\n"))
        return false;
    double watt = 0;
    if (!MeasureNrvs(1e9, watt))
        return false;
    // Sent before the reading is judged, so it also happens when the zeroing is then refused for
    // too much power.
    if (!NrvsWrite("A0\n"))
        return false;
    // The limit of 1e-5 W is -20 dBm: a reading of -30 dBm (1e-6 W) lets the zeroing go on, one of
    // -10 dBm (1e-4 W) stops it.
    if (watt > kZeroRefusedWatt)
        return false;
    if (!NrvsWrite("O1\n"))
        return false;
    // No completion is polled for on this meter, so a fixed time is waited instead.
    Wait(kNrvsZeroSettleMs);
    return true;
}

template <typename Check>
bool TPowerMeter::PollSensor(Check isComplete, int64_t timeoutMs)
{
    const int64_t start = ProgramClock().SteadyMs();
    for (;;) {
        ViBoolean done = 0;
        // Checked on every pass, because the wait below can run a handler that closes the session;
        // isComplete may use sensor_ only after this test.
        if (!SensorOpen() || isComplete(&done) < 0)
            return false;
        Wait(kPollMs);
        // The time limit is judged before `done`, so a completion seen in the pass that exceeds
        // the limit still fails. Even a sensor that is done at once costs one poll period.
        if (ProgramClock().SteadyMs() - start > timeoutMs || state_ == kIdle)
            return false;
        if (done)
            return true;
    }
}

bool TPowerMeter::ZeroNrpz()
{
    if (!SensorOpen() || sensor_->Zero(session_) < 0)
        return false;
    return PollSensor([this](ViBoolean* done) { return sensor_->IsZeroingComplete(session_, done); },
                      kZeroingTimeoutMs);
}

// ---- Readings -----------------------------------------------------------------------

bool TPowerMeter::MeasureWatt(double frequencyHz, double& watt)
{
    // A reading asked for while another one waits (from the messages it pumps).
    if (busy_ || !Connect())
        return false;
    // A successful reading leaves the state at kMeasuring, so a series of readings raises OnChange
    // only for the first.
    if (state_ != kMeasuring) {
        state_ = kMeasuring;
        SetStatus("Measuring", "Измерение");
        Changed();
    }
    busy_ = true;
    bool ok = false;
    try {
        ok = meterType_ == kNrvs ? MeasureNrvs(frequencyHz, watt) : meterType_ == kNrpz ? MeasureNrpz(frequencyHz, watt)
                                                                                        : false;
    } catch (const std::exception&) {
        ok = false;
    }
    busy_ = false;
    if (!ok) {
        // Closed without Disconnect, so no settings file is written; the next reading opens the
        // meter again.
        CloseSession();
        state_ = kIdle;
        SetStatus("Not Ready", "Не готов");
        Changed();
    }
    return ok;
}

bool TPowerMeter::MeasureDbm(double frequencyHz, double& dbm)
{
    double watt = 0;
    if (!MeasureWatt(frequencyHz, watt))
        return false;
    // A negative reading is taken by its magnitude, as the logarithm needs a positive number.
    // 0.001 W is 1 mW and gives 0 dBm; 0 W is lifted to 1e-300, gives -3000 and ends at the floor
    // of -200.
    const double milliwatt = std::fabs(watt) * 1000.0;
    dbm = std::max(kMinimumDbm, 10.0 * std::log10(std::max(milliwatt, 1e-300)));
    return true;
}

bool TPowerMeter::MeasureNrvs(double frequencyHz, double& watt)
{
    // The meter corrects for the frequency; a refused setting still gives a reading.
    NrvsWrite("DF " + FormatScientific(frequencyHz, 6) + "\n");
    if (!NrvsWrite("X1\n"))
        return false;
    // Only this pause pumps the main loop; the read after it blocks until the reply or the I/O
    // timeout.
    Wait(kPollMs);
    std::string reply;
    if (!NrvsRead(reply))
        return false;
    const std::optional<double> dbm = TryParseLeadingFloat(reply);
    if (!dbm)
        return false;
    // The meter answers in dBm: -30 gives 0.001 mW, that is 1e-6 W. A number so large that the
    // power overflows fails the finite test.
    watt = std::pow(10.0, *dbm / 10.0) * 0.001;
    return std::isfinite(watt);
}

bool TPowerMeter::MeasureNrpz(double frequencyHz, double& watt)
{
    if (!SensorOpen())
        return false;
    // Held within 10 MHz to 18 GHz: a request for 1 MHz is corrected as 10 MHz. The status is
    // ignored, so a refused frequency does not stop the reading.
    sensor_->SetCorrectionFrequency(session_, kChannel, std::clamp(frequencyHz, 1e7, 1.8e10));
    if (sensor_->Initiate(session_) < 0)
        return false;
    if (!PollSensor([this](ViBoolean* done) { return sensor_->IsMeasurementComplete(session_, kChannel, done); },
                    kReadingTimeoutMs))
        return false;
    double reading = 0;
    // The polling pumped the main loop, so the session is tested again before the fetch. `watt` is
    // written only after a finite result.
    if (!SensorOpen() || sensor_->FetchMeasurement(session_, kChannel, &reading) < 0 || !std::isfinite(reading))
        return false;
    watt = reading;
    return true;
}

bool TPowerMeter::NrvsWrite(std::string_view text)
{
    if (!sessionOpen_ || !visa_)
        return false;
    // The length is passed along, so the text needs no terminating zero.
    return visa_->Write(session_, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<ViUInt32>(text.size()), nullptr) == 0;
}

bool TPowerMeter::NrvsRead(std::string& reply)
{
    if (!sessionOpen_ || !visa_)
        return false;
    std::array<unsigned char, kReplySize> buffer{};
    ViUInt32 count = 0;
    if (visa_->Read(session_, buffer.data(), static_cast<ViUInt32>(buffer.size()), &count) != 0)
        return false;
    // The reply is not zero-terminated, so its length comes from the count, limited to the buffer.
    reply.assign(reinterpret_cast<const char*>(buffer.data()), std::min<size_t>(count, buffer.size()));
    return true;
}

void TPowerMeter::Wait(int64_t ms)
{
    const int64_t start = ProgramClock().SteadyMs();
    for (;;) {
        // The remaining time is taken anew from the clock, so a slice that ran long does not add
        // up: after 18 ms of a 25 ms wait, 7 ms are left. A wait of 0 returns without pumping.
        const int64_t left = ms - (ProgramClock().SteadyMs() - start);
        if (left <= 0 || state_ == kIdle)
            return;
        loop_.PumpFor(std::min(left, kWaitSliceMs));
    }
}

} // namespace zl
