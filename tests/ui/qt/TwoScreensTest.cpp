#include "display/ViewProperties.h"
#include "model/ColorRoutines.h"
#include "model/FastIni.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ScriptedMainWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace zl {
namespace {

// The platform's screens, set before the QApplication of the test exists:
// A (1024x768, the primary) and B (1280x1024) right of it.
const bool kTwoScreens = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZL_UI_TEST_DATA "/two-screens.json", 1);
    return true;
}();

std::string Text(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

// The name of the screen whose work area holds the whole of `place`, else "".
std::string ScreenHoldingAll(const QRect& place)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(place))
            return screen->name().toStdString();
    return {};
}

void WriteState(const test::FreshHome& home, const std::string& name, const QRect& place, bool fullScreen = false)
{
    std::filesystem::create_directories(home.DataFolder() + "State");
    test::WriteText(home.DataFolder() + "State/" + name + ".cfg",
                    "[Network analyzer]\r\nChannelCount=1\r\nLeft=" + std::to_string(place.x()) +
                        "\r\nTop=" + std::to_string(place.y()) + "\r\nWidth=" + std::to_string(place.width()) +
                        "\r\nHeight=" + std::to_string(place.height()) + "\r\n[ViewProperties]\r\nFullScreen=" +
                        (fullScreen ? "1" : "0") + "\r\n");
}

// The place and the full-screen switch a state file holds.
std::string StoredPlace(const test::FreshHome& home, const std::string& name)
{
    const TFastIni ini(home.DataFolder() + "State/" + name + ".cfg");
    const QRect place(ini.ReadInteger("Network analyzer", "Left", -1), ini.ReadInteger("Network analyzer", "Top", -1),
                      ini.ReadInteger("Network analyzer", "Width", -1),
                      ini.ReadInteger("Network analyzer", "Height", -1));
    return Text(place) + (ini.ReadBool("ViewProperties", "FullScreen", false) ? ", full screen" : "");
}

// Both screens with the window where it lies on them, as a user sees them.
void SaveDesktop(TMainWindow& window, const QString& name)
{
    const char* out = std::getenv("ZL2650_TEST_OUTPUT");
    if (!out)
        return;
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    QImage picture(desktop.size(), QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 0));
    QPainter painter(&picture);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect place = screen->geometry().translated(-desktop.topLeft());
        painter.fillRect(place.adjusted(2, 2, -2, -2), QColor(58, 110, 165));
        painter.setPen(Qt::white);
        painter.drawText(place.adjusted(8, 8, -8, -8), Qt::AlignBottom | Qt::AlignLeft, screen->name());
    }
    painter.drawPixmap(window.geometry().topLeft() - desktop.topLeft(), window.grab());
    painter.end();
    picture.save(QString(out) + "/" + name);
}

TEST(TwoScreensTest, ARecalledPlaceWholeOnTheScreensIsKeptAndAnyOtherOpensTheWholeWindowOnOne)
{
    test::ScriptedMainWindow w({"English"});
    ASSERT_EQ(QGuiApplication::screens().size(), 2);

    const QRect across(700, 100, 800, 616);
    WriteState(w.home, "across", across);
    w.frm.RecallState("across");
    QApplication::processEvents();
    EXPECT_EQ(Text(w.window->frameGeometry()), Text(across)) << "across A and B, whole on them";
    SaveDesktop(*w.window, "main-window-two-screens.png");

    const QRect onB(1100, 300, 800, 616);
    WriteState(w.home, "b", onB);
    w.frm.RecallState("b");
    QApplication::processEvents();
    EXPECT_EQ(Text(w.window->frameGeometry()), Text(onB)) << "whole on B";

    // Smaller than the window can be, by B's bottom right corner.
    WriteState(w.home, "edge", QRect(2300, 1020, 0, 0));
    w.frm.RecallState("edge");
    QApplication::processEvents();
    EXPECT_EQ(ScreenHoldingAll(w.window->frameGeometry()), "B") << Text(w.window->frameGeometry());
    SaveDesktop(*w.window, "main-window-two-screens-edge.png");

    WriteState(w.home, "nowhere", QRect(-2000, 1500, 800, 616));
    w.frm.RecallState("nowhere");
    QApplication::processEvents();
    EXPECT_EQ(ScreenHoldingAll(w.window->frameGeometry()), "A") << Text(w.window->frameGeometry());
}

// The display settings the program has, there before the window starts so
// that their changes reach it as in the program.
struct DisplaySettings {
    DisplaySettings() { ViewProperties = &view; }
    ~DisplaySettings() { ViewProperties = nullptr; }
    TViewProperties view;
};

