#pragma once

#include "acquisition/CmdRecords.h"
#include "acquisition/CommandBuilder.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "acquisition/SynthesizerZL2650.h"
#include "model/Range.h"
#include "platform/ScriptedModalWait.h"
#include "tests/automation/AppAutomationFixture.h"
#include "ui/MainFrm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zl::test {

// The instrument behind the scripted link: a pass takes `msPerPoint` of the
// loop's clock per point from when its records were sent; then every point
// answers, receiver B peaking `peakShift` points above the middle one (an
// adjustment's first sweep has a point every 30 kHz). Each pass
// answered is noted with its range and whether its records were those of
// the range's plan at that moment.
class TimedInstrument {
public:
    TimedInstrument(ManualLoop& loop, TScanner& scanner, int64_t msPerPoint, int peakShift = 3)
        : loop_(loop), scanner_(scanner), msPerPoint_(msPerPoint), peakShift_(peakShift)
    {
        timer_ = loop_.StartTimer(kTickMs, true, [this] { Tick(); });
    }
    ~TimedInstrument() { loop_.StopTimer(timer_); }
    TimedInstrument(const TimedInstrument&) = delete;
    TimedInstrument& operator=(const TimedInstrument&) = delete;

    struct Pass {
        const TRange* range;
        bool planned;
    };
    std::vector<Pass> passes;

    // The passes of `range` answered so far.
    int PassesOf(const TRange* range) const
    {
        int n = 0;
        for (const Pass& p : passes)
            n += p.range == range ? 1 : 0;
        return n;
    }

private:
    static constexpr int64_t kTickMs = 5;

    TFakeScannerLink* Link() const { return dynamic_cast<TFakeScannerLink*>(scanner_.Link()); }

    void Tick()
    {
        Collect();
        if (pending_ && loop_.Clock().SteadyMs() >= dueMs_)
            Answer();
    }

    // What was sent since the last look: a resync drops the pass that ran;
    // records that close a pass start one, of the item the scanner runs now
    // (a lone request, such as the temperature's, starts none).
    void Collect()
    {
        TFakeScannerLink* link = Link();
        if (!link)
            return;
        const std::vector<TCmdRequest> sent = link->TakeSent();
        auto from = sent.begin();
        for (auto it = sent.begin(); it != sent.end(); ++it)
            if (it->Code() == CmdCode::Resync) {
                pending_ = false;
                from = it + 1;
            }
        const bool pass =
            std::any_of(from, sent.end(), [](const TCmdRequest& r) { return r.Code() == CmdCode::EndOfPass; });
        const std::vector<TScanItem>& items = scanner_.ScanList();
        const size_t item = static_cast<size_t>(scanner_.CurrentItem());
        if (!pass || item >= items.size())
            return;
        range_ = items[item].Range;
        records_.assign(from, sent.end());
        pending_ = true;
        dueMs_ = loop_.Clock().SteadyMs() + msPerPoint_ * range_->PointCount();
    }

    void Answer()
    {
        pending_ = false;
        // The pass's own records end what was sent for it.
        const TCmdList plan = FreshRecords(*range_);
        const auto tail = records_.end() - static_cast<std::ptrdiff_t>(std::min(plan.size(), records_.size()));
        passes.push_back({range_, records_.size() >= plan.size() && std::equal(plan.begin(), plan.end(), tail)});
        const int n = range_->PointCount();
        std::vector<TCmdReply> replies;
        for (int i = 0; i < n; ++i) {
            const double x = (i - (n / 2 + peakShift_)) / std::max(1.0, n / 10.0);
            const std::array<TComplex, 3> values{TComplex(0.5, 0), TComplex(std::exp(-x * x), 0), TComplex(1, 0)};
            replies.push_back(MakePointReply(static_cast<uint16_t>(i), values));
        }
        replies.push_back(MakeReply(CmdCode::EndOfPass));
        // The pass end may run an adjustment, whose own passes this answers
        // from inside its wait.
        if (TFakeScannerLink* link = Link())
            link->Reply(replies);
        Collect();
    }

