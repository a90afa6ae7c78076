/*
 * Checks that one call of TranslateComponent reaches the texts of a whole form: window title,
 * captions, hints, tabs, menus, actions and a control with a text of its own. TestForm holds a
 * sample of each in English. One test loads the language table and expects Russian, the other
 * leaves the language module as created and expects no change.
 */
#include "display/LangModule.h"
#include "display/qt/Border.h"
#include "display/qt/TranslateComponent.h"
#include "platform/ResourceFile.h"
#include "tests/support/QtPrint.h"
#include "tests/support/QtTestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zl {
namespace {

struct TranslateComponentTest : testing::Test {
    // Qt needs the application object before the first widget, and SetUp runs before a test body
    // creates its form.
    void SetUp() override { test::EnsureQApplication(); }
};

// A control of our own with a text outside the Qt classes.
class SoftKey : public QWidget, public ITranslatable {
public:
    using QWidget::QWidget;
    QString subCaption = "Output Power";
    // The text is unknown to Qt's classes, so the control has to replace it itself when the
    // translation asks it to.
    void TranslateTexts(const TLangModule& lang) override { subCaption = Translate(lang, subCaption); }
};

// The print preview as it is designed, in English.
struct TestForm {
    // Has to stay the first member: the initializers below take it as parent, and members are
    // built in the order of declaration. It also deletes these children when it is destroyed.
    QDialog form;
    QLabel* lbStatus = new QLabel("Not Ready", &form);
    QLabel* lbUnknown = new QLabel("Not a source text", &form);
    QPushButton* btCancel = new QPushButton("Cancel", &form);
    QPushButton* btPrint = new QPushButton(&form); // a glyph named by its hint
    QCheckBox* cbFull = new QCheckBox("Full Screen", &form);
    QGroupBox* gbType = new QGroupBox("Marker Type", &form);
    // A child of the group box, not of the form, so it is reached only by descending a level.
    QRadioButton* rbPositive = new QRadioButton("Positive", gbType);
    TBorder* plFrame = new TBorder(&form);
    QLabel* lbInner = new QLabel("Ready", plFrame);
    QLineEdit* edName = new QLineEdit("Start", &form);
    QTabWidget* tabs = new QTabWidget(&form);
    QMenu* miDisplay = new QMenu("Display", &form);
    QAction* acPrint = new QAction("Print", &form);
    // Belongs to the menu, unlike acPrint, which hangs directly on the form.
    QAction* miSave = miDisplay->addAction("Save");
    SoftKey* btPower = new SoftKey(&form);

    TestForm()
    {
        form.setWindowTitle("Print Preview");
        // The tab widget takes over the page, which is why it is created without a parent.
        tabs->addTab(new QWidget, "Stimulus");
        tabs->addTab(new QWidget, "Response");
        // Without this, QAction derives the tool tip from its text; a different source string
        // shows that the tip is translated separately.
        acPrint->setToolTip("Print Preview");
        btPrint->setToolTip("Print");
        btPrint->setAccessibleName("Print");
        acPrint->setStatusTip("Print Date & Time");
        lbStatus->setObjectName("lbStatus");
        btCancel->setObjectName("btCancel");
        lbInner->setObjectName("lbInner");
    }
};


TEST_F(TranslateComponentTest, TranslatesTheFormAndEverythingBelowIt)
{
    TLangModule lang;
    lang.UseEnglish = false;
    TResourceFile table("English");
    lang.LoadTable(table);
    TestForm f;
    TranslateComponent(lang, &f.form);

    EXPECT_EQ(f.form.windowTitle(), "Предварительный просмотр");
    EXPECT_EQ(f.form.findChild<QLabel*>("lbStatus")->text(), "Не готов");
    EXPECT_EQ(f.form.findChild<QPushButton*>("btCancel")->text(), "Отмена");
    EXPECT_EQ(f.btPrint->toolTip(), "Печать");
    EXPECT_EQ(f.btPrint->accessibleName(), "Печать");
    EXPECT_EQ(f.form.findChild<QLabel*>("lbInner")->text(), "Готов"); // inside a bevelled panel
    // A text with no entry in the table stays as it is.
    EXPECT_EQ(f.lbUnknown->text(), "Not a source text");
    EXPECT_EQ(f.cbFull->text(), "Полный экран");
    EXPECT_EQ(f.gbType->title(), "Тип маркера");
    EXPECT_EQ(f.rbPositive->text(), "Положительная");
    EXPECT_EQ(f.edName->text(), "Start"); // editors hold data, not captions
    EXPECT_EQ(f.tabs->tabText(0), "Стимул");
    EXPECT_EQ(f.tabs->tabText(1), "Отклик");
    EXPECT_EQ(f.miDisplay->title(), "Дисплей");
    EXPECT_EQ(f.miSave->text(), "Сохранить");
    EXPECT_EQ(f.acPrint->text(), "Печать");
    EXPECT_EQ(f.acPrint->toolTip(), "Предварительный просмотр");
    EXPECT_EQ(f.acPrint->statusTip(), "Печать даты и времени");
    EXPECT_EQ(f.btPower->subCaption, "Выходная мощность");
}

TEST_F(TranslateComponentTest, EnglishInterfaceLeavesTheFormAlone)
{
    // No table is loaded and UseEnglish keeps its default, so the form must come out as it was
    // designed.
    TLangModule lang;
    TestForm f;
    TranslateComponent(lang, &f.form);
    EXPECT_EQ(f.form.windowTitle(), "Print Preview");
    EXPECT_EQ(f.lbStatus->text(), "Not Ready");
    EXPECT_EQ(f.tabs->tabText(0), "Stimulus");
    EXPECT_EQ(f.btPrint->accessibleName(), "Print");
    EXPECT_EQ(f.btPower->subCaption, "Output Power");
}

} // namespace
} // namespace zl
