#pragma once

#include "display/Geometry.h"

#include <QRect>

namespace zl {

// A core rectangle (right and bottom exclusive) and Qt's.
inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

inline TRect ToTRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

} // namespace zl
