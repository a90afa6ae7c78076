/*
 * Tests the keypad dialog with real Qt widgets: its layout, where it opens, what its keys and the
 * keyboard do, and its opening from a click on the plot. The fixture's `editing` supplies the
 * start value and records in `set` what the dialog hands back, so an empty `set` means that
 * nothing was applied. Tests either build the dialog and click it directly or run it modally, in
 * which case the clicks must be queued before the call that blocks.
 */
#include "display/FontInstaller.h"
#include "display/KeypadOpener.h"
#include "display/qt/QtFontInstaller.h"
#include "display/qt/DrawingPlaneWidget.h"
#include "display/qt/RangeViewFrame.h"
#include "tests/display/plane/PlaneChannel.h"
#include "tests/support/QtTestApp.h"
#include "ui/dialogs/qt/DigitalPanelFrm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace zl {
namespace {

struct DigitalPanelFrmTest : testing::Test {
    double value = 1.5;
    std::optional<double> set;
    // Both functions capture the fixture, so changes to `value` are seen at the next read. The
    // last two members are left empty.
    TValueEditing editing{[this] { return value; }, [this](double v) { set = v; }, {}, {}};

    DigitalPanelFrmTest() { test::EnsureQApplication(); }

    static void Click(TDigitalPanelFrm& keypad, const char* key)
    {
        TKeypadKey* button = keypad.Key(key);
        // A fatal assertion returns from this helper alone, so the calling test goes on; the key's
        // name tells which click was lost.
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Runs `steps` on the keypad once its modal loop is up.
    static void WhenOpen(std::function<void(TDigitalPanelFrm&)> steps)
    {
        // The timer fires once an event loop runs, which here is the dialog's own. Calling the
        // steps directly would find no modal widget yet.
        QTimer::singleShot(0, [steps = std::move(steps)] {
            auto* keypad = dynamic_cast<TDigitalPanelFrm*>(QApplication::activeModalWidget());
            ASSERT_NE(keypad, nullptr);
            steps(*keypad);
        });
    }
};

TEST_F(DigitalPanelFrmTest, KeysAreLaidOutFromTheFontHeight)
{
    TDigitalPanelFrm keypad(nullptr, {100, 100, 180, 116}, editing);
    const int h = keypad.TextHeight();
    ASSERT_GT(h, 5);
    // `a` is a key's width and `b` its height, with gaps and margins of 4. For a text height of 16
    // they are 28 and 24: bt5, in the second column and row, lies at 4 + 28 + 4 = 36 and 32 + 24 +
    // 4 = 60, and the dialog measures 132x172. btEsc and btApply span two columns and the gap
    // between them.
    const int a = h + 12, b = h + 8;
    EXPECT_EQ(keypad.size(), QSize(4 * a + 20, 6 * b + 28));
    struct Case {
        const char* key;
        QRect place;
    };
    const Case cases[] = {
        {"bt1", {4, h + 16, a, b}},
        {"bt5", {h + 20, 2 * b + 12, a, b}},
        {"bt9", {2 * b + 20, 3 * b + 16, a, b}},
        {"btClear", {3 * b + 28, h + 16, a, b}},
        {"bt0", {4, 4 * h + 52, a, b}},
        {"btMinus", {2 * b + 20, 4 * h + 52, a, b}},
        {"btEsc", {4, 5 * b + 24, 2 * b + 12, b}},
        {"btApply", {2 * b + 20, 5 * b + 24, 2 * b + 12, b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(keypad.Key(c.key)->geometry(), c.place);
    }
    EXPECT_EQ(keypad.TestEdit()->geometry(), QRect(4, 6, 3 * b + 28, h + 4));
}

TEST_F(DigitalPanelFrmTest, OpensBelowTheCellOrAboveItNearTheScreensBottom)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TDigitalPanelFrm below(nullptr, {50, 100, 150, 116}, editing);
    EXPECT_EQ(below.pos(), QPoint(50, 116));
    // The cell ends 16 pixels further down, leaving about 4 pixels below it, too few for the
    // keypad.
    const int top = screen.bottom() - 20;
    TDigitalPanelFrm above(nullptr, {50, top, 150, top + 16}, editing);
    EXPECT_EQ(above.pos(), QPoint(50, top - above.height()));
}

TEST_F(DigitalPanelFrmTest, TypedValueIsSetOnEnterAndNothingOnEsc)
{
    {
        TDigitalPanelFrm keypad(nullptr, {0, 0, 10, 10}, editing);
        EXPECT_EQ(keypad.TestEdit()->text(), "1.5");
        EXPECT_EQ(keypad.TestEdit()->selectedText(), "1.5");
        // The first 7 replaces the selected 1.5, the second point is ignored and minus applies to
        // the whole number, giving -77.2.
        for (const char* key : {"bt7", "bt7", "btPoint", "bt2", "btPoint", "btMinus"})
            Click(keypad, key);
        EXPECT_EQ(keypad.TestEdit()->text(), "-77.2");
        keypad.Key("UpButton")->click();
        EXPECT_EQ(keypad.TestEdit()->text(), "-76"); // a tenth of the decade, rounded
        EXPECT_FALSE(set);
        Click(keypad, "btApply");
        EXPECT_EQ(keypad.result(), QDialog::Accepted);
        EXPECT_EQ(set, -76.0);
    }
    // Forgets the -76 applied above, or the check after Esc would see it.
    set.reset();
    {
        TDigitalPanelFrm keypad(nullptr, {0, 0, 10, 10}, editing);
        Click(keypad, "bt3");
        QTest::keyClick(&keypad, Qt::Key_Escape);
        EXPECT_EQ(keypad.result(), QDialog::Rejected);
        EXPECT_FALSE(set);
    }
    // The keyboard's Enter applies too; through the modal opener.
    WhenOpen([](TDigitalPanelFrm& keypad) {
        Click(keypad, "bt4");
        QTest::keyClick(&keypad, Qt::Key_Return);
    });
    // Blocks until the queued steps press Return; true means that the value was applied.
    EXPECT_TRUE(TDigitalPanelFrm::Run(nullptr, {0, 0, 10, 10}, editing));
    EXPECT_EQ(set, 4.0);
}

TEST_F(DigitalPanelFrmTest, PlotOpensItForItsNumbersWhenTheSettingIsOn)
{
    test::PlaneChannel c;
    c.view.SetUseDigitalPanel(true);
    KeypadOpener = [](const TRect& cell, const TValueEditing& e) { return TDigitalPanelFrm::Run(nullptr, cell, e); };
    TRangeViewFrame frame(*c.channel);
    frame.resize(800, 500);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Paints at once, before the place of the scale text is read from the trace.
    frame.Plot().repaint();
    const TRect scale = c.Trace(0).HotTexts.ScaleHot.Rect;
    const QPoint at(scale.Left + scale.Width() / 2, scale.Top + scale.Height() / 2);
    for (int i = 0; i < 3; ++i)
        QTest::mouseMove(&frame.Plot(), at);
    QPoint opened;
    WhenOpen([&](TDigitalPanelFrm& keypad) {
        opened = keypad.pos();
        Click(keypad, "bt2");
        Click(keypad, "btApply");
    });
    // The keypad opens inside this click, so the queued steps have run and filled `opened` by the
    // time it returns.
    QTest::mouseClick(&frame.Plot(), Qt::LeftButton, {}, at);
    // The opener is a global and would otherwise stay set for later tests.
    KeypadOpener = nullptr;
    EXPECT_EQ(c.Trace(0).GetScaleDiv(), 2.0);
    EXPECT_EQ(opened, frame.Plot().mapToGlobal(QPoint(scale.Left, scale.Bottom)));
}

TEST_F(DigitalPanelFrmTest, Render)
{
    const char* folder = std::getenv("ZL2650_TEST_OUTPUT");
    if (!folder)
        GTEST_SKIP() << "ZL2650_TEST_OUTPUT is not set";
    QtFontInstaller fonts;
    // The font is installed before the keypad is built and removed after the inner block has
    // destroyed it.
    fonts.InstallFont(kButtonFontResource, kButtonFontFace);
    {
        TDigitalPanelFrm keypad(nullptr, {40, 40, 120, 56}, editing);
        keypad.show();
        for (const char* key : {"bt2", "btPoint", "bt5"})
            Click(keypad, key);
        EXPECT_TRUE(keypad.grab().save(QString(folder) + "/keypad.png"));
    }
    fonts.RemoveFont(kButtonFontResource, kButtonFontFace);
}

} // namespace
} // namespace zl
