#include "acquisition/EmulationBackend.h"
#include "acquisition/EmulationData.h"

#include "platform/ManualLoop.h"
#include "platform/ResourceFile.h"
#include "platform/ResourceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace zl {
namespace {

using Loop = std::array<int32_t, 5>; // div, INT, FRAC, MOD, R

TCmdRequest PointAt(uint16_t index, const Loop& low, const Loop& high)
{
    TSynthSetting signal{};
    std::copy(low.begin(), low.end(), signal.begin() + kLowBandLoop);
    std::copy(high.begin(), high.end(), signal.begin() + kHighBandLoop);
    return MakePointRecord(index, signal, TSynthSetting{}, 0);
}

TEST(EmulationTableTest, CarriedTableHasThePinnedRows)
{
    TResourceFile file("Emulation");
    std::string first;
    file.ReadLine(first);
    EXPECT_EQ(first, "      0,3000      0,0193   -112,1219      0,0026     -0,7528");

    TEmulationTables t;
    LoadEmulationTables(t, FindResource("Emulation"));
    ASSERT_EQ(t.F.size(), 1500u);
    struct Row {
        size_t i;
        double f, la, lb, pa, pb;
    } rows[] = {
        {0, 0.3, 0.0193, -112.1219, 0.0026, -0.7528},
        {749, 749.6498, -0.6145, -26.6031, -23.6363, -15.2188},
        {1499, 1500, -0.0860, -119.7944, -27.1825, -46.0797},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.f);
        EXPECT_DOUBLE_EQ(t.F[r.i], r.f);
        EXPECT_DOUBLE_EQ(t.La[r.i], r.la);
        EXPECT_DOUBLE_EQ(t.Lb[r.i], r.lb);
        EXPECT_DOUBLE_EQ(t.Pa[r.i], r.pa);
        EXPECT_DOUBLE_EQ(t.Pb[r.i], r.pb);
    }
    // The model's promises: reflection near and below 0 dB, transmission a
    // band-pass, phases unwrapped.
    for (size_t i = 0; i < t.F.size(); ++i) {
        ASSERT_LT(t.La[i], 0.1) << i;
        ASSERT_GT(t.La[i], -1.5) << i;
        ASSERT_LT(t.Lb[i], -20.0) << i;
        if (i > 0) {
            ASSERT_GT(t.F[i], t.F[i - 1]) << i;
            ASSERT_LT(std::fabs(t.Pa[i] - t.Pa[i - 1]), 0.5) << i;
            ASSERT_LT(std::fabs(t.Pb[i] - t.Pb[i - 1]), 0.5) << i;
        }
    }

    // Loading again leaves filled tables alone; lines without five numbers are skipped.
    LoadEmulationTables(t, "1 2 3 4 5\n");
    EXPECT_EQ(t.F.size(), 1500u);
    TEmulationTables small;
    LoadEmulationTables(small, "1 2 3 4\n1,5 2 3 4 5\nheader\n2 2 3 4 5 6\n");
    EXPECT_EQ(small.F, std::vector<double>{1.5});
}

TEST(EmulationTest, FrequencyFromTheTwoSignalWords)
{
    struct Case {
        Loop low, high;
        double mhz;
    } cases[] = {
        // 20 / 2 x (110 + 1/2) - 20 / 2 x 100
        {{2, 100, 0, 1, 0}, {2, 110, 1, 2, 0}, 105.0},
        // INT uses 9 bits: 300 survives.
        {{2, 20, 0, 1, 0}, {2, 300, 0, 1, 0}, 2800.0},
        // FRAC and MOD use 12 bits: 0x1800 reads as 0x800 over 0x1000 -> 0x000.
        {{2, 0, 0, 1, 0}, {2, 10, 0x1800, 0x1800, 0}, 100.0 + 10.0 * 0x800 / 0x800},
        {{2, 230, 0, 4095, 0}, {2, 230, 0, 4095, 0}, 0.0}, // the RF-off words
        {{0, 100, 0, 1, 0}, {2, 110, 0, 1, 0}, 750.0},
        {{2, 100, 0, 1, 0}, {2, 110, 0, 0, 0}, 750.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mhz);
        EXPECT_DOUBLE_EQ(EmulatedFrequency(PointAt(0, c.low, c.high)), c.mhz);
    }
}

