/*
 * Drives the synthesizer settings dialog through its named controls and checks what reaches the
 * live synthesizer object, which messages are raised and how often the sweep is rebuilt. The
 * fixture installs a plan, a counting sweep control and a fake message service, then builds the
 * dialog over them. A test that changes the synthesizer directly calls LoadControls before it
 * types, since the controls hold a copy of the values. Tests about the interface language build a
 * dialog of their own inside the language scope.
 */
#include "acquisition/SweepControl.h"
#include "acquisition/SynthesizerZL2650.h"
#include "platform/FakeUiServices.h"
#include "tests/acquisition/StartupTables.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedLanguage.h"
#include "ui/qt/SynthesizerDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace zl {
namespace {

// Stands in for the sweep and counts rebuilds, which is how the tests tell an applied dialog from
// a cancelled or refused one.
class CountingSweep : public ISweepControl {
public:
    void StopSweep() override {}
    void RebuildAllRanges() override { ++rebuilds; }
    void StartSweep(int) override {}
    int rebuilds = 0;
};

// The dialog offscreen over the installed plan; clicks and keys as a user gives them.
class SynthesizerDialogTest : public ::testing::Test {
protected:
    // The dialog is a member and so is built before this body installs the counter.
    SynthesizerDialogTest() { SweepControl = &sweep; }
    ~SynthesizerDialogTest() override { SweepControl = nullptr; }

    // A function that returns a value cannot use ASSERT_NE, so a wrong name is reported here with
    // the name and the null pointer is still returned.
    QLineEdit* Edit(const char* name)
    {
        auto* edit = dialog.findChild<QLineEdit*>(name);
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    std::string Text(const char* name) { return Edit(name)->text().toStdString(); }
    void Press(const char* button) { QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton); }
    TSynthesizerZL2650& Synth() { return *plan.synth; }

