#pragma once

#include "platform/ManualLoop.h"
#include "ui/MainFrm.h"
#include "ui/qt/MainWindow.h"

#include <QApplication>

#include <memory>

namespace zl::test {

// The main window over `frm`, shown, with the delayed start-up run on the
// manual loop: what the program has on screen once it has started.
inline std::unique_ptr<TMainWindow> ShowMainWindow(TMainFrm& frm, ManualLoop& loop)
{
    auto window = std::make_unique<TMainWindow>(frm);
    frm.AttachView(window.get());
    frm.FormCreate();
    window->show();
    QApplication::processEvents();
    loop.PumpFor(TMainFrm::kDelayCreateViewMs);
    QApplication::processEvents();
    return window;
}

} // namespace zl::test
