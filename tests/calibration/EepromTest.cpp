/*
 * Saves, loads, checks and erases the calibrator's data in a simulated memory and compares the
 * bytes, the write log, the progress and the message boxes with what is expected. The fixture is
 * the calibrator's host: it hands over the scanner, whose scripted link leads to the memory, and
 * the loop, wait window and dialogs. An image starts at 0x1000 and holds a 53-byte header, the
 * factory stream, the power stream and a CRC. The band shifts live in the synthesizer, not in the
 * calibrator, so tests put them back to defaults before a load that should change them.
 */
#include "acquisition/EmulatedMemory.h"
#include "acquisition/FakeScannerCalibrator.h"
#include "acquisition/PowerCorrection.h"
#include "calibration/CalStream.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "calibration/Crc32.h"
#include "calibration/EepromImage.h"
#include "platform/ByteCodec.h"
#include "platform/FakeUiServices.h"
#include "platform/ScriptedModalWait.h"
#include "tests/acquisition/ScannerFixture.h"
#include "tests/acquisition/StartupTables.h"
#include "tests/calibration/PowerTableRows.h"
#include "tests/model/SweepRange.h"
#include "tests/support/ScopedProgramClock.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace zl {
namespace {

using test::MakePowerTable;

// Size of the stream that FillFactorySet's data gives: 86 bytes plus 136 for each of the 432
// points, 58838 in all.
constexpr size_t kFactoryGridStream = 86 + 136 * 432;
constexpr std::array<double, 4> kDefaultShifts{20.0, 20.0, 0.0, 0.0};
// Each value differs from its default and has an exact binary form, so tests can compare for
// equality and tell a loaded shift from one left alone.
constexpr std::array<double, 4> kImageShifts{21.5, 19.25, 0.125, -0.5};

// Copies the bytes because header fields sit at odd offsets such as 37, where reading a 32-bit
// value in place would be misaligned. The caller must make sure that four bytes follow at.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

double F64At(const std::vector<uint8_t>& bytes, size_t at)
{
    double v = 0;
    std::memcpy(&v, bytes.data() + at, 8);
    return v;
}

// The CRC takes the last four bytes and covers everything before them. Called after a field is
// patched, it makes the image hold as a whole again, so a test reaches the checks behind the CRC.
void Recrc(std::vector<uint8_t>& image)
{
    const uint32_t crc = Crc32(std::span(image).first(image.size() - 4));
    std::memcpy(image.data() + image.size() - 4, &crc, 4);
}

// A factory set measured on the 432-point calibration grid.
void FillFactorySet(TCalibr& set)
{
    FOwned<TRange> grid = test::SweepRange(kSweepCalGrid, 0.3, 1300.0, 432);
    CalStreamContent c;
    c.KitName = "factory";
    c.Params.SweepMode = kSweepCalGrid;
    c.Params.NPoints = 432;
    c.Params.CommonIFBW = 300;
    c.Method = {5, 5};
    c.ReferenceOk = {true, true};
    for (int i = 0; i < 432; ++i) {
        ExItems item;
        item.Stimulus = grid->Point(i)->Frequency;
        // The imaginary parts change with i, so lost or swapped points would show when streams are
        // compared.
        item.ER = {TComplex(1, 0.001 * i), TComplex(0.9, 0)};
        item.ET = {TComplex(0.8, 0), TComplex(0.7, -0.001 * i)};
        c.Items.push_back(item);
    }
    // Goes through the encoder and the reader, so the set ends up as a loaded one does.
    ASSERT_EQ(set.ReadCalStream(EncodeCalStream(c)), CalReadResult::Loaded);
}

std::array<double, 4> Shifts(const TSynthesizerZL2650& s)
{
    // The order is that of the four doubles in the image header.
    return {s.SignalShift1, s.SignalShift2, s.HeterShift1, s.HeterShift2};
}

void SetShifts(TSynthesizerZL2650& s, const std::array<double, 4>& v)
{
    s.SignalShift1 = v[0];
    s.SignalShift2 = v[1];
    s.HeterShift1 = v[2];
    s.HeterShift2 = v[3];
}

// A calibrator whose scanner's scripted link stands on the simulated
// memory; it records the progress of every change event (-1 when idle),
// the failure events and the message boxes.
class EepromTest : public test::ScannerTest, public ICalibrationHost {
protected:
    EepromTest()
    {
        scanner.reset();
        scanner = CreateOwned<TScanner>(nullptr, loop, sleeper, [this] {
            auto made = std::make_unique<TFakeScannerLink>();
            made->simulated = &memory;
            // The scanner owns the link; this pointer merely watches it and is valid as long as
            // the scanner keeps that link.
            link = made.get();
            return made;
        });
        calibrator.DataModuleCreate();
        calibrator.Host = this;
        calibrator.OnChange = [this](TFObject*) {
            progress.push_back(calibrator.EepromBusy ? calibrator.EepromProgress : -1);
        };
        calibrator.OnFailureChange = [this](TFObject*) { ++failureEvents; };
    }
    // memory is a member of this class and would be destroyed before the base's scanner, whose
    // link points to it, so the scanner has to go first.
    ~EepromTest() override { scanner.reset(); }

