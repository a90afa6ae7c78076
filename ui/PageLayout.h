#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zl {

// What the page arithmetic knows of a printer: the printable page in
// printer pixels, the paper in millimetres, the pixels per inch of either
// axis and the offset of the printable area's left and top edge.
struct PrinterCaps {
    int pageWidth = 0;
    int pageHeight = 0;
    int paperWidthMm = 0;
    int paperHeightMm = 0;
    int dpiX = 0;
    int dpiY = 0;
    int offsetX = 0;
    int offsetY = 0;

    bool operator==(const PrinterCaps&) const = default;
};

// The four margins of the page setup, whole millimetres.
struct PageMargins {
    int left = 10;
    int right = 10;
    int top = 10;
    int bottom = 10;
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

// The preview's zoom list: five factors, then "Page Width" and "Full Page".
inline constexpr int kZoomFactors[] = {200, 150, 100, 75, 50};
inline constexpr int kZoomPageWidth = 5;
inline constexpr int kZoomFullPage = 6;
inline constexpr int kZoomCount = 7;
inline constexpr int kZoomInitial = 2; // 100%

// The preview's scroll box as the layout sees it: its client size, its
// outer width and the width of a vertical scroll bar.
struct PreviewBox {
    int clientWidth = 0;
    int clientHeight = 0;
    int outerWidth = 0;
    int scrollBarWidth = 0;
    int formDpi = 96;
};

// The page panel in the scroll box and the scroll ranges.
struct PreviewPage {
    PixelRect panel;
    int hRange = 0;
    int vRange = 0;

    bool operator==(const PreviewPage&) const = default;
};

// The page of `caps` at zoom `zoomIndex` (0..6; another index counts as
// 100%), centred in the box and never closer than 8 pixels to its corner.
// Caps with a zero size or resolution give an empty page.
PreviewPage LayoutPreviewPage(const PrinterCaps& caps, int zoomIndex, const PreviewBox& box);

// Where the preview draws a picture of `pictureWidth` x `pictureHeight` on
// a page shown `boxWidth` x `boxHeight` pixels large: inside the margins,
// scaled to fit and keeping its proportions. Nothing when the picture is
// empty or the margins leave no room.
std::optional<PixelRect> PreviewPicturePlace(const PrinterCaps& caps, const PageMargins& margins, int boxWidth,
                                             int boxHeight, int formDpi, int canvasDpiX, int canvasDpiY,
                                             int pictureWidth, int pictureHeight);

// Where the printer prints the picture, in printer pixels: fitted to the
// width between the margins, or to the height when it is too tall, keeping
// its proportions. Nothing when the picture is empty or there is no room.
std::optional<PixelRect> PrintPicturePlace(const PrinterCaps& caps, const PageMargins& margins, int pictureWidth,
                                           int pictureHeight);

// The smallest margin of an axis in mm: the printable area's offset on
// that axis (left for the horizontal margins, top for the vertical ones).
int MinimumMarginMm(const PrinterCaps& caps, bool horizontal);

// What the margins of an axis leave at least for the picture, in mm.
inline constexpr int kMinimumPictureMm = 25;

// The largest margin of an axis in mm that, beside `opposite` mm on the
// axis's other side, leaves kMinimumPictureMm of the printable extent to
// the picture; never below the axis's minimum. Without a usable page there
// is no limit.
int MaximumMarginMm(const PrinterCaps& caps, bool horizontal, int opposite);

// The margins held to the minima and maxima as the page setup holds them:
// left against right, then right against the new left; top and bottom alike.
PageMargins FitMargins(const PrinterCaps& caps, PageMargins margins);

// A margin edit's text after it lost the focus: an integer (blanks around
// it allowed) is held to `minimum`..`maximum` (the minimum wins when they
// cross) and written plainly; any other text, one too large for an int
// among them, gives `previous` back.
std::string CheckMarginText(std::string_view text, std::string_view previous, int minimum, int maximum);

// Reads a margin text as the page setup does; nothing when it is none.
std::optional<int> ParseMarginText(std::string_view text);

// The preview's scrolling keys.
enum class PreviewKey { PageUp, PageDown, End, Home, Left, Right, Up, Down };

// The scroll box's two bars: positions, ranges, visible extents and steps.
struct ScrollState {
    int hPos = 0;
    int vPos = 0;
    int hRange = 0;
    int vRange = 0;
    int hPage = 0;
    int vPage = 0;
    int hStep = 8;
    int vStep = 8;
};

// The positions after a key (with or without Ctrl), held within
// 0..range - page as a scroll bar holds them.
ScrollState ScrollPreview(ScrollState state, PreviewKey key, bool ctrl);

} // namespace zl
