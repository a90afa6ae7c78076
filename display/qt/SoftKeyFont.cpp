/*
 * Builds a font from a UTF-8 face name, a point size and full hinting.
 */
#include "display/qt/SoftKeyFont.h"

namespace zl {

QFont SoftKeyFont(const std::string& face, int points)
{
    QFont font(QString::fromStdString(face));
    font.setPointSize(points);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace zl
