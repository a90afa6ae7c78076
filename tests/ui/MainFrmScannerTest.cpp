/*
 * Drives the main window against a real scanner sequencer on a scripted link, so a pass ends only
 * when a test feeds the replies. FormCreate and the delayed timer connect the scanner, hang four
 * channels in it and start the first sweep. From there keys and setters change the sequencer, and
 * scanner events come back as status cells, key captions and gauge steps in the recorded window.
 * The fixture publishes its objects through global pointers, which have to be set before
 * FormCreate and stay until FormDestroy.
 */
#include "tests/ui/MainFrmFixture.h"

#include "acquisition/CmdRecords.h"
#include "acquisition/Device.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/PowerMeter.h"
#include "acquisition/ScannerModule.h"
#include "model/Range.h"
#include "platform/Sleeper.h"

#include <algorithm>

namespace zl {
namespace {

// The main window over the real sequencer on a scripted link: connecting
// brings the link up at once, nothing answers unless the test replies.
class MainFrmScanner : public test::MainFrmFixture {
protected:
    // The base is built first, so mode flags, clock and language are in place before the device
    // and the module are created.
    explicit MainFrmScanner(bool demo = false)
        : MainFrmFixture(Flags(demo)), device(demo),
          module(CreateOwned<TScannerModule>(loop, sleeper,
                                             [this] {
                                                 auto made = std::make_unique<TFakeScannerLink>();
                                                 link = made.get();
                                                 return made;
                                             })),
          meter(CreateOwned<TPowerMeter>(loop))
    {
        Device = &device;
        module->DataModuleCreate();
        ScannerModule = module.get();
        PowerMeter = meter.get();
    }
    ~MainFrmScanner() override
    {
        // The window belongs to the base class and outlives module and meter, so its shutdown has
        // to run here, while the globals still point at live objects. After an earlier shutdown
        // this further call does no harm.
        frm.FormDestroy();
        PowerMeter = nullptr;
        ScannerModule = nullptr;
        module.reset();
        Device = nullptr;
    }
    static ModeFlags Flags(bool demo)
    {
        ModeFlags flags;
        flags.demo = demo;
        return flags;
    }

    TScanner& Scanner() { return *module->Scanner; }
    int Sent(uint16_t code)
    {
        // Taking the requests empties the record, so each call counts only what was sent since the
        // previous take, and requests with other codes are dropped too.
        const auto sent = link->TakeSent();
        return static_cast<int>(std::count_if(sent.begin(), sent.end(),
                                              [code](const TCmdRequest& r) { return r.Code() == code; }));
    }
    // Ends the running pass of the only scan item.
    void EndPass()
    {
        // A pass is one reply per point, indexed 0 to PointCount() - 1, and then the end mark, all
        // delivered together. The at(0) throws on an empty scan list, so the window has to be
        // started up first.
        std::vector<TCmdReply> replies;
        const TRange& range = *Scanner().ScanList().at(0).Range;
        for (int i = 0; i < range.PointCount(); ++i)
            replies.push_back(MakePointReply(static_cast<uint16_t>(i), {TComplex(0.5, 0), TComplex(0.1, 0), TComplex(1, 0)}));
        replies.push_back(MakeReply(CmdCode::EndOfPass));
        link->Reply(replies);
    }

    RecordingSleeper sleeper;
    TDevice device;
    // Has to stay above module: members are initialised in declaration order, and the nullptr here
    // would otherwise overwrite a pointer stored by the factory while module is being built.
    TFakeScannerLink* link = nullptr; // owned by the scanner
    FOwned<TScannerModule> module;
    FOwned<TPowerMeter> meter;
};

TEST_F(MainFrmScanner, ConnectsAtStartAndShowsReadyOnceTheLinkSettled)
{
    std::vector<std::string> ready;
    frm.FormCreate();
    loop.PumpFor(TMainFrm::kDelayCreateViewMs); // the connection's 3 s wait runs inside
    EXPECT_TRUE(Scanner().Connected());
    EXPECT_EQ(view.At(TStatusCell::Ready).text, "Ready");
    EXPECT_FALSE(view.At(TStatusCell::Ready).warning);
    EXPECT_EQ(view.caption, Device->GetDescription()); // no demo mark outside the demo
    // Four channels hang in the scanner; the first one is shown and sweeps.
    EXPECT_EQ(Scanner().Members().size(), 4u);
    ASSERT_EQ(Scanner().ScanList().size(), 1u);
    EXPECT_EQ(Scanner().ScanList()[0].Range, frm.ChannelRange(0));
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);

