#include "display/LangModule.h"
#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavEditButton.h"
#include "display/qt/TranslateComponent.h"
#include "model/Range.h"
#include "platform/ResourceFile.h"
#include "tests/support/QtTestApp.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/MainMenuTable.h"
#include "ui/keys/SoftKeyTable.h"
#include "ui/keys/StimulusKeys.h"
#include "ui/keys/qt/MainMenuBar.h"
#include "ui/keys/qt/QtSoftKeyView.h"
#include "ui/keys/qt/SoftKeyPages.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace zl {
namespace {

constexpr int kColumnWidth = 120;
constexpr int kColumnHeight = 616;

// The whole key tree and the main menu in a window of their own, the
// stimulus family bound to one range.
struct KeyWindow : IKeyTargets {
    KeyWindow()
    {
        stimulus.Register(handlers);
        menuBar = new QMenuBar(&window);
        menuBar->setNativeMenuBar(false);
        column = new QWidget(&window);
        column->setGeometry(0, 30, kColumnWidth, kColumnHeight);
        pages = BuildSoftKeyPages(column, SoftKeyTable(), handlers, kColumnWidth);
        for (auto& [name, page] : pages.pages)
            page->setGeometry(0, 0, kColumnWidth, kColumnHeight);
        BuildMainMenu(menuBar, MainMenuTable(), pages, handlers);
        window.resize(kColumnWidth + 300, kColumnHeight + 30);
        range->OnChange = [this](TFObject*) { stimulus.UpdateStimulusButtons(); };
        stimulus.UpdateStimulusButtons();
        Page("bbMain")->SetTopmost(true);
    }

    TRange* ActiveRange() override { return range.get(); }
    TScanner* Scanner() override { return nullptr; }

