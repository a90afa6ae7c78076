/*
 * Works out where the page and the picture stand in the preview and in print, which margins a
 * printer allows and how far the preview scrolls. The functions keep no state: what they return
 * follows from their arguments alone. Usable guards the divisions by page, paper and resolution,
 * and MarginPixels turns millimetres into pixels for both picture places. FitMargins rests on the
 * two margin limits, CheckMarginText on ParseMarginText.
 */
#include "ui/PageLayout.h"

#include "platform/Saturate.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zl {

namespace {

constexpr double kMmPerInch = 25.4;

// Cuts toward zero, so callers that want the nearest whole number add 0.5 first.
int Trunc(double value) { return SaturateToInt(std::trunc(value)); }

// `a` * `b` / `c` in whole numbers, 0 for a zero divisor.
int MulDivFloor(int a, int b, int c)
{
    if (c == 0)
        return 0;
    // Multiplied in 64 bits, as the product of two ints can overflow an int. The fraction is cut
    // toward zero, also below it: -7 * 1 / 2 gives -3.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) * b / c, INT32_MIN, INT32_MAX));
}

// The offsets are left out, as zero is a valid offset and nothing divides by them.
bool Usable(const PrinterCaps& caps)
{
    return caps.pageWidth > 0 && caps.pageHeight > 0 && caps.paperWidthMm > 0 && caps.paperHeightMm > 0 &&
           caps.dpiX > 0 && caps.dpiY > 0;
}

// At scale 1 and 600 dpi, 10 mm are 236.2 pixels and give 236.
int MarginPixels(int mm, double scale, int dpi) { return Trunc(mm * scale / kMmPerInch * dpi + 0.5); }

} // namespace

PreviewPage LayoutPreviewPage(const PrinterCaps& caps, int zoomIndex, const PreviewBox& box)
{
    PreviewPage page;
    int width = 0;
    int height = 0;
    if (Usable(caps)) {
        if (zoomIndex == kZoomPageWidth) {
            // Taken from the outer width less a scroll bar, so the page keeps its width whether or
            // not the bar shows. Outer 500 and bar 17 give 463, and paper of 210 x 297 mm then a
            // height of 654.
            width = box.outerWidth - 20 - box.scrollBarWidth;
            height = MulDivFloor(caps.paperHeightMm, width, caps.paperWidthMm);
            page.vRange = height + 16;
        } else if (zoomIndex == kZoomFullPage) {
            // Fitted to the height first, then to the width if that is too wide. In a client area
            // of 400 x 616, paper of 210 x 297 mm starts as 424 x 600 and ends as 384 x 543. Both
            // ranges stay 0.
            height = box.clientHeight - 16;
            width = MulDivFloor(caps.paperWidthMm, height, caps.paperHeightMm);
            if (box.clientWidth - 16 < width) {
                width = box.clientWidth - 16;
                height = MulDivFloor(caps.paperHeightMm, width, caps.paperWidthMm);
            }
        } else {
            const int factor = zoomIndex >= 0 && zoomIndex < kZoomPageWidth ? kZoomFactors[zoomIndex]
                                                                            : kZoomFactors[kZoomInitial];
            const double screenDpi = box.formDpi * 0.01 * factor;
            // A printable width of 4800 pixels at 600 dpi is 8 inches, so 768 pixels on a 96 dpi
            // form at 100%.
            width = Trunc(static_cast<double>(caps.pageWidth) * screenDpi / caps.dpiX);
            height = Trunc(static_cast<double>(caps.paperHeightMm) * width / caps.paperWidthMm);
            page.vRange = height + 16;
            page.hRange = width + 16;
        }
    }
    // A box too small for any page shows none rather than a negative one.
    if (width <= 0 || height <= 0) {
        width = height = 0;
        page.hRange = page.vRange = 0;
    }
    page.panel.width = width;
    page.panel.height = height;
    page.panel.left = std::max(8, (box.clientWidth - width) / 2);
    page.panel.top = std::max(8, (box.clientHeight - height) / 2);
    return page;
}

