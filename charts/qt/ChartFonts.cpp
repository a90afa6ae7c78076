#include "charts/qt/ChartFonts.h"

#include "display/FontInstaller.h"
#include "display/qt/QtFontInstaller.h"

namespace zl {

void EnsureChartFonts()
{
    // Kept for the process: the controls live on no window the language
    // module set up, so they carry their own registration.
    static QtFontInstaller* installer = [] {
        auto* fonts = new QtFontInstaller;
        fonts->InstallFont(kButtonFontResource, kButtonFontFace);
        fonts->InstallFont("KavelMono", "Kavel Mono");
        return fonts;
    }();
    (void)installer;
}

} // namespace zl
