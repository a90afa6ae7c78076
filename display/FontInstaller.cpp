/*
 * Holds the process-wide installer pointer and maps each embedded font's resource name to the face
 * name that windows ask for.
 */
#include "display/FontInstaller.h"

namespace zl {

IFontInstaller* FontInstaller = nullptr;

std::string_view FontFaceOfResource(std::string_view resourceName)
{
    if (resourceName == kPlotFontResource)
        return kPlotFontFace;
    if (resourceName == kButtonFontResource)
        return kButtonFontFace;
    if (resourceName == kFormFontResource)
        return kFormFontFace;
    return {};
}

} // namespace zl
