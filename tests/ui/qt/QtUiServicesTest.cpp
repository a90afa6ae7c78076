#include "ui/qt/QtUiServices.h"

#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace zl {
namespace {

// What `work` writes on standard error.
std::string StandardErrorOf(const std::function<void()>& work)
{
    test::TempDir dir;
    const std::string file = dir.File("stderr");
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
    work();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    return test::ReadText(file);
}

// A kit file the shutdown may not write opened an error box after the main
// window had gone: nobody could see or press it, and the program did not
// end. An error is a box before the main window is shown (a failed start)
// and while it is; once it has closed or is freed, one line on standard
// error.
TEST(QtUiServicesTest, AnErrorOnceTheMainWindowHasGoneIsALineOnStandardErrorAndNoBox)
{
    test::EnsureQApplication();
    const std::string text = "Cannot write file (Permission denied): /data/CalKit/CalKit03.dat";
    struct Case {
        const char* name;
        std::function<void(QtUiServices&, std::unique_ptr<QWidget>&)> stage;
        bool box;
    } cases[] = {
        {"before the main window", [](QtUiServices&, std::unique_ptr<QWidget>&) {}, true},
        {"the main window shown",
         [](QtUiServices& ui, std::unique_ptr<QWidget>& window) { ui.SetMainWindow(window.get()); }, true},
        {"the main window closed",
         [](QtUiServices& ui, std::unique_ptr<QWidget>& window) {
             ui.SetMainWindow(window.get());
             window->close();
         },
         false},
        {"the main window freed",
         [](QtUiServices& ui, std::unique_ptr<QWidget>& window) {
             ui.SetMainWindow(window.get());
             ui.SetParent(nullptr);
             window.reset();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtUiServices ui;
        auto window = std::make_unique<QWidget>();
        ui.SetParent(window.get());
        window->show();
        c.stage(ui, window);
        QString boxText;
        QTimer pressOk;
        pressOk.setSingleShot(true);
        QObject::connect(&pressOk, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxText = box->text();
                box->accept();
            }
        });
        pressOk.start(0);

        const std::string told = StandardErrorOf([&] { ui.Error(text); });

        EXPECT_EQ(boxText.toStdString(), c.box ? text : "");
        // (Qt's own warnings about the box may come too.)
        if (c.box)
            EXPECT_EQ(told.find("zl2650"), std::string::npos) << told;
        else
            EXPECT_EQ(told, "zl2650: " + text + "\n");
        EXPECT_EQ(ui.MainWindowGone(), !c.box);
    }
}

} // namespace
} // namespace zl
