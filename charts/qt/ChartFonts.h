#pragma once

namespace zl {

// Registers the faces the chart controls ask for ("Kavel Tahoma", "Kavel
// Mono") from the embedded fonts, once per process. Needs a QGuiApplication.
void EnsureChartFonts();

} // namespace zl
