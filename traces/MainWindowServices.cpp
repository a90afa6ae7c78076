/*
 * Constant-initialized to null, so static constructors elsewhere can already test it.
 */
#include "traces/MainWindowServices.h"

namespace zl {

IMainWindowServices* MainWindowServices = nullptr;

} // namespace zl
