/*
 * Drives the scanner against a fake link and checks what goes out, which sweep state results and
 * which events are raised. Tests add ranges, bring the link up with ConnectLink or the full
 * Connect, act on the scanner and compare the sent records with ItemCommands, the records expected
 * for one scan item. TakeSent returns the sent records and empties the list, so it also marks the
 * point from which later output counts. The last test works without the fixture and checks the
 * module that creates the scanner and publishes it through two global pointers.
 */
#include "acquisition/Scanner.h"

#include "acquisition/FakeScannerCalibrator.h"
#include "acquisition/ScannerModule.h"
#include "tests/acquisition/RecordCodes.h"
#include "tests/acquisition/ScannerFixture.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::Codes;
using test::ScannerTest;

TEST_F(ScannerTest, AfterConnectSequenceRunsInOrderAndSettlesBeforeTheConnectEvent)
{
    struct Case {
        bool demo;
        std::vector<uint16_t> sent;
        std::vector<int64_t> sleeps;
    } cases[] = {
        {false, {CmdCode::Resync, CmdCode::StartUp}, {1000}},
        {true, {CmdCode::Resync}, {}}, // no start-up command on the emulation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demo);
        device.DemoMode = c.demo;
        MakeScanner();
        // The sleeper keeps its record over both cases, so only the sleeps added after this count
        // are compared below.
        const size_t sleepsBefore = sleeper.Sleeps().size();
        events.clear();
        FakeScannerCalibrator calibrator;
        ScopedScannerCalibrator installed(&calibrator);
        // 99 is a size the list cannot have here: if the load callback never ran, the check for 0
        // would fail instead of passing by chance.
        size_t itemsAtLoad = 99;
        calibrator.onLoad = [&] { itemsAtLoad = scanner->ScanList().size(); };
        AddRange(100, 200, 3);

        // A trigger mode set before the link came up does not survive it.
        scanner->SetTriggerMode(kTriggerSingle);
        const int64_t start = clock.SteadyMs();
        int64_t connectedAt = -1;
        // Starts as true so that a timer that never fires fails the test.
        bool attachedEarly = true;
        // This takes the place of the fixture's own connect handler, which is why "connect" does
        // not show up in the events checked at the end.
        scanner->OnConnect = [&](TFObject*) { connectedAt = clock.SteadyMs(); };
        // Looks one millisecond before the 3000 ms wait ends: until then neither the data handler
        // may be attached nor the connect event raised.
        loop.SingleShot(2999, [&] { attachedEarly = link->HasDataHandler() || connectedAt >= 0; });
        scanner->Connect();

        EXPECT_EQ(Codes(link->sent), c.sent);
        const std::vector<int64_t> sleeps = sleeper.Sleeps();
        EXPECT_EQ(std::vector<int64_t>(sleeps.begin() + static_cast<std::ptrdiff_t>(sleepsBefore), sleeps.end()),
                  c.sleeps);
        EXPECT_EQ(calibrator.log, std::vector<std::string>{"eeprom"});
        EXPECT_EQ(itemsAtLoad, 0u);              // the ranges are replanned after the memory was read
        EXPECT_EQ(scanner->ScanList().size(), 1u);
        EXPECT_FALSE(attachedEarly);
        // Both cases expect the same 3000 ms, although only the real instrument has the 1000 ms
        // sleep after its start-up command. That sleep therefore does not lengthen the time
        // measured here.
        EXPECT_EQ(connectedAt, start + 3000);
        EXPECT_TRUE(link->HasDataHandler());
        EXPECT_TRUE(scanner->Connected());
        EXPECT_EQ(scanner->TriggerMode(), kTriggerContinuous);
        EXPECT_EQ(scanner->Sweeping(), kSweepIdle); // the main window starts the first sweep
        EXPECT_EQ(events, std::vector<std::string>{"loading"});
    }
}

TEST_F(ScannerTest, ALinkLostWhileSettlingRaisesNoConnectEvent)
{
    AddRange(100, 200, 3);
    // Lost in the middle of the 3 s wait.
    loop.SingleShot(1000, [&] { link->Fail(); });
    // The timer above fires while this call is still waiting, so the loss is handled inside
    // Connect. By the time it returns both handlers must be detached, and "disconnect" follows
    // "loading" with no "connect" between them.
    scanner->Connect();
    EXPECT_FALSE(scanner->Connected());
    EXPECT_FALSE(link->HasDataHandler());
    EXPECT_FALSE(link->HasLinkLostHandler());
    EXPECT_EQ(events, (std::vector<std::string>{"loading", "disconnect"}));
}

