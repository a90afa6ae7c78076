#pragma once

#include "model/ColorRoutines.h"

#include <QColor>

namespace zl {

// A core colour (0x00BBGGRR, system colours resolved) for the painter.
inline QColor ToQColor(TColor color)
{
    return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
}

inline TColor FromQColor(const QColor& color)
{
    return MakeColor(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                     static_cast<uint8_t>(color.blue()));
}

} // namespace zl