    // A set read from a stream is dated when it is read: on the loop's clock
    // the sets of one test carry the same date, however slow the machine.
    test::ScopedProgramClock useClock{clock};

    TRange* ActiveRange() override { return nullptr; }
    TScanner* Scanner() override { return scanner.get(); }
    ModalWait* WaitWindow() override { return &wait; }
    MainLoop* Loop() override { return &loop; }
    UiServices* Dialogs() override { return &ui; }

    // The image of the calibrator's data as the program lays it out.
    std::vector<uint8_t> ImageOf(uint32_t serial, const std::array<double, 4>& shifts, const TCalibr& factory,
                                 const TPowerCodes& table)
    {
        return BuildEepromImage(serial, shifts, factory.WriteCalStream(), EncodePowerStream(table, "", 0.0));
    }
    // Also checks each box on the way: no caption and a single Ok button.
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& m : ui.messages) {
            EXPECT_EQ(m.caption, "");
            EXPECT_EQ(m.buttons, std::vector<MessageButton>{MessageButton::Ok});
            texts.push_back(m.text);
        }
        return texts;
    }
    // (address, length) of every memory write since the link came up.
    std::vector<std::pair<uint32_t, size_t>> Writes() const
    {
        std::vector<std::pair<uint32_t, size_t>> writes;
        for (const std::string& line : link->vendorLog) {
            unsigned request = 0, value = 0, index = 0;
            size_t length = 0;
            // index holds the upper half of the address and value the lower: 0x3F000 is logged as
            // index 3 and value 0xF000. Lines of another form or with another request are skipped.
            if (std::sscanf(line.c_str(), "out %u %u %u %zu", &request, &value, &index, &length) == 4 &&
                request == TEmulatedMemory::kRequestWrite)
                writes.emplace_back(index << 16 | value, length);
        }
        return writes;
    }

    test::FreshHome home;
    test::InstalledSynthPlan plan;
    TEmulatedMemory memory;
    TCalibratorModule calibrator;
    ScriptedModalWait wait{loop};
    FakeUiServices ui;
    std::vector<int> progress;
    int failureEvents = 0;
};

