/*
 * Presses trigger soft keys through the handler table and checks both ends: the setting that lands
 * in the scanner and what the keys then show in a fake view. The fixture itself is the IKeyTargets
 * that hands the keys their scanner. A press changes the scanner, its change event runs the
 * refresh, and the tests read the result from the view. Where replies matter, a range is added,
 * the link connected and the sweep started before the link is fed.
 */
#include "ui/keys/TriggerKeys.h"

#include "display/LangModule.h"
#include "tests/acquisition/ScannerFixture.h"
#include "tests/ui/keys/FakeSoftKeyView.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zl {
namespace {

// The trigger family on a scanner with a scripted link; the scanner's change
// event runs the refresh as the main window subscribes it.
class TriggerKeysTest : public test::ScannerTest, public IKeyTargets {
protected:
    TriggerKeysTest()
    {
        keys.Register(handlers);
        scanner->OnChange = [this](TFObject*) { keys.UpdateTriggerButtons(); };
    }
    // The scanner outlives the keys and still changes while it shuts down.
    ~TriggerKeysTest() override { scanner->OnChange = nullptr; }

    // Stays null even in tests that call AddRange, so nothing the keys show here depends on an
    // active range.
    TRange* ActiveRange() override { return nullptr; }
    TScanner* Scanner() override { return scanner.get(); }

    void Press(const std::string& handler, int tag)
    {
        const TKeySender sender{"", tag};
        handlers.Click(handler)(&sender);
    }

    test::FakeSoftKeyView view;
    TKeyHandlers handlers;
    // Declared after view, because members are built in declaration order and this constructor is
    // handed the view.
    TTriggerKeys keys{*this, view};
};

TEST_F(TriggerKeysTest, ModeKeysSetTheModeAndTheSweepStateCellFollows)
{
    AddRange(100, 200, 3);
    // Single and Continuous share the text "Measure", so the checked position is what tells them
    // apart. Continuous comes last because the null press below expects to find it still set.
    const struct {
        int tag;
        const char* cell;
    } cases[] = {{kTriggerSingle, "Measure"}, {kTriggerHold, "Hold"}, {kTriggerContinuous, "Measure"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        Press("btTriggerModeClick", c.tag);
        EXPECT_EQ(scanner->TriggerMode(), c.tag);
        EXPECT_EQ(view.checkedAt["bbTrigger"], c.tag);
        EXPECT_EQ(view.labels["lbTriggerMode"], c.cell);
    }
    // A menu or code press is no soft key: nothing changes.
    handlers.Click("btTriggerModeClick")(nullptr);
    EXPECT_EQ(scanner->TriggerMode(), kTriggerContinuous);
    EXPECT_TRUE(view.log.empty()); // the keys stay on their page
}

TEST_F(TriggerKeysTest, SourceKeysAndTheSourceSetFromOutside)
{
    Press("btTriggerSourceClick", kTriggerBus);
    EXPECT_EQ(scanner->TriggerSource(), kTriggerBus);
    EXPECT_EQ(view.checkedAt["bbTriggerSource"], 2);
    EXPECT_EQ(view.subCaptions["btTriggerSource"], "Bus");
    // The External key cannot be pressed, but a state file or a client may choose it.
    scanner->SetTriggerSource(kTriggerExternal);
    // No key handler ran for this change, so both values must have arrived through the scanner's
    // change event.
    EXPECT_EQ(view.checkedAt["bbTriggerSource"], 1);
    EXPECT_EQ(view.subCaptions["btTriggerSource"], "External");
    Press("btTriggerSourceClick", kTriggerInternal);
    EXPECT_EQ(view.checkedAt["bbTriggerSource"], 0);
    EXPECT_EQ(view.subCaptions["btTriggerSource"], "Internal");
}

TEST_F(TriggerKeysTest, RFOutTogglesAndItsValueLineFollows)
{
    keys.UpdateTriggerButtons();
    EXPECT_EQ(view.subCaptions["btRFOut"], "ON");
    // Unlike the mode key, this one acts on a null sender: it flips the present state and needs no
    // tag.
    handlers.Click("btRFOutClick")(nullptr);
    EXPECT_TRUE(scanner->RFOff());
    EXPECT_EQ(view.subCaptions["btRFOut"], "OFF");
    handlers.Click("btRFOutClick")(nullptr);
    EXPECT_FALSE(scanner->RFOff());
    EXPECT_EQ(view.subCaptions["btRFOut"], "ON");
}

TEST_F(TriggerKeysTest, OverloadCellShowsDuringAnOverloadedPassOnly)
{
    TRange* range = AddRange(100, 300, 3);
    ConnectLink();
    scanner->StartSweep(0);
    // Queues one reply per point, then delivers them together. The level becomes a linear
    // amplitude by 10^(dB/20): 0.5 dB gives about 1.059, just above full scale 1, and -10 dB about
    // 0.316.
    auto pass = [&](double levelDb) {
        for (int i = 0; i < range->PointCount(); ++i)
            link->Push(MakePointReply(static_cast<uint16_t>(i),
                                      {std::polar(std::pow(10.0, levelDb / 20), 0.0), TComplex(0.001, 0), 1}));
        link->Deliver();
    };
    pass(0.5);
    // Read before EndOfPass is sent, since the cell has to show while the pass is still running.
    EXPECT_TRUE(view.panels["bOverload"]);
    EXPECT_EQ(view.labels["lbOverload"], "Overload");
    link->Reply({MakeReply(CmdCode::EndOfPass)});
    scanner->StartSweep(0);
    pass(-10);
    link->Reply({MakeReply(CmdCode::EndOfPass)});
    EXPECT_FALSE(view.panels["bOverload"]);
}

TEST_F(TriggerKeysTest, TemperatureCellReadsTheInstrument)
{
    keys.UpdateTriggerButtons();
    EXPECT_EQ(view.labels["lbTemperature"], " 0.000 °С");
    AddRange(100, 300, 3);
    ConnectLink();
    scanner->StartSweep(0);
    const int arranged = view.arranged;
    // The raw value counts quarter degrees: 40 * 4 + 1 = 161, and 161 / 4 = 40.25.
    link->Reply({MakeTemperatureReply(40 * 4 + 1)});
    EXPECT_EQ(view.labels["lbTemperature"], " 40.25 °С");
    EXPECT_GT(view.arranged, arranged);
}

TEST_F(TriggerKeysTest, TextsFollowTheInterfaceLanguage)
{
    TLangModule russian;
    russian.UseEnglish = false;
    LangModule = &russian;
    Press("btTriggerModeClick", kTriggerHold);
    keys.UpdateTriggerButtons();
    // The global points at a local object, so it is cleared before that object dies. The checks
    // can follow because the view already holds the texts.
    LangModule = nullptr;
    EXPECT_EQ(view.labels["lbTriggerMode"], "Стоп");
    EXPECT_EQ(view.subCaptions["btTriggerSource"], "Внутренний");
    EXPECT_EQ(view.subCaptions["btRFOut"], "Вкл.");
}

} // namespace
} // namespace zl
