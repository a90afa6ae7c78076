#pragma once

#include <QFont>

#include <string>

namespace zl {

// The soft-key font (face and size in points of the view settings) as the
// keys, the table editors and the small windows that take it draw it: the
// glyphs keep the face's own hinting with whole-pixel advances, as crisp as
// the face was made for small sizes and as wide on every screen (8 points,
// 11 pixels at 96 dots per inch, like the window font).
QFont SoftKeyFont(const std::string& face, int points);

} // namespace zl