    // The records the range's plan gives now, built apart from the scanner's cache.
    TCmdList FreshRecords(const TRange& range) const
    {
        TRecordSettings settings = SynthesizerZL2650 ? RecordSettingsOf(*SynthesizerZL2650) : TRecordSettings{};
        settings.RFOff = scanner_.RFOff();
        settings.FixedDacCode = scanner_.FixedDacCode;
        settings.FixedAttenuator = scanner_.FixedAttenuator;
        TCommandBuilder builder;
        TCmdList records;
        builder.BuildRangeCommands(range, settings, records);
        return records;
    }

    ManualLoop& loop_;
    TScanner& scanner_;
    int64_t msPerPoint_;
    int peakShift_;
    TimerId timer_ = 0;
    bool pending_ = false;
    int64_t dueMs_ = 0;
    const TRange* range_ = nullptr;
    TCmdList records_;
};

// The progress window of tests, noting when each frequency offset
// adjustment began (its first sweep, the coarse one over nearly 1 MHz) and
// when its last sweep ended.
class AdjustmentWait final : public ModalWait {
public:
    explicit AdjustmentWait(ManualLoop& loop) : inner(loop), loop_(loop) {}
    ModalResult Execute(const std::string& caption) override
    {
        const std::vector<TScanItem>& items = ScannerModule->Scanner->ScanList();
        const int64_t now = loop_.Clock().SteadyMs();
        if (!items.empty()) {
            const RangeParam& p = items.front().Range->Params();
            if (p.MaxFrequency - p.MinFrequency > 0.5 || adjustments.empty())
                adjustments.push_back({now, now});
        }
        const ModalResult result = inner.Execute(caption);
        if (!adjustments.empty())
            adjustments.back().endMs = loop_.Clock().SteadyMs();
        return result;
    }
    void End(ModalResult result) override { inner.End(result); }
    void SetProgress(int position, int maximum) override { inner.SetProgress(position, maximum); }
    bool Running() const override { return inner.Running(); }

    struct Adjustment {
        int64_t startMs;
        int64_t endMs;
    };
    std::vector<Adjustment> adjustments;
    ScriptedModalWait inner;

private:
    ManualLoop& loop_;
};

// The whole program on the scripted link and the manual clock, its
// instrument answering once the start-up check of the IF image has begun.
class ScriptedInstrumentTest : public AppAutomationTest {
protected:
    static constexpr const char* kSequence = "SCPI/TRIGger/SEQuence";

    ScriptedInstrumentTest() { WaitFrm = &wait; }
    ~ScriptedInstrumentTest() override
    {
        instrument.reset();
        WaitFrm = nullptr;
    }

    TScanner& Scanner() { return *ScannerModule->Scanner; }
    TRange& Channel(int i) { return *MainFrm->ChannelRange(i); }

    // The instrument answers from now on, a pass taking `msPerPoint` per point.
    void Answer(int64_t msPerPoint, int peakShift = 3)
    {
        instrument = std::make_unique<TimedInstrument>(loop, Scanner(), msPerPoint, peakShift);
    }
    // The start-up check of the IF image sweeps first.
    void PassTheStartUpCheck()
    {
        Answer(35);
        EXPECT_TRUE(PumpUntil([this] { return !Scanner().Lent(); }, 60000));
    }

    // Pumps the loop until `done` holds (true) or `ms` have passed (false).
    bool PumpUntil(const std::function<bool()>& done, int64_t ms)
    {
        const int64_t end = clock.SteadyMs() + ms;
        while (!done()) {
            if (clock.SteadyMs() >= end)
                return false;
            loop.PumpFor(5);
        }
        return true;
    }
    void PumpFor(int64_t ms)
    {
        PumpUntil([] { return false; }, ms);
    }
    // A call whose answer may come later: its answers so far go to `answers`.
    void Start(const std::string& below, const std::string& method, std::vector<TAutoReply>& answers)
    {
        server.Handle({std::string(TAutomationServer::kRootPath) + "/" + below, "", method, {}},
                      [&answers](TAutoReply r) { answers.push_back(std::move(r)); });
    }

    AdjustmentWait wait{loop};
    std::unique_ptr<TimedInstrument> instrument;
};

} // namespace zl::test
