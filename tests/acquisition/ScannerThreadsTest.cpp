/*
 * Drives TScannerThreads, which finds a USB instrument, brings it up and carries command records
 * out and replies back, against a scripted USB device and then against the emulated demo
 * instrument. A device already in its application stage connects inside ConnectDevice, while one
 * in the loader stage is uploaded first and connects later, when the loop is pumped. Callbacks of
 * the link feed counters and a reply list in the fixture, and the tests compare these with what
 * the USB side recorded. The globals Device and UsbBackend must point at live objects as long as a
 * link exists, so teardown destroys the link before it changes them.
 */
#include "acquisition/ScannerThreads.h"

#include "UsbFixture.h"
#include "acquisition/BootImage.h"
#include "acquisition/Device.h"
#include "acquisition/EmulationBackend.h"
#include "acquisition/LibUsbBackend.h"
#include "platform/ManualLoop.h"
#include "tests/support/TestEnv.h"

#include "RecordCodes.h"

#include <gtest/gtest.h>

#include <memory>

namespace zl {
namespace {

using test::Codes;

using test::kAppIds;
using test::kLoaderIds;

// Each record carries its index as its code, so Points(3) gives the codes 0, 1 and 2. The tests
// rely on this to tell from the codes alone which records arrived and in what order.
std::vector<TCmdRequest> Points(int n)
{
    std::vector<TCmdRequest> records;
    for (int i = 0; i < n; ++i)
        records.push_back(MakePointRecord(static_cast<uint16_t>(i), {}, {}, 0));
    return records;
}

// The link on the scripted instrument, driven by a manual loop; the threads
// are real. Waits in real time only end a hung test.
class LinkTest : public test::FakeUsbTest {
protected:
    LinkTest() : loop(clock), device(false)
    {
        Device = &device;
    }
    // The link goes first, while Device still points at the fixture's device. Its destructor
    // closes an open link and fires OnLinkLost, which counts in this object, so the members must
    // still be alive too.
    ~LinkTest() override
    {
        link.reset();
        Device = nullptr;
    }

    // Creates the link on first use, so a test can set up the devices and the hotplug setting
    // beforehand. After link.reset() a further call would silently build a new, unconnected link,
    // so a test that destroys the link must not call this again.
    TScannerThreads& Link()
    {
        if (!link) {
            link = std::make_unique<TScannerThreads>(loop, sleeper);
            link->OnLoading = [this](TScannerThreads*) { ++loadings; };
            link->OnConnect = [this](TScannerThreads*) { ++connects; };
            link->OnError = [this](TScannerThreads*) { ++errors; };
            link->OnLinkLost = [this](TScannerThreads*) { ++losses; };
            // Replies can come in over several notices. Every notice moves what is there into the
            // same list, and the tests wait for a total count instead of a number of notices.
            link->SetOnData([this](TScannerThreads* sender) { sender->TakeReplies(replies); });
        }
        return *link;
    }
    bool PumpUntil(const std::function<bool()>& done) { return loop.PumpUntil(done, 10000); }
    // No pumping is needed here, since a device in the application stage is connected by the time
    // ConnectDevice returns. The device gets index 0 in the fake, the number the tests pass to
    // calls such as Written(0).
    bool ConnectApplicationStage()
    {
        fake.AddDevice(kAppIds);
        Link().ConnectDevice();
        return Link().Connected();
    }

