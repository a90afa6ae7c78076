#include "acquisition/SweepControl.h"

namespace zl {

ISweepControl* SweepControl = nullptr;

} // namespace zl
