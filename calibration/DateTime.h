#pragma once

#include "platform/Clock.h"

#include <string>

namespace zl {

// A local date and time as days since 1899-12-30 00:00, the time as the
// fraction of the day (the form calibration times are kept in).
using TDateTime = double;

TDateTime EncodeDateTime(const LocalTime& time);
// To the nearest millisecond.
LocalTime DecodeDateTime(TDateTime value);
// The program clock's wall time.
TDateTime NowDateTime();

// "yyyy-mm-dd hh:mm:ss", without the time at exactly midnight.
std::string DateTimeText(TDateTime value);

} // namespace zl
