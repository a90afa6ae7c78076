/*
 * Holds the keypad hook and decides whether editors should use it.
 */
#include "display/KeypadOpener.h"

#include "display/ViewProperties.h"

namespace zl {

TKeypadOpener KeypadOpener;

bool KeypadWanted() { return KeypadOpener && ViewProperties && ViewProperties->GetUseDigitalPanel(); }

} // namespace zl
