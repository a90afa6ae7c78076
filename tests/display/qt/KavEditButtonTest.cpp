/*
 * Drives value keys and a text key on a soft-key page through mouse, keyboard and menu calls,
 * checking when the in-place editor opens, applies its input and closes. The fixture builds a
 * one-page column and binds two keys to plain doubles through their callbacks. Each write lands in
 * a per-key list, so a test sees how often a value was applied as well as the last result. Focus
 * carries much of the behaviour: an open editor applies its text when a press elsewhere takes the
 * focus away.
 */
#include "display/LangModule.h"
#include "display/qt/KavEditButton.h"
#include "display/qt/LbSpeedButton.h"
#include "tests/display/qt/SoftKeyColumn.h"
#include "tests/support/QtPrint.h"
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace zl {
namespace {

using test::SoftKeyColumn;

// The stimulus page with two value keys bound to a fake start and stop.
struct KavEditButtonTest : testing::Test {
    void SetUp() override
    {
        // Qt allows no widget before a QApplication exists, so this comes ahead of building the
        // column.
        test::EnsureQApplication();
        saved = LangModule;
        // The global points at the fixture's own module for the whole life of the column; TearDown
        // undoes the two steps in reverse order.
        LangModule = &english;
        column = std::make_unique<SoftKeyColumn>(
            std::vector<test::PageDecl>{
                {"bbStimulus",
                 "Stimulus",
                 nullptr,
                 {{"Start", "10", 0, false, nullptr, true},
                  {"Stop", "1300", 0, false, nullptr, true},
                  {"Points", "201"},
                  {"Cal Kit Label", "Kit 1"}}},
            },
            455);
        page = column->Page("bbStimulus");
        start = column->ValueKey("bbStimulus", "Start");
        stop = column->ValueKey("bbStimulus", "Stop");
        points = column->Key("bbStimulus", "Points");
        Bind(start, startValue, startApplied);
        Bind(stop, stopValue, stopApplied);
        points->OnClick = [this](TKavSpeedButton*) { ++pointsClicks; };
        // Focus checks need an active window. A fatal failure here in SetUp keeps the test body
        // from running.
        ASSERT_TRUE(column->ShowActive());
        page->SetTopmost(true);
    }
    void TearDown() override
    {
        column.reset();
        LangModule = saved;
    }

    // The callbacks capture value and applied by reference, so both must outlive the key. The
    // fixture passes its own members and TearDown destroys the column before they go.
    static void Bind(TKavEditButton* key, double& value, std::vector<double>& applied)
    {
        key->UseSufficses = false;
        key->OnGetValue = [&value] { return value; };
        key->OnSetValue = [&value, &applied](double v) {
            applied.push_back(v);
            value = v;
        };
        // n is a signed step count added to the value: from 1300, a step of 1 gives 1301 and a
        // further 10 gives 1311.
        key->OnIncrement = [](double& v, int n) { v += n; };
    }

    TLangModule english;
    TLangModule* saved = nullptr;
    // Owns the window and its pages; the raw pointers below are valid only until TearDown resets
    // it.
    std::unique_ptr<SoftKeyColumn> column;
    TKavButtonBar* page = nullptr;
    TKavEditButton* start = nullptr;
    TKavEditButton* stop = nullptr;
    TKavSpeedButton* points = nullptr;
    // These match the value lines "10" and "1300" given to the keys in SetUp.
    double startValue = 10, stopValue = 1300;
    std::vector<double> startApplied, stopApplied;
    int pointsClicks = 0;
};

TEST_F(KavEditButtonTest, ClickOpensTheEditorOverTheValueLine)
{
    int clicks = 0;
    start->OnClick = [&](TKavSpeedButton*) { ++clicks; };
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    TInplacedEdit* editor = start->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->PreviousFocus(), page->TopButton());
    EXPECT_EQ(editor->text(), "10");
    // The value box grown by 2 pixels to the left and upwards, less the scroll button.
    const QRect box = start->ValueRect().translated(start->pos());
    // ValueRect is relative to the key, hence the shift by the key's position. Growing left by 2
    // adds 2 to the width and the scroll button takes 11: a box 95 wide leaves an editor of 86.
    EXPECT_EQ(editor->geometry(), QRect(box.x() - 2, box.y() - 2, box.width() + 2 - 11, box.height() + 2));
    ASSERT_NE(editor->ScrollButton(), nullptr);
    EXPECT_EQ(editor->ScrollButton()->geometry().right(), box.right());

    // Enter applies and gives the focus back to the title key.
    QTest::keyClicks(editor, "25");
    QTest::keyClick(editor, Qt::Key_Return);
    // The typed digits replace the opening "10" instead of joining it.
    EXPECT_EQ(startApplied, (std::vector<double>{25}));
    EXPECT_EQ(start->Editor(), nullptr);
    EXPECT_TRUE(page->TopButton()->hasFocus());
}

TEST_F(KavEditButtonTest, ClickingTheKeyWhileItsEditorIsOpenOnlyCloses)
{
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_NE(start->Editor(), nullptr);
    QTest::keyClicks(start->Editor(), "25");

    // The press takes the focus (the editor applies and goes); the release opens nothing.
    QTest::mousePress(start, Qt::LeftButton);
    EXPECT_EQ(startApplied, (std::vector<double>{25}));
    EXPECT_EQ(start->Editor(), nullptr);
    // The flag lives only from press to release: the press sets it because it closed the editor,
    // and the release uses it up. Left set, it would swallow the next real click.
    EXPECT_TRUE(start->SkipClick());
    QTest::mouseRelease(start, Qt::LeftButton);
    EXPECT_EQ(start->Editor(), nullptr);
    EXPECT_FALSE(start->SkipClick());
    EXPECT_EQ(startApplied.size(), 1u);

    // The next click opens it again.
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_NE(start->Editor(), nullptr);
}

TEST_F(KavEditButtonTest, ClickingAnotherKeyAppliesAndPerformsThatKey)
{
    QTest::mouseClick(start, Qt::LeftButton);
    QTest::keyClicks(start->Editor(), "30");
    QTest::mouseClick(points, Qt::LeftButton);
    EXPECT_EQ(startApplied, (std::vector<double>{30}));
    EXPECT_EQ(start->Editor(), nullptr);
    EXPECT_EQ(pointsClicks, 1);
    EXPECT_TRUE(points->GetSelected());

    // Another value key opens its own editor in the same click.
    QTest::mouseClick(start, Qt::LeftButton);
    QTest::keyClicks(start->Editor(), "40");
    QTest::mouseClick(stop, Qt::LeftButton);
    // The list keeps the earlier 30, so exactly one write was added by the second edit.
    EXPECT_EQ(startApplied, (std::vector<double>{30, 40}));
    ASSERT_NE(stop->Editor(), nullptr);
    EXPECT_EQ(stop->Editor()->text(), "1300");
}

TEST_F(KavEditButtonTest, ExecuteFromTheMenu)
{
    // Takes the page down first, so that Execute has to bring it up itself.
    page->SetTopmost(false);
    start->Execute(); // closed: page up, key selected, editor open
    EXPECT_TRUE(page->GetTopmost());
    EXPECT_TRUE(start->GetSelected());
    ASSERT_NE(start->Editor(), nullptr);
    QTest::keyClicks(start->Editor(), "55");
    start->Execute(); // open: only closes with the value applied
    EXPECT_EQ(startApplied, (std::vector<double>{55}));
    EXPECT_EQ(start->Editor(), nullptr);

    start->SetEnabled(false);
    start->Execute();
    EXPECT_EQ(start->Editor(), nullptr);
}

TEST_F(KavEditButtonTest, KeyboardOpensStepsAndClosesTheEditor)
{
    QTest::keyClick(page->TopButton(), Qt::Key_Down);
    QTest::keyClick(page->TopButton(), Qt::Key_Down);
    ASSERT_TRUE(stop->GetSelected());
    QTest::keyClick(page->TopButton(), Qt::Key_Return);
    ASSERT_NE(stop->Editor(), nullptr);
    QTest::keyClick(stop->Editor(), Qt::Key_Up);
    QTest::keyClick(stop->Editor(), Qt::Key_PageUp);
    // Each step is applied at once, without Enter: Up adds 1, Page Up adds 10.
    EXPECT_EQ(stopApplied, (std::vector<double>{1301, 1311}));
    QTest::keyClick(stop->Editor(), Qt::Key_Escape);
    EXPECT_EQ(stop->Editor(), nullptr);
    // Escape adds no write of its own, but it does not take back the steps already applied; the
    // value stays 1311.
    EXPECT_EQ(stopApplied.size(), 2u);
    EXPECT_TRUE(page->TopButton()->hasFocus());

    // A key without a step callback: no scroll button, the step keys do nothing.
    stop->OnIncrement = nullptr;
    QTest::keyClick(page->TopButton(), Qt::Key_Return);
    ASSERT_NE(stop->Editor(), nullptr);
    EXPECT_EQ(stop->Editor()->ScrollButton(), nullptr);
    QTest::keyClick(stop->Editor(), Qt::Key_Up);
    EXPECT_EQ(stop->Editor()->text(), "1311");
    EXPECT_EQ(stopApplied.size(), 2u);
}

TEST_F(KavEditButtonTest, APageResizeClosesTheEditorWithItsValue)
{
    QTest::mouseClick(stop, Qt::LeftButton);
    QTest::keyClicks(stop->Editor(), "900");
    // The height drops from 455 to 420, which lays the page out anew while the editor is open.
    column->SetHeight(420);
    EXPECT_EQ(stopApplied, (std::vector<double>{900}));
    EXPECT_EQ(stop->Editor(), nullptr);
}

TEST_F(KavEditButtonTest, TextKeyEditsItsValueLine)
{
    auto* label = new TKavTextButton(page);
    label->resize(115, 50);
    label->SetStyle(TKavButtonStyle::bsModern);
    label->SetCaption("Label");
    label->SetSubCaption("Kit 1");
    std::vector<std::string> texts;
    label->OnSetText = [&](const std::string& text) { texts.push_back(text); };
    // A child added to a page already on screen stays hidden until shown. Rebuilding the array
    // makes the page take in the new key, so this must follow the setup above and precede the
    // click.
    page->BuildButtonsArray();
    ASSERT_TRUE(label->isVisible());

    QTest::mouseClick(label, Qt::LeftButton);
    TInplacedEdit* editor = label->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Kit 1");
    const QRect box = label->ValueRect().translated(label->pos());
    // Unlike the value key's editor, this one starts exactly at the box and is 2 pixels smaller
    // each way: a box 95 wide gives 93.
    EXPECT_EQ(editor->geometry(), QRect(box.x(), box.y(), box.width() - 2, box.height() - 2));
    QTest::keyClicks(editor, "Open/Short kit");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(texts, (std::vector<std::string>{"Open/Short kit"}));
    EXPECT_EQ(label->GetSubCaption(), "Kit 1"); // the model writes the value line
}

} // namespace
} // namespace zl