TEST_F(EepromTest, AFactorySetAndA432RowTableGoOutInBlocksAndComeBack)
{
    ConnectLink();
    FillFactorySet(calibrator.GetFactoryCalibration());
    calibrator.PowerTable = MakePowerTable(432);
    calibrator.SetSerialNumber(12345678);
    SetShifts(*plan.synth, kImageShifts);
    // Drops what the set-up recorded, so the list starts with the save.
    progress.clear();
    calibrator.SaveToEeprom();
    EXPECT_TRUE(ui.messages.empty());

    const size_t powerLength = 40 + 364 * 432;
    // 53 + 58838 + 157288 + 4 = 216183 bytes.
    const size_t length = 53 + kFactoryGridStream + powerLength + 4;
    const std::vector<uint8_t> image = memory.Peek(0x1000, length);
    // The marker is at 0, the serial number at 1 and the shifts from 5; address and length follow
    // at 37 and 41 for the factory stream, at 45 and 49 for the power stream.
    EXPECT_EQ(image[0], 0x55);
    EXPECT_EQ(U32At(image, 1), 12345678u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(F64At(image, 5 + 8 * i), kImageShifts[i]);
    // The header's 53 bytes are 0x35, so the factory stream starts at 0x1035 and the power stream
    // at 0x1035 + 58838 = 0xF60B.
    EXPECT_EQ(U32At(image, 37), 0x1035u);
    EXPECT_EQ(U32At(image, 41), kFactoryGridStream);
    EXPECT_EQ(U32At(image, 45), 0x1035u + kFactoryGridStream);
    EXPECT_EQ(U32At(image, 49), powerLength);
    EXPECT_EQ(U32At(image, length - 4), Crc32(std::span(image).first(length - 4)));
    // The byte behind the CRC is still erased, so the last block was not padded.
    EXPECT_EQ(memory.Peek(0x1000 + static_cast<uint32_t>(length), 1), std::vector<uint8_t>{0xFF});

    // 53 blocks of 4096 bytes from 0x1000, the last one shorter.
    const auto writes = Writes();
    // 216183 / 4096 is about 52.8, hence 52 full blocks and one of 3191 bytes.
    ASSERT_EQ(writes.size(), 53u);
    for (size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i].first, 0x1000 + 4096 * i);
    EXPECT_EQ(writes.back().second, length - 52 * 4096);
    // Progress from 0 after every block; the last block reports what was
    // done before it, so 100 % is never shown.
    ASSERT_EQ(progress.size(), 1 + 53 + 1u);
    EXPECT_EQ(progress.front(), 0);
    // 212992 * 100 / 216183 rounds down to 98.
    EXPECT_EQ(progress[progress.size() - 2], static_cast<int>(52 * 4096 * 100 / length));
    EXPECT_EQ(progress.back(), -1);
    EXPECT_EQ(failureEvents, 1);
    EXPECT_EQ(scanner->Sweeping(), kSweepIdle); // an empty scan list stays idle

    // A fresh calibrator reads it all back.
    SetShifts(*plan.synth, kDefaultShifts);
    // Shares the scanner and the synthesizer with the first calibrator through the host, but
    // starts without its sets and table.
    TCalibratorModule reader;
    reader.Host = this;
    reader.LoadFromEeprom();
    EXPECT_EQ(reader.PowerTable, calibrator.PowerTable);
    ASSERT_FALSE(reader.IsFactoryCalibrationMissing());
    EXPECT_EQ(reader.GetFactoryCalibration().ErrorTerms->PointCount(), 432);
    EXPECT_EQ(reader.GetFactoryCalibration().WriteCalStream(), calibrator.GetFactoryCalibration().WriteCalStream());
    EXPECT_EQ(reader.SerialNumber(), 12345678u);
    EXPECT_EQ(Shifts(*plan.synth), kImageShifts);
}