std::optional<PixelRect> PreviewPicturePlace(const PrinterCaps& caps, const PageMargins& margins, int boxWidth,
                                             int boxHeight, int formDpi, int canvasDpiX, int canvasDpiY,
                                             int pictureWidth, int pictureHeight)
{
    if (!Usable(caps) || formDpi <= 0 || boxWidth <= 0 || boxHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return std::nullopt;
    // The shown page against its natural size on the form: 4800 pixels at 600 dpi are 768 at 96
    // dpi, so a box 384 wide gives 0.5. The margins shrink by the same factor.
    const double sx = static_cast<double>(caps.dpiX) * boxWidth / (static_cast<double>(formDpi) * caps.pageWidth);
    const double sy = static_cast<double>(caps.dpiY) * boxHeight / (static_cast<double>(formDpi) * caps.pageHeight);
    const int left = MarginPixels(margins.left, sx, canvasDpiX);
    const int right = MarginPixels(margins.right, sx, canvasDpiX);
    const int top = MarginPixels(margins.top, sy, canvasDpiY);
    const int bottom = MarginPixels(margins.bottom, sy, canvasDpiY);
    // The smaller ratio lets both sides fit. It is zero or negative when the margins use up the
    // box, which the test below refuses.
    const double k = std::min((static_cast<double>(boxHeight) - top - bottom) / pictureHeight,
                              (static_cast<double>(boxWidth) - left - right) / pictureWidth);
    const PixelRect place{left, top, Trunc(pictureWidth * k + 0.5), Trunc(pictureHeight * k + 0.5)};
    if (k <= 0 || place.width <= 0 || place.height <= 0)
        return std::nullopt;
    return place;
}

std::optional<PixelRect> PrintPicturePlace(const PrinterCaps& caps, const PageMargins& margins, int pictureWidth,
                                           int pictureHeight)
{
    if (!Usable(caps) || pictureWidth <= 0 || pictureHeight <= 0)
        return std::nullopt;
    const int left = MarginPixels(margins.left, 1.0, caps.dpiX);
    const int right = MarginPixels(margins.right, 1.0, caps.dpiX);
    const int top = MarginPixels(margins.top, 1.0, caps.dpiY);
    const int bottom = MarginPixels(margins.bottom, 1.0, caps.dpiY);
    // In 64 bits, since very large margins would overflow an int here.
    const long long roomWidth = static_cast<long long>(caps.pageWidth) - left - right;
    const long long roomHeight = static_cast<long long>(caps.pageHeight) - top - bottom;
    if (roomWidth <= 0 || roomHeight <= 0)
        return std::nullopt;
    int width = static_cast<int>(roomWidth);
    // Goes through inches, so the proportions hold when the axes differ in resolution: 4000 pixels
    // at 600 dpi across and 1200 down give a picture of 800 x 600 a height of 6000.
    int height = Trunc(caps.dpiY * (static_cast<double>(width) / caps.dpiX) * pictureHeight / pictureWidth + 0.5);
    if (height > roomHeight) {
        height = static_cast<int>(roomHeight);
        width = Trunc(caps.dpiX * (static_cast<double>(height) / caps.dpiY) * pictureWidth / pictureHeight + 0.5);
    }
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return PixelRect{left, top, width, height};
}

int MinimumMarginMm(const PrinterCaps& caps, bool horizontal)
{
    const int offset = horizontal ? caps.offsetX : caps.offsetY;
    const int dpi = horizontal ? caps.dpiX : caps.dpiY;
    if (dpi <= 0 || offset <= 0)
        return 0;
    return Trunc(offset * kMmPerInch / dpi + 0.5);
}

int MaximumMarginMm(const PrinterCaps& caps, bool horizontal, int opposite)
{
    const int minimum = MinimumMarginMm(caps, horizontal);
    if (!Usable(caps))
        return INT32_MAX;
    const int extent = horizontal ? caps.pageWidth : caps.pageHeight;
    const int dpi = horizontal ? caps.dpiX : caps.dpiY;
    const double extentMm = extent * kMmPerInch / dpi;
    // The opposite margin may not be fitted yet, so it counts with at least its minimum. For 203.2
    // mm of page and 10 mm opposite, 168.2 mm remain, floored to 168.
    const double room = extentMm - kMinimumPictureMm - std::max(opposite, minimum);
    // Never below the minimum, because std::clamp in FitMargins needs its bounds in order.
    return std::max(minimum, SaturateToInt(std::floor(room)));
}

PageMargins FitMargins(const PrinterCaps& caps, PageMargins m)
{
    auto fit = [&caps](int& first, int& second, bool horizontal) {
        const int minimum = MinimumMarginMm(caps, horizontal);
        // With 203.2 mm of page and no offset, margins of 150 and 100 become 78 and 100: the first
        // gives way.
        first = std::clamp(first, minimum, MaximumMarginMm(caps, horizontal, second));
        second = std::clamp(second, minimum, MaximumMarginMm(caps, horizontal, first));
    };
    fit(m.left, m.right, true);
    fit(m.top, m.bottom, false);
    return m;
}

std::optional<int> ParseMarginText(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // std::from_chars reads a minus sign but refuses a plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Characters left over, as in "12mm", refuse the whole text.
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::string CheckMarginText(std::string_view text, std::string_view previous, int minimum, int maximum)
{
    const std::optional<int> value = ParseMarginText(text);
    if (!value)
        return std::string(previous);
    return std::to_string(std::max(std::min(*value, maximum), minimum));
}

ScrollState ScrollPreview(ScrollState s, PreviewKey key, bool ctrl)
{
    switch (key) {
    case PreviewKey::PageUp:
        s.vPos = ctrl ? 0 : s.vPos - (s.vPage + s.vStep);
        break;
    case PreviewKey::PageDown:
        s.vPos = ctrl ? s.vRange : s.vPos + (s.vPage - s.vStep);
        break;
    case PreviewKey::End:
        s.hPos = s.hRange;
        if (ctrl)
            s.vPos = s.vRange;
        break;
    case PreviewKey::Home:
        s.hPos = 0;
        if (ctrl)
            s.vPos = 0;
        break;
    case PreviewKey::Left:
        s.hPos -= ctrl ? s.hPage + s.hStep : s.hStep;
        break;
    case PreviewKey::Right:
        s.hPos += ctrl ? s.hPage - s.hStep : s.hStep;
        break;
    case PreviewKey::Up:
        s.vPos -= s.vStep;
        break;
    case PreviewKey::Down:
        s.vPos += s.vStep;
        break;
    }
    // Ctrl+End sets the whole range, which is pulled back here: range 1102 and page 600 give 502.
    // The inner max keeps the bounds in order when the page exceeds the range.
    s.hPos = std::clamp(s.hPos, 0, std::max(0, s.hRange - s.hPage));
    s.vPos = std::clamp(s.vPos, 0, std::max(0, s.vRange - s.vPage));
    return s;
}

} // namespace zl
