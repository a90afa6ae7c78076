// The fixture keys in the real window: function keys, the impedance editor,
// the network file dialog, and the channel title with the fixture tags.
#include "ui/qt/MainWindow.h"

#include "display/qt/KavButtonBar.h"
#include "display/qt/KavEditButton.h"
#include "display/qt/KavSpeedButton.h"
#include "model/Range.h"
#include "platform/FakeUiServices.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ScriptedMainWindow.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zl {
namespace {

// The window, frame, dialog answers and data folder come from the base class. Tests press function
// keys or click keys, then compare the channel's parameters with the captions.
class FixtureWindowTest : public testing::Test, protected test::ScriptedMainWindow {
protected:
    FixtureWindowTest() : ScriptedMainWindow({"English"}) {}

    void Press(Qt::Key key) { test::PressKey(*window, key); }
    TKavButtonBar* TopPage() const { return test::TopPage(*window); }
    QString Sub(const char* key) const { return window->Key(key)->GetSubCaption(); }
    // Looks the parameters up on each call, so a check reads the state as it is after the latest
    // key.
    const RangeParam& P() const { return frm.ChannelRange(0)->Params(); }
    // The pending events are run even when no folder is set, so a call also settles the window for
    // the checks that follow.
    void Save(const char* name)
    {
        QApplication::processEvents();
        if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
            window->grab().toImage().save(QString(out) + "/" + name);
    }
};

TEST_F(FixtureWindowTest, FunctionKeysSwitchTheConversionAndTheEditorSetsThePortImpedance)
{
    Press(Qt::Key_F9); // Analysis
    Press(Qt::Key_F6); // Fixture Simulator
    ASSERT_EQ(TopPage(), window->Page("bbFixtureSim"));
    Save("fixture-simulator-page.png");
    Press(Qt::Key_F2);
    ASSERT_EQ(TopPage(), window->Page("bbPortZConversion"));
    // The same key does two things: the first F2 opened this page, and the second, now on it,
    // switches the conversion on.
    Press(Qt::Key_F2);
    EXPECT_TRUE(P().ZConvEnabled);
    EXPECT_EQ(Sub("btPortZConvOn"), "ON");

    Press(Qt::Key_F3);
    auto* z0 = qobject_cast<TKavEditButton*>(window->Key("btPort1ConvZ0"));
    ASSERT_NE(z0->Editor(), nullptr);
    QTest::keyClicks(z0->Editor(), "75");
    QTest::keyClick(z0->Editor(), Qt::Key_Return);
    // The array counts from 0, so port 1 is element 0.
    EXPECT_EQ(P().ZConvValue[0], 75.0);
    EXPECT_EQ(Sub("btPort1ConvZ0"), "75 Ohm");
    EXPECT_FALSE(window->Key("btPort2ConvZ0")->GetEnabled());
    Save("fixture-port-zconversion-page.png");
}

TEST_F(FixtureWindowTest, FileKeysLoadNetworksAndTheTitleShowsEveryTag)
{
    const std::string pad = home.DataFolder() + "pad.s2p";
    test::WriteNetwork(pad, {0.3, 1300.0}, test::MatchedPad(3));
    // The On key stays disabled until a network has been loaded for its port, so this is checked
    // before the first file is chosen.
    EXPECT_FALSE(window->Key("btDeembPort1On")->GetEnabled());

    const struct {
        const char* page;
        const char* file;
        const char* on;
    } pages[] = {{"bbDeEmbedding", "btDeembPort1File", "btDeembPort1On"},
                 {"bbEmbedding", "btEmbPort1File", "btEmbPort1On"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        window->ShowPage(p.page);
        // The answer is queued before the click, because the dialog is asked for while the click
        // is being handled.
        ui.fileAnswers.push_back(pad);
        QTest::mouseClick(window->Key(p.file), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(Sub(p.file), "pad.s2p");
        ASSERT_TRUE(window->Key(p.on)->GetEnabled());
        QTest::mouseClick(window->Key(p.on), Qt::LeftButton);
        EXPECT_EQ(Sub(p.on), "ON");
        Save((std::string("fixture-") + p.page + ".png").c_str());
    }
    EXPECT_TRUE(frm.ChannelRange(0)->IsDeembeddingActive());
    EXPECT_TRUE(frm.ChannelRange(0)->IsEmbeddingActive());
    // One request for each page: switching a network on must not ask for a file again.
    ASSERT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_EQ(ui.fileRequests[0].filters[0].description, "2-Port Touchstone files (*.s2p)");

    // Adds the impedance conversion to the two networks already active, so the title in the saved
    // picture carries all the tags.
    frm.ChannelRange(0)->SetZConvValue(1, 75.0);
    frm.ChannelRange(0)->SetZConversion(true);
    Save("fixture-title-all-tags.png");
}

} // namespace
} // namespace zl