    test::FreshHome home;
    ManualClock clock;
    ManualLoop loop;
    RecordingSleeper sleeper;
    TDevice device;
    std::unique_ptr<TScannerThreads> link;
    std::vector<TCmdReply> replies;
    int loadings = 0, connects = 0, errors = 0, losses = 0;
};

TEST_F(LinkTest, NoInstrumentMeansNotConnected)
{
    Link().ConnectDevice();
    EXPECT_FALSE(Link().Connected());
    EXPECT_FALSE(Link().Loading());
    EXPECT_EQ(loadings, 0);
    // Every device number was tried.
    EXPECT_EQ(fake.OpenedNames().size(), 8u);
    // Without a link nothing is sent and nothing waits.
    Link().SendCommands(Points(2));
    // Neither call may block or crash without a link, and the reads below report failure by
    // returning false.
    Link().Resync();
    EXPECT_FALSE(Link().TakeReplies(replies));
    size_t got = 0;
    std::vector<uint8_t> buffer(4);
    EXPECT_FALSE(Link().VendorRequestIn(3, 0, got, buffer, 0));
}

TEST_F(LinkTest, NoInstrumentOnLibusbMeansNotConnected)
{
    // Ids no attached device carries, so a plugged-in instrument cannot interfere.
    static constexpr DeviceModel kAbsent[] = {{0x1209, 0x26FF, 0x0100, 0x1209, 0x26FF, 0x0101, "", "DSPFirmwareZL2650", 1}};
    // The device and the backend are locals put into the globals, so both globals have to be set
    // back before the test ends. Otherwise the fixture's teardown would run with pointers to dead
    // objects.
    TDevice absent(false, nullptr, nullptr, kAbsent);
    Device = &absent;
    TLibUsbBackend libusb({{0x1209, 0x26FF, 0x0100}, {0x1209, 0x26FF, 0x0101}});
    UsbBackend = &libusb;
    {
        // The inner scope destroys this link while the libusb backend is still installed.
        TScannerThreads onLibusb(loop, sleeper);
        onLibusb.ConnectDevice();
        EXPECT_FALSE(onLibusb.Connected());
    }
    UsbBackend = &fake;
    Device = &device;
}

TEST_F(LinkTest, ApplicationStageDeviceConnectsAndCarriesRecordsBothWays)
{
    ASSERT_TRUE(ConnectApplicationStage());
    EXPECT_EQ(Link().DeviceName(), "Ezusb-0");
    EXPECT_EQ(loadings, 1);
    EXPECT_EQ(connects, 1);

    // Gives all points the same first value, so the decoded reply below shows that the payload
    // came through and not only the code.
    fake.SetPointResponder([](const TCmdRequest& r) { return MakePointReply(r.Code(), {TComplex(1, 2), {}, {}}); });
    std::vector<TCmdRequest> sent = Points(3);
    sent.push_back(MakeCommand(CmdCode::EndOfPass));
    Link().SendCommands(sent);
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 4; }));
    EXPECT_EQ(fake.WrittenRecords(0), sent);
    // The end-of-pass command is answered like a point, under its own code 0xFFFF, and the replies
    // keep the order of the records.
    EXPECT_EQ(Codes(replies), (std::vector<uint16_t>{0, 1, 2, 0xFFFF}));
    EXPECT_EQ(DecodeReceiverValues(replies[2])[0], TComplex(1, 2));
    EXPECT_EQ(errors, 0);
}

TEST_F(LinkTest, LoaderStageDeviceIsUploadedAndConnectsAfterReEnumeration)
{
    fake.AddDevice(kLoaderIds, kAppIds);
    Link().ConnectDevice();
    EXPECT_FALSE(Link().Connected());
    EXPECT_TRUE(Link().Loading());
    EXPECT_EQ(loadings, 1);
    EXPECT_EQ(fake.OpenHandles(), 0); // closed right after the upload
    std::vector<uint8_t> requests;
    for (const auto& call : fake.VendorCalls())
        requests.push_back(call.Block.Request);
    // The upload is six requests numbered 8 followed by a single 10, the start request, which must
    // come last because the device leaves the bus on it.
    EXPECT_EQ(requests, (std::vector<uint8_t>{8, 8, 8, 8, 8, 8, 10}));

    // The start request made the device re-enumerate; its notice brings the link up.
    ASSERT_TRUE(PumpUntil([&] { return Link().Connected(); }));
    EXPECT_FALSE(Link().Loading());
    // OnLoading fires twice on this path, once for the upload and once when the re-enumerated
    // device is opened, but OnConnect only once. The request count below stays at 7, so the second
    // opening uploads nothing.
    EXPECT_EQ(loadings, 2);
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(fake.VendorCalls().size(), 7u);
}

TEST_F(LinkTest, ARealInstrumentDoesNotGetTheStandInImage)
{
    fake.SetAcceptsPlaceholder(false);
    fake.AddDevice(kLoaderIds, kAppIds);
    Link().ConnectDevice();
    EXPECT_FALSE(Link().Connected());
    EXPECT_FALSE(Link().Loading());
    // The link gives up before the first vendor request, so the device is left untouched, and the
    // status text names the file that is needed.
    EXPECT_TRUE(fake.VendorCalls().empty());
    EXPECT_NE(Link().StatusText().find("blackfin.ldr"), std::string::npos);
}

