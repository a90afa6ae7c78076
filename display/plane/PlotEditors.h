#pragma once

#include "display/Geometry.h"
#include "display/ValueCallbacks.h"
#include "platform/Color.h"

#include <string>
#include <vector>

namespace zl {

// A pick-one list opened on the plot.
struct TPlotList {
    int32_t Left = 0;
    int32_t Top = 0;
    TColor Color = 0;
    TColor FontColor = 0;
    std::vector<std::string> Items;
    int Preselected = -1; // none
    TOnSelect OnSelect;
};

// How a number editor makes room for a text longer than its anchor.
enum class TEditorGrowth {
    Centre,   // to both sides; its step button goes right of the anchor
    Leftward, // to the left only: editor and step button end where the anchor does
};

// What the plot opens over itself; the window on screen implements it, tests
// use a fake. Rectangles are in the plot's own pixels. The plot's callbacks
// check at every call that what they act on still exists.
class IPlotEditors {
public:
    virtual ~IPlotEditors() = default;

    virtual void OpenList(TPlotList list) = 0;
    // A number editor laid over `anchor`.
    virtual void OpenNumberEditor(const TRect& anchor, TColor color, TValueEditing editing,
                                  TEditorGrowth growth) = 0;
    // The modal keypad at `anchor`; returns when it has closed.
    virtual void OpenKeypad(const TRect& anchor, TValueEditing editing) = 0;
    virtual void OpenTextEditor(const TRect& anchor, TColor color, const std::string& text, TOnSetText onSetText) = 0;
    // The segment table's soft-key page comes up (the segment sweep has no
    // start, stop or point count to edit).
    virtual void ShowSegmentTable() = 0;
    // A sweep type other than the segment sweep was picked from the list:
    // the segment table's page returns to its parent when it is up.
    virtual void LeaveSegmentTable() = 0;
};

} // namespace zl
