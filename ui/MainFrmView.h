#pragma once

#include "platform/Bitmap.h"
#include "platform/Clock.h"
#include "platform/Color.h"
#include "ui/ChannelLayout.h"
#include "ui/StatusCell.h"
#include "ui/keys/SoftKeyView.h"
#include "ui/keys/LimitTableView.h"
#include "ui/keys/SegmentTableView.h"

#include <string>
#include <vector>

namespace zl {

class TRangeView;

// What the main window's logic asks of the window on screen: captions,
// status cells, soft-key pages and menu entries by their names (the key
// families' view), and the frames of the four channel windows in the graph
// area. The Qt window implements it; tests use a recording double.
class IMainFrmView : public ISoftKeyView {
public:
    virtual void SetCaption(const std::string& caption) = 0;

    // --- Status bar ---------------------------------------------------------
    virtual void SetCellText(TStatusCell cell, const std::string& text) = 0;
    virtual void SetCellWarning(TStatusCell cell, bool warning) = 0;
    virtual void SetCellVisible(TStatusCell cell, bool visible) = 0;
    // What the cell tells when the pointer rests on it; "" for nothing.
    virtual void SetCellHint(TStatusCell cell, const std::string& text) = 0;
    // The gauge of the progress cell, 0..10.
    virtual void SetProgress(int position) = 0;
    // The date and time cell's text in the locale's short date with hours and minutes.
    virtual std::string FormatDateTime(const LocalTime& time) = 0;

    // --- Soft keys and menu, by the names of the form -----------------------
    // Hides the page's `count` lowest keys and drops them from the page.
    virtual void RemoveLastKeys(const std::string& page, int count) = 0;
    // Deletes menu entries (a whole menu by its own name).
    virtual void DeleteMenuItems(const std::vector<std::string>& names) = 0;
    // Gives the keyboard focus to the soft-key page on screen.
    virtual void FocusSoftKeys() = 0;
    // Presses what the page on screen shows at `position`: 0 its title key,
    // 1.. the rows under it. Nothing when there is no page or no such row.
    virtual void PressSoftKey(int position) = 0;

    // --- Graph area and channel windows -------------------------------------
    virtual TRect GraphClientRect() = 0;
    // Makes the window of channel `index` in the graph area ("View" and the
    // index), hidden, as the channel's host; frees it again before the
    // channel goes.
    virtual void CreateChannelWindow(int index, TRangeView& channel) = 0;
    virtual void FreeChannelWindow(int index) = 0;
    virtual void SetChannelVisible(int index, bool visible) = 0;
    virtual void SetChannelColor(int index, TColor color) = 0;
    virtual void SetChannelBounds(int index, const TRect& bounds) = 0;

    // --- The window itself --------------------------------------------------
    // The window's outer position and size on the desktop, in pixels. A
    // place that lies whole on the screens' work areas, on one or across
    // several, is taken as it is (at no less than the window's minimum
    // size); one that would leave part of the window on no work area comes
    // onto the work area of the screen it lies most on, as little moved and
    // shrunk as it can be.
    // While full screen is on, a place set is the one switching full screen
    // off gives back (in place of the one from before full screen); the
    // window stays over the screen.
    virtual TRect WindowBounds() = 0;
    virtual void SetWindowBounds(const TRect& bounds) = 0;
    // The outer place the window has with full screen off: while full screen
    // is on, the place switching it off gives back. What a state keeps.
    virtual TRect NormalBounds() { return WindowBounds(); }
    // Closes the window as its close box does; the close query runs.
    virtual void Close() = 0;
    // True while a nested event loop runs (a modal dialog, a wait): objects
    // that its caller still uses must outlive it.
    virtual bool InNestedLoop() = 0;

    // --- Display settings applied to the window -----------------------------
    // Status-bar texts in `points`; the bar as high as a text line plus 8,
    // the progress cell square.
    virtual void SetStatusFont(int /*points*/) {}
    virtual void SetMenuBarFont(int /*points*/) {}
    virtual void SetMenuBarVisible(bool /*visible*/) {}
    // Every soft-key page in this font, title keys two status-text lines
    // plus 24 high, the column fifteen "H" plus 16 wide.
    virtual void SetSoftKeyFont(const std::string& /*name*/, int /*points*/) {}
    // On: borderless over the whole screen. Off: framed, back at the place
    // it had before full screen or was given since; a window larger than
    // the screen's work area is fitted into it, a smaller one stays.
    virtual void SetFullScreen(bool /*on*/) {}
    // The first size (client area 800 x 616) in the middle of the screen,
    // the strip under the channels back to its first height.
    virtual void RestoreDefaultPlacement() {}
    // The About window, modal.
    virtual void ShowAbout() {}

    // --- Pictures -------------------------------------------------------------
    // Paints the graph area with its shown channel windows afresh, with the
    // display settings as they are now, into `into` with its top-left corner
    // at (x, y); what falls outside the bitmap is cut off.
    virtual void PaintGraphArea(TBitmap& /*into*/, int /*x*/, int /*y*/) {}
    // The bytes of a picture file; empty when it cannot be encoded (an empty
    // bitmap, a window without an encoder).
    virtual std::string EncodePicture(const TBitmap& /*bitmap*/, TPictureFormat /*format*/) { return {}; }

    // --- Table editors in the strip under the channel windows ---------------
    // The segment grid; none in a window without one.
    virtual ISegmentTableView* SegmentTable() { return nullptr; }
    // The limit grid, or the ripple grid; none in a window without them.
    virtual ILimitTableView* LimitTable(bool ripple) { return nullptr; }
};

} // namespace zl