TEST(EmulationTest, LevelsClampAtTheEndsAndInterpolateBetween)
{
    TEmulationTables t;
    LoadEmulationTables(t, "10 -1 -50 0,5 2,9\n20 -3 -30 1,5 -2,5\n");
    struct Case {
        double f, la, lb, pa, pb;
    } cases[] = {
        {5, -1, -50, 0.5, 2.9},    // below the table: the first row
        {-1, -1, -50, 0.5, 2.9},
        {25, -3, -30, 1.5, -2.5},  // above: the last row
        {12.5, -1.5, -45, 0.75, 2.9 + 0.25 * (-5.4 + 2 * std::numbers::pi)},
        // The step 2.9 -> -2.5 goes the short way round and the result wraps into [-pi, pi].
        {15, -2, -40, 1.0, 2.9 + 0.5 * (-5.4 + 2 * std::numbers::pi) - 2 * std::numbers::pi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        TEmulatedLevels l = EmulatedLevelsAt(t, c.f);
        EXPECT_NEAR(l.La, c.la, 1e-12);
        EXPECT_NEAR(l.Lb, c.lb, 1e-12);
        EXPECT_NEAR(l.Pa, c.pa, 1e-12);
        EXPECT_NEAR(l.Pb, c.pb, 1e-12);
    }
}

TEST(EmulationTest, RepliesWithoutNoiseAreTheTableValues)
{
    TEmulationTables t;
    LoadEmulationTables(t, FindResource("Emulation"));
    auto silent = [] { return 0.0; };

    auto expectRow = [&](const TCmdRequest& command, size_t row) {
        TCmdReply reply = EmulatedReply(command, t, silent);
        EXPECT_EQ(reply.Code(), command.Code());
        double ma = std::pow(10.0, t.La[row] / 20), mb = std::pow(10.0, t.Lb[row] / 20);
        auto v = DecodeReceiverValues(reply);
        // Exact up to the float32 of the record; noise would be far larger.
        EXPECT_LE(std::abs(v[0] - std::polar(ma, t.Pa[row])), 1e-6 * ma);
        EXPECT_LE(std::abs(v[1] - std::polar(mb, t.Pb[row])), 1e-6 * mb);
        EXPECT_EQ(v[2], TComplex(1, 0));
    };
    // With the RF output off the emulated frequency is 0: the first row. A
    // point at 1600 MHz gets the last row.
    expectRow(MakePointRecord(3, RFOffSignalSetting(), {}, 0), 0);
    expectRow(PointAt(4, {2, 100, 0, 1, 0}, {2, 260, 0, 1, 0}), 1499);

    EXPECT_EQ(EmulatedReply(MakeResyncMarker(0x1234), t, silent), MakeResyncEcho(0x1234));
    EXPECT_DOUBLE_EQ(DecodeTemperature(EmulatedReply(MakeCommand(CmdCode::Temperature), t, silent)), 45.0);
    for (uint16_t code : {CmdCode::EndOfPass, CmdCode::Timing, CmdCode::PllControl, CmdCode::Arm})
        EXPECT_EQ(EmulatedReply(MakeCommand(code), t, silent), MakeReply(code)) << code;
    // Without tables a point reply carries nothing.
    EXPECT_EQ(EmulatedReply(PointAt(9, {2, 100, 0, 1, 0}, {2, 110, 0, 1, 0}), TEmulationTables{}, silent), MakeReply(9));
}

TEST(EmulationTest, NoiseScaleFollowsTheBandwidth)
{
    EXPECT_DOUBLE_EQ(EmulationNoise(0, 10), 0.5 * 0.005 / 18546);
    EXPECT_DOUBLE_EQ(EmulationNoise(32767, 30000), -0.5 * 0.005 / 24);
    EXPECT_DOUBLE_EQ(EmulationNoise(0, 3000), 0.5 * 0.005 / 124);
    EXPECT_DOUBLE_EQ(EmulationNoise(0, 1000), 0.5 * 0.005 / 186);
}

// The demo instrument on its two sides: records written on one thread, replies
// read on another, with the pacing sleeps recorded.
class EmulationBackendTest : public ::testing::Test {
protected:
    EmulationBackendTest() : loop(clock), backend(loop, sleeper, {1, 2, 0x100}, {1, 2, 0x101}) { backend.SetNoise(false); }

    // Writes the records and reads one reply for each.
    std::vector<TCmdReply> Exchange(const std::vector<TCmdRequest>& records)
    {
        std::vector<TCmdReply> replies;
        std::thread reader([&] {
            std::vector<uint8_t> buffer(0x8000);
            while (replies.size() < records.size()) {
                size_t got = 0;
                ASSERT_TRUE(backend.BulkRead(handle, buffer, got));
                ASSERT_EQ(got, kRecordSize);
                replies.push_back(ReplyFromBytes(buffer));
            }
        });
        std::vector<uint8_t> bytes;
        for (const TCmdRequest& r : records)
            bytes.insert(bytes.end(), r.Bytes.begin(), r.Bytes.end());
        EXPECT_TRUE(backend.BulkWrite(handle, bytes));
        reader.join();
        return replies;
    }
    static std::vector<TCmdRequest> Sweep(int32_t bandwidth, int points)
    {
        std::vector<TCmdRequest> records{MakeTimingRecord(18, IFBandwidthCode(bandwidth), 0)};
        for (int i = 0; i < points; ++i)
            records.push_back(PointAt(static_cast<uint16_t>(i), {2, 100, 0, 1, 0}, {2, 110, 0, 1, 0}));
        return records;
    }

    ManualClock clock;
    ManualLoop loop;
    RecordingSleeper sleeper;
    TEmulationBackend backend;
    UsbHandle handle{0};
};

TEST_F(EmulationBackendTest, PacingAtTenHertz)
{
    // 100 ms of IF period plus 90 us settling per record.
    auto replies = Exchange(Sweep(10, 3));
    EXPECT_EQ(sleeper.Sleeps(), (std::vector<int64_t>{99, 99, 99, 99}));
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0].Code(), CmdCode::Timing);
    EXPECT_EQ(replies[3].Code(), 2);
}

