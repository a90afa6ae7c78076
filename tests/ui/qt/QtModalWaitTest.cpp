/*
 * Runs the real progress window and checks its geometry, its key handling and its refusal to run
 * twice at once. The fixture publishes the font installer and display settings through globals,
 * and Run queues a callback that acts on the window from inside its own event loop. Tests record
 * sizes and results there and compare them after Execute has returned, so an expectation never
 * measures a window that is not up.
 */
#include "ui/qt/QtModalWait.h"

#include "display/FontInstaller.h"
#include "display/ViewProperties.h"
#include "display/qt/QtFontInstaller.h"
#include "tests/support/QtTestApp.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace zl {
namespace {

// The progress window in the soft keys' font, as the program shows it.
class QtModalWaitTest : public ::testing::Test {
protected:
    QtModalWaitTest()
    {
        fonts.InstallFont(kButtonFontResource, FontFaceOfResource(kButtonFontResource));
        FontInstaller = &fonts;
        ViewProperties = properties.get();
    }
    // The globals are cleared here because they point at members, which are destroyed right after
    // this body.
    ~QtModalWaitTest() override
    {
        ViewProperties = nullptr;
        FontInstaller = nullptr;
        fonts.RemoveFont(kButtonFontResource, FontFaceOfResource(kButtonFontResource));
    }

    // Runs the window with `caption`; `during` acts on it from inside its loop.
    ModalResult Run(const std::string& caption, std::function<void()> during)
    {
        // Execute blocks, so the callback has to be queued first; the zero timer fires once the
        // window's loop turns. The closing timer starts only after `during` returns, which gives a
        // key 50 ms to end the loop with its own result.
        QTimer::singleShot(0, [&] {
            during();
            // Whatever the keys did, the loop ends here at the latest.
            QTimer::singleShot(50, [&] { wait.End(ModalResult::Ok); });
        });
        return wait.Execute(caption);
    }

    // Members are initialised in declaration order, so this must stay above `wait`, which is a
    // widget. The comma drops the call's result and leaves true as the initialiser.
    bool application = (test::EnsureQApplication(), true); // before any widget
    QtFontInstaller fonts;
    FOwned<TViewProperties> properties = CreateOwned<TViewProperties>(nullptr);
    QtModalWait wait;
};

TEST_F(QtModalWaitTest, TheWindowFollowsTheCaptionInTheSoftKeyFont)
{
    QRect gauge, caption, bevel;
    QSize shortSize, longSize;
    int h = 0, hWidth = 0, captionWidth = 0;
    Run("Calibration", [&] {
        const QFontMetrics m(wait.font());
        h = m.height();
        hWidth = m.horizontalAdvance("HHHHHHHH");
        captionWidth = m.horizontalAdvance("Calibration");
        shortSize = wait.size();
        // The children are looked up by object name, so renaming one in the window makes the
        // lookup return null and breaks the test.
        gauge = wait.findChild<QProgressBar*>("ProgressBar")->geometry();
        caption = wait.findChild<QLabel*>("pnCaption")->geometry();
        bevel = wait.findChild<QFrame*>("Bevel1")->geometry();
        // The picture is optional, and progress is set only after the sizes are recorded, so it
        // cannot affect them.
        if (const char* out = std::getenv("ZL2650_TEST_OUTPUT")) {
            wait.SetProgress(150, 602);
            wait.grab().save(QString(out) + "/wait-window.png");
        }
    });
    // With h = 16, a caption 70 wide and eight H's 80 wide, w is 150 and the window 182 by 82. The
    // caption covers y 16 to 37 and the gauge 44 to 65, leaving 16 below; the bevel starts at 8, 8
    // and measures 167 by 67.
    const int w = captionWidth + hWidth;
    EXPECT_EQ(shortSize, QSize(w + 2 * h, 4 * h + 18));
    EXPECT_EQ(caption, QRect(h, h, w, h + 6));
    EXPECT_EQ(gauge, QRect(h, 2 * h + 12, w, h + 6));
    EXPECT_EQ(bevel, QRect(h / 2, h / 2, w + h + 1, 3 * h + 19));
    EXPECT_EQ(wait.font().pointSize(), properties->GetButtonFontSize());

    const std::string longer = "Attenuator Test [87/88] of a long procedure";
    Run(longer, [&] { longSize = wait.size(); });
    const QFontMetrics m(wait.font());
    // The margins and the eight H's cancel out, so the width may differ only by the two captions'
    // text widths.
    EXPECT_EQ(longSize.width() - shortSize.width(),
              m.horizontalAdvance(QString::fromStdString(longer)) - captionWidth);
    EXPECT_EQ(longSize.height(), shortSize.height());
}

TEST_F(QtModalWaitTest, EveryKeyIsSwallowedAndEscOrCtrlBreakCancel)
{
    // Ok is the result of Run's own timer, so it shows that the key left the loop running; Cancel
    // shows that the key ended it.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        ModalResult result;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, ModalResult::Ok},
        {Qt::Key_Return, Qt::NoModifier, ModalResult::Ok},
        {Qt::Key_F2, Qt::NoModifier, ModalResult::Ok},
        {Qt::Key_Escape, Qt::NoModifier, ModalResult::Cancel},
        {Qt::Key_Pause, Qt::ControlModifier, ModalResult::Cancel},
        {Qt::Key_Cancel, Qt::ControlModifier, ModalResult::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const ModalResult result = Run("Calibration", [&] {
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
            // sendEvent delivers the key before it returns, so the accepted flag can be read on
            // the next line.
            QApplication::sendEvent(&wait, &press);
            EXPECT_TRUE(press.isAccepted());
        });
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(wait.Running());
    }
}

// Qt refuses a dialog's loop inside its own loop; the window that runs must
// still end with its own result, or the procedure waiting on it never ends.
TEST_F(QtModalWaitTest, AWaitInsideTheRunningOneIsRefusedAndTheRunningOneStillEnds)
{
    // Left empty until the inner call returns; an empty optional equals no result, so a callback
    // that never ran fails the check.
    std::optional<ModalResult> inner;
    bool runningAfter = false;
    // Only a fault gets here: the loop must not outlive the test.
    QTimer::singleShot(5000, &wait, [this] { wait.reject(); });
    const ModalResult outer = Run("Calibration", [&] {
        // This runs inside the outer Execute. It has to come back at once with Abort and leave the
        // outer wait marked as running.
        inner = wait.Execute("Calibration");
        runningAfter = wait.Running();
    });
    EXPECT_EQ(inner, ModalResult::Abort);
    EXPECT_TRUE(runningAfter);
    EXPECT_EQ(outer, ModalResult::Ok);
    EXPECT_FALSE(wait.Running());
}

} // namespace
} // namespace zl