    TKavButtonBar* Page(const char* name) const { return pages.Page(name); }
    TKavSpeedButton* Key(const char* name) const { return pages.Key(name); }
    QString Sub(const char* key) const { return Key(key)->GetSubCaption(); }
    QAction* Item(const char* name) const { return menuBar->findChild<QAction*>(name); }
    // The page on top of the column.
    TKavButtonBar* Top() const
    {
        for (auto& [name, page] : pages.pages)
            if (page->GetTopmost())
                return page;
        return nullptr;
    }
    bool ShowActive()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QWidget window;
    QMenuBar* menuBar = nullptr;
    QWidget* column = nullptr;
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    TKeyHandlers handlers;
    TSoftKeyPages pages;
    TQtSoftKeyView view{pages, &window};
    TStimulusKeys stimulus{*this, view};
};

struct SoftKeyWindowTest : testing::Test {
    void SetUp() override
    {
        test::EnsureQApplication();
        w = std::make_unique<KeyWindow>();
    }
    std::unique_ptr<KeyWindow> w;
};

TEST_F(SoftKeyWindowTest, TheColumnHoldsEveryPageAndKeyOfTheTable)
{
    const auto bars = w->column->findChildren<TKavButtonBar*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(bars.size(), 101);
    int plain = 0, numeric = 0, text = 0;
    for (TKavButtonBar* bar : bars)
        for (TKavSpeedButton* key : bar->Buttons()) {
            if (qobject_cast<TKavEditButton*>(key))
                ++numeric;
            else if (qobject_cast<TKavTextButton*>(key))
                ++text;
            else
                ++plain;
        }
    EXPECT_EQ(plain, 540);
    EXPECT_EQ(numeric, 75);
    EXPECT_EQ(text, 1);

    // Keys come as the form designs them: in order, linked, with their states.
    TKavButtonBar* trigger = w->Page("bbTrigger");
    ASSERT_EQ(trigger->GetButtonCount(), 4);
    EXPECT_EQ(trigger->GetButton(3), w->Key("btTriggerSource"));
    EXPECT_EQ(w->Key("btTriggerSource")->GetLink(), w->Page("bbTriggerSource"));
    EXPECT_EQ(trigger->TopButton()->GetLink(), w->Page("bbStimulus"));
    EXPECT_FALSE(w->Key("btExternal")->GetEnabled());
    EXPECT_TRUE(w->Key("btActiveOnly")->GetChecked());
    EXPECT_EQ(w->Key("btStart")->objectName(), "btStart");
    EXPECT_EQ(w->Page("bbMain")->TopButton()->GetSubCaption(), "Kavel-ZL2650");
    EXPECT_EQ(w->Page("bbFreqOffsetPort2")->TopButton()->GetSubCaption(), "Port 2");
}

TEST_F(SoftKeyWindowTest, KeysTitleKeysAndMenuItemsNavigateTheTree)
{
    ASSERT_TRUE(w->ShowActive()); // title keys act only while shown
    ASSERT_EQ(w->Top(), w->Page("bbMain"));
    w->Key("btMeasure")->Click();
    EXPECT_EQ(w->Top(), w->Page("bbStimulus"));
    EXPECT_FALSE(w->Page("bbMain")->GetTopmost());
    w->Page("bbStimulus")->TopButton()->Click();
    EXPECT_EQ(w->Top(), w->Page("bbMain"));
    w->Page("bbMain")->TopButton()->Click(); // the root has no parent
    EXPECT_EQ(w->Top(), w->Page("bbMain"));

    // A menu item shows a page deep in the tree; its title key goes to the parent.
    w->Item("miSweepMode")->trigger();
    EXPECT_EQ(w->Top(), w->Page("bbSweepMode"));
    w->Top()->TopButton()->Click();
    EXPECT_EQ(w->Top(), w->Page("bbStimulus"));

    // A menu item that presses a value key brings its page up and opens its editor.
    w->Key("btMarkers")->Click();
    w->Item("miPoints")->trigger();
    EXPECT_EQ(w->Top(), w->Page("bbStimulus"));
    EXPECT_NE(qobject_cast<TKavEditButton*>(w->Key("btPoints"))->Editor(), nullptr);

    // Some items only show their page while its key is enabled.
    w->Key("btActiveMarker")->SetEnabled(false);
    w->Item("miActiveMarker")->trigger();
    EXPECT_EQ(w->Top(), w->Page("bbStimulus"));
    w->Key("btActiveMarker")->SetEnabled(true);
    w->Item("miActiveMarker")->trigger();
    EXPECT_EQ(w->Top(), w->Page("bbActiveMarker"));
}

TEST_F(SoftKeyWindowTest, MenuCheckMarksMoveOnlyWithTheModel)
{
    QAction* autosave = w->Item("miAutosave");
    ASSERT_TRUE(autosave->isCheckable());
    autosave->trigger();
    EXPECT_FALSE(autosave->isChecked());
    w->view.SetMenuChecked("miAutosave", true);
    EXPECT_TRUE(autosave->isChecked());
    EXPECT_FALSE(w->Item("miDataMath")->isEnabled());
}

TEST_F(SoftKeyWindowTest, StimulusKeysChangeTheRangeAndTheirValueLinesFollow)
{
    ASSERT_TRUE(w->ShowActive());
    EXPECT_EQ(w->Sub("btStart"), "300 kHz");
    EXPECT_EQ(w->Sub("btStop"), "1.3 GHz");

    auto* start = qobject_cast<TKavEditButton*>(w->Key("btStart"));
    start->Execute();
    ASSERT_NE(start->Editor(), nullptr);
    EXPECT_EQ(start->Editor()->text(), "0.3");
    QTest::keyClick(start->Editor(), Qt::Key_Up);
    QTest::keyClick(start->Editor(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(w->range->Params().MinFrequency, 0.31);
    EXPECT_EQ(w->Sub("btStart"), "310 kHz");

    auto* points = qobject_cast<TKavEditButton*>(w->Key("btPoints"));
    points->Execute();
    QTest::keyClicks(points->Editor(), "51");
    QTest::keyClick(points->Editor(), Qt::Key_Return);
    EXPECT_EQ(w->range->Params().NPoints, 51);
    EXPECT_EQ(w->Sub("btPoints"), "51");

    // A sweep-type key: set, back to the parent, the choice shown on the key that leads there.
    w->Key("btLog")->Execute();
    EXPECT_EQ(w->range->Params().SweepMode, kSweepLog);
    EXPECT_EQ(w->Top(), w->Page("bbStimulus"));
    EXPECT_TRUE(w->Key("btLog")->GetChecked());
    EXPECT_EQ(w->Sub("btSweepMode"), "Log Freq");
    EXPECT_EQ(w->Page("bbSweepMode")->TopButton()->GetSubCaption(), "Log Freq");

    // A change from elsewhere (automation, a state file) reaches the keys without their page.
    w->range->SetSweepType(kSweepPow);
    EXPECT_TRUE(w->Key("btPowerSweep")->GetChecked());
    EXPECT_FALSE(w->Key("btLog")->GetChecked());
    EXPECT_EQ(w->Sub("btSweepMode"), "Power Sweep");
    EXPECT_EQ(w->Sub("btStart"), "-55 dBm");
    EXPECT_FALSE(w->Key("btOutputPower")->GetEnabled());
}

TEST_F(SoftKeyWindowTest, ABandwidthNoKeyCarriesLeavesTheChoiceAlone)
{
    w->Key("bt300Hz")->Execute();
    EXPECT_EQ(w->range->Params().CommonIFBW, 300);
    EXPECT_EQ(w->Top(), w->Page("bbResponse"));
    EXPECT_TRUE(w->Key("bt300Hz")->GetChecked());
    EXPECT_EQ(w->Sub("btIFBW"), "300 Hz");

    w->range->SetIFBandwidth(5000);
    EXPECT_EQ(w->range->Params().CommonIFBW, 5000);
    EXPECT_TRUE(w->Key("bt300Hz")->GetChecked());
    EXPECT_EQ(w->Sub("btIFBW"), "300 Hz");
}

TEST_F(SoftKeyWindowTest, TheViewChecksByPositionAndIgnoresWhatIsNotThere)
{
    w->view.CheckKeyAt("bbTriggerSource", 1);
    EXPECT_TRUE(w->Key("btExternal")->GetChecked());
    EXPECT_EQ(w->Sub("btTriggerSource"), "External");
    w->view.CheckKeyAt("bbTriggerSource", 3);
    w->view.CheckKeyAt("bbTriggerSource", -1);
    w->view.CheckKeyByTag("bbNoSuchPage", 1);
    w->view.SetKeySubCaption("btNoSuchKey", "x");
    w->view.SetMenuEnabled("miNoSuchItem", false);
    w->view.SetLabelText("lbNoSuchCell", "x");
    EXPECT_TRUE(w->Key("btExternal")->GetChecked());
}

TEST_F(SoftKeyWindowTest, TheRussianInterfaceTranslatesKeysPagesAndMenus)
{
    TLangModule russian;
    russian.UseEnglish = false;
    TResourceFile table("English");
    russian.LoadTable(table);
    TranslateComponent(russian, &w->window);
    EXPECT_EQ(w->Key("btStart")->GetCaption().toStdString(), russian.Translate("Start"));
    EXPECT_EQ(w->Page("bbSweepMode")->TopButton()->GetCaption().toStdString(), russian.Translate("Sweep Type"));
    EXPECT_EQ(w->menuBar->findChild<QMenu*>("miStimulus")->title().toStdString(), " Стимул ");
    EXPECT_EQ(w->Item("miStart")->text().toStdString(), russian.Translate("Start"));
    EXPECT_NE(russian.Translate("Start"), "Start");
}

} // namespace
} // namespace zl