TEST_F(EmulationBackendTest, PacingAtThirtyKilohertz)
{
    // About 0.123 ms a record: one 15 ms sleep every 130 records.
    Exchange(Sweep(30000, 259));
    EXPECT_EQ(sleeper.Sleeps(), (std::vector<int64_t>{15, 15}));
}

TEST_F(EmulationBackendTest, NoPacingFromAnAbortUntilTheResyncMarker)
{
    Exchange(Sweep(10, 0));
    backend.AbortPipe(handle, kPipeOut);
    Exchange(Sweep(10, 2));
    EXPECT_EQ(sleeper.Sleeps(), (std::vector<int64_t>{99}));
    auto replies = Exchange({MakeResyncMarker(3), PointAt(0, {2, 100, 0, 1, 0}, {2, 110, 0, 1, 0})});
    EXPECT_EQ(replies[0], MakeResyncEcho(3));
    EXPECT_EQ(sleeper.Sleeps(), (std::vector<int64_t>{99, 99, 99}));
}

// Aborts `pipe` until `done` holds: an abort that lands before the call
// waits cannot wake it.
void AbortUntil(TEmulationBackend& backend, int pipe, const std::atomic<bool>& done)
{
    while (!done) {
        backend.AbortPipe(UsbHandle{0}, pipe);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(EmulationBackendTest, AnAbortNeitherLosesNorInventsAReply)
{
    auto bytes = [](uint16_t code) {
        auto r = MakeCommand(code);
        return std::vector<uint8_t>(r.Bytes.begin(), r.Bytes.end());
    };
    ASSERT_TRUE(backend.BulkWrite(handle, bytes(CmdCode::Arm))); // waits in the mailbox, unread

    std::atomic<bool> done{false};
    bool written = true;
    std::thread writer([&] {
        written = backend.BulkWrite(handle, bytes(CmdCode::StartUp));
        done = true;
    });
    AbortUntil(backend, kPipeOut, done);
    writer.join();
    EXPECT_FALSE(written);

    // The first record is still answered, exactly once.
    std::vector<uint8_t> buffer(64);
    size_t got = 0;
    ASSERT_TRUE(backend.BulkRead(handle, buffer, got));
    ASSERT_EQ(got, kRecordSize);
    EXPECT_EQ(ReplyFromBytes(buffer).Code(), CmdCode::Arm);

    // A reader waiting on the empty mailbox wakes with nothing.
    done = false;
    got = 99;
    bool read = false;
    std::thread reader([&] {
        read = backend.BulkRead(handle, buffer, got);
        done = true;
    });
    AbortUntil(backend, kPipeIn, done);
    reader.join();
    EXPECT_TRUE(read);
    EXPECT_EQ(got, 0u);
}

TEST_F(EmulationBackendTest, AReplyModelSeesEveryRecordInOrderAndAnswersThePointsItChooses)
{
    UsbHandle h;
    ASSERT_TRUE(backend.Open("Ezusb-0", h)); // loads the table
    const std::array<TComplex, 3> own{TComplex(0.25, 0), TComplex(0.5, -0.5), TComplex(2, 0)};
    std::vector<uint16_t> seen; // the reader thread's, looked at after it joined
    backend.SetReplyModel(TEmulationBackend::RecordModel(
        [&](const TCmdRequest& r) -> std::optional<std::array<TComplex, 3>> {
            seen.push_back(r.Code());
            if (r.Code() == 1)
                return std::nullopt;
            return own;
        }));
    const TCmdRequest point1 = PointAt(1, {2, 100, 0, 1, 0}, {2, 110, 0, 1, 0});
    const std::vector<TCmdRequest> records{MakeTimingRecord(18, IFBandwidthCode(1000), 3),
                                           PointAt(0, {2, 100, 0, 1, 0}, {2, 110, 0, 1, 0}), point1,
                                           MakeCommand(CmdCode::Recheck), MakeCommand(CmdCode::EndOfPass)};
    std::vector<TCmdReply> replies = Exchange(records);
    EXPECT_EQ(seen, (std::vector<uint16_t>{CmdCode::Timing, 0, 1, CmdCode::Recheck, CmdCode::EndOfPass}));
    ASSERT_EQ(replies.size(), records.size());
    const auto silent = [] { return 0.0; };
    EXPECT_EQ(DecodeReceiverValues(replies[1]), own);
    // Declined: the table's values; commands keep their own replies.
    for (size_t i : {size_t{0}, size_t{2}, size_t{3}, size_t{4}})
        EXPECT_EQ(replies[i], EmulatedReply(records[i], backend.Tables(), silent)) << i;

    // The frequency form answers points only, from their frequency (100 MHz).
    backend.SetReplyModel(TEmulationBackend::ReplyModel(
        [](double mhz) { return std::array<TComplex, 3>{TComplex(mhz, 0), TComplex(0, 0), TComplex(1, 0)}; }));
    replies = Exchange({point1, MakeCommand(CmdCode::Recheck)});
    EXPECT_EQ(DecodeReceiverValues(replies[0])[0], TComplex(100, 0));
    EXPECT_EQ(replies[1], MakeReply(CmdCode::Recheck));
}

TEST_F(EmulationBackendTest, ArrivesInTheApplicationStageASecondAfterTheFirstOpen)
{
    int notices = 0;
    backend.AddDeviceChangeListener([&] { ++notices; });
    UsbHandle h;
    ASSERT_TRUE(backend.Open("Ezusb-0", h));
    ASSERT_TRUE(backend.Open("Ezusb-0", h));
    std::array<uint8_t, 18> d{};
    backend.DeviceDescriptor(h, d);
    EXPECT_EQ(d[12], 0x00);
    EXPECT_EQ(d[13], 0x01);
    EXPECT_EQ(backend.Tables().F.size(), 1500u);

    loop.PumpFor(999);
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(backend.UploadBootImage(h, {}, true));
    backend.DeviceDescriptor(h, d);
    EXPECT_EQ(d[12], 0x01);
    loop.PumpFor(1);
    EXPECT_EQ(notices, 1);
    loop.PumpFor(5000);
    EXPECT_EQ(notices, 1);
}

} // namespace
} // namespace zl

