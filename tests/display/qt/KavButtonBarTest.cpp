#include "display/LangModule.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavButton.h"
#include "display/qt/KavSpeedButton.h"
#include "display/qt/TranslateComponent.h"
#include "platform/ResourceFile.h"
#include "tests/display/qt/SoftKeyColumn.h"
#include "tests/support/QtPrint.h"
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl {
namespace {

using test::KeyDecl;
using test::PageDecl;
using test::SoftKeyColumn;

// Part of the stimulus branch of the soft-key tree.
std::vector<PageDecl> StimulusPages()
{
    return {
        {"bbMain", "Main Menu", nullptr, {{"Stimulus", "", 0, false, "bbStimulus"}, {"Response"}, {"Display"}}},
        {"bbStimulus",
         "Stimulus",
         "bbMain",
         {{"Start", "300 kHz"},
          {"Stop", "1.3 GHz"},
          {"Center"},
          {"Span"},
          {"Points", "201"},
          {"Sweep Type", "", 0, false, "bbSweepMode"},
          {"Power", "", 0, false, "bbPower"},
          {"Meas Delay", "0 ms"}}},
        {"bbSweepMode",
         "Sweep Type",
         "bbStimulus",
         {{"Lin Freq", "", 0, true}, {"Log Freq", "", 1, true}, {"Segment", "", 2, true}, {"Power Sweep", "", 3, true}}},
        {"bbPower", "Power", "bbStimulus", {{"Power", "0 dBm"}, {"Power Slope"}}},
    };
}

struct KavButtonBarTest : testing::Test {
    void SetUp() override { test::EnsureQApplication(); }
};

// Which keys of a page show, by index.
std::vector<int> ShownKeys(const TKavButtonBar* page)
{
    std::vector<int> shown;
    for (int i = 0; i < page->GetButtonCount(); ++i)
        if (page->GetButton(i)->isVisible())
            shown.push_back(i);
    return shown;
}

TEST_F(KavButtonBarTest, EightKeysAtTwoHeightsPageAndScroll)
{
    SoftKeyColumn column(StimulusPages(), 455);
    TKavButtonBar* page = column.Page("bbStimulus");
    page->SetTopmost(true);
    column.window.show();
    QApplication::processEvents();

    ASSERT_EQ(page->GetButtonCount(), 8);
    EXPECT_EQ(page->GetPageSize(), 8);
    EXPECT_FALSE(page->UpButton()->isVisible());
    EXPECT_FALSE(page->DownButton()->isVisible());
    EXPECT_EQ(ShownKeys(page), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(page->TopButton()->geometry(), QRect(0, 0, 115, 50));
    EXPECT_EQ(page->GetButton(7)->geometry(), QRect(0, 400, 115, 50));

    column.SetHeight(400);
    EXPECT_EQ(page->GetPageSize(), 6);
    EXPECT_EQ(page->GetFirst(), 0);
    EXPECT_FALSE(page->UpButton()->isVisible());
    ASSERT_TRUE(page->DownButton()->isVisible());
    EXPECT_EQ(page->DownButton()->geometry(), QRect(0, 350, 115, 50));
    EXPECT_EQ(ShownKeys(page), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(page->GetButtonAtPos(6), page->GetButton(5));
    EXPECT_EQ(page->GetButtonAtPos(7), page->DownButton());
    EXPECT_EQ(page->GetButtonAtPos(8), nullptr);
    // No separators at the edges of the shown part.
    EXPECT_EQ(page->GetButton(0)->GetBreakHide(), TBreakType::btTop);
    EXPECT_EQ(page->GetButton(5)->GetBreakHide(), TBreakType::btBottom);

    QTest::mouseClick(page->DownButton(), Qt::LeftButton);
    EXPECT_EQ(page->GetFirst(), 2);
    EXPECT_TRUE(page->UpButton()->isVisible());
    EXPECT_FALSE(page->DownButton()->isVisible());
    EXPECT_EQ(page->UpButton()->geometry(), QRect(0, 50, 115, 50));
    EXPECT_EQ(ShownKeys(page), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(page->GetButton(2)->y(), 100);
    EXPECT_EQ(page->GetButtonAtPos(1), page->UpButton());
    EXPECT_EQ(page->GetButtonAtPos(2), page->GetButton(2));

    // At the end the down key is gone; the up key scrolls back.
    QTest::mouseClick(page->UpButton(), Qt::LeftButton);
    EXPECT_EQ(page->GetFirst(), 0);
    EXPECT_EQ(ShownKeys(page), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Scrolling selects nothing.
    EXPECT_EQ(page->GetSelectedNumber(), -1);

    // Without the bottom keys everything fits again.
    page->RemoveLastButton();
    EXPECT_EQ(page->GetButtonCount(), 7);
    EXPECT_FALSE(page->DownButton()->isVisible());
    EXPECT_EQ(ShownKeys(page), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(KavButtonBarTest, KeyboardNavigation)
{
    SoftKeyColumn column(StimulusPages(), 400);
    ASSERT_TRUE(column.ShowActive());
    TKavButtonBar* page = column.Page("bbStimulus");
    page->SetTopmost(true);
    TKavButton* title = page->TopButton();
    EXPECT_TRUE(title->hasFocus());

    std::vector<std::string> clicked;
    for (TKavSpeedButton* key : page->Buttons())
        key->OnClick = [&](TKavSpeedButton* sender) { clicked.push_back(sender->GetCaption().toStdString()); };

    QTest::keyClick(title, Qt::Key_Down); // nothing selected yet: the first key
    EXPECT_EQ(page->GetSelectedNumber(), 0);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(title, Qt::Key_Down);
    EXPECT_EQ(page->GetSelectedNumber(), 5);
    EXPECT_EQ(page->GetFirst(), 0);
    QTest::keyClick(title, Qt::Key_Down); // the 7th key scrolls into view
    EXPECT_EQ(page->GetSelectedNumber(), 6);
    EXPECT_EQ(page->GetFirst(), 2);
    EXPECT_EQ(ShownKeys(page), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(page->GetButton(6)->GetSelected());
    EXPECT_FALSE(page->GetButton(5)->GetSelected());

    QTest::keyClick(title, Qt::Key_PageDown);
    EXPECT_EQ(page->GetSelectedNumber(), 7); // held to the last key
    QTest::keyClick(title, Qt::Key_PageUp);
    EXPECT_EQ(page->GetSelectedNumber(), 1);
    EXPECT_EQ(page->GetFirst(), 0);

    QTest::keyClick(title, Qt::Key_Return);
    QTest::keyClick(title, Qt::Key_Space);
    page->GetButton(1)->SetEnabled(false);
    QTest::keyClick(title, Qt::Key_Return); // a disabled key does not click
    EXPECT_EQ(clicked, (std::vector<std::string>{"Stop", "Stop"}));

    QTest::keyClick(title, Qt::Key_Right); // "Stop" opens no page
    EXPECT_TRUE(page->GetTopmost());

    // "Sweep Type" leads to its page; Escape comes back, Tab goes home.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(title, Qt::Key_Down);
    ASSERT_EQ(page->GetSelectedNumber(), 5);
    QTest::keyClick(title, Qt::Key_Right);
    TKavButtonBar* sweep = column.Page("bbSweepMode");
    EXPECT_TRUE(sweep->GetTopmost());
    EXPECT_FALSE(page->GetTopmost());
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(sweep->TopButton()->hasFocus());

    QTest::keyClick(sweep->TopButton(), Qt::Key_Escape);
    EXPECT_TRUE(page->GetTopmost());
    EXPECT_TRUE(title->hasFocus());
    QTest::keyClick(title, Qt::Key_Tab); // Tab goes home instead of moving the focus
    TKavButtonBar* root = column.Page("bbMain");
    EXPECT_TRUE(root->GetTopmost());
    EXPECT_TRUE(root->TopButton()->hasFocus());
    QTest::keyClick(root->TopButton(), Qt::Key_Escape); // the root has no parent
    EXPECT_TRUE(root->GetTopmost());
}

// A page out of sight never takes the keyboard from the page shown: not
// when a new height moves its selection into its shown part (a larger
// font does that to every page), nor when one of its keys is selected.
TEST_F(KavButtonBarTest, AHiddenPageLeavesTheKeyboardToThePageShown)
{
    SoftKeyColumn column(StimulusPages(), 400);
    ASSERT_TRUE(column.ShowActive());
    TKavButtonBar* stimulus = column.Page("bbStimulus");
    stimulus->SetTopmost(true);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(stimulus->TopButton(), Qt::Key_Down);
    ASSERT_EQ(stimulus->GetSelectedNumber(), 5);
    ASSERT_EQ(stimulus->GetFirst(), 0);
    QTest::keyClick(stimulus->TopButton(), Qt::Key_Escape);
    TKavButtonBar* root = column.Page("bbMain");
    ASSERT_TRUE(root->TopButton()->hasFocus());

    column.SetHeight(250);
    stimulus->Resize(); // as the main window lays out every page for a new font
    EXPECT_EQ(stimulus->GetSelectedNumber(), 2); // the selection moved into the shown part
    EXPECT_TRUE(root->TopButton()->hasFocus());
    stimulus->SelectButton(stimulus->GetButton(0));
    EXPECT_TRUE(root->TopButton()->hasFocus());
    QTest::keyClick(root->TopButton(), Qt::Key_Down);
    EXPECT_EQ(root->GetSelectedNumber(), 0);
}

TEST_F(KavButtonBarTest, MouseOnKeysAndTitle)
{
    SoftKeyColumn column(StimulusPages(), 455);
    ASSERT_TRUE(column.ShowActive());
    TKavButtonBar* page = column.Page("bbStimulus");
    page->SetTopmost(true);
    TKavSpeedButton* stop = column.Key("bbStimulus", "Stop");
    int clicks = 0;
    stop->OnClick = [&](TKavSpeedButton*) { ++clicks; };

    QTest::mousePress(stop, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_TRUE(stop->GetSelected()); // selected on the press
    EXPECT_TRUE(stop->Pressed());
    EXPECT_TRUE(page->TopButton()->hasFocus());
    QTest::mouseRelease(stop, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(stop->Pressed());

    QTest::mousePress(stop, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseRelease(stop, Qt::LeftButton, {}, QPoint(50, 80)); // let go outside
    EXPECT_EQ(clicks, 1);

    stop->SetEnabled(false);
    QTest::mouseClick(column.Key("bbStimulus", "Start"), Qt::LeftButton);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(column.Key("bbStimulus", "Start")->GetSelected());

    // A key with a link opens its page; the title key leads back.
    QTest::mouseClick(column.Key("bbStimulus", "Power"), Qt::LeftButton);
    TKavButtonBar* power = column.Page("bbPower");
    ASSERT_TRUE(power->GetTopmost());
    QTest::mouseClick(power->TopButton(), Qt::LeftButton);
    EXPECT_TRUE(page->GetTopmost());
    // The root's title key has nowhere to go.
    column.Page("bbMain")->SetTopmost(true);
    QTest::mouseClick(column.Page("bbMain")->TopButton(), Qt::LeftButton);
    EXPECT_TRUE(column.Page("bbMain")->GetTopmost());
}

TEST_F(KavButtonBarTest, ShowingAPageHidesTheOthersAndExecutePressesKeys)
{
    SoftKeyColumn column(StimulusPages(), 455);
    column.window.show();
    std::vector<std::string> events;
    for (const char* name : {"bbMain", "bbStimulus", "bbSweepMode"}) {
        column.Page(name)->OnShow = [&events, name](TKavButtonBar*) { events.push_back(std::string("show ") + name); };
        column.Page(name)->OnHide = [&events, name](TKavButtonBar*) { events.push_back(std::string("hide ") + name); };
    }
    column.Page("bbMain")->SetTopmost(true);
    column.Page("bbMain")->SetTopmost(true); // unchanged: nothing
    column.Key("bbMain", "Stimulus")->Click();
    EXPECT_EQ(events, (std::vector<std::string>{"show bbMain", "hide bbMain", "show bbStimulus"}));
    EXPECT_FALSE(column.Page("bbMain")->isVisible());

    // A menu pressing a key on a hidden page: the page comes up, the key is selected and clicked.
    int clicks = 0;
    TKavSpeedButton* log = column.Key("bbSweepMode", "Log Freq");
    log->OnClick = [&](TKavSpeedButton*) { ++clicks; };
    events.clear();
    log->Execute();
    EXPECT_EQ(events, (std::vector<std::string>{"hide bbStimulus", "show bbSweepMode"}));
    EXPECT_TRUE(log->GetSelected());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log->GetOrdinal(), 1);

    column.Page("bbSweepMode")->GoHome();
    EXPECT_TRUE(column.Page("bbMain")->GetTopmost());
}

TEST_F(KavButtonBarTest, RadioMarkingByTagExportsTheChoice)
{
    SoftKeyColumn column(StimulusPages(), 455);
    TKavButtonBar* sweep = column.Page("bbSweepMode");
    TKavSpeedButton* sweepKey = column.Key("bbStimulus", "Sweep Type");

    ASSERT_TRUE(sweep->CheckButtonByTag(1));
    EXPECT_TRUE(column.Key("bbSweepMode", "Log Freq")->GetChecked());
    EXPECT_EQ(sweep->TopButton()->GetSubCaption(), "Log Freq");
    EXPECT_EQ(sweepKey->GetSubCaption(), "Log Freq");

    ASSERT_TRUE(sweep->CheckButtonByTag(3));
    EXPECT_FALSE(column.Key("bbSweepMode", "Log Freq")->GetChecked());
    EXPECT_EQ(sweep->TopButton()->GetSubCaption(), "Power Sweep");
    EXPECT_EQ(sweepKey->GetSubCaption(), "Power Sweep");

    // A tag no key carries checks nothing.
    EXPECT_EQ(sweep->GetButtonByTag(9), nullptr);
    EXPECT_FALSE(sweep->CheckButtonByTag(9));
    EXPECT_TRUE(column.Key("bbSweepMode", "Power Sweep")->GetChecked());

    // A value line joins the caption; a short sub-caption replaces both.
    TKavSpeedButton* power = column.Key("bbSweepMode", "Power Sweep");
    power->SetSubCaption("0 dBm");
    EXPECT_EQ(sweepKey->GetSubCaption(), "Power Sweep 0 dBm");
    power->SetShortSubCaption("Pwr");
    EXPECT_EQ(sweepKey->GetSubCaption(), "Pwr");
    EXPECT_EQ(sweepKey->GetShortSubCaption(), "Pwr");

    // A change of an unchecked key keeps the checked key's choice on show.
    column.Key("bbSweepMode", "Segment")->SetSubCaption("3 segments");
    EXPECT_EQ(sweep->TopButton()->GetSubCaption(), "Pwr");
    EXPECT_EQ(sweepKey->GetSubCaption(), "Pwr");

    // Unchecking the last checked key empties the choice.
    power->SetChecked(false);
    EXPECT_EQ(sweep->TopButton()->GetSubCaption(), "");
    EXPECT_EQ(sweepKey->GetSubCaption(), "");

    // Without export the texts stay.
    column.Key("bbSweepMode", "Lin Freq")->SetExportSubCaption(false);
    sweep->CheckButtonByTag(0);
    EXPECT_EQ(sweep->TopButton()->GetSubCaption(), "");
}

TEST_F(KavButtonBarTest, LastKeyOfATagAndChoicesThatClimbTheTree)
{
    // Format page whose "Smith" radio key leads to the Smith variants.
    SoftKeyColumn column(
        {
            {"bbResponse", "Response", nullptr, {{"Format", "", 0, false, "bbFormat"}}},
            {"bbFormat",
             "Format",
             "bbResponse",
             {{"Log Mag", "", 0, true}, {"Phase", "", 3, true}, {"Smith", "", -1, true, "bbSmith"}}},
            {"bbSmith",
             "Smith",
             "bbFormat",
             {{"Log / Phase", "", 9, true}, {"Lin / Phase", "", 8, true}, {"Real / Imag", "", 10, true}}},
            {"bbTwins", "Twins", nullptr, {{"Upper"}, {"Lower"}}},
        },
        455);
    EXPECT_EQ(column.Page("bbTwins")->GetButtonByTag(0), column.Key("bbTwins", "Lower"));

    TKavSpeedButton* smith = column.Key("bbFormat", "Smith");
    TKavSpeedButton* format = column.Key("bbResponse", "Format");
    column.Key("bbSmith", "Log / Phase")->SetShortSubCaption("Smith (Log)");
    column.Page("bbFormat")->CheckButtonByTag(0);
    EXPECT_EQ(format->GetSubCaption(), "Log Mag");

    ASSERT_TRUE(column.Page("bbSmith")->CheckButtonByTag(9));
    EXPECT_EQ(smith->GetSubCaption(), "Log / Phase");
    EXPECT_EQ(smith->GetShortSubCaption(), "Smith (Log)");
    EXPECT_TRUE(smith->GetChecked()); // the parent radio key follows
    EXPECT_FALSE(column.Key("bbFormat", "Log Mag")->GetChecked());
    EXPECT_EQ(column.Page("bbFormat")->TopButton()->GetSubCaption(), "Smith (Log)");
    EXPECT_EQ(format->GetSubCaption(), "Smith (Log)");

    // Another format unchecks the Smith key and with it the Smith variants.
    column.Page("bbFormat")->CheckButtonByTag(3);
    EXPECT_FALSE(smith->GetChecked());
    EXPECT_FALSE(column.Key("bbSmith", "Log / Phase")->GetChecked());
    EXPECT_EQ(column.Page("bbSmith")->TopButton()->GetSubCaption(), "");
    EXPECT_EQ(smith->GetSubCaption(), "");
    EXPECT_EQ(format->GetSubCaption(), "Phase");
}

TEST_F(KavButtonBarTest, TranslatingTheFormReachesEveryKeyText)
{
    SoftKeyColumn column(StimulusPages(), 455);
    column.Key("bbStimulus", "Power")->setToolTip("Power");
    column.Key("bbSweepMode", "Log Freq")->SetShortSubCaption("Segment");
    column.Page("bbSweepMode")->CheckButtonByTag(1);
    TLangModule lang;
    lang.UseEnglish = false;
    TResourceFile table("English");
    lang.LoadTable(table);
    TranslateComponent(lang, &column.window);

    EXPECT_EQ(column.Page("bbStimulus")->TopButton()->GetCaption(), "Стимул");
    EXPECT_NE(column.Key("bbStimulus", "Начало"), nullptr);
    EXPECT_EQ(column.Key("bbStimulus", "Мощность")->toolTip(), "Мощность");
    EXPECT_EQ(column.Key("bbSweepMode", "Лог. частота")->GetShortSubCaption(), "Сегмент");
    // The exported choice follows the translated texts.
    EXPECT_EQ(column.Page("bbSweepMode")->TopButton()->GetSubCaption(), "Лог. частота");
    EXPECT_EQ(column.Key("bbStimulus", "Тип развертки")->GetSubCaption(), "Лог. частота");
    // What a screen reader reads follows every text change, the title key's too.
    EXPECT_EQ(column.Page("bbStimulus")->TopButton()->accessibleName(), "Стимул");
    EXPECT_EQ(column.Page("bbSweepMode")->TopButton()->accessibleDescription(), "Лог. частота");
    EXPECT_EQ(column.Key("bbStimulus", "Тип развертки")->accessibleName(), "Тип развертки");
    EXPECT_EQ(column.Key("bbStimulus", "Тип развертки")->accessibleDescription(), "Лог. частота");
}

} // namespace
} // namespace zl
