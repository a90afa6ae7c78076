#include "platform/ModalWait.h"

namespace zl {

ModalWait* WaitFrm = nullptr;

} // namespace zl