TEST_F(EepromTest, AnImageThatDoesNotHoldGivesNothing)
{
    ConnectLink();
    TCalibratorModule source;
    FillFactorySet(source.GetFactoryCalibration());
    // With 12 rows the power stream has 40 + 364 * 12 = 4408 bytes and the image 63303.
    const std::vector<uint8_t> good =
        ImageOf(4242, kImageShifts, source.GetFactoryCalibration(), MakePowerTable(12));
    const auto patch32 = [](std::vector<uint8_t>& image, size_t at, uint32_t v) { std::memcpy(&image[at], &v, 4); };
    // A recognised header gives its serial number and band shifts whatever
    // follows it; only the streams wait for the whole image to hold.
    struct Case {
        const char* what;
        // Changes a copy of the good image. A damage that ends with Recrc leaves the CRC right, so
        // the load has to refuse for the reason given in what.
        std::function<void(std::vector<uint8_t>&)> damage;
        TEmulatedMemory::Fault fault;
        // Without a recognised header, the serial number 17 and the default shifts set before the
        // load must stay.
        bool headerTaken;
    } cases[] = {
        {"erased memory", [](auto& image) { image.assign(image.size(), 0xFF); }, {}, false},
        {"a corrupted stream byte", [](auto& image) { image[5000] ^= 4; }, {}, true},
        {"neither marker nor address",
         [&](auto& image) {
             // Either sign is enough for a header, so both the marker and the address 0x1035 have
             // to go.
             image[0] = 0;
             patch32(image, 37, 0x1036);
             Recrc(image);
         },
         {},
         false},
        {"a factory stream past the bytes read",
         [&](auto& image) {
             // The address becomes 0xF60C, and 58838 bytes from there end at 121826, past the
             // image's end at 67399.
             patch32(image, 37, U32At(image, 45) + 1);
             Recrc(image);
         },
         {},
         true},
        {"a factory stream below the image", [&](auto& image) { patch32(image, 37, 0xFFF); Recrc(image); }, {}, true},
        {"a power stream that starts below the image",
         [&](auto& image) {
             // The length grows by as much as the address drops, 62987 + 4408 - 4095 = 63300, so
             // the stream's end and the CRC's place stay the same. The length is patched first
             // because it is worked out from the old address.
             patch32(image, 49, U32At(image, 45) + U32At(image, 49) - 0xFFF);
             patch32(image, 45, 0xFFF);
             Recrc(image);
         },
         {},
         true},
        {"an end past the memory", [&](auto& image) { patch32(image, 49, 0x40000); }, {}, true},
        {"an end that wraps 32 bits", [&](auto& image) { patch32(image, 49, 0xFFFFFFF0u); }, {}, true},
        {"a short block read", [](auto&) {}, {TEmulatedMemory::Fault::ShortRead, 0x3000, 0}, true},
        {"a short header read", [](auto&) {}, {TEmulatedMemory::Fault::ShortRead, 0x1000, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = good;
        c.damage(image);
        memory.Poke(0x1000, image);
        memory.SetFault(c.fault);
        // The calibrator starts with data of its own, which a failed load has to drop rather than
        // keep.
        calibrator.PowerTable = MakePowerTable(3);
        FillFactorySet(calibrator.GetFactoryCalibration());
        calibrator.SetSerialNumber(17);
        SetShifts(*plan.synth, kDefaultShifts);
        failureEvents = 0;
        calibrator.LoadFromEeprom();
        EXPECT_TRUE(calibrator.IsPowerCalibrationMissing());
        EXPECT_TRUE(calibrator.IsFactoryCalibrationMissing());
        EXPECT_EQ(calibrator.SerialNumber(), c.headerTaken ? 4242u : 17u);
        EXPECT_EQ(Shifts(*plan.synth), c.headerTaken ? kImageShifts : kDefaultShifts);
        // One event comes for the load, although both the table and the factory set are missing.
        EXPECT_EQ(failureEvents, 1);
        EXPECT_FALSE(calibrator.EepromBusy);
        EXPECT_TRUE(scanner->Connected());
        EXPECT_TRUE(ui.messages.empty());
    }
    // The factory address alone is enough for a header.
    std::vector<uint8_t> image = good;
    image[0] = 0;
    Recrc(image);
    memory.Poke(0x1000, image);
    // Lifts the short header read that the last case left set.
    memory.SetFault({});
    calibrator.LoadFromEeprom();
    EXPECT_EQ(calibrator.PowerTable.size(), 12u);
    EXPECT_FALSE(calibrator.IsFactoryCalibrationMissing());
    EXPECT_EQ(calibrator.SerialNumber(), 4242u);
    EXPECT_EQ(Shifts(*plan.synth), kImageShifts);
}

TEST_F(EepromTest, ADamagedStreamLeavesTheHeadersIdentityForTheNextWrite)
{
    ConnectLink();
    TCalibratorModule source;
    FillFactorySet(source.GetFactoryCalibration());
    std::vector<uint8_t> image = ImageOf(4242, kImageShifts, source.GetFactoryCalibration(), MakePowerTable(12));
    // Without Recrc the image's check fails and the streams are refused, while the header still
    // gives its values.
    image[5000] ^= 4;
    memory.Poke(0x1000, image);
    calibrator.LoadFromEeprom();
    ASSERT_TRUE(calibrator.IsFactoryCalibrationMissing());

    // Save Data with what was left: the instrument keeps its serial number and band shifts.
    calibrator.SaveToEeprom();
    EXPECT_TRUE(ui.messages.empty());
    // A save after a failed load must not write a default identity over the instrument's own.
    const std::vector<uint8_t> header = memory.Peek(0x1000, 53);
    EXPECT_EQ(U32At(header, 1), 4242u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(F64At(header, 5 + 8 * i), kImageShifts[i]) << i;

    SetShifts(*plan.synth, kDefaultShifts);
    TCalibratorModule reader;
    reader.Host = this;
    reader.LoadFromEeprom();
    EXPECT_EQ(reader.SerialNumber(), 4242u);
    EXPECT_EQ(Shifts(*plan.synth), kImageShifts);
}

// The band shifts place the synthesizer's loops for every point: four that
// cannot be right are left as they were, whether or not the streams hold.
TEST_F(EepromTest, BandShiftsOutOfRangeAreLeftAsTheyWere)
{
    ConnectLink();
    TCalibratorModule source;
    FillFactorySet(source.GetFactoryCalibration());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        size_t slot;
        double value;
        // The limit of 1000 either way is itself allowed: 1000.0 and -1000.0 are taken, 1000.5 and
        // -1000.5 are not. NaN compares false with any number, so a check that merely refuses
        // values beyond the limit would let it through.
        bool taken;
    } cases[] = {
        {0, nan, false},    {1, inf, false},     {2, -inf, false},  {3, 1e300, false},
        {0, 1000.5, false}, {3, -1000.5, false}, {1, 1000.0, true}, {2, -1000.0, true},
    };
    for (const Case& c : cases) {
        for (bool damaged : {false, true}) {
            SCOPED_TRACE(testing::Message() << "shift " << c.slot << " = " << c.value << (damaged ? ", damaged" : ""));
            std::array<double, 4> shifts = kImageShifts;
            shifts[c.slot] = c.value;
            std::vector<uint8_t> image = ImageOf(4242, shifts, source.GetFactoryCalibration(), MakePowerTable(12));
            if (damaged)
                image[5000] ^= 4;
            memory.Poke(0x1000, image);
            calibrator.SetSerialNumber(17);
            SetShifts(*plan.synth, kDefaultShifts);
            calibrator.LoadFromEeprom();
            EXPECT_EQ(calibrator.SerialNumber(), 4242u);
            // One bad shift holds back all four, though the other three are in range.
            EXPECT_EQ(Shifts(*plan.synth), c.taken ? shifts : kDefaultShifts);
            // A refused shift does not stop the streams: an undamaged image still loads its
            // factory set.
            EXPECT_EQ(calibrator.IsFactoryCalibrationMissing(), damaged);
        }
    }
}

// The streams are taken where the header's fields say, gaps and all: the
// marker or the factory address makes the header, the image's CRC the
// bytes, and each stream's own check its contents.
TEST_F(EepromTest, StreamsAreTakenWhereTheHeaderPutsThem)
{
    ConnectLink();
    TCalibratorModule source;
    FillFactorySet(source.GetFactoryCalibration());
    const TPowerCodes table = MakePowerTable(12);
    const std::vector<uint8_t> good = ImageOf(4242, kImageShifts, source.GetFactoryCalibration(), table);
    // Both spans look into good, which must outlive the lambdas that copy from them.
    const std::span<const uint8_t> factory = std::span(good).subspan(53, U32At(good, 41));
    const std::span<const uint8_t> power = std::span(good).subspan(53 + factory.size(), U32At(good, 49));
    // The header with the given marker and fields, the streams where they say, the bytes up to the
    // power stream's end, and a CRC.
    const auto image = [&](uint8_t marker, uint32_t factoryAt, uint32_t powerAt) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + 53);
        // The size is the power stream's end less the 0x1000 where the image starts. Gaps hold
        // 0xA5, so a stream read from the wrong place would pick up foreign bytes.
        bytes.resize(powerAt + power.size() - 0x1000, 0xA5);
        bytes[0] = marker;
        std::memcpy(&bytes[37], &factoryAt, 4);
        std::memcpy(&bytes[45], &powerAt, 4);
        // Addresses count from the memory's start and the vector from the image's, hence the
        // 0x1000 taken off.
        std::copy(factory.begin(), factory.end(), bytes.begin() + (factoryAt - 0x1000));
        std::copy(power.begin(), power.end(), bytes.begin() + (powerAt - 0x1000));
        bytes.resize(bytes.size() + 4);
        Recrc(bytes);
        return bytes;
    };
    // The program's own image with other fields.
    const auto patched = [&](uint32_t factoryAt, uint32_t powerAt, uint32_t powerLength) {
        // The streams stay in place and just the fields move, so a field can point beside its
        // stream while the CRC is right.
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[37], &factoryAt, 4);
        std::memcpy(&bytes[45], &powerAt, 4);
        std::memcpy(&bytes[49], &powerLength, 4);
        Recrc(bytes);
        return bytes;
    };
    const auto f = static_cast<uint32_t>(factory.size()), p = static_cast<uint32_t>(power.size());
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        // The streams are judged apart: one read from the wrong place fails its own check while
        // the other loads. In the power stream's case the length grows by the 4 bytes the address
        // drops, so the end and the CRC stay where they were.
        bool powerLoads, factoryLoads;
    } cases[] = {
        {"a gap after the header", image(0x55, 0x1035 + 100, 0x1035 + 100 + f), true, true},
        {"gaps before both streams", image(0x55, 0x1035 + 7, 0x1035 + 7 + f + 300), true, true},
        {"the factory address without the marker", image(0x00, 0x1035, 0x1035 + f + 64), true, true},
        {"a factory stream read one byte late", patched(0x1036, 0x1035 + f, p), true, false},
        {"a power stream read four bytes early", patched(0x1035, 0x1035 + f - 4, p + 4), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memory.Poke(0x1000, c.image);
        SetShifts(*plan.synth, kDefaultShifts);
        failureEvents = 0;
        calibrator.LoadFromEeprom();
        EXPECT_EQ(calibrator.PowerTable == table, c.powerLoads);
        // After a refused power stream the table must be empty, not the one that the case before
        // loaded.
        EXPECT_EQ(calibrator.IsPowerCalibrationMissing(), !c.powerLoads);
        EXPECT_EQ(calibrator.IsFactoryCalibrationMissing(), !c.factoryLoads);
        if (c.factoryLoads) {
            EXPECT_EQ(calibrator.GetFactoryCalibration().WriteCalStream(),
                      std::vector<uint8_t>(factory.begin(), factory.end()));
        }
        EXPECT_EQ(calibrator.SerialNumber(), 4242u);
        EXPECT_EQ(Shifts(*plan.synth), kImageShifts);
        EXPECT_EQ(failureEvents, 1);
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(EepromTest, TheLargestImageThatFitsIsWrittenAndTheNextRefused)
{
    ConnectLink();
    FillFactorySet(calibrator.GetFactoryCalibration());
    // Images have an odd length, so the largest one ends a little below the memory's end.
    const size_t fixed = 53 + kFactoryGridStream + 40 + 4;
    // The division rounds down to the most rows that fit; one more adds 364 bytes and passes the
    // limit.
    const size_t rows = (kMaxImageSize - fixed) / 364;
    calibrator.PowerTable = MakePowerTable(static_cast<int>(rows));
    calibrator.SaveToEeprom();
    EXPECT_TRUE(ui.messages.empty());
    const size_t length = fixed + 364 * rows;
    EXPECT_GT(length + 364, kMaxImageSize);
    const std::vector<uint8_t> image = memory.Peek(0x1000, length);
    EXPECT_EQ(U32At(image, length - 4), Crc32(std::span(image).first(length - 4)));
    // 62 full blocks from 0x1000 put the last one at 0x3F000.
    EXPECT_EQ(Writes().back(), std::make_pair(0x3F000u, length - 62 * 4096));

    link->vendorLog.clear();
    failureEvents = 0;
    calibrator.PowerTable = MakePowerTable(static_cast<int>(rows + 1));
    calibrator.SaveToEeprom();
    // The text says that the data will not fit in the EEPROM. The refusal comes before the first
    // write, so the image saved above stays in the memory.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Данные не поместятся в EEPROM!"});
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(failureEvents, 0);
    EXPECT_FALSE(calibrator.EepromBusy);
}

TEST_F(EepromTest, CheckGivesEveryBlockItsContentsBackAndNamesTheFailingOne)
{
    ConnectLink();
    FillFactorySet(calibrator.GetFactoryCalibration());
    memory.Poke(0x1000, ImageOf(7, kImageShifts, calibrator.GetFactoryCalibration(), MakePowerTable(20)));
    // Takes the whole memory, so a stray write below 0x1000 would show as well.
    const std::vector<uint8_t> before = memory.Peek(0, 0x40000);
    calibrator.CheckEeprom();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(memory.Peek(0, 0x40000), before);
    // The check covers 0x1000 to 0x3FFFF, which is 258048 bytes or 63 blocks. Progress has a 0,
    // one entry for each block and the final -1; the last block reports 62 / 63, cut to 98.
    ASSERT_EQ(progress.size(), 1 + 63 + 1u);
    EXPECT_EQ(progress[progress.size() - 2], 62 * 4096 * 100 / 258048);

    struct Case {
        const char* what;
        // The stuck value selects the pattern that fails. The address pattern puts 0x02 at 0x5002,
        // so a byte stuck at 0x55 fails there, while one stuck at 0x02 passes and fails the 0x55
        // pattern. At 0x5555 a byte stuck at 0x55 passes both and fails with 0xAA.
        TEmulatedMemory::Fault fault;
        const char* message;
    } cases[] = {
        {"the address pattern", {TEmulatedMemory::Fault::StuckByte, 0x5002, 0x55}, "Ошибка! Адрес: 0x5000"},
        {"the 0x55 pattern", {TEmulatedMemory::Fault::StuckByte, 0x5002, 0x02}, "Ошибка! Адрес: 0x5000"},
        {"the 0xAA pattern", {TEmulatedMemory::Fault::StuckByte, 0x5555, 0x55}, "Ошибка! (Шаблон 2) Адрес: 0x5000"},
        {"a high block", {TEmulatedMemory::Fault::StuckByte, 0x3F000, 0x12}, "Ошибка! Адрес: 0x3F000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memory.SetFault(c.fault);
        // Taken with the fault already set, so whatever the stuck byte does to the contents is in
        // both copies.
        const std::vector<uint8_t> before = memory.Peek(0, 0x40000);
        ui.messages.clear();
        link->vendorLog.clear();
        calibrator.CheckEeprom();
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
        // The failing block got its contents back and nothing after it was touched.
        EXPECT_EQ(memory.Peek(0, 0x40000), before);
        const auto writes = Writes();
        ASSERT_FALSE(writes.empty());
        // Clearing the low 12 bits gives the block's start: 0x5555 becomes 0x5000. The last write
        // is the one that puts the old contents back.
        EXPECT_EQ(writes.back().first, c.fault.Address & ~0xFFFu);
        EXPECT_FALSE(calibrator.EepromBusy);
    }
}

TEST_F(EepromTest, FillErasesItsRangeOnly)
{
    ConnectLink();
    // Zeros instead of erased bytes let the test tell an erased byte from a spared one.
    memory.Poke(0, std::vector<uint8_t>(0x3000, 0x00));
    calibrator.ClearEeprom(0, 4096);
    EXPECT_EQ(memory.Peek(0, 0x1000), std::vector<uint8_t>(0x1000, 0xFF));
    // The end is exclusive: 0 to 4096 erases up to 0x0FFF and leaves 0x1000 alone.
    EXPECT_EQ(memory.Peek(0x1000, 1), std::vector<uint8_t>{0x00});

    calibrator.ClearEeprom(8192, 4096); // reversed bounds
    EXPECT_EQ(memory.Peek(0x1000, 0x1000), std::vector<uint8_t>(0x1000, 0xFF));
    EXPECT_EQ(memory.Peek(0x2000, 1), std::vector<uint8_t>{0x00});

    link->vendorLog.clear();
    calibrator.ClearEeprom(0x3F800, 0x7FFFF); // cut at the memory's end
    // From 0x3F800 to the end at 0x40000 there are 0x800 bytes, sent in one write although the
    // start is not a multiple of 4096.
    EXPECT_EQ(Writes(), (std::vector<std::pair<uint32_t, size_t>>{{0x3F800, 0x800}}));
    EXPECT_TRUE(scanner->Connected());

    // A byte stuck at 0 cannot read back as 0xFF, so the block at 0x1000 fails and the erase stops
    // before 0x2000.
    memory.SetFault({TEmulatedMemory::Fault::StuckByte, 0x1800, 0x00});
    calibrator.ClearEeprom(0x1000, 0x3000);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Ошибка! Адрес: 0x1000"});
    EXPECT_EQ(memory.Peek(0x2000, 1), std::vector<uint8_t>{0x00});
}

TEST_F(EepromTest, NothingRunsWithoutALinkAndNoReadInDemoMode)
{
    // No link is up yet, so each of these calls has to return without a change or failure event.
    calibrator.SaveToEeprom();
    calibrator.CheckEeprom();
    calibrator.ClearEeprom(0, 4096);
    calibrator.LoadFromEeprom();
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(failureEvents, 0);

    ConnectLink();
    device.DemoMode = true;
    calibrator.LoadFromEeprom();
    // No request reached the link, so in demo mode the load does not even read the header.
    EXPECT_TRUE(link->vendorLog.empty());
    EXPECT_EQ(failureEvents, 0);
}

TEST_F(EepromTest, SerialNumberFromTheKey)
{
    struct Case {
        double value;
        // The fraction is cut off, not rounded, and the result is held between 0 and 99999999, the
        // largest number of eight digits: 12.9 gives 12, -3 gives 0 and 1e8 gives 99999999.
        uint32_t stored;
    } cases[] = {{12.9, 12}, {-3.0, 0}, {1e8, 99999999}, {99999998.7, 99999998}, {1e300, 99999999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        calibrator.SetSerialNumberValue(c.value);
        EXPECT_EQ(calibrator.SerialNumber(), c.stored);
    }
    calibrator.SetSerialNumber(100000000);
    EXPECT_EQ(calibrator.SerialNumber(), 99999999u);
    calibrator.SetSerialNumber(5);
    progress.clear();
    // NaN can be neither cut nor limited, so it is ignored: the 5 stays and no change event comes.
    calibrator.SetSerialNumberValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(calibrator.SerialNumber(), 5u);
    EXPECT_TRUE(progress.empty());
}

TEST_F(EepromTest, AConnectionReadsTheImageAndPlansTheSweepWithIt)
{
    TRange* range = AddRange(500.0, 800.0, 21);
    // The rows at 400 and 900 enclose the sweep from 500 to 800, so its power codes come from
    // between two rows.
    TPowerCodes table = {test::ParabolicSource{-6.0}.Row(400), test::ParabolicSource{-6.0}.Row(900)};
    // What the sweep's records are with the image's band shifts and power table.
    SetShifts(*plan.synth, kImageShifts);
    calibrator.PowerTable = table;
    IPowerCorrection* savedPower = PowerCorrection;
    // The records depend on the table through this global pointer, so the calibrator has to stand
    // behind it while they are built.
    PowerCorrection = &calibrator;
    const auto commands = [&] {
        // Rebuilds the range first, so the records follow the shifts and table of the moment and
        // not those of an earlier call.
        range->Rebuild();
        TRecordSettings settings = RecordSettingsOf(*plan.synth);
        settings.FixedDacCode = scanner->FixedDacCode;
        settings.FixedAttenuator = scanner->FixedAttenuator;
        TCmdList records;
        TCommandBuilder().BuildRangeCommands(*range, settings, records);
        return records;
    };
    const TCmdList expected = commands();
    SetShifts(*plan.synth, kDefaultShifts);
    calibrator.PowerTable.clear();
    // If the defaults gave the same records, the comparison at the end would prove nothing.
    ASSERT_NE(commands(), expected);

    TCalibratorModule source;
    FillFactorySet(source.GetFactoryCalibration());
    // The image goes in before the link comes up, because the connection itself starts the load.
    memory.Poke(0x1000, ImageOf(4242, kImageShifts, source.GetFactoryCalibration(), table));
    {
        ScopedScannerCalibrator useCalibrator{&calibrator};
        ConnectLink();
        // The number is padded with zeros to eight digits.
        EXPECT_EQ(scanner->SerialNumberText(), "00004242");
    }
    PowerCorrection = savedPower;
    EXPECT_EQ(Shifts(*plan.synth), kImageShifts);
    EXPECT_FALSE(calibrator.IsFactoryCalibrationMissing());
    EXPECT_EQ(calibrator.PowerTable, table);
    EXPECT_EQ(failureEvents, 1);
    ASSERT_EQ(scanner->ScanList().size(), 1u);
    // Equal records show that the load came before the planning; in the other order they would be
    // those of the default shifts and the empty table.
    EXPECT_EQ(ItemCommands(0), expected);
}

} // namespace
} // namespace zl