TEST_F(ScannerTest, NoInstrumentLeavesEverySweepOperationInert)
{
    present = false;
    MakeScanner();
    AddRange(100, 200, 3);
    scanner->Connect();
    EXPECT_FALSE(scanner->Connected());
    EXPECT_EQ(link->connectCalls, 1);
    // From here on, each operation must cope with a closed link: starts are refused or ignored,
    // the scan list stays empty in spite of an enabled range, and a memory read reports 0 bytes.
    EXPECT_FALSE(scanner->StartScanItem(0));
    scanner->StartSweep(0);
    scanner->RebuildScanList();
    EXPECT_TRUE(scanner->ScanList().empty());
    EXPECT_EQ(scanner->Sweeping(), kSweepIdle);
    std::array<uint8_t, 4> buffer{};
    EXPECT_EQ(scanner->ReadDeviceMemory(0, buffer), 0u);
    EXPECT_TRUE(link->sent.empty());
    // The reference source is stored only while connected.
    scanner->SetRefOscSource(1);
    // Source 1 would read back as "EXT", so "INT" shows that the call above was dropped.
    EXPECT_EQ(scanner->GetRefOscSourceText(), "INT");
}

// Internal sends the item at once and runs. External sends the arm command and then the item, but
// counts as armed. Bus sends nothing and stays armed until Trigger releases the item.
TEST_F(ScannerTest, TriggerSourcesStartArmOrWait)
{
    struct Case {
        uint8_t source;
        bool armSent;           // the arm command in front of the item's records
        bool sentAtStart;       // the item's records go out at the start
        uint8_t stateAtStart;
        bool sentOnTrigger;     // the software trigger starts item 0
    } cases[] = {
        {kTriggerInternal, false, true, kSweepRunning, false},
        {kTriggerExternal, true, true, kSweepArmed, false},
        {kTriggerBus, false, false, kSweepArmed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.source));
        MakeScanner();
        AddRange(100, 200, 3);
        scanner->SetTriggerSource(c.source); // not connected: stored only
        ConnectLink();
        const TCmdList item = ItemCommands(0);

        scanner->StartSweep(0);
        TCmdList expected;
        if (c.armSent)
            expected.push_back(MakeCommand(CmdCode::Arm));
        if (c.sentAtStart)
            expected.insert(expected.end(), item.begin(), item.end());
        EXPECT_EQ(link->TakeSent(), expected);
        EXPECT_EQ(scanner->Sweeping(), c.stateAtStart);

        // The software trigger matters to the bus source only; with the other two it must neither
        // send the item a second time nor change the state.
        scanner->Trigger();
        EXPECT_EQ(link->TakeSent(), c.sentOnTrigger ? item : TCmdList{});
        EXPECT_EQ(scanner->Sweeping(), c.sentOnTrigger ? kSweepRunning : c.stateAtStart);

        // Stopping drops what is in flight; a BUS arm has nothing in flight.
        scanner->StopSweep();
        // The external source counts as in flight even though its state is armed, because its
        // records went out at the start. By this point records have been sent in all three cases,
        // so each stop sends one resync.
        const bool inFlight = c.source != kTriggerBus || c.sentOnTrigger;
        EXPECT_EQ(Codes(link->TakeSent()), inFlight ? std::vector<uint16_t>{CmdCode::Resync} : std::vector<uint16_t>{});
        EXPECT_EQ(scanner->Sweeping(), kSweepIdle);
    }
}

TEST_F(ScannerTest, WithoutAnEnabledRangeAStartStaysIdle)
{
    AddRange(100, 200, 3, false);
    ConnectLink();
    // The only range is disabled and gives no scan item, so there is nothing to start even though
    // the link is up.
    scanner->StartSweep(0);
    EXPECT_EQ(scanner->Sweeping(), kSweepIdle);
    EXPECT_TRUE(link->sent.empty());
}

