#pragma once

#include <QFont>

namespace zl {

// The main window's own font (status and menu bars), in pixels so that a
// window that takes it keeps its size whatever the desktop's font.
QFont FormFont();

} // namespace zl
