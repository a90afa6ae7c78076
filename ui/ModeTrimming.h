#pragma once

#include "model/ModeFlags.h"
#include "ui/StatusCell.h"

#include <string>
#include <vector>

namespace zl {

// Who the program is started for: the service engineer sees everything, the
// factory a few service keys, the user none of them.
enum class TProgramMode { User, Factory, Service };

TProgramMode ProgramModeOf(const ModeFlags& flags);

// What the main window takes away for a mode: menu entries deleted (a whole
// menu by its name), the last keys of pages, and status cells hidden.
struct TModeTrimming {
    struct PageKeys {
        std::string page;
        int count;
    };
    std::vector<std::string> menuItems;
    std::vector<PageKeys> pageKeys;
    std::vector<TStatusCell> hiddenCells;
};

const TModeTrimming& ModeTrimmingOf(TProgramMode mode);

} // namespace zl
