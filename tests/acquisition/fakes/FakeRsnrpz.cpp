// A stand-in R&S NRP-Z driver library: one sensor whose measurement and
// zeroing complete after a number of polls a test sets, reading a fixed
// power or what a test's source gives at the correction frequency. Exports
// the driver calls the power meter uses and fake_rsnrpz_* controls.
#include "FakeLibraryLog.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using ViStatus = int32_t;
using ViSession = uint32_t;
using ViBoolean = uint16_t;

constexpr ViStatus kError = -1074003951;
constexpr ViSession kSession = 5;

zl::fake::LibraryState state;
int pollsToComplete = 1; // 0: never
int polls = 0;
double watt = 1e-3;
double correctionHz = 0;
using Source = double (*)(double hz, void* context);
Source source = nullptr;
void* sourceContext = nullptr;

ViStatus Result(bool fail)
{
    return fail ? kError : 0;
}

// Hz as a whole number: the frequencies the power meter hands over are whole.
std::string Hz(double f)
{
    return std::to_string(static_cast<long long>(std::llround(f)));
}

ViBoolean Poll()
{
    ++polls;
    return pollsToComplete > 0 && polls >= pollsToComplete ? 1 : 0;
}

} // namespace

extern "C" {

ViStatus rsnrpz_init(const char* resource, ViBoolean idQuery, ViBoolean reset, ViSession* vi)
{
    *vi = kSession;
    return Result(state.Call("init", std::string(resource) + " " + std::to_string(idQuery) + " " + std::to_string(reset)));
}

ViStatus rsnrpz_chan_info(ViSession vi, int32_t channel, const char* infoType, int32_t size, char* info)
{
    if (size > 0)
        std::strncpy(info, "NRP-Z21", static_cast<size_t>(size) - 1);
    return Result(state.Call("chan_info", std::to_string(vi) + " " + std::to_string(channel) + " " + infoType + " " +
                                              std::to_string(size)));
}

ViStatus rsnrpz_avg_configureAvgAuto(ViSession vi, int32_t channel, int32_t resolution)
{
    return Result(state.Call("avg_configureAvgAuto",
                             std::to_string(vi) + " " + std::to_string(channel) + " " + std::to_string(resolution)));
}

ViStatus rsnrpz_chan_setCorrectionFrequency(ViSession vi, int32_t channel, double frequency)
{
    correctionHz = frequency;
    return Result(state.Call("chan_setCorrectionFrequency",
                             std::to_string(vi) + " " + std::to_string(channel) + " " + Hz(frequency)));
}

ViStatus rsnrpz_chans_initiate(ViSession vi)
{
    polls = 0;
    return Result(state.Call("chans_initiate", std::to_string(vi)));
}

ViStatus rsnrpz_chan_isMeasurementComplete(ViSession vi, int32_t channel, ViBoolean* complete)
{
    *complete = Poll();
    return Result(state.Call("chan_isMeasurementComplete", std::to_string(vi) + " " + std::to_string(channel)));
}

ViStatus rsnrpz_meass_fetchMeasurement(ViSession vi, int32_t channel, double* measurement)
{
    *measurement = source ? source(correctionHz, sourceContext) : watt;
    return Result(state.Call("meass_fetchMeasurement", std::to_string(vi) + " " + std::to_string(channel)));
}

ViStatus rsnrpz_chans_zero(ViSession vi)
{
    polls = 0;
    return Result(state.Call("chans_zero", std::to_string(vi)));
}

ViStatus rsnrpz_chans_isZeroingComplete(ViSession vi, ViBoolean* complete)
{
    *complete = Poll();
    return Result(state.Call("chans_isZeroingComplete", std::to_string(vi)));
}

ViStatus rsnrpz_close(ViSession vi)
{
    return Result(state.Call("close", std::to_string(vi)));
}

void fake_rsnrpz_reset()
{
    state.Clear();
    pollsToComplete = 1;
    polls = 0;
    watt = 1e-3;
    correctionHz = 0;
    source = nullptr;
    sourceContext = nullptr;
}

void fake_rsnrpz_fail(const char* function)
{
    state.failing.insert(function);
}

// Polls until a measurement or zeroing completes; 0 never completes.
void fake_rsnrpz_set_polls(int count)
{
    pollsToComplete = count;
}

void fake_rsnrpz_set_watt(double value)
{
    watt = value;
}

// Each reading asks `reading` for the power (W) at the frequency the sensor
// was last set to; null goes back to the fixed power.
void fake_rsnrpz_set_source(Source reading, void* context)
{
    source = reading;
    sourceContext = context;
}

const char* fake_rsnrpz_log()
{
    return state.log.c_str();
}

} // extern "C"