namespace zl {
namespace {

// The demo instrument's memory through the vendor requests: erased at
// start, written by 5 and read by 3 at index << 16 | value, nothing outside
// its 256 KiB, and the faults tests inject.
TEST_F(EmulationBackendTest, MemoryRequestsReadAndWriteTheSimulatedMemory)
{
    const auto request = [&](uint8_t code, uint32_t address, std::vector<uint8_t>& data, size_t& moved) {
        const UsbVendorRequestBlock block{code == 3 ? UsbDirection::DeviceToHost : UsbDirection::HostToDevice, code,
                                          static_cast<uint16_t>(address & 0xFFFF),
                                          static_cast<uint16_t>(address >> 16)};
        return backend.VendorRequest(handle, block, data, moved);
    };
    size_t moved = 0;
    std::vector<uint8_t> block(8);
    ASSERT_TRUE(request(3, 0x3FFF8, block, moved));
    EXPECT_EQ(moved, 8u);
    EXPECT_EQ(block, std::vector<uint8_t>(8, 0xFF));

    std::vector<uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(request(5, 0x2FFFC, data, moved)); // across the 64 KiB boundary
    ASSERT_TRUE(request(3, 0x2FFFC, block, moved));
    EXPECT_EQ(block, data);
    EXPECT_EQ(backend.Memory().Peek(0x30000, 2), (std::vector<uint8_t>{5, 6}));
    // Past the end a request fails; other requests move nothing.
    EXPECT_FALSE(request(3, 0x3FFFC, block, moved));
    ASSERT_TRUE(request(7, 0x1000, block, moved));
    EXPECT_EQ(moved, 0u);

    backend.Memory().SetFault({TEmulatedMemory::Fault::StuckByte, 0x2FFFD, 0xEE});
    ASSERT_TRUE(request(5, 0x2FFFC, data, moved));
    ASSERT_TRUE(request(3, 0x2FFFC, block, moved));
    EXPECT_EQ(block[1], 0xEE);
    backend.Memory().SetFault({TEmulatedMemory::Fault::ShortRead, 0x2FFFF, 0});
    ASSERT_TRUE(request(3, 0x2FFFC, block, moved));
    EXPECT_EQ(moved, 3u);
}

} // namespace
} // namespace zl