    bool application = (test::EnsureQApplication(), true);
    test::InstalledSynthPlan plan;
    CountingSweep sweep;
    FakeUiServices ui;
    // Must stay the last member: its initialiser calls Synth(), which dereferences the plan, and
    // widgets need the application.
    TSynthesizerDialog dialog{Synth(), &ui};
};

TEST_F(SynthesizerDialogTest, ShowsTheDefaultsAndRenders)
{
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Параметры синтезаторов, модель ZL2650");
    EXPECT_EQ(Text("edMinStep"), "1");
    EXPECT_EQ(Text("edIFAccuracy"), "0.2");
    EXPECT_EQ(Text("edMaxFrequency"), "1300");
    EXPECT_EQ(Text("CP30_Edit_NBS"), "0011");
    EXPECT_FALSE(Edit("edReferenceFreq")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("rbStandartCalibration")->isChecked());
    EXPECT_EQ(dialog.focusWidget(), Edit("edIFAccuracy"));
    if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
        dialog.grab().toImage().save(QString(out) + "/synthesizer-dialog.png");
}

// Opened at its own size, the dialog fits a 1024 x 768 screen with room for
// a title bar and a panel, in either interface, whatever the desktop's font.
TEST_F(SynthesizerDialogTest, FitsA1024By768Screen)
{
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSize(14);
    // The font belongs to the whole process, so it is put back at the end; otherwise later tests
    // would be laid out with it. The EXPECT checks do not leave the function, so that line is
    // reached.
    QApplication::setFont(large);
    for (const bool english : {true, false}) {
        const test::ScopedLanguage language(english);
        // A new dialog per language, because the fixture's own was built before the language and
        // the font were changed.
        TSynthesizerDialog shown(Synth(), &ui);
        const QSize size = shown.sizeHint();
        EXPECT_LE(size.width(), 1024) << english;
        // Leaves 704 pixels of height for the dialog itself.
        EXPECT_LE(size.height(), 768 - 64) << english;
    }
    QApplication::setFont(desktop);
}

TEST_F(SynthesizerDialogTest, CancelChangesNothingRadiosAndBoxesIncluded)
{
    // A copy by value, so it keeps the old parameters whatever happens to the live object.
    const TSynthParams before = Synth();
    Edit("edMaxFrequency")->setText("900");
    dialog.findChild<QRadioButton*>("rbAttRamp")->setChecked(true);
    dialog.findChild<QCheckBox*>("cbTableCurrentNBS")->setChecked(false);
    Press("btAbort");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(SameSynthParams(Synth(), before));
    EXPECT_EQ(sweep.rebuilds, 0);
}

TEST_F(SynthesizerDialogTest, ApplyRestartsOnceEvenUnchanged)
{
    dialog.show();
    Press("btEnter");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(sweep.rebuilds, 1);
}

TEST_F(SynthesizerDialogTest, TypedFieldsAreReadAndValidated)
{
    // Bits 9, 8, 6 and 5 are set: 512 + 256 + 64 + 32 = 864. Bit 8 is already among them, so the
    // OR in the expectation below gives 864 again, and typing "1x" has to leave the mask as it
    // was.
    Synth().NBSMask = 0b11'0110'0000;
    dialog.LoadControls();
    Edit("CP30_Edit_NBS")->setText("1x");
    Edit("edMinFrequency")->setText("100");
    Edit("edMaxFrequency")->setText("50");
    dialog.findChild<QRadioButton*>("rbDACRamp")->setChecked(true);
    Press("btEnter");
    EXPECT_EQ(Synth().NBSMask, 0b11'0110'0000 | (1 << 8));
    // The maximum of 50 lies below the minimum of 100, so it is raised to one step above the
    // minimum instead of being refused.
    EXPECT_DOUBLE_EQ(Synth().MaxFrequency, 100 + Synth().MinStep);
    EXPECT_EQ(Synth().DacMode, TDacMode::DACRamp);
}

TEST_F(SynthesizerDialogTest, ABadNumberKeepsTheDialogOpenAndChangesNothing)
{
    dialog.show();
    const TSynthParams before = Synth();
    Edit("edIFAccuracy")->setText("0.5");
    // Well formed, but beyond the largest double of about 1.8e308, so it has to be refused as
    // well. The valid 0.5 typed before it must not be applied either: one bad field holds back the
    // whole dialog.
    Edit("edSwitchDelay")->setText("1e400");
    Press("btEnter");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(SameSynthParams(Synth(), before));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Error!");
    EXPECT_EQ(ui.messages[0].text, "\"1e400\" is not a valid number in the field \"Коммутация, мкс\" of \"Задержки\"");
    EXPECT_EQ(sweep.rebuilds, 0);
}

// Every numeric field a user can type into is named in the message as the
// dialog shows it, never by its control name, and no two fields alike.
TEST_F(SynthesizerDialogTest, ABadNumberIsNamedByTheCaptionsTheDialogShows)
{
    struct Case {
        const char* control;
        const char* message;
    };
    const Case cases[] = {
        {"edIFAccuracy", "\"abc\" is not a valid number in the field \"Точность ПЧ1, Hz\" of \"Параметры синтеза\""},
        {"edSignalShift2",
         "\"abc\" is not a valid number in the field \"Сигнал [600-:-1300]\" of "
         "\"Сдвиг [0.3-:-600], [600-:-1300] МГц\""},
        {"EditUpCode", "\"abc\" is not a valid number in the field \"Макс\" of \"ЦАП\""},
        {"edClr3", "\"abc\" is not a valid number in the field \"Допуск, МГц\" of \"Алгоритм обнаружения игл №3\""},
    };
    for (const Case& c : cases) {
        // Puts valid numbers back into the fields, so the one typed next is the only bad one and
        // exactly one message is expected.
        dialog.LoadControls();
        ui.messages.clear();
        Edit(c.control)->setText("abc");
        Press("btEnter");
        ASSERT_EQ(ui.messages.size(), 1u) << c.control;
        EXPECT_EQ(ui.messages[0].text, c.message);
    }

    // Each editable field in turn; captions and box titles come from the window.
    std::set<QString> shown;
    for (QWidget* widget : dialog.findChildren<QWidget*>())
        if (auto* label = qobject_cast<QLabel*>(widget))
            shown.insert(label->text().trimmed());
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            shown.insert(box->title().trimmed());
    std::set<std::string> messages;
    int rejected = 0;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        // Fields the user cannot type into are passed over, such as edReferenceFreq, which is
        // disabled by default.
        if (!edit->isEnabled() || edit->isReadOnly())
            continue;
        dialog.LoadControls();
        ui.messages.clear();
        edit->setText("abc");
        Press("btEnter");
        if (ui.messages.empty())
            continue; // a bit field takes any text
        ++rejected;
        const QString text = QString::fromStdString(ui.messages[0].text);
        SCOPED_TRACE(edit->objectName().toStdString() + ": " + ui.messages[0].text);
        for (QObject* control : dialog.findChildren<QObject*>()) {
            // An empty name is contained in any text, so unnamed objects would fail the check
            // below.
            if (!control->objectName().isEmpty()) {
                EXPECT_FALSE(text.contains(control->objectName())) << control->objectName().toStdString();
            }
        }
        // The box named is the one that holds the field.
        const auto* box = qobject_cast<QGroupBox*>(edit->parentWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(text.endsWith("of \"" + box->title().trimmed() + "\"")) << box->title().toStdString();
        // The searched text, up to and including the opening quote, is 7 characters long, so this
        // is the first character of the caption. The caption then runs to the next quote: field
        // "Макс" of "ЦАП" gives Макс.
        const qsizetype open = text.indexOf("field \"") + 7;
        const QString caption = text.mid(open, text.indexOf('"', open) - open);
        // A caption may carry a range that is no part of its label: "Сигнал [600-:-1300]" also
        // passes if just its first word, "Сигнал", is shown.
        EXPECT_TRUE(shown.contains(caption) || shown.contains(caption.section(' ', 0, 0))) << caption.toStdString();
        messages.insert(ui.messages[0].text);
    }
    EXPECT_EQ(rejected, 34); // 18 decimal and 16 whole-number fields
    // Equal messages fall together in the set, so the sizes match only if no two fields are named
    // alike.
    EXPECT_EQ(messages.size(), static_cast<size_t>(rejected));
}

// The dialog speaks Russian in either interface; in the Russian one its
// units and its refusal of a bad number are Russian as well.
TEST_F(SynthesizerDialogTest, TheRussianInterfaceShowsRussianUnitsAndRefusesInRussian)
{
    // Must come before the dialog below, which is built while Russian is in force.
    const test::ScopedLanguage russian(false);
    TSynthesizerDialog shown(Synth(), &ui);
    std::set<std::string> labels;
    for (const QLabel* label : shown.findChildren<QLabel*>())
        labels.insert(label->text().toStdString());
    for (const char* caption : {"Точность ПЧ1, Гц", "Мин шаг сетки, Гц", "Опорная част., МГц", "Значение ПЧ, МГц",
                                "Мин.частота, МГц", "Макс.частота, МГц"})
        EXPECT_EQ(labels.count(caption), 1u) << caption;
    // The search also finds the unit inside "MHz".
    for (const std::string& label : labels)
        EXPECT_EQ(label.find("Hz"), std::string::npos) << label;

    // Edit and Press look in the fixture's dialog, so the controls of this one are looked up
    // directly.
    shown.findChild<QLineEdit*>("edMinFrequency")->setText("abc");
    QTest::mouseClick(shown.findChild<QPushButton*>("btEnter"), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Ошибка!");
    EXPECT_EQ(ui.messages[0].text,
              "«abc» — недопустимое число в поле «Мин.частота, МГц» группы «Параметры синтеза»");
    EXPECT_EQ(sweep.rebuilds, 0);
}

TEST_F(SynthesizerDialogTest, DefaultsStayWhenCancelled)
{
    Synth().MaxFrequency = 900;
    Synth().UpCode = 1500;
    dialog.LoadControls();
    EXPECT_EQ(Text("edMaxFrequency"), "900");
    // Writes the defaults to the synthesizer at once, so Cancel does not bring back 900 and 1500.
    // Cancel drops what was typed, not this reset.
    Press("btInit");
    EXPECT_EQ(Text("edMaxFrequency"), "1300");
    Press("btAbort");
    EXPECT_DOUBLE_EQ(Synth().MaxFrequency, 1300);
    EXPECT_EQ(Synth().UpCode, 2000);
}

TEST_F(SynthesizerDialogTest, EscapeUndoesTheFocusedEditAndEnterMovesOn)
{
    dialog.show();
    dialog.activateWindow();
    // Focus and key handling depend on an active window, so the test stops here if the dialog does
    // not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* edit = Edit("edMinStep");
    edit->setFocus();
    edit->setText("7");
    // QDialog by itself closes on Escape. Here the key goes to the field, which returns from 7 to
    // 1, and the dialog stays open.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Text("edMinStep"), "1");
    // Return would normally press a dialog's default button. The checks below show that it moves
    // the focus instead and applies nothing.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.focusWidget(), edit);
    EXPECT_EQ(sweep.rebuilds, 0);
}

} // namespace
} // namespace zl
