#include "display/LangModule.h"
#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavEditButton.h"
#include "display/qt/TranslateComponent.h"
#include "model/Range.h"
#include "platform/ResourceFile.h"
#include "tests/support/QtPrint.h"
#include "tests/support/QtTestApp.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/MainMenuTable.h"
#include "ui/keys/SoftKeyTable.h"
#include "ui/keys/StimulusKeys.h"
#include "ui/keys/qt/MainMenuBar.h"
#include "ui/keys/qt/QtSoftKeyView.h"
#include "ui/keys/qt/SoftKeyPages.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <set>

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

// A bandwidth no key carries (from the bus or a state) checks no key and
// is told as it is on the way to its page; a recalled adjustment period
// past the keys shows the period it runs with.
TEST_F(SoftKeyWindowTest, ABandwidthOrPeriodNoKeyCarriesIsShownAsItRuns)
{
    w->Key("bt300Hz")->Execute();
    EXPECT_EQ(w->range->Params().CommonIFBW, 300);
    EXPECT_EQ(w->Top(), w->Page("bbResponse"));
    EXPECT_TRUE(w->Key("bt300Hz")->GetChecked());
    EXPECT_EQ(w->Sub("btIFBW"), "300 Hz");

    w->range->SetIFBandwidth(5000);
    EXPECT_EQ(w->range->Params().CommonIFBW, 5000);
    for (const char* key : {"bt30kHz", "bt10kHz", "bt3kHz", "bt1kHz", "bt300Hz", "bt100Hz", "bt30Hz", "bt10Hz"})
        EXPECT_FALSE(w->Key(key)->GetChecked()) << key;
    EXPECT_EQ(w->Sub("btIFBW"), "5 kHz");
    EXPECT_EQ(w->Page("bbIFBW")->TopButton()->GetSubCaption(), "5 kHz");
    w->range->SetIFBandwidth(1000);
    EXPECT_TRUE(w->Key("bt1kHz")->GetChecked());
    EXPECT_EQ(w->Sub("btIFBW"), "1 kHz");

    w->range->SetFOMState(true); // the period is kept only in the frequency offset mode
    w->range->SetFOMAdjPeriod(3);
    ASSERT_TRUE(w->Key("btFOMAdjPeriod100s")->GetChecked());
    w->range->SetFOMAdjPeriod(9);
    EXPECT_TRUE(w->Key("btFOMAdjPeriod10s")->GetChecked());
    EXPECT_FALSE(w->Key("btFOMAdjPeriod100s")->GetChecked());
    EXPECT_EQ(w->range->Params().FOMAdjPeriod, 9); // kept as it came
}

// A setting no key offers (a state's sweep over the calibration grid) is
// shown as no choice: no key of its page checked, no text on the way to it.
TEST_F(SoftKeyWindowTest, ASettingNoKeyOffersLeavesItsPageWithoutAChoice)
{
    w->range->SetSweepType(kSweepLog);
    ASSERT_TRUE(w->Key("btLog")->GetChecked());
    ASSERT_EQ(w->Sub("btSweepMode"), "Log Freq");
    w->range->SetSweepType(kSweepCalGrid);
    for (const char* key : {"btLin", "btLog", "btSeg", "btPowerSweep"})
        EXPECT_FALSE(w->Key(key)->GetChecked()) << key;
    EXPECT_EQ(w->Sub("btSweepMode"), "");
    EXPECT_EQ(w->Page("bbSweepMode")->TopButton()->GetSubCaption(), "");
    w->range->SetSweepType(kSweepLin);
    EXPECT_TRUE(w->Key("btLin")->GetChecked());
    EXPECT_EQ(w->Sub("btSweepMode"), "Lin Freq");

    // The view alone: keys of other kinds and other pages stay as they are.
    w->view.CheckKeyAt("bbTriggerSource", 1);
    w->view.CheckNoKey("bbTriggerSource");
    w->view.CheckNoKey("bbNoSuchPage");
    EXPECT_FALSE(w->Key("btExternal")->GetChecked());
    EXPECT_EQ(w->Sub("btTriggerSource"), "");
    EXPECT_TRUE(w->Key("btLin")->GetChecked());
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

// Channel > Allocate Channels: the six keys show pictures, and their value
// lines ("x2", "x3") repeat; assistive tools read each as its own name and
// arrangement, in the interface's language.
TEST_F(SoftKeyWindowTest, EachLayoutKeyReadsAsItsOwnNameAndArrangement)
{
    const struct {
        const char* english;
        const char* englishArrangement;
        const char* russian;
        const char* russianArrangement;
    } layouts[] = {
        {"1 channel", "Channel 1 fills the graph area", "1 канал", "Канал 1 занимает всю область графиков"},
        {"2 channels, one above the other", "Channel 1 in the top half, channel 2 in the bottom half",
         "2 канала, один над другим", "Канал 1 в верхней половине, канал 2 в нижней"},
        {"2 channels, side by side", "Channel 1 in the left half, channel 2 in the right half",
         "2 канала, рядом", "Канал 1 в левой половине, канал 2 в правой"},
        {"3 channels, one above two", "Channel 1 across the top half, channels 2 and 3 side by side below it",
         "3 канала, один над двумя", "Канал 1 во всю ширину верхней половины, каналы 2 и 3 рядом под ним"},
        {"3 channels, one beside two",
         "Channel 1 down the left half, channels 2 and 3 one above the other at its right",
         "3 канала, один рядом с двумя",
         "Канал 1 во всю высоту левой половины, каналы 2 и 3 один над другим справа от него"},
        {"4 channels, two by two", "Channels 1 and 2 in the top half, channels 3 and 4 in the bottom half",
         "4 канала, два на два", "Каналы 1 и 2 в верхней половине, каналы 3 и 4 в нижней"},
    };
    TLangModule russian;
    russian.UseEnglish = false;
    TResourceFile table("English");
    russian.LoadTable(table);
    for (const bool inRussian : {false, true}) {
        SCOPED_TRACE(inRussian ? "Russian" : "English");
        if (inRussian)
            TranslateComponent(russian, &w->window);
        std::set<QString> names, descriptions;
        for (int i = 0; i < 6; ++i) {
            const std::string name = "btChannelLayout" + std::to_string(i + 1);
            SCOPED_TRACE(name);
            TKavSpeedButton* key = w->Key(name.c_str());
            ASSERT_NE(key, nullptr);
            const QString expectedName = QString::fromUtf8(inRussian ? layouts[i].russian : layouts[i].english);
            const QString expectedDescription =
                QString::fromUtf8(inRussian ? layouts[i].russianArrangement : layouts[i].englishArrangement);
            EXPECT_EQ(key->accessibleName(), expectedName);
            EXPECT_EQ(key->accessibleDescription(), expectedDescription);
            // As the accessibility bridge hands them on.
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(key);
            ASSERT_NE(spoken, nullptr);
            EXPECT_EQ(spoken->text(QAccessible::Name), expectedName);
            EXPECT_EQ(spoken->text(QAccessible::Description), expectedDescription);
            names.insert(spoken->text(QAccessible::Name));
            descriptions.insert(spoken->text(QAccessible::Description));
            // The key still shows its picture and short value line.
            EXPECT_TRUE(key->GetCaption().isEmpty());
            EXPECT_EQ(key->GetSubCaption(), QString("x%1").arg((i + 3) / 2));
        }
        EXPECT_EQ(names.size(), 6u);
        EXPECT_EQ(descriptions.size(), 6u);
    }
}

} // namespace
} // namespace zl
