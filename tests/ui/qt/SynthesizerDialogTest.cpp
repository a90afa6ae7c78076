#include "acquisition/SweepControl.h"
#include "acquisition/SynthesizerZL2650.h"
#include "platform/FakeUiServices.h"
#include "tests/acquisition/StartupTables.h"
#include "tests/support/QtTestApp.h"
#include "ui/qt/SynthesizerDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zl {
namespace {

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
    SynthesizerDialogTest() { SweepControl = &sweep; }
    ~SynthesizerDialogTest() override { SweepControl = nullptr; }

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

TEST_F(SynthesizerDialogTest, CancelChangesNothingRadiosAndBoxesIncluded)
{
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
    Synth().NBSMask = 0b11'0110'0000;
    dialog.LoadControls();
    Edit("CP30_Edit_NBS")->setText("1x");
    Edit("edMinFrequency")->setText("100");
    Edit("edMaxFrequency")->setText("50");
    dialog.findChild<QRadioButton*>("rbDACRamp")->setChecked(true);
    Press("btEnter");
    EXPECT_EQ(Synth().NBSMask, 0b11'0110'0000 | (1 << 8));
    EXPECT_DOUBLE_EQ(Synth().MaxFrequency, 100 + Synth().MinStep);
    EXPECT_EQ(Synth().DacMode, TDacMode::DACRamp);
}

TEST_F(SynthesizerDialogTest, ABadNumberKeepsTheDialogOpenAndChangesNothing)
{
    dialog.show();
    const TSynthParams before = Synth();
    Edit("edIFAccuracy")->setText("0.5");
    Edit("edSwitchDelay")->setText("1e400");
    Press("btEnter");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(SameSynthParams(Synth(), before));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Error!");
    EXPECT_NE(ui.messages[0].text.find("edSwitchDelay"), std::string::npos);
    EXPECT_EQ(sweep.rebuilds, 0);
}

TEST_F(SynthesizerDialogTest, DefaultsStayWhenCancelled)
{
    Synth().MaxFrequency = 900;
    Synth().UpCode = 1500;
    dialog.LoadControls();
    EXPECT_EQ(Text("edMaxFrequency"), "900");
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* edit = Edit("edMinStep");
    edit->setFocus();
    edit->setText("7");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Text("edMinStep"), "1");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.focusWidget(), edit);
    EXPECT_EQ(sweep.rebuilds, 0);
}

} // namespace
} // namespace zl
