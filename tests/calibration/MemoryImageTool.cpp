// Writes the program's power calibration stream and its memory image for the
// independent check (memory_image_check.py):
//   memory_image_tool <folder> <rows>
// "PCZL2650.dat" holds a power table of <rows> rows; "image.bin" the bytes
// the calibrator wrote from 0x1000 of a simulated instrument memory (serial
// number 12345678, band shifts 21.5, 19.25, 0.125, -0.5, a factory set on
// the 432-point calibration grid, the same power table), up to the end of
// the memory.
#include "acquisition/EmulatedMemory.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/Scanner.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/CalStream.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "calibration/EepromImage.h"
#include "platform/AtomicFile.h"
#include "platform/FakeUiServices.h"
#include "platform/ManualLoop.h"
#include "platform/Sleeper.h"
#include "tests/calibration/PowerTableRows.h"
#include "tests/model/SweepRange.h"

#include <cstdio>
#include <string>

using namespace zl;

namespace {

// Stands in for the program around the calibrator: it lends the scanner and the loop, and has
// neither an active range nor a wait window to give. The ui member is public because main reads
// its messages afterwards.
class Host final : public ICalibrationHost {
public:
    Host(TScanner& scanner, MainLoop& loop) : scanner_(scanner), loop_(loop) {}
    TRange* ActiveRange() override { return nullptr; }
    TScanner* Scanner() override { return &scanner_; }
    ModalWait* WaitWindow() override { return nullptr; }
    MainLoop* Loop() override { return &loop_; }
    UiServices* Dialogs() override { return &ui; }
    FakeUiServices ui;

private:
    TScanner& scanner_;
    MainLoop& loop_;
};

// Fills the set by encoding a content built in memory and reading that stream back, so the data
// passes through the set's own reader. True only when the reader reports Loaded.
bool FillFactorySet(TCalibr& set)
{
    FOwned<TRange> grid = test::SweepRange(kSweepCalGrid, 0.3, 1300.0, 432);
    CalStreamContent c;
    c.KitName = "factory";
    c.Params.SweepMode = kSweepCalGrid;
    c.Params.NPoints = 432;
    c.Params.CommonIFBW = 300;
    c.Method = {5, 5};
    // Each item takes its frequency from the grid's own point, and the imaginary part of its first
    // term grows with the index (0.1 at i = 100), so a shifted or swapped point shows in the
    // image.
    for (int i = 0; i < 432; ++i) {
        ExItems item;
        item.Stimulus = grid->Point(i)->Frequency;
        item.ER = {TComplex(1, 0.001 * i), TComplex(0.9, 0)};
        c.Items.push_back(item);
    }
    return set.ReadCalStream(EncodeCalStream(c)) == CalReadResult::Loaded;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: memory_image_tool <folder> <rows>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const int rows = std::stoi(argv[2]);

    ManualClock clock;
    ManualLoop loop(clock);
    RecordingSleeper sleeper;
    TEmulatedMemory memory;
    FOwned<TSynthesizerZL2650> synth = CreateOwned<TSynthesizerZL2650>(nullptr);
    SynthesizerZL2650 = synth.get();
    synth->SignalShift1 = 21.5;
    synth->SignalShift2 = 19.25;
    synth->HeterShift1 = 0.125;
    synth->HeterShift2 = -0.5;
    // The link works on the memory object declared above, captured by reference. That memory must
    // outlive the scanner, and Peek below reads the very bytes the link has written.
    FOwned<TScanner> scanner = CreateOwned<TScanner>(nullptr, loop, sleeper, [&memory] {
        auto link = std::make_unique<TFakeScannerLink>();
        link->simulated = &memory;
        return link;
    });
    scanner->Connect();
    Host host(*scanner, loop);

    TCalibratorModule calibrator;
    calibrator.Host = &host;
    if (!FillFactorySet(calibrator.GetFactoryCalibration()))
        return 1;
    calibrator.PowerTable = test::MakePowerTable(rows);
    calibrator.SetSerialNumber(12345678);
    const std::vector<uint8_t> power = calibrator.WritePowerTable();
    WriteFileAtomic(folder + "PCZL2650.dat", std::string(power.begin(), power.end()));
    calibrator.SaveToEeprom();
    // The save returns nothing that is checked here, so a failure is recognised by a message in
    // the fake dialogs. Any message ends the tool with 1 before image.bin is written, though
    // PCZL2650.dat already exists by then.
    if (!host.ui.messages.empty()) {
        std::fprintf(stderr, "%s\n", host.ui.messages.front().text.c_str());
        return 1;
    }
    const std::vector<uint8_t> image = memory.Peek(kImageAddress, kMaxImageSize);
    WriteFileAtomic(folder + "image.bin", std::string(image.begin(), image.end()));
    // The scanner goes while the synthesizer is still installed; the global pointer is cleared
    // next, before synth itself is freed on return.
    scanner.reset();
    SynthesizerZL2650 = nullptr;
    return 0;
}
