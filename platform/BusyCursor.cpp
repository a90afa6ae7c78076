#include "platform/BusyCursor.h"

namespace zl {

namespace {

IBusyCursor* g_cursor = nullptr;
int g_depth = 0;
// The cursor the outermost scope showed: it is the one to restore.
IBusyCursor* g_shown = nullptr;

} // namespace

void SetBusyCursor(IBusyCursor* cursor) { g_cursor = cursor; }

BusyCursorScope::BusyCursorScope()
{
    if (g_depth++ == 0 && g_cursor) {
        g_shown = g_cursor;
        g_shown->Show();
    }
}

BusyCursorScope::~BusyCursorScope()
{
    if (--g_depth == 0 && g_shown) {
        IBusyCursor* shown = g_shown;
        g_shown = nullptr;
        shown->Restore();
    }
}

} // namespace zl