TEST_F(LinkTest, ASecondInstanceSkipsTheReservedDevice)
{
    fake.AddDevice(kAppIds);
    fake.AddDevice(kAppIds);
    ASSERT_TRUE((Link().ConnectDevice(), Link().Connected()));

    TScannerThreads second(loop, sleeper);
    second.ConnectDevice();
    ASSERT_TRUE(second.Connected());
    EXPECT_EQ(Link().DeviceName(), "Ezusb-0");
    EXPECT_EQ(second.DeviceName(), "Ezusb-1");

    // A device claimed by another process is skipped as well.
    TScannerThreads third(loop, sleeper);
    // Both devices are reserved by links of this process at this point, so the third link finds
    // none and stays unconnected.
    third.ConnectDevice();
    EXPECT_FALSE(third.Connected());
    // Closing the second link ends its reservation of device 1. The claim set next is then the
    // only reason to pass that device over, and the third link has to land on the newly added
    // device 2.
    second.CloseLink();
    fake.SetClaimedElsewhere(1, true);
    fake.AddDevice(kAppIds);
    third.ConnectDevice();
    ASSERT_TRUE(third.Connected());
    EXPECT_EQ(third.DeviceName(), "Ezusb-2");
}

TEST_F(LinkTest, StopWhileTheReaderBlocksReturnsPromptly)
{
    ASSERT_TRUE(ConnectApplicationStage());
    // Makes sure the reader really sits in a blocking read, or the close could win the race and
    // the test would prove nothing.
    ASSERT_TRUE(fake.WaitForPendingRead());
    Link().CloseLink();
    EXPECT_FALSE(Link().Connected());
    // A close on request reports the loss of the link but no error. Failures, in the tests further
    // down, count in both.
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(fake.OpenHandles(), 0);

    // The object stays: a device change connects again.
    Link().DeviceChanged(TScannerThreads::kDevNodesChanged);
    EXPECT_TRUE(Link().Connected());
    EXPECT_EQ(connects, 2);
}

TEST_F(LinkTest, StopWhileTheWriterBlocksInAWrite)
{
    ASSERT_TRUE(ConnectApplicationStage());
    fake.HoldNextWrite();
    Link().SendCommands(Points(4));
    ASSERT_TRUE(fake.WaitForHeldWrite());
    link.reset(); // the destructor closes the link
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(fake.OpenHandles(), 0);
    // The held write was cancelled and not completed, so no byte of the four points reached the
    // device.
    EXPECT_TRUE(fake.Written(0).empty());
}

TEST_F(LinkTest, ResyncDropsStaleRepliesUntilItsEcho)
{
    ASSERT_TRUE(ConnectApplicationStage());
    // Without automatic replies the reader sees just the bytes queued below, stale echoes
    // included.
    fake.SetAutoReply(false);
    Link().Resync();
    ASSERT_TRUE(fake.WaitUntil([&] { return fake.Written(0).size() == kRecordSize; }));
    // A resync goes out twice under the same number: as a marker record in the data stream and as
    // vendor request 6 with that number as its value. The first resync of a link has number 1.
    EXPECT_EQ(fake.WrittenRecords(0), std::vector<TCmdRequest>{MakeResyncMarker(1)});
    auto calls = fake.VendorCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Block.Request, 6);
    EXPECT_EQ(calls[0].Block.Value, 1);
    EXPECT_EQ(calls[0].Block.Index, 0);

    std::vector<uint8_t> bytes;
    // Replies 5 and 6 precede the awaited echo and are dropped. The echo numbered 0 does not match
    // resync 1, so it must not end the dropping. Only reply 7, after echo 1, is delivered.
    for (const TCmdReply& r : {MakeReply(5), MakeResyncEcho(0), MakeReply(6), MakeResyncEcho(1), MakeReply(7)})
        bytes.insert(bytes.end(), r.Bytes.begin(), r.Bytes.end());
    fake.QueueRead(0, bytes);
    ASSERT_TRUE(PumpUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(Codes(replies), std::vector<uint16_t>{7});

    // A 40-byte read queues one reply and drops the rest.
    replies.clear();
    const TCmdReply eight = MakeReply(8), nine = MakeReply(9);
    std::vector<uint8_t> ragged(eight.Bytes.begin(), eight.Bytes.end());
    ragged.resize(40, 0x55);
    fake.QueueRead(0, ragged);
    // A new read starts at a record boundary again, so the leftover bytes of the ragged read must
    // not shift this reply.
    fake.QueueRead(0, std::vector<uint8_t>(nine.Bytes.begin(), nine.Bytes.end()));
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(Codes(replies), (std::vector<uint16_t>{8, 9}));
}

