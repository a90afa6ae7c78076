/*
 * Checks that the texts of Qt's own dialogs follow the interface language while a QtTranslations
 * object lives. Shown() builds a fresh file dialog and message box and reads their texts back. The
 * test compares them for both languages, then looks once more after the object is gone.
 */
#include "display/qt/QtTranslations.h"

#include "tests/support/QtTestApp.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>


namespace zl {
namespace {

struct DialogTexts {
    QString title, lookIn, fileName, cancel;
};

DialogTexts Shown()
{
    QFileDialog dialog;
    // A native dialog would have no Qt child labels for findChild to reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
    auto label = [&dialog](const char* name) {
        const auto* found = dialog.findChild<QLabel*>(name);
        // A label that is not found gives an empty text, so the comparison fails without a null
        // dereference.
        return found ? found->text() : QString();
    };
    return {dialog.windowTitle(), label("lookInLabel"), label("fileNameLabel"),
            box.button(QMessageBox::Cancel)->text()};
}

TEST(QtTranslations, QtsOwnDialogsSpeakTheInterfaceLanguageWhileInstalled)
{
    test::EnsureQApplication();
    const DialogTexts english{"Open", "Look in:", "File &name:", "Cancel"};
    const struct {
        bool english;
        DialogTexts texts;
    } cases[] = {
        {true, english},
        {false, {"Открыть", "Перейти к:", "&Имя файла:", "Отмена"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english ? "English" : "Russian");
        {
            QtTranslations translations;
            translations.Install(c.english);
            const DialogTexts shown = Shown();
            EXPECT_EQ(shown.title, c.texts.title);
            EXPECT_EQ(shown.lookIn, c.texts.lookIn);
            EXPECT_EQ(shown.fileName, c.texts.fileName);
            EXPECT_EQ(shown.cancel, c.texts.cancel);
        }
        // The translations ended with the block above, so a new dialog must be English again,
        // after the Russian case too.
        EXPECT_EQ(Shown().title, english.title);
    }
}

} // namespace
} // namespace zl