TEST(TwoScreensTest, APlaceWiderThanItsScreenWholeOnBothIsKeptAtARecallAndThroughEveryDisplayChange)
{
    DisplaySettings settings;
    test::ScriptedMainWindow w({"English"});
    TViewProperties& view = settings.view;
    const struct {
        const char* what;
        QRect place;
    } cases[] = {
        {"1800 wide across A and B", QRect(100, 10, 1800, 600)},
        {"1300 wide across A and B", QRect(500, 10, 1300, 600)},
        {"as wide as A, across A and B", QRect(500, 10, 1024, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteState(w.home, "wide", c.place);
        w.frm.RecallState("wide");
        QApplication::processEvents();
        EXPECT_EQ(Text(w.window->frameGeometry()), Text(c.place)) << "recalled";

        view.SetFontSize(view.GetFontSize() + 2);
        view.SetButtonFontSize(view.GetButtonFontSize() + 1);
        QApplication::processEvents();
        EXPECT_EQ(Text(w.window->frameGeometry()), Text(c.place)) << "after larger fonts";
        view.SetGridColor(MakeColor(200, 30, 30));
        view.SetInverseColor(!view.GetInverseColor());
        QApplication::processEvents();
        EXPECT_EQ(Text(w.window->frameGeometry()), Text(c.place)) << "after other colours";

        view.SetFullScreen(true);
        QApplication::processEvents();
        EXPECT_EQ(Text(w.window->geometry()), Text(w.window->screen()->geometry())) << "full screen";
        view.SetFullScreen(false);
        QApplication::processEvents();
        EXPECT_FALSE(w.window->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(Text(w.window->frameGeometry()), Text(c.place)) << "full screen on and off";
        SaveDesktop(*w.window, QString("main-window-two-screens-%1-wide.png").arg(c.place.width()));
        view.SetDefaults();
        QApplication::processEvents();
    }
}

// A place set from outside while full screen is on (a recall, from the bus
// or the keys) is the window's own: full screen switched off by the state
// gives it, and by the key afterwards as well. A state stored in full screen
// holds the place full screen leaves, for the key to give back after the
// state is recalled.
TEST(TwoScreensTest, AStateRecalledInFullScreenTakesItsOwnPlaceAndOneStoredThereKeepsThePlaceFromBefore)
{
    DisplaySettings settings;
    test::ScriptedMainWindow w({"English"});
    const QRect a = QGuiApplication::primaryScreen()->geometry();
    const QRect before(60, 50, 700, 500);
    const QRect own(150, 120, 720, 520);
    WriteState(w.home, "start", before, true);
    WriteState(w.home, "own", own);
    auto fullScreenKey = [&] {
        w.window->PressKey("btFullScreen");
        QApplication::processEvents();
    };
    auto place = [&] {
        return w.window->windowFlags().testFlag(Qt::FramelessWindowHint) ? "full screen at " + Text(w.window->geometry())
                                                                         : Text(w.window->frameGeometry());
    };

    // As the program starts from a Last.cfg stored in full screen.
    w.frm.RecallState("start");
    QApplication::processEvents();
    ASSERT_EQ(place(), "full screen at " + Text(a));
    w.frm.SaveState("stored");
    EXPECT_EQ(StoredPlace(w.home, "stored"), Text(before) + ", full screen") << "stored in full screen";

    const struct {
        const char* how;
        std::function<void()> recall;
    } recalls[] = {
        {"over the bus", [&] { w.frm.RecallState("own"); }},
        {"from the keys",
         [&] {
             w.ui.fileAnswers.push_back(w.home.DataFolder() + "State/own.cfg");
             w.window->PressKey("btRecallSetup");
         }},
    };
    for (const auto& r : recalls) {
        SCOPED_TRACE(r.how);
        w.frm.RecallState("stored");
        QApplication::processEvents();
        ASSERT_EQ(place(), "full screen at " + Text(a));
        r.recall();
        QApplication::processEvents();
        EXPECT_EQ(place(), Text(own)) << "recalled in full screen";
        w.frm.SaveState("exit");
        EXPECT_EQ(StoredPlace(w.home, "exit"), Text(own));
        fullScreenKey();
        EXPECT_EQ(place(), "full screen at " + Text(a));
        fullScreenKey();
        EXPECT_EQ(place(), Text(own)) << "the key on and off";
    }

    // Recalled with full screen off, the stored state goes full screen, and
    // the key gives back the place it was stored from.
    w.frm.RecallState("stored");
    QApplication::processEvents();
    EXPECT_EQ(place(), "full screen at " + Text(a));
    fullScreenKey();
    EXPECT_EQ(place(), Text(before)) << "the stored state recalled, the key off";
    SaveDesktop(*w.window, "main-window-full-screen-off.png");

    // Set Defaults in full screen: the first place, not the one before.
    fullScreenKey();
    w.window->PressKey("btDisplayDefaults");
    QApplication::processEvents();
    const QRect defaults = w.window->frameGeometry();
    EXPECT_NE(Text(defaults), Text(before));
    EXPECT_EQ(place(), Text(defaults));
    fullScreenKey();
    fullScreenKey();
    EXPECT_EQ(place(), Text(defaults)) << "Set Defaults, the key on and off";
}

} // namespace
} // namespace zl
