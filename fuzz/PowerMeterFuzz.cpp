// The power meter's replies taken by the whole program: a trace measuring
// power sweeps its channel point by point, reading the meter at each point;
// the stand-in meter libraries answer with the input.
//
// Byte 0: bit 0 the GPIB meter (else the USB sensor), bit 1 zero the meter
// first, bits 2-3 how many polls a sensor reading takes, less one. The
// GPIB meter's replies follow, each a length byte and its bytes, the
// identity first; the sensor's readings are 8-byte doubles.
#include "acquisition/PowerMeter.h"
#include "fuzz/FuzzProgram.h"
#include "fuzz/FuzzSupport.h"
#include "model/Range.h"
#include "platform/DynamicLibrary.h"
#include "traces/MeasMode.h"
#include "traces/Measurement.h"
#include "ui/MainFrm.h"

#include <cstring>
#include <limits>

using namespace zl;

namespace {

constexpr uint8_t kGpib = 1, kZero = 2;
constexpr int kPoints = 5;
// Six failed readings in a row stop the sweep; the steps stop here anyway.
constexpr int kMostSteps = 3 * kPoints;

// The sensor's readings as the input gives them; no number once they run out.
struct Readings {
    const uint8_t* data = nullptr;
    size_t size = 0;
    static double Next(double /*hz*/, void* context)
    {
        auto* self = static_cast<Readings*>(context);
        double watt = std::numeric_limits<double>::quiet_NaN();
        if (self->size >= sizeof watt) {
            std::memcpy(&watt, self->data, sizeof watt);
            self->data += sizeof watt;
            self->size -= sizeof watt;
        }
        return watt;
    }
};

struct Meters {
    DynamicLibrary visa, sensor;
    Meters()
    {
        visa.Load(ZL_FUZZ_FAKE_VISA);
        sensor.Load(ZL_FUZZ_FAKE_RSNRPZ);
    }
    // Forgets the calls and answers of the input before.
    void Reset() const
    {
        visa.Find<void()>("fake_visa_reset")();
        sensor.Find<void()>("fake_rsnrpz_reset")();
    }
};

struct Program : fuzz::Program {
    Meters meters;
    Program()
    {
        PowerMeter->VisaLibraryPath = ZL_FUZZ_FAKE_VISA;
        PowerMeter->SensorLibraryPath = ZL_FUZZ_FAKE_RSNRPZ;
        MainFrm->ActiveRange()->SetPoints(kPoints);
    }
};

std::string Reply(std::string_view text)
{
    return std::string(1, static_cast<char>(text.size())) + std::string(text);
}

// The sweep's next point to measure, from the records it sent.
std::optional<uint16_t> StepPoint(TFakeScannerLink& link, int points)
{
    std::optional<uint16_t> point;
    for (const TCmdRequest& record : link.TakeSent())
        if (record.Code() < points)
            point = record.Code();
    return point;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        // What the meters answer: the GPIB meter's identity and dBm readings,
        // the sensor's watts.
        std::string gpib(1, static_cast<char>(kGpib | 1 << 2));
        gpib += Reply("NRVS");
        for (const char* dbm : {"-12.345E+00\n", "-1.2E+01", "3.0", "-60.5E0\r\n", "-7"})
            gpib += Reply(dbm);
        fuzz::WriteBytes(folder + "gpib.bin", gpib);
        std::string sensor(1, static_cast<char>(kZero | 2 << 2));
        for (double watt : {1e-3, 5e-4, 2.5e-6, 1e-9, 0.0})
            sensor.append(reinterpret_cast<const char*>(&watt), sizeof watt);
        fuzz::WriteBytes(folder + "sensor.bin", sensor);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Program program;
    TMeasurement* trace = MainFrm->ActiveTrace();
    TFakeScannerLink* link = program.Link();
    if (size == 0 || !trace || !link)
        return 0;
    const uint8_t control = data[0];
    program.meters.Reset();
    Readings readings{data + 1, size - 1};
    if (control & kGpib) {
        for (size_t at = 1; at < size;) {
            const size_t length = std::min<size_t>(data[at], size - at - 1);
            program.meters.visa.Find<void(const char*, size_t)>("fake_visa_push_bytes")(
                reinterpret_cast<const char*>(data + at + 1), length);
            at += 1 + length;
        }
    } else {
        program.meters.sensor.Find<void(int)>("fake_rsnrpz_set_polls")((control >> 2 & 3) + 1);
        program.meters.sensor.Find<void(double (*)(double, void*), void*)>("fake_rsnrpz_set_source")(&Readings::Next,
                                                                                                      &readings);
    }
    PowerMeter->SetMeterType(control & kGpib ? TPowerMeter::kNrvs : TPowerMeter::kNrpz);
    if (control & kZero)
        PowerMeter->Zero();
    trace->SetMeasMode(kMeasPower);
    TRange& range = *MainFrm->ActiveRange();
    for (int step = 0; step < kMostSteps; ++step) {
        const std::optional<uint16_t> point = StepPoint(*link, range.PointCount());
        if (!point)
            break;
        link->Reply({MakePointReply(*point, {TComplex(0.5, 0.1), TComplex(0.2, -0.3), TComplex(1, 0.5)})});
    }
    trace->SetMeasMode(kMeasS11);
    program.loop.PumpFor(50);
    program.meters.Reset();
    program.Forget();
    return 0;
}
