/*
 * Asks the source on every call, so a changed impedance shows at once.
 */
#include "model/SystemZ0.h"

namespace zl {

ISystemZ0Source* SystemZ0Source = nullptr;

double GetSystemZ0() { return SystemZ0Source ? SystemZ0Source->SystemZ0() : 50.0; }

} // namespace zl
