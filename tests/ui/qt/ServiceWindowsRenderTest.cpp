/*
 * Opens the spur search window, the modal wait window and the oscillator report box, checks their
 * texts, sizes and results, and grabs a picture of each. The fixture puts a font installer and
 * view properties behind the program's global pointers before a window is built and takes them
 * away afterwards. The search window is fed by writing into its logic and calling Refresh. The
 * other two block their caller, so a timer set beforehand grabs and closes them from inside their
 * own event loop.
 */
#include "calibration/CalibratorModule.h"
#include "calibration/qt/NeedleSearchWindow.h"
#include "display/FontInstaller.h"
#include "display/ViewProperties.h"
#include "display/qt/QtFontInstaller.h"
#include "platform/ManualLoop.h"
#include "tests/support/QtTestApp.h"
#include "ui/qt/QtModalWait.h"
#include "ui/qt/QtUiServices.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zl {
namespace {

// Without the environment variable nothing is written and the tests check the same things.
// QImage::save does not create the folder, so it has to exist.
void Save(const QImage& image, const char* name)
{
    if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
        image.save(QString(out) + "/" + name);
}

// The window without a channel behind it: it shows what its logic holds.
class NoChannel final : public INeedleSearchHost {
public:
    explicit NoChannel(MainLoop& loop) : loop_(loop) {}
    TScanner* Scanner() override { return nullptr; }
    void SetChannelLayout(int) override {}
    TRange* ActiveRange() override { return nullptr; }
    void SetTraceFormat(int) override {}
    void SetupTrace(int, int, double, double) override {}
    // Both vectors are emptied, so a caller that reuses them sees an empty trace and not the
    // values of an earlier read.
    void ReadTrace(std::vector<double>& values, std::vector<double>& stimuli) override
    {
        values.clear();
        stimuli.clear();
    }
    TNotifyEvent MainSweepDone() override { return {}; }
    MainLoop& EventLoop() override { return loop_; }

private:
    MainLoop& loop_;
};

class ServiceWindowsRenderTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the globals point at finished objects.
    ServiceWindowsRenderTest()
    {
        fonts.InstallFont(kButtonFontResource, FontFaceOfResource(kButtonFontResource));
        FontInstaller = &fonts;
        ViewProperties = properties.get();
    }
    // The body runs before the members are destroyed, so the globals are cleared while the objects
    // behind them still exist.
    ~ServiceWindowsRenderTest() override
    {
        ViewProperties = nullptr;
        FontInstaller = nullptr;
        fonts.RemoveFont(kButtonFontResource, FontFaceOfResource(kButtonFontResource));
    }

    // Members are built in the order they are declared, so this one must stay first. The comma
    // expression calls the function for its effect and stores true.
    bool application = (test::EnsureQApplication(), true); // before any widget
    QtFontInstaller fonts;
    FOwned<TViewProperties> properties = CreateOwned<TViewProperties>(nullptr);
    ManualClock clock;
    ManualLoop loop{clock};
};

TEST_F(ServiceWindowsRenderTest, TheSpurSearchWindowListsNeedleAndHoleRows)
{
    NoChannel host(loop);
    TNeedleSearchWindow window(host);
    window.show();
    TNeedleSearch& search = window.Logic();
    EXPECT_EQ(window.size(), QSize(490, 404));
    EXPECT_EQ(window.windowTitle().toStdString(), "Поиск иголок и не синтезированных точек");
    auto* fmin = window.findChild<QLineEdit*>("FMinMemo");
    ASSERT_NE(fmin, nullptr);
    EXPECT_EQ(fmin->text().toStdString(), "15.0");

    // A text that is no number goes back to the value; a number goes through its setter.
    fmin->setText("abc");
    EXPECT_FALSE(window.CommitField(TNeedleSearch::FMinField));
    EXPECT_EQ(fmin->text().toStdString(), "15.0");
    auto* filter = window.findChild<QLineEdit*>("FilterMemo");
    filter->setText("2000");
    // The commit succeeds, yet 2000 comes back as 3000: the field shows what the setter kept, not
    // what was typed.
    EXPECT_TRUE(window.CommitField(TNeedleSearch::FilterField));
    EXPECT_EQ(filter->text().toStdString(), "3000");

    // Columns 6 and 7 hold the counts per row. Column 7 gives 2 + 1 = 3 needles and column 6 gives
    // 3 holes, which agrees with the totals set below.
    search.Rows = {{"1", "0.412793", "433.920000", "420.000000", "435.000000", "10001", "", "2"},
                   {"2", "", "", "600.000000", "615.000000", "10001", "3", ""},
                   {"3", "-0.286134", "1187.004500", "1185.000000", "1200.000000", "10001", "", "1"}};
    search.NeedleCount = 3;
    search.HoleCount = 3;
    search.Panels[0] = " Иголок: 3 Дырок: 3";
    search.Panels[2] = " Время поиска: 00:04:17";
    search.Panels[3] = " Стоп";
    // The rows and panels were written straight into the logic, so the widgets get them through
    // this call.
    window.Refresh();
    auto* grid = window.findChild<QTableWidget*>("ResultGrid");
    ASSERT_NE(grid, nullptr);
    // One row more than there are results.
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(1, 6)->text().toStdString(), "3");
    EXPECT_TRUE(grid->item(3, 0)->text().isEmpty());
    EXPECT_EQ(grid->horizontalHeaderItem(7)->text().toStdString(), "Иголок");
    EXPECT_EQ(window.findChild<QLabel*>("StatusPanel0")->text().toStdString(), " Иголок: 3 Дырок: 3");
    const QImage image = window.grab().toImage();
    // A grabbed image is measured in device pixels, so it equals the window's size at a pixel
    // ratio of 1.
    EXPECT_EQ(image.size(), QSize(490, 404));
    Save(image, "spur-search-window.png");
    window.close();
}

TEST_F(ServiceWindowsRenderTest, TheWaitWindowDuringAStateSweep)
{
    QtModalWait wait;
    QImage image;
    // Execute blocks until End is called, so this must be queued first. It fires once the wait's
    // event loop runs; without the End call the test would hang.
    QTimer::singleShot(0, [&] {
        wait.SetProgress(173, 432);
        image = wait.grab().toImage();
        wait.End(ModalResult::Ok);
    });
    EXPECT_EQ(wait.Execute("Attenuator Test [40/88]"), ModalResult::Ok);
    EXPECT_FALSE(image.isNull());
    Save(image, "wait-window-state-sweep.png");
}

TEST_F(ServiceWindowsRenderTest, TheOscillatorReport)
{
    QtUiServices ui;
    QImage image;
    QString text;
    QTimer::singleShot(0, [&] {
        // The text and the picture are taken before accept, which closes the box and lets
        // ShowMessage return.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            image = box->grab().toImage();
            box->accept();
        }
    });
    const std::array<double, 4> margins{40, 30, 50, 80};
    ui.ShowMessage({"Отчет", TCalibratorModule::TuningReport(margins), MessageIcon::None, {MessageButton::Ok}});
    // The expected text comes from the same function, so this checks that the report reaches the
    // box unchanged, not how it is worded.
    EXPECT_EQ(text.toStdString(), TCalibratorModule::TuningReport(margins));
    EXPECT_FALSE(image.isNull());
    Save(image, "oscillator-report.png");
}

} // namespace
} // namespace zl
