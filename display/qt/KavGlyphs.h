#pragma once

#include <QImage>

namespace zl {

// The small pictures of the soft keys and the in-place editor, drawn in code.
// Each has a transparent background.
enum class TKavGlyph {
    UpTriangle,        // 19 x 11, pale green, the page's up key
    DownTriangle,      // 19 x 11, pale green, the page's down key
    BulletDark,        // 8 x 8, checked radio key on a light face
    BulletBright,      // 8 x 8, checked radio key on a dark face
    MarkDark,          // 7 x 14, checked key on a light face
    MarkBright,        // 7 x 14, checked key on a dark face
    UpDownTriangles,   // 5 x 8, the editor's scroll button at rest
    UpOnlyTriangles,   // 5 x 8, the upper half under the mouse
    DownOnlyTriangles, // 5 x 8, the lower half under the mouse
};

// The picture, built once.
const QImage& KavGlyph(TKavGlyph glyph);

} // namespace zl
