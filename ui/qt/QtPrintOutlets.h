#pragma once

#include "ui/PrintOutlets.h"

namespace zl {

class TPreviewer;

// Printing's screen side: the date line drawn with Qt's fonts at 96 dpi,
// the print preview and the printer behind it.
class TQtPrintOutlets final : public IPrintOutlets {
public:
    explicit TQtPrintOutlets(TPreviewer& previewer) : previewer_(previewer) {}

    TTextExtent MeasureText(const std::string& text, const std::string& face, int points) override;
    void DrawText(TBitmap& into, int x, int y, const std::string& text, const std::string& face,
                  int points) override;
    void Preview(const TBitmap& picture, const TRect& window) override;
    void Print(const TBitmap& picture) override;

private:
    TPreviewer& previewer_;
};

} // namespace zl
