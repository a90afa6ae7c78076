#pragma once

#include <QImage>

namespace zl {

// The picture on the print preview's Print button: a printer with a sheet
// going in at the back and one coming out at the front.
QImage PrinterGlyph();

} // namespace zl
