/*
 * Builds the whole main window in each of two languages, writes values to the active trace and
 * checks the text on the soft keys. ResponsePages sets the globals, joins form and window and runs
 * the delayed start-up; the test then shows a page, grabs the key column and reads the keys'
 * sub-captions. The window is built afresh for each language.
 */
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavSpeedButton.h"
#include "display/LangModule.h"
#include "model/ModeFlags.h"
#include "platform/ManualLoop.h"
#include "platform/ResourceFile.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"
#include "traces/MainWindowServices.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "ui/MainFrm.h"
#include "ui/qt/MainWindow.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace zl {
namespace {

// The scale and time-domain pages as the window paints them, in the
// interface language given, with values the refresh wrote.
class ResponsePages {
public:
    explicit ResponsePages(bool english)
    {
        test::EnsureQApplication();
        lang.UseEnglish = english;
        // Only the run that is not in English loads the table, although the resource itself is
        // called "English".
        if (!english) {
            TResourceFile table("English");
            lang.LoadTable(table);
        }
        // Both globals are in place before the window is constructed, and the view is attached
        // before FormCreate runs.
        LangModule = &lang;
        MainWindowServices = &frm;
        window = std::make_unique<TMainWindow>(frm);
        frm.AttachView(window.get());
        frm.FormCreate();
        window->show();
        // Runs the loop for the form's own view delay, so the test follows that constant if it
        // changes.
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
        QApplication::processEvents();
    }
    // The window goes first, while the form it was built on and both globals still exist.
    ~ResponsePages()
    {
        window.reset();
        MainWindowServices = nullptr;
        LangModule = nullptr;
    }

    QImage Column(const char* page)
    {
        window->ShowPage(page);
        // Pending events are handled before the grab, so the picture shows the page just chosen.
        QApplication::processEvents();
        return window->SoftKeyBar()->grab().toImage();
    }
    QString Sub(const char* key) { return window->Key(key)->GetSubCaption(); }

    // The order of these members matters: the loop is built on the clock and the form on the loop,
    // and destruction runs the other way round.
    test::FreshHome home;
    ManualClock clock;
    ManualLoop loop{clock};
    TLangModule lang;
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;
};

TEST(ResponsePagesRender, ScaleAndTimeDomainPagesInBothLanguages)
{
    test::EnsureQApplication();
    const struct Language {
        bool english;
        const char* suffix;
        const char* scale;
        const char* start;
    } languages[] = {{true, "en", "5 dB/Div", "-20 ns"}, {false, "ru", "5 дБ/дел", "-20 нс"}};
    for (const Language& l : languages) {
        SCOPED_TRACE(l.suffix);
        ResponsePages pages(l.english);
        TMeasurement& trace = *pages.frm.ActiveChannel()->Measurements().GetActiveMeasurement();
        trace.SetScaleDiv(5);
        trace.SetElectricalDelay(2.5e-9);
        trace.SetPhaseOffset(-45);
        // Times are set in seconds and shown with a scaled unit: -20e-9 has to read "-20 ns", or
        // "-20 нс" in the other language.
        trace.SetTransformStart(-20e-9);
        trace.SetTransformStop(80e-9);
        pages.frm.SetVelocityFactor(0.7);
        const QImage scale = pages.Column("bbScale");
        const QImage timeDomain = pages.Column("bbTimeDomain");
        EXPECT_EQ(pages.Sub("btScaleDiv").toStdString(), l.scale);
        EXPECT_EQ(pages.Sub("btVelocityFactor").toStdString(), "0.7");
        EXPECT_EQ(pages.Sub("btTDStart").toStdString(), l.start);
        EXPECT_FALSE(scale.isNull());
        // The pictures are for a look by eye and are saved only when the variable names a folder;
        // no pixels are compared.
        if (const char* out = std::getenv("ZL2650_TEST_OUTPUT")) {
            scale.save(QString(out) + "/soft-keys-scale-" + l.suffix + ".png");
            timeDomain.save(QString(out) + "/soft-keys-time-domain-" + l.suffix + ".png");
        }
    }
}

} // namespace
} // namespace zl
