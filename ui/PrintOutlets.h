#pragma once

#include "display/Geometry.h"
#include "platform/Bitmap.h"

#include <string>

namespace zl {

struct TTextExtent {
    int width = 0;
    int height = 0;
};

// What printing needs of the screen side: the date line's text in a font
// (face and size in points, at 96 dpi), the print preview and the printer.
// The window implements it; tests use a fake.
class IPrintOutlets {
public:
    virtual ~IPrintOutlets() = default;
    virtual TTextExtent MeasureText(const std::string& text, const std::string& face, int points) = 0;
    // Black text with its top-left corner at (x, y), on the ground as it is.
    virtual void DrawText(TBitmap& into, int x, int y, const std::string& text, const std::string& face,
                          int points) = 0;
    // Shows the picture on a page in the print preview, modally, the
    // preview's window (frame included) at `window` on the screen.
    virtual void Preview(const TBitmap& picture, const TRect& window) = 0;
    // Prints it at once on the current printer within the page-setup
    // margins. A failure (no printer, no room on the page) throws.
    virtual void Print(const TBitmap& picture) = 0;
};

} // namespace zl
