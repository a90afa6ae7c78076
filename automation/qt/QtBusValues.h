#pragma once

#include "automation/AutoReply.h"
#include "automation/AutoValue.h"

#include <QDBusMessage>
#include <QVariant>

namespace zl {

// An argument as it arrived on the bus: variants unwrapped, every integer
// type as int64_t, every array of numbers (or of variants holding numbers)
// as doubles. Anything else (nested arrays, maps, structures) gives
// monostate, which the members refuse.
TAutoValue FromBus(const QVariant& value);

// A result in the type its member declares.
QVariant ToBus(const TTypedValue& value);

// The reply message to `call` carrying `reply`.
QDBusMessage ReplyMessage(const QDBusMessage& call, const TAutoReply& reply);

} // namespace zl
