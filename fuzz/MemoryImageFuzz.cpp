// The instrument's memory from 0x1000 (the calibration image) read at a
// connection, and the same bytes as a power calibration file; then every
// point's codes looked up in whatever table was taken.
#include "acquisition/EmulatedMemory.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/Scanner.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "calibration/EepromImage.h"
#include "fuzz/FuzzSupport.h"
#include "platform/FakeUiServices.h"
#include "platform/ManualLoop.h"
#include "platform/Sleeper.h"
#include "tests/calibration/PowerTableRows.h"

#include <algorithm>

namespace {

using namespace zl;

// Joins a scanner and a calibrator over one emulated memory, acting itself as the calibrator's
// host. Seeding saves a made power table through the calibrator and dumps the memory that results;
// an input goes the other way, poked into memory and loaded back. Members are destroyed in reverse
// order, so the scanner goes before the memory, sleeper and loop it was given.
struct Environment final : ICalibrationHost {
    ManualClock clock;
    ManualLoop loop{clock};
    RecordingSleeper sleeper;
    TEmulatedMemory memory;
    FakeUiServices ui;
    FOwned<TSynthesizerZL2650> synth = CreateOwned<TSynthesizerZL2650>(nullptr);
    FOwned<TScanner> scanner;
    TCalibratorModule calibrator;

    Environment()
    {
        SynthesizerZL2650 = synth.get();
        // Each link the factory makes points at the same memory, so what was poked there is still
        // found after a reconnection.
        scanner = CreateOwned<TScanner>(nullptr, loop, sleeper, [this] {
            auto link = std::make_unique<TFakeScannerLink>();
            link->simulated = &memory;
            return link;
        });
        scanner->Connect();
        calibrator.Host = this;
    }
    TRange* ActiveRange() override { return nullptr; }
    TScanner* Scanner() override { return scanner.get(); }
    ModalWait* WaitWindow() override { return nullptr; }
    MainLoop* Loop() override { return &loop; }
    UiServices* Dialogs() override { return &ui; }
};

// Built at the first call and then shared by the seeding and every input, so each input has to
// clean up after itself.
Environment& Env()
{
    static Environment environment;
    return environment;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        Environment& env = Env();
        env.calibrator.PowerTable = test::MakePowerTable(5);
        const std::vector<uint8_t> power = env.calibrator.WritePowerTable();
        fuzz::WriteBytes(folder + "power.dat", std::string(power.begin(), power.end()));
        env.calibrator.SaveToEeprom();
        const std::vector<uint8_t> header = env.memory.Peek(kImageAddress, kImageHeaderSize);
        // The image's length is known only from its header, so the header is peeked first. The
        // dump runs four bytes past End(): an End() 1000 bytes above kImageAddress gives 1004
        // bytes.
        const uint64_t end = DecodeImageHeader(std::span<const uint8_t, kImageHeaderSize>(header.data(), kImageHeaderSize)).End();
        const std::vector<uint8_t> image = env.memory.Peek(kImageAddress, static_cast<size_t>(end + 4 - kImageAddress));
        fuzz::WriteBytes(folder + "image.bin", std::string(image.begin(), image.end()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Environment& env = Env();
    // The scanner outlives an input, so a connection that was lost is made again here.
    if (!env.scanner->Connected())
        env.scanner->Connect();
    // Only the memory copy is cut to kMaxImageSize; the power file reader below gets the full
    // input.
    const size_t length = std::min(size, kMaxImageSize);
    env.memory.Poke(kImageAddress, std::span(data, length));
    env.calibrator.LoadFromEeprom();
    // Overwrites exactly the bytes poked above. Without this, a 100-byte input after a 500-byte
    // one would be loaded with 400 bytes of the older image behind it.
    env.memory.Poke(kImageAddress, std::vector<uint8_t>(length, 0xFF));
    int attenuator = 0, dac = 0;
    // Fifteen lookups, from 0.3 up to 1362.5.
    for (double f = 0.3; f < 1400.0; f += 97.3)
        env.calibrator.DacCodeForLevel(attenuator, dac, -5.0, f);
    env.calibrator.ReadPowerTable(std::span(data, size));
    for (double f = 0.3; f < 1400.0; f += 97.3)
        env.calibrator.DacCodeForLevel(attenuator, dac, -5.0, f);
    // The scripted link logs every memory request, five or so an input: a
    // run of millions of inputs would keep them all.
    if (auto* link = dynamic_cast<TFakeScannerLink*>(env.scanner->Link())) {
        link->vendorLog.clear();
        link->TakeSent();
    }
    return 0;
}
