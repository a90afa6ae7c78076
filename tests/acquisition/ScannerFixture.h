#pragma once

#include "acquisition/Device.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/Scanner.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zl::test {

// The sequencer on a scripted link, without threads: the test pushes reply
// records and the manual loop's clock makes the program's waits free.
class ScannerTest : public ::testing::Test {
protected:
    ScannerTest() : loop(clock), device(false)
    {
        Device = &device;
        MakeScanner();
    }
    ~ScannerTest() override
    {
        scanner.reset();
        Device = nullptr;
    }

    // On the scripted link unless `links` makes them.
    void MakeScanner(TScannerLinkFactory links = {})
    {
        scanner.reset();
        link = nullptr;
        if (!links)
            links = [this] {
                auto made = std::make_unique<TFakeScannerLink>();
                made->present = present;
                link = made.get();
                ++linksMade;
                return made;
            };
        scanner = CreateOwned<TScanner>(nullptr, loop, sleeper, std::move(links));
        scanner->OnChange = [this](TFObject*) { ++changes; };
        scanner->OnConnect = [this](TFObject*) { events.push_back("connect"); };
        scanner->OnDisconnect = [this](TFObject*) { events.push_back("disconnect"); };
        scanner->OnSweepDone = [this](TFObject*) { events.push_back("done"); };
        scanner->OnLoading = [this](TFObject*) { events.push_back("loading"); };
    }

    // An enabled member range sweeping `points` points from start to stop (MHz).
    TRange* AddRange(double start, double stop, int points, bool enabled = true)
    {
        auto* range = TFObject::Create<TRange>(scanner.get());
        RangeParam p;
        TSegments s;
        range->GetParams(p, s);
        p.MinFrequency = start;
        p.MaxFrequency = stop;
        p.NPoints = points;
        range->ApplyParams(true, s, p);
        range->SetEnabled(enabled);
        return range;
    }

    // Connects and forgets what the after-connect sequence sent.
    void ConnectLink()
    {
        scanner->Connect();
        ASSERT_TRUE(scanner->Connected());
        link->TakeSent();
        events.clear();
    }

    const TCmdList& ItemCommands(int item) const { return scanner->ScanList()[static_cast<size_t>(item)].Commands; }

    using Values = std::array<TComplex, 3>;
    // Point replies for every point of `range`, then the end of the pass.
    static std::vector<TCmdReply> PassReplies(const TRange& range, const std::function<Values(int)>& values)
    {
        std::vector<TCmdReply> replies;
        for (int i = 0; i < range.PointCount(); ++i)
            replies.push_back(MakePointReply(static_cast<uint16_t>(i), values(i)));
        replies.push_back(MakeReply(CmdCode::EndOfPass));
        return replies;
    }
    static Values Plain(int) { return {TComplex(0.5, 0.25), TComplex(0.25, -0.5), TComplex(1, 0.5)}; }

    ManualClock clock;
    ManualLoop loop;
    RecordingSleeper sleeper;
    TDevice device;
    bool present = true;
    TFakeScannerLink* link = nullptr; // owned by the scanner
    int linksMade = 0;
    FOwned<TScanner> scanner;
    int changes = 0;
    std::vector<std::string> events;
};

} // namespace zl::test
