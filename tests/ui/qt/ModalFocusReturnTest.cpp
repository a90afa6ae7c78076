// When a modal window closes, the keyboard goes back to the modal window
// under it or to the main window, to the widget that had it there.
#include "ui/qt/ModalFocusReturn.h"

#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zl {
namespace {

// Runs `then` once `dialog` is the active window, inside its modal loop.
void WhenActive(QWidget* dialog, std::function<void()> then)
{
    // The zero timer fires only when an event loop runs, so this is called before exec(). With the
    // dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [dialog, then = std::move(then)] {
        // An expectation and not an assertion: `then` runs even when the wait fails, as it is what
        // closes the dialog and ends exec().
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        then();
    });
}

TEST(ModalFocusReturnTest, TheKeyboardGoesBackToTheWindowUnderTheClosedModalOne)
{
    test::EnsureQApplication();
    auto main = std::make_unique<QWidget>();
    main->resize(300, 200);
    auto* key = new QPushButton("key", main.get());
    auto* editor = new QLineEdit(main.get());
    editor->move(0, 40);
    new TModalFocusReturn(main.get());
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));

    struct Case {
        const char* name;
        QWidget* focused;
        bool nested;
    };
    for (const Case& c : {Case{"message box over a key", key, false}, Case{"dialog over a dialog over an editor", editor, true}}) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so the focus checked at the end is this case's widget and not
        // the last one's.
        c.focused->setFocus();
        QDialog outer(main.get());
        outer.setObjectName("outer");
        auto* outerField = new QLineEdit(&outer);
        outerField->setFocus();
        QMessageBox box(QMessageBox::Critical, "ZL2650", "Word not installed", QMessageBox::Yes, c.nested ? &outer : main.get());
        bool outerHadItBack = false;
        const auto runBox = [&] {
            WhenActive(&box, [&] { QTest::keyClick(&box, Qt::Key_Return); });
            box.exec();
        };
        if (c.nested) {
            // The box runs inside the outer dialog's loop. Once it closes, the events that hand
            // back activation and focus are run, and the result is kept in a flag, because
            // rejecting the dialog right after takes its focus away.
            WhenActive(&outer, [&] {
                runBox();
                QApplication::processEvents();
                outerHadItBack = outer.isActiveWindow() && outerField->hasFocus();
                outer.reject();
            });
            outer.exec();
            EXPECT_TRUE(outerHadItBack);
        } else {
            runBox();
        }
        QApplication::processEvents();
        // Both are needed: the main window must be active again, and the focus must be on the same
        // widget as before.
        EXPECT_EQ(QApplication::activeWindow(), main.get());
        EXPECT_TRUE(c.focused->hasFocus());
    }
}

} // namespace
} // namespace zl