TEST_F(ScannerTest, LeavingTheExternalSourceReopensTheConnection)
{
    AddRange(100, 200, 3);
    scanner->SetTriggerSource(kTriggerExternal);
    ConnectLink();
    int before = changes;
    scanner->SetTriggerSource(kTriggerBus);
    EXPECT_EQ(linksMade, 2);
    // Leaving the external source closes the link and runs the whole connect sequence again on a
    // second link, hence "loading" between the two events.
    EXPECT_EQ(events, (std::vector<std::string>{"disconnect", "loading", "connect"}));
    EXPECT_TRUE(scanner->Connected());
    EXPECT_GT(changes, before);

    // Between INT and BUS only the sweep restarts; the same source only notifies.
    events.clear();
    scanner->SetTriggerSource(kTriggerInternal);
    EXPECT_EQ(linksMade, 2);
    EXPECT_EQ(scanner->Sweeping(), kSweepRunning);
    // Drops the records of the restarted sweep, so that the empty check below speaks only for
    // setting the same source again.
    link->TakeSent();
    before = changes;
    scanner->SetTriggerSource(kTriggerInternal);
    EXPECT_EQ(changes, before + 1);
    EXPECT_TRUE(link->sent.empty());
    EXPECT_TRUE(events.empty());
}

// The accepted texts begin with BUS, INT or EXT in any case, so "Internal" selects the internal
// source. "EX" is too short, and "xINT" has its keyword in the wrong place.
TEST_F(ScannerTest, SourceTextsTakeKeywordPrefixesInAnyCase)
{
    struct Case {
        const char* text;
        int source; // -1: refused with 205
    } cases[] = {{"bus", kTriggerBus}, {"Internal", kTriggerInternal}, {"EXTERNAL", kTriggerExternal},
                 {"EX", -1}, {"", -1}, {"xINT", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const uint8_t before = scanner->TriggerSource();
        if (c.source < 0) {
            try {
                scanner->SetTriggerSourceText(c.text);
                // Needed besides the check of the source further down: when "EX" is tried the
                // source is already external from the row before, so wrongly taking it as EXT
                // would change nothing there.
                ADD_FAILURE() << "accepted";
            } catch (const AbortError& e) {
                EXPECT_EQ(e.code(), 205);
                EXPECT_STREQ(e.what(), "Invalid trigger source specifier");
            }
            EXPECT_EQ(scanner->TriggerSource(), before);
        } else {
            scanner->SetTriggerSourceText(c.text);
            EXPECT_EQ(scanner->TriggerSource(), c.source);
        }
    }
    // "EXTERNAL" was the last accepted text, and the three refused ones after it left the source
    // alone.
    EXPECT_EQ(scanner->GetTriggerSourceText(), "EXT");

    // The reference source is stored only while connected, so the link has to be up before the
    // texts are tried.
    ConnectLink();
    scanner->SetRefOscSourceText("ext");
    EXPECT_EQ(scanner->GetRefOscSourceText(), "EXT");
    try {
        scanner->SetRefOscSourceText("REF");
        ADD_FAILURE() << "accepted";
    } catch (const AbortError& e) {
        EXPECT_EQ(e.code(), 224);
        EXPECT_STREQ(e.what(), "Illegal parameter value");
    }
    // Still 1 from "ext": the refused text did not touch the stored value.
    EXPECT_EQ(scanner->RefOscSource(), 1);
}

TEST_F(ScannerTest, APlanChangeInHoldStartsAPassAtItsRange)
{
    AddRange(100, 200, 3);
    TRange* second = AddRange(300, 400, 3);
    ConnectLink();
    scanner->StartSweep(0);
    // Entering hold stops the running sweep, and the resync is the last record sent. The scanner
    // must be idle here, or the start checked below could be the old sweep going on.
    scanner->SetTriggerMode(kTriggerHold);
    EXPECT_EQ(Codes(link->TakeSent()).back(), CmdCode::Resync);
    ASSERT_EQ(scanner->Sweeping(), kSweepIdle);

    // Changing the second range moves the scanner to item 1 and starts it despite the hold. With 5
    // points the item has point records with codes 0 to 4 plus one end-of-pass record, which makes
    // the 6 counted below.
    second->SetPoints(5);
    EXPECT_EQ(scanner->CurrentItem(), 1);
    EXPECT_EQ(scanner->Sweeping(), kSweepRunning);
    EXPECT_EQ(link->TakeSent(), ItemCommands(1));
    EXPECT_EQ(std::count_if(ItemCommands(1).begin(), ItemCommands(1).end(),
                            [](const TCmdRequest& r) { return r.Code() < 5 || r.Code() == CmdCode::EndOfPass; }),
              6);
}

TEST_F(ScannerTest, RemovingRangesKeepsTheScanListSound)
{
    TRange* first = AddRange(100, 200, 3);
    TRange* second = AddRange(300, 400, 3);
    TRange* idle = AddRange(500, 600, 3, false);
    ConnectLink();
    scanner->StartSweep(1);

    // A range outside the sweep: nothing stops or restarts.
    TFObject::Destroy(idle);
    // The sent list was not emptied after the start, so equality with the records of item 1 proves
    // that destroying the disabled range added nothing.
    EXPECT_EQ(link->sent, ItemCommands(1));
    EXPECT_EQ(scanner->Sweeping(), kSweepRunning);

    // The range being measured is freed (its teardown switches it off first):
    // the sweep stops and its item goes, so no reply can reach it.
    link->TakeSent();
    TFObject::Destroy(second);
    EXPECT_EQ(Codes(link->TakeSent()), std::vector<uint16_t>{CmdCode::Resync});
    ASSERT_EQ(scanner->ScanList().size(), 1u);
    EXPECT_EQ(scanner->ScanList()[0].Range, first);
    // The current item was 1 and the list now holds only item 0. Late replies must not be credited
    // to the first range, which would then show a reading it never made.
    link->Reply({MakePointReply(0, Plain(0)), MakeReply(CmdCode::EndOfPass)});
    EXPECT_EQ(first->Point(0)->SParam[0], TComplex(kFreshPointValue, 0)); // item 1 is gone: ignored

    // An enabled range taken out of the container: stop, rebuild, start at item 0.
    TRange* third = AddRange(700, 800, 3);
    // The list now holds the first and the third range, so starting at item 1 measures the range
    // that is about to be removed.
    scanner->RebuildScanList();
    scanner->StartSweep(1);
    link->TakeSent();
    // Remove takes the range out of the container without freeing it, so the test still has to
    // destroy it at the end.
    scanner->Remove(third);
    EXPECT_EQ(scanner->ScanList().size(), 1u);
    EXPECT_EQ(scanner->CurrentItem(), 0);
    EXPECT_EQ(scanner->Sweeping(), kSweepRunning);
    TCmdList expected{MakeResyncMarker(3)};
    expected.insert(expected.end(), ItemCommands(0).begin(), ItemCommands(0).end());
    EXPECT_EQ(link->TakeSent(), expected);
    TFObject::Destroy(third);
}

TEST_F(ScannerTest, RFOffRebuildsTheRecordsAndPresetSwitchesItOn)
{
    AddRange(100, 200, 3);
    ConnectLink();
    const int before = changes;
    // No sweep was started before this, so the running state below comes from switching the RF
    // off.
    scanner->SetRFOff(true);
    EXPECT_GT(changes, before);
    EXPECT_EQ(scanner->Sweeping(), kSweepRunning);
    // Both signal PLLs at the same frequency, no DAC drive, all attenuation.
    for (const TCmdRequest& r : ItemCommands(0)) {
        // Codes 0 to 2 are the records of the three points. In these and in the end-of-pass
        // record, bytes 2 to 7 must equal bytes 8 to 13, and the 16-bit value in bytes 26 and 27,
        // low byte first, must be 0.
        if (r.Code() < 3 || r.Code() == CmdCode::EndOfPass) {
            EXPECT_EQ(r.Bytes[2], 230);
            EXPECT_TRUE(std::equal(r.Bytes.begin() + 2, r.Bytes.begin() + 8, r.Bytes.begin() + 8));
            EXPECT_EQ(r.Bytes[26] | r.Bytes[27] << 8, 0);
        }
        if (r.Code() == CmdCode::Timing) {
            EXPECT_EQ(r.Bytes[6], 7);
        }
    }

    // Hold and bus differ from what Preset restores, so the checks below can tell that it reset
    // the mode and the source as well as the RF switch.
    scanner->SetTriggerMode(kTriggerHold);
    scanner->SetTriggerSource(kTriggerBus);
    scanner->Preset();
    EXPECT_FALSE(scanner->RFOff());
    EXPECT_EQ(scanner->TriggerMode(), kTriggerContinuous);
    EXPECT_EQ(scanner->TriggerSource(), kTriggerInternal);
    EXPECT_EQ(scanner->Sweeping(), kSweepRunning);
}

TEST_F(ScannerTest, DeviceServices)
{
    FakeScannerCalibrator calibrator;
    calibrator.serialNumber = 1234;
    ScopedScannerCalibrator installed(&calibrator);
    // The number is padded with zeros to eight digits.
    EXPECT_EQ(scanner->SerialNumberText(), "00001234");

    ConnectLink();
    scanner->RequestTemperature();
    scanner->SendCommandFFFA();
    EXPECT_EQ(Codes(link->TakeSent()), (std::vector<uint16_t>{CmdCode::Temperature, CmdCode::Recheck}));
    // On the emulation neither service command may be sent.
    device.DemoMode = true;
    scanner->RequestTemperature();
    scanner->SendCommandFFFA();
    EXPECT_TRUE(link->sent.empty());

    // Memory at 0x12345: value = the low 16 bits, index = the high ones.
    link->memory.assign(0x12345 + 2, 0);
    link->memory[0x12345] = 0xAB;
    link->memory[0x12346] = 0xCD;
    std::array<uint8_t, 4> buffer{};
    // The memory ends two bytes after 0x12345, so a request for 4 bytes delivers 2.
    EXPECT_EQ(scanner->ReadDeviceMemory(0x12345, buffer), 2u);
    EXPECT_EQ(buffer[1], 0xCD);
    const uint8_t data[3] = {1, 2, 3};
    EXPECT_TRUE(scanner->WriteDeviceMemory(0x20004, data));
    // 0x12345 splits into 0x2345, which is 9029, and 1; 0x20004 splits into 4 and 2. The last
    // number is the length asked for: 4 for the read, although only 2 bytes came back, and 3 for
    // the write.
    EXPECT_EQ(link->vendorLog, (std::vector<std::string>{"in 3 9029 1 4", "out 5 4 2 3"}));

    // A failed request closes the link.
    link->failVendorRequests = true;
    EXPECT_EQ(scanner->ReadDeviceMemory(0, buffer), 0u);
    EXPECT_FALSE(scanner->Connected());
    EXPECT_EQ(events, std::vector<std::string>{"disconnect"});
}

TEST_F(ScannerTest, ClearAveragingRestartsEveryRange)
{
    TRange* a = AddRange(100, 200, 3);
    // This range is disabled and so outside any sweep, yet its count must be cleared too. The link
    // is not needed for that either.
    TRange* b = AddRange(300, 400, 3, false);
    for (TRange* r : {a, b}) {
        r->SetAverageEnabled(true);
        r->SetAverageCount(4);
    }
    scanner->ClearAveraging();
    EXPECT_EQ(a->AverageCount(), 0);
    EXPECT_EQ(b->AverageCount(), 0);
}

TEST(ScannerModuleTest, InstallsItsScannerAsTheSweepControlUntilDestroyed)
{
    ManualClock clock;
    ManualLoop loop(clock);
    RecordingSleeper sleeper;
    TFakeScannerLink* link = nullptr;
    // Declared after the clock, loop and sleeper, so the module is destroyed before the objects it
    // was given.
    TScannerModule module(loop, sleeper, [&link] {
        auto made = std::make_unique<TFakeScannerLink>();
        link = made.get();
        return made;
    });
    module.DataModuleCreate();
    ASSERT_NE(module.Scanner, nullptr);
    EXPECT_EQ(SweepControl, module.Scanner);
    EXPECT_EQ(RangeSweepControl, module.Scanner);
    int disconnects = 0;
    module.Scanner->OnDisconnect = [&](TFObject*) { ++disconnects; };
    module.Scanner->Connect();
    ASSERT_TRUE(module.Scanner->Connected());

    // Called while the link is still open: teardown must close it, raise exactly one disconnect
    // event and clear both global pointers, so that no range can reach a scanner that is gone.
    module.DataModuleDestroy();
    EXPECT_EQ(module.Scanner, nullptr);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(SweepControl, nullptr);
    EXPECT_EQ(RangeSweepControl, nullptr);
}

} // namespace
} // namespace zl
