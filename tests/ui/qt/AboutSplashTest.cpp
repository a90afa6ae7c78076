// The About window and the splash, offscreen: their texts, sizes, closing,
// and the logo from a file, the resources or a damaged file.
#include "ui/qt/AboutFrm.h"
#include "ui/qt/Intro.h"

#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "platform/ManualLoop.h"
#include "platform/ResourceFile.h"
#include "tests/support/QtPrint.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/AppHarness.h"
#include "ui/AboutText.h"
#include "ui/MainFrm.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zl {
namespace {

// Base of both test groups: SetUp makes sure the QApplication exists before a test body creates a
// widget.
struct AboutSplashTest : testing::Test {
    void SetUp() override { test::EnsureQApplication(); }
    // Writes a picture for a person to look at, and only when the environment variable names a
    // folder. The result of save is ignored, so no test outcome depends on it.
    static void Save(QWidget& widget, const char* name)
    {
        if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
            widget.grab().save(QString(out) + "/" + name);
    }
};

TEST_F(AboutSplashTest, AboutLinesInBothLanguagesWithTheInstrumentConnectedOrNot)
{
    const struct {
        bool english;
        const char* software;
        const char* hardware;
        const char* serial;
        const char* picture;
    } languages[] = {
        {true, "Software Version: ", "Hardware Revision: ", "Serial Number: ", "about-english.png"},
        {false, "Версия программы: ", "Версия аппаратуры: ", "Серийный номер: ", "about-russian.png"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.picture);
        // A new harness per language gives both passes their own start-up. The globals used below
        // are read only after Start has returned.
        test::AppHarness app;
        app.Start();
        LangModule->UseEnglish = l.english;
        TScanner* scanner = ScannerModule->Scanner;
        ASSERT_TRUE(scanner->Connected());

        const auto connected = AboutLines(Device, scanner);
        EXPECT_EQ(connected[0], Device->GetProductName());
        EXPECT_FALSE(connected[0].empty());
        EXPECT_EQ(connected[1], l.software + Device->GetSoftwareVersion());
        EXPECT_EQ(connected[2], l.hardware + Device->GetHardwareRevision());
        EXPECT_EQ(connected[3], l.serial + scanner->SerialNumberText());
        // Without a scanner the hardware and serial lines keep their labels with nothing after
        // them, while the software version comes from Device and stays complete.
        const auto alone = AboutLines(Device, nullptr);
        EXPECT_EQ(alone[1], connected[1]);
        EXPECT_EQ(alone[2], l.hardware);
        EXPECT_EQ(alone[3], l.serial);

        TAboutFrm about;
        // The window is given no device or scanner, so matching the connected lines shows that it
        // found the running ones by itself.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(about.Line(i)->text().toStdString(), connected[static_cast<size_t>(i)]);
        EXPECT_EQ(about.Line(3)->objectName(), "stStr4");
        about.show();
        QApplication::processEvents();
        Save(about, l.picture);
    }
}

TEST_F(AboutSplashTest, TheAboutWindowGrowsWithTheSoftKeyFont)
{
    TViewProperties view;
    ViewProperties = &view;
    int lastWidth = 0;
    // The sizes must rise, because each window is compared with the width of the one before.
    for (int points : {8, 24}) {
        SCOPED_TRACE(points);
        view.SetButtonFontSize(points);
        TAboutFrm about;
        const QFontMetrics metrics(about.Line(0)->font());
        EXPECT_EQ(about.Line(0)->font().pointSize(), points);
        const int w = metrics.horizontalAdvance("HHHHHHHHHHHHHHHHHHHHHHHH");
        const int h = metrics.height();
        // The expected layout is worked out from the label's own font, so it holds for whatever
        // font the platform supplies. With h = 20 and w = 300 the window is 340 by 192, the lines
        // start at y = 20, 42, 64 and 86, and the bevel at 108 with height 10.
        EXPECT_EQ(about.size(), QSize(w + 2 * h, 9 * h + 12));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(about.Line(i)->geometry().topLeft(), QPoint(h, (i + 1) * h + 2 * i)) << i;
        EXPECT_EQ(about.Bevel()->geometry(), QRect(h, 5 * h + 8, w, (h + 1) / 2));
        EXPECT_GT(about.width(), lastWidth);
        lastWidth = about.width();
    }
    ViewProperties = nullptr;
}

TEST_F(AboutSplashTest, AKeyOrAClickClosesTheAboutWindow)
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    for (bool key : {true, false}) {
        SCOPED_TRACE(key ? "key" : "click");
        TAboutFrm about(&owner);
        // exec blocks until the window closes, so the input is queued first and the zero timer
        // fires inside exec's own loop. The click goes to a label, not the window, so clicks on a
        // child have to close it too.
        QTimer::singleShot(0, &about, [&] {
            if (key)
                QTest::keyClick(&about, Qt::Key_Space);
            else
                QTest::mouseClick(about.Line(2), Qt::LeftButton);
        });
        EXPECT_EQ(about.exec(), QDialog::Rejected);
        EXPECT_FALSE(about.isVisible());
    }
}