TEST_F(LinkTest, ResyncInTheMiddleOfALargeBlockSendsOnlyTheMarker)
{
    ASSERT_TRUE(ConnectApplicationStage());
    fake.HoldNextWrite();
    Link().SendCommands(Points(1500)); // more than one 0x8000-byte chunk
    ASSERT_TRUE(fake.WaitForHeldWrite());
    Link().Resync();
    // Written stays empty while the first chunk is held, so the first bytes to appear are those of
    // the marker.
    ASSERT_TRUE(fake.WaitUntil([&] { return !fake.Written(0).empty(); }));
    // The aborted chunk is not sent again, nothing after it is sent, and the
    // abort is no link error.
    Link().SendCommands(Points(1));
    ASSERT_TRUE(PumpUntil([&] { return fake.Written(0).size() == 2 * kRecordSize; }));
    EXPECT_EQ(Codes(fake.WrittenRecords(0)), (std::vector<uint16_t>{CmdCode::Resync, 0}));
    // Gives an error notice that might still be queued the chance to run before the checks.
    loop.PumpOnce();
    EXPECT_TRUE(Link().Connected());
    EXPECT_EQ(errors, 0);
    // The retry delay was not used either, so the abort did not pass through the failure path.
    EXPECT_TRUE(sleeper.Sleeps().empty());
}

TEST_F(LinkTest, LargeBlocksGoOutInChunks)
{
    ASSERT_TRUE(ConnectApplicationStage());
    fake.SetAutoReply(false);
    std::vector<TCmdRequest> sent = Points(2500);
    Link().SendCommands(sent);
    ASSERT_TRUE(fake.WaitUntil([&] { return fake.Written(0).size() == sent.size() * kRecordSize; }));
    // Comparing whole records shows that chunk borders neither lose, repeat nor reorder any of the
    // 2500.
    EXPECT_EQ(fake.WrittenRecords(0), sent);
}

TEST_F(LinkTest, ReadFailuresAreRetriedOnceThenCloseTheLink)
{
    ASSERT_TRUE(ConnectApplicationStage());
    fake.FailReads(0, 1);
    // The single failure must have happened before the next step. The reply that follows then
    // proves that the retried read works.
    ASSERT_TRUE(fake.WaitUntil([&] { return fake.ReadsFailedSoFar() == 1; }));
    Link().SendCommands(Points(1));
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 1; }));
    EXPECT_TRUE(Link().Connected());

    fake.FailReads(0, 2);
    ASSERT_TRUE(PumpUntil([&] { return !Link().Connected(); }));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(losses, 1);
    // One sleep of 100 belongs to the lone failure and one to the first of the pair. The second
    // failure in a row closes the link without sleeping, and the good read in between had reset
    // the count.
    EXPECT_EQ(sleeper.Sleeps(), (std::vector<int64_t>{100, 100}));
}

TEST_F(LinkTest, WriteFailuresAreRetriedOnceThenCloseTheLink)
{
    ASSERT_TRUE(ConnectApplicationStage());
    fake.FailWrites(0, 1);
    Link().SendCommands(Points(2));
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 2; }));
    // The failed write is repeated as a whole and the records arrive once each, in order.
    EXPECT_EQ(Codes(fake.WrittenRecords(0)), (std::vector<uint16_t>{0, 1}));

    fake.FailWrites(0, 2);
    Link().SendCommands(Points(1));
    ASSERT_TRUE(PumpUntil([&] { return !Link().Connected(); }));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(sleeper.Sleeps(), (std::vector<int64_t>{100, 100}));
}

TEST_F(LinkTest, UnpluggingClosesTheLinkAndPluggingInConnectsAgain)
{
    ASSERT_TRUE(ConnectApplicationStage());
    fake.Unplug(0);
    ASSERT_TRUE(PumpUntil([&] { return !Link().Connected(); }));
    // Unlike CloseLink, losing the device raises OnError as well as OnLinkLost.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(fake.OpenHandles(), 0);

    fake.AddDevice(kAppIds); // plugged in again, it shows up as a new device
    fake.NotifyDeviceChange();
    ASSERT_TRUE(PumpUntil([&] { return Link().Connected(); }));
    EXPECT_EQ(connects, 2);
}