    // Nothing is pumped between the failure and the checks, so the disconnect has to reach the
    // cell inside the Fail call.
    link->Fail();
    EXPECT_EQ(view.At(TStatusCell::Ready).text, "Not Ready");
    EXPECT_TRUE(view.At(TStatusCell::Ready).warning);
}

TEST_F(MainFrmScanner, TheClockCountsTenSweepingSecondsAndAsksForTheTemperature)
{
    Start();
    link->TakeSent();
    std::vector<int> requests; // gauge values at which the temperature was asked for
    view.progress.clear();
    // A cycle has eleven ticks, ten counting up and one back to 0, so 22 ticks cover two. Requests
    // come where the gauge shows a multiple of 4, with 0 included: ticks 4, 8 and 11, then 15, 19
    // and 22.
    for (int tick = 0; tick < 22; ++tick) {
        loop.PumpFor(TMainFrm::kClockMs);
        if (Sent(CmdCode::Temperature))
            requests.push_back(view.progress.back());
    }
    const std::vector<int> gauge = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
    EXPECT_EQ(view.progress, gauge);
    EXPECT_EQ(requests, (std::vector<int>{4, 8, 0, 4, 8, 0}));
    EXPECT_EQ(view.At(TStatusCell::DataTime).text, "9.3.2026 14:5");

    // Without a running sweep the gauge rests at 0, the count stays, nothing is asked.
    Scanner().StopSweep();
    link->TakeSent();
    loop.PumpFor(3 * TMainFrm::kClockMs);
    EXPECT_EQ(view.progress.back(), 0);
    // The 22 ticks ended on 0 and three idle ticks leave the count there, so the first tick of the
    // new sweep below shows 1.
    EXPECT_EQ(frm.ClockCount, 0);
    EXPECT_EQ(Sent(CmdCode::Temperature), 0);
    Scanner().StartSweep(0);
    loop.PumpFor(TMainFrm::kClockMs);
    EXPECT_EQ(view.progress.back(), 1);
}

TEST_F(MainFrmScanner, SweepDoneFollowsTheTriggerModeAndShowsTheSweepTime)
{
    Start();
    TRange& range = *frm.ChannelRange(0);
    ASSERT_EQ(Scanner().TriggerMode(), kTriggerContinuous);
    EndPass();
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning); // the next sweep started

    struct Case {
        double sweepTime;
        const char* text;
    };
    // Below 1000 the time stays in ms, and from exactly 1000 it is shown in seconds. Digits are
    // cut, not rounded: 2345.678 ms is 2.345678 s and shows as 2.3456, where rounding would give
    // 2.3457.
    const Case cases[] = {{999.9, " 999.9 ms"}, {1000.0, " 1.0000 s"}, {2345.678, " 2.3456 s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        range.SweepTime = c.sweepTime;
        frm.SweepDone(0);
        EXPECT_EQ(view.At(TStatusCell::SweepTime).text, c.text);
    }
    EXPECT_EQ(view.At(TStatusCell::Temperature).text, " 0.000 °С");

    Scanner().SetTriggerMode(kTriggerSingle);
    EndPass();
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
    EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
    frm.SweepDone(0); // on hold nothing starts
    EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
}

// The trigger keys set the one sequencer; its change event brings the keys
// and the sweep-state cell along, also when the sweep itself changes the mode.
TEST_F(MainFrmScanner, TriggerKeysSetTheSequencerAndTheSweepStateCellFollows)
{
    Start();
    auto press = [this](const char* handler, int tag) {
        const TKeySender sender{"", tag};
        frm.KeyHandlers().Click(handler)(&sender);
    };
    EXPECT_EQ(view.At(TStatusCell::TriggerMode).text, "Measure"); // continuous once connected
    EXPECT_EQ(view.checkedPositions["bbTrigger"], kTriggerContinuous);

    press("btTriggerModeClick", kTriggerHold);
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
    EXPECT_EQ(view.At(TStatusCell::TriggerMode).text, "Hold");
    press("btTriggerModeClick", kTriggerSingle);
    // Single and continuous both read "Measure", so only the checked position tells them apart.
    EXPECT_EQ(view.At(TStatusCell::TriggerMode).text, "Measure");
    EXPECT_EQ(view.checkedPositions["bbTrigger"], kTriggerSingle);
    Scanner().StartSweep(0);
    EndPass(); // a single sweep ends in hold
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
    EXPECT_EQ(view.At(TStatusCell::TriggerMode).text, "Hold");
    EXPECT_EQ(view.checkedPositions["bbTrigger"], kTriggerHold);

    press("btTriggerSourceClick", kTriggerBus);
    EXPECT_EQ(Scanner().TriggerSource(), kTriggerBus);
    EXPECT_EQ(view.keySubCaptions["btTriggerSource"], "Bus");
    EXPECT_EQ(view.checkedPositions["bbTriggerSource"], 2);

    // This key toggles and takes nothing from the sender, so nullptr will do. Its caption names
    // the state of the output: RFOff() true reads "OFF".
    frm.KeyHandlers().Click("btRFOutClick")(nullptr);
    EXPECT_TRUE(Scanner().RFOff());
    EXPECT_EQ(view.keySubCaptions["btRFOut"], "OFF");
    frm.KeyHandlers().Click("btRFOutClick")(nullptr);
    EXPECT_FALSE(Scanner().RFOff());
    EXPECT_EQ(view.keySubCaptions["btRFOut"], "ON");
    EXPECT_EQ(view.At(TStatusCell::Temperature).text, " 0.000 °С");
}

TEST_F(MainFrmScanner, ChannelCountEnablesRangesAndRestartsARunningSweep)
{
    Start();
    // The layout comes first, as the starting layout holds one channel and would cut a count of 3
    // down to 1.
    frm.SetChannelLayout(5);
    link->TakeSent();
    const int resyncs = link->resyncs;
    frm.SetChannelCount(3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frm.ChannelRange(i)->Enabled(), i < 3) << i;
    ASSERT_EQ(Scanner().ScanList().size(), 3u);
    EXPECT_GT(link->resyncs, resyncs);
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);
    EXPECT_EQ(Scanner().CurrentItem(), 0);