class SplashTest : public AboutSplashTest {
protected:
    // A splash over the logo folder, shown.
    QPointer<TIntro> Show(int timeoutMs = TIntro::kTimeoutMs)
    {
        // The test holds only a weak pointer and does not delete the splash, which is expected to
        // delete itself once closed. A logo file must be written to the folder before this call.
        QPointer<TIntro> intro = new TIntro(frm, folder.Path(), timeoutMs);
        intro->show();
        QApplication::processEvents();
        return intro;
    }
    static void Gone(const QPointer<TIntro>& intro)
    {
        // Closing only queues the deletion, and no event loop is running here to carry it out.
        // Sending the deferred deletes by hand lets the weak pointer turn null if the splash
        // really went away.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(intro.isNull());
    }

    test::TempDir folder;
    ManualClock clock;
    ManualLoop loop{clock};
    // The form needs the loop and the loop needs the clock, so these three members must keep their
    // order.
    TMainFrm frm{loop};
};

TEST_F(SplashTest, TheLogoComesFromTheFileElseTheResources)
{
    // Our own logo from the resources: its 16 frames at their size.
    QPointer<TIntro> intro = Show();
    ASSERT_NE(intro->Movie(), nullptr);
    EXPECT_EQ(intro->Movie()->frameCount(), 16);
    EXPECT_EQ(intro->size(), QSize(320, 120));
    EXPECT_EQ(intro->Logo()->size(), intro->size());
    // Gives the animation time to advance before the picture is saved; no check depends on how far
    // it gets.
    QTest::qWait(300);
    Save(*intro, "splash.png");
    intro->CloseIntro();
    Gone(intro);

    // A file beside the program comes first: here a one-frame logo of its own size.
    const std::string gif("GIF89a\x02\x00\x03\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff"
                          "\x2c\x00\x00\x00\x00\x02\x00\x03\x00\x00\x02\x03\x44\x02\x56\x00\x3b",
                          36);
    test::WriteText(folder.File("TsrLogo.gif"), gif);
    intro = Show();
    ASSERT_NE(intro->Movie(), nullptr);
    // The built-in logo is 320 by 120, so this size alone shows that the file was chosen.
    EXPECT_EQ(intro->size(), QSize(2, 3));
    intro->CloseIntro();
    Gone(intro);
}

TEST_F(SplashTest, ADamagedOrForeignLogoLeavesTheSplashEmptyAndItStillCloses)
{
    // The first entry starts like a GIF and then breaks off; the second is a PNG signature under
    // the GIF name. The first needs its explicit length because a zero byte inside would otherwise
    // end the string early.
    for (const std::string& bytes : {std::string("GIF89a\x40\x01\x78\x00 damaged", 19), std::string("\x89PNG\r\n\x1a\n")}) {
        test::WriteText(folder.File("TsrLogo.gif"), bytes);
        QPointer<TIntro> intro = Show();
        EXPECT_EQ(intro->Movie(), nullptr);
        EXPECT_EQ(intro->Logo(), nullptr);
        // Asserted, not just expected, because the next line calls the handler. Closing the splash
        // must then leave the form's handler empty.
        ASSERT_TRUE(frm.CloseIntroHandler);
        frm.CloseIntroHandler(&frm);
        EXPECT_FALSE(frm.CloseIntroHandler);
        Gone(intro);
    }
}

TEST_F(SplashTest, TheTimerClosesItAndTheStartupThenFindsNothingToClose)
{
    QPointer<TIntro> intro = Show(30);
    // Keeps processing events until the splash is gone, so 30 ms is just the earliest moment and a
    // slow machine has up to 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(intro.isNull(), 5000);
    EXPECT_FALSE(frm.CloseIntroHandler);

    // Closed by the start-up first: the timer stops.
    intro = Show();
    QTimer* timer = intro->Timer1();
    EXPECT_TRUE(timer->isActive());
    // Taken as a copy, because closing empties the form's own handler during the call.
    const auto close = frm.CloseIntroHandler;
    close(&frm);
    // The timer and the splash can still be asked after closing, since the deletion waits until
    // Gone delivers it.
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(intro->isVisible());
    Gone(intro);
}

} // namespace
} // namespace zl
