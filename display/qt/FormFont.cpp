/*
 * Builds the form font from a UTF-8 face name passed with its length, so no terminating zero is
 * needed.
 */
#include "display/qt/FormFont.h"

#include "display/FontInstaller.h"

namespace zl {

namespace {

constexpr int kFormFontPixels = 11;

} // namespace

QFont FormFont()
{
    QFont font{QString::fromUtf8(kFormFontFace.data(), static_cast<int>(kFormFontFace.size()))};
    font.setPixelSize(kFormFontPixels);
    return font;
}

} // namespace zl
