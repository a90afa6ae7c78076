/*
 * Both pointers start null, before any start-up code can run.
 */
#include "model/SweepServices.h"

namespace zl {

IRangeSweepControl* RangeSweepControl = nullptr;
IPowerMeterService* PowerMeterService = nullptr;

} // namespace zl
