#pragma once

#include <QImage>

namespace zl {

// The picture on the key of a channel layout: the layout's windows, the
// first one filled.
QImage LayoutGlyph(int layout);

} // namespace zl