TEST_F(LinkTest, VendorRequestsAndTheirFailure)
{
    ASSERT_TRUE(ConnectApplicationStage());
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_TRUE(Link().VendorRequestOut(5, 0x1234, out, 0x0056));
    std::vector<uint8_t> in(16, 0xEE);
    size_t got = 0;
    EXPECT_TRUE(Link().VendorRequestIn(3, 0x0010, got, in, 0x0002));
    EXPECT_EQ(got, 16u);
    auto calls = fake.VendorCalls();
    // Exactly the two requests made here are recorded, so connecting to an application-stage
    // device sends no vendor request of its own.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Block.Direction, UsbDirection::HostToDevice);
    EXPECT_EQ(calls[0].Data, out);
    EXPECT_EQ(calls[0].Block.Value, 0x1234);
    EXPECT_EQ(calls[1].Block.Direction, UsbDirection::DeviceToHost);
    EXPECT_EQ(calls[1].Block.Index, 0x0002);

    fake.FailVendorRequests(0, 1);
    // A vendor request gets no second try: one failure closes the link before the call returns,
    // without any pumping.
    EXPECT_FALSE(Link().VendorRequestIn(3, 0, got, in, 0));
    EXPECT_FALSE(Link().Connected());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(losses, 1);
}

TEST_F(LinkTest, WithoutHotplugTheLinkRescansEverySecond)
{
    // Has to be set before Link() is first called below. The clock is manual, so the scan is shown
    // to run at 1000 ms and not at 999.
    fake.SetHasHotplug(false);
    Link().ConnectDevice();
    EXPECT_FALSE(Link().Connected());
    fake.AddDevice(kAppIds);
    loop.PumpFor(999);
    EXPECT_FALSE(Link().Connected());
    loop.PumpFor(1);
    EXPECT_TRUE(Link().Connected());
}

// The whole link on the demo instrument.
class DemoLinkTest : public ::testing::Test {
protected:
    DemoLinkTest()
        : loop(clock), device(true), emulation(loop, sleeper, kLoaderIds, kAppIds), saved(UsbBackend)
    {
        Device = &device;
        UsbBackend = &emulation;
        // Without noise the reference value can be compared exactly in the test below.
        emulation.SetNoise(false);
    }
    ~DemoLinkTest() override
    {
        // The link has to go while the emulation is still the installed backend. Only then is the
        // backend saved by the constructor put back.
        link.reset();
        UsbBackend = saved;
        Device = nullptr;
    }

    test::FreshHome home;
    ManualClock clock;
    ManualLoop loop;
    RecordingSleeper sleeper;
    TDevice device;
    TEmulationBackend emulation;
    IUsbBackend* saved;
    std::unique_ptr<TScannerThreads> link;
    std::vector<TCmdReply> replies;
};

TEST_F(DemoLinkTest, ComesUpASecondAfterStartAndAnswersEveryRecord)
{
    link = std::make_unique<TScannerThreads>(loop, sleeper);
    link->SetOnData([this](TScannerThreads* sender) { sender->TakeReplies(replies); });
    link->ConnectDevice();
    EXPECT_FALSE(link->Connected());
    EXPECT_TRUE(link->Loading());
    // The emulated device needs 1000 ms on the manual clock to come back after its upload, so 999
    // is not enough.
    loop.PumpFor(999);
    EXPECT_FALSE(link->Connected());
    loop.PumpFor(1);
    ASSERT_TRUE(link->Connected());

    // Replies to records sent before a resync are dropped with its echo.
    link->SendCommands(Points(3));
    link->Resync();
    // Opens with a timing record, so a reply that survived the resync would show up as a point
    // code ahead of it.
    std::vector<TCmdRequest> sweep{MakeTimingRecord(18, IFBandwidthCode(1000), 0)};
    for (const TCmdRequest& r : Points(5))
        sweep.push_back(r);
    sweep.push_back(MakeCommand(CmdCode::EndOfPass));
    link->SendCommands(sweep);
    ASSERT_TRUE(loop.PumpUntil([&] { return !replies.empty() && replies.back().Code() == CmdCode::EndOfPass; }));
    EXPECT_EQ(Codes(replies), (std::vector<uint16_t>{CmdCode::Timing, 0, 1, 2, 3, 4, CmdCode::EndOfPass}));
    // The points were measured from the table (RF words of zeros: 750 MHz).
    auto v = DecodeReceiverValues(replies[1]);
    EXPECT_EQ(v[2], TComplex(1, 0));
    EXPECT_GT(std::abs(v[0]), 0.9);

    link->CloseLink();
    EXPECT_FALSE(link->Connected());
}

} // namespace
} // namespace zl