    // Held, it stays held.
    Scanner().SetTriggerMode(kTriggerHold);
    frm.SetChannelCount(2);
    EXPECT_EQ(Scanner().ScanList().size(), 2u);
    EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
}

TEST_F(MainFrmScanner, OnlyTheActiveRangeReachesTheStimulusKeys)
{
    Start();
    frm.SetChannelLayout(5);
    frm.SetChannelCount(4);
    frm.SetActiveChannel(2);
    // The window listens to one range at a time: activating channel 2 sets its handler and leaves
    // the others empty, so changes in the background cannot repaint the keys.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<bool>(frm.ChannelRange(i)->OnChange), i == 2) << i;
}

TEST_F(MainFrmScanner, ShutdownStopsDisconnectsAndFreesTheChannelsOnce)
{
    Start();
    // The loading report adds its own timer to the running clock, so the count of 0 below proves
    // that both are cancelled.
    frm.ScannerLoading(0);
    EXPECT_TRUE(frm.FormCloseQuery());
    EXPECT_FALSE(Scanner().Connected());
    EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
    EXPECT_TRUE(Scanner().Members().empty());
    EXPECT_EQ(frm.ChannelRange(0), nullptr);
    EXPECT_FALSE(Scanner().OnConnect || Scanner().OnDisconnect || Scanner().OnLoading || Scanner().OnSweepDone ||
                 Scanner().OnChange || meter->OnChange);
    EXPECT_EQ(loop.ActiveTimers(), 0u);

    // A second caller finds nothing to do: the link stays closed, nothing connects.
    frm.EndSession();
    frm.FormDestroy();
    EXPECT_FALSE(Scanner().Connected());
}

TEST_F(MainFrmScanner, InsideANestedLoopTheChannelsOutliveTheShutdown)
{
    Start();
    view.nested = true;
    // Within a nested loop the shutdown stops the sweep and closes the link but puts off freeing
    // the channels. FormDestroy makes up for that later, although the shutdown itself has already
    // run.
    frm.EndSession();
    EXPECT_FALSE(Scanner().Connected());
    EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
    EXPECT_NE(frm.ChannelRange(0), nullptr); // a caller up the stack may still use it
    EXPECT_EQ(Scanner().Members().size(), 4u);
    view.nested = false;
    frm.FormDestroy(); // the loops have unwound
    EXPECT_EQ(frm.ChannelRange(0), nullptr);
    EXPECT_TRUE(Scanner().Members().empty());
}

class MainFrmDemo : public MainFrmScanner {
protected:
    MainFrmDemo() : MainFrmScanner(true) {}
};

TEST_F(MainFrmDemo, TheDemoMarksTheCaptionAndStartsItsOwnSweep)
{
    Start();
    EXPECT_EQ(view.caption, " TESSARO  QUORIX ZL2650 Network Analyzer  0.3-1300 MHz (Demo Mode)");
    EXPECT_EQ(view.titleSubCaptions["bbMain"], "QUORIX ZL2650/1");
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);
    // The demo has no temperature to ask for.
    link->TakeSent();
    // Twelve ticks pass through 4, 8 and 0, where a connected instrument is asked, and end on 1 in
    // the second cycle.
    loop.PumpFor(12 * TMainFrm::kClockMs);
    EXPECT_EQ(Sent(CmdCode::Temperature), 0);
    EXPECT_EQ(view.progress.back(), 1);
}

} // namespace
} // namespace zl
