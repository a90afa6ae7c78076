/*
 * Draws the soft-key pages in English and in Russian and saves one picture per language for a
 * person to look at. Pages() declares the menu, and RenderColumn() builds it, translates it, fills
 * in values and puts four states side by side in one image. The test runs only when an output
 * folder is given in the environment, and it checks that the pictures were saved, not what they
 * show.
 */
#include "display/LangModule.h"
#include "display/qt/KavEditButton.h"
#include "display/qt/QtFontInstaller.h"
#include "display/qt/TranslateComponent.h"
#include "platform/ResourceFile.h"
#include "tests/display/qt/SoftKeyColumn.h"
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zl {
namespace {

using test::KeyDecl;
using test::PageDecl;
using test::SoftKeyColumn;

// Three pages chained by links: the main menu opens the stimulus page, which opens the sweep
// types. The parent names give the way back through the title buttons. The sweep types are radio
// keys told apart by tags 0 to 3.
std::vector<PageDecl> Pages()
{
    return {
        {"bbMain",
         "Main Menu",
         nullptr,
         {{"Stimulus", "", 0, false, "bbStimulus"},
          {"Response"},
          {"Scale"},
          {"Calibration"},
          {"Channel"},
          {"Trace"},
          {"Markers"},
          {"Analysis", "", 0, false, nullptr, false, TBreakType::btBottom},
          {"Display", "", 0, false, nullptr, false, TBreakType::btTop},
          {"System"}}},
        {"bbStimulus",
         "Stimulus",
         "bbMain",
         {{"Start", "", 0, false, nullptr, true},
          {"Stop", "", 0, false, nullptr, true},
          {"Center", "", 0, false, nullptr, true},
          {"Span", "", 0, false, nullptr, true},
          {"Points", "", 0, false, nullptr, true},
          {"Sweep Type", "", 0, false, "bbSweepMode"},
          {"Power", "", 0, false, nullptr, true},
          {"Segment Table"},
          {"Trigger"},
          {"Meas Delay", "", 0, false, nullptr, true},
          {"Freq. Offset"}}},
        {"bbSweepMode",
         "Sweep Type",
         "bbStimulus",
         {{"Lin Freq", "", 0, true}, {"Log Freq", "", 1, true}, {"Segment", "", 2, true}, {"Power Sweep", "", 3, true}}},
    };
}

// Four views of the soft-key column side by side.
QImage RenderColumn(bool english)
{
    // Ten main keys of 50 pixels take 500 and leave 50 for the title button; the eleven stimulus
    // keys alone take the whole 550.
    constexpr int kHeight = 550; // the main page fits, the stimulus page pages
    SoftKeyColumn column(Pages(), kHeight);
    // Set on the window, the font passes down to the child widgets that set none of their own.
    column.window.setFont(QFont("Kavel Tahoma", 8));
    TLangModule lang;
    lang.UseEnglish = english;
    if (!english) {
        TResourceFile table("English");
        // The table has to be loaded before the captions are translated from it.
        lang.LoadTable(table);
        TranslateComponent(lang, &column.window);
    }
    // Value lines as the main window writes them.
    struct Value {
        const char* key;
        const char* english;
        const char* russian;
    };
    const Value values[] = {
        {"Start", "300 kHz", "300 кГц"},     {"Stop", "1.3 GHz", "1.3 ГГц"},
        {"Center", "650.15 MHz", "650.15 МГц"}, {"Span", "1.2997 GHz", "1.2997 ГГц"},
        {"Points", "201", "201"},            {"Power", "0 dBm", "0 дБм"},
        {"Meas Delay", "0 ms", "0 мс"},
    };
    TKavButtonBar* stimulus = column.Page("bbStimulus");
    // The captions are already translated here, so each English name goes through the same
    // translation before it is compared.
    for (const Value& v : values)
        for (TKavSpeedButton* key : stimulus->Buttons())
            if (key->GetCaption() == Translate(lang, v.key))
                key->SetSubCaption(english ? v.english : v.russian);
    column.Page("bbMain")->TopButton()->SetSubCaption("ZL2650");
    // Long Russian captions break into two lines rather than lose letters.
    for (const char* name : {"bbStimulus", "bbSweepMode"})
        for (TKavSpeedButton* key : column.Page(name)->Buttons())
            key->SetWordWrap(true);
    column.Page("bbSweepMode")->CheckButtonByTag(0);
    stimulus->GetButton(9)->SetEnabled(false); // Meas Delay

    column.ShowActive();
    // Four columns of 115 pixels and three gaps of 8 make a width of 484; slot 1 begins at x =
    // 123.
    QImage out(4 * SoftKeyColumn::kKeyWidth + 3 * 8, kHeight, QImage::Format_RGB32);
    out.fill(QColor(60, 60, 60));
    QPainter painter(&out);
    auto snap = [&](int slot) {
        // Lets pending events run first, so that the picture shows the state just set.
        QApplication::processEvents();
        painter.drawImage(slot * (SoftKeyColumn::kKeyWidth + 8), 0, column.column->grab().toImage());
    };

    column.Page("bbMain")->SetTopmost(true);
    column.Page("bbMain")->GetButton(0)->SetSelected(true);
    snap(0);

    // Start selected with its editor open.
    auto* start = dynamic_cast<TKavEditButton*>(stimulus->GetButton(0));
    double startValue = 0.3;
    // Reads startValue by reference, so the variable has to live as long as the editor may ask for
    // it.
    start->OnGetValue = [&] { return startValue; };
    start->OnIncrement = [](double& v, int n) { v += n; };
    start->UseSufficses = false;
    start->Execute();
    snap(1);
    // The editor must be gone before the next picture of the same page.
    start->Editor()->Close(false);

    // Scrolled down, "Sweep Type" selected.
    stimulus->GetButton(5)->SetSelected(true);
    stimulus->DownNavigationClick();
    snap(2);

    column.Page("bbSweepMode")->SetTopmost(true);
    // "Log Freq" is selected while "Lin Freq", tag 0, is checked, so one picture shows both marks
    // on different keys.
    column.Page("bbSweepMode")->GetButton(1)->SetSelected(true);
    snap(3);
    return out;
}

TEST(SoftKeyRenderTest, RendersPagesInBothLanguagesForInspection)
{
    const char* folder = std::getenv("ZL2650_TEST_OUTPUT");
    // Without a folder the test is skipped, not failed.
    if (!folder)
        GTEST_SKIP() << "ZL2650_TEST_OUTPUT is not set";
    test::EnsureQApplication();
    QtFontInstaller fonts;
    // RenderColumn() asks for this font by its family name, so it is installed before the first
    // picture and removed after the last.
    fonts.InstallFont("KavelTahoma", "Kavel Tahoma");
    for (bool english : {true, false}) {
        const QImage image = RenderColumn(english);
        const QString name = QString(folder) + (english ? "/soft-keys-english.png" : "/soft-keys-russian.png");
        // QImage::save() does not create folders, so a path that does not exist fails here.
        EXPECT_TRUE(image.save(name));
    }
    fonts.RemoveFont("KavelTahoma", "Kavel Tahoma");
}

} // namespace
} // namespace zl
