#pragma once

#include "display/plane/DrawingPlane.h"
#include "display/plane/PlotEditors.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace zl {

class TRangeView;

// The paint box of a channel's plot: every paint draws the whole plot into
// an RGB32 back buffer of the widget's size and shows it. The mouse goes to
// the plot (a press first to the channel), the pointer's shape follows what
// a press would do, and the plot's lists and editors open over it. Main
// thread only.
class TDrawingPlaneWidget final : public QWidget, private IPlotEditors {
public:
    explicit TDrawingPlaneWidget(TRangeView& rangeView, QWidget* parent = nullptr);
    ~TDrawingPlaneWidget() override;

    TDrawingPlane& Plane() { return plane_; }
    const TDrawingPlane& Plane() const { return plane_; }
    // The picture of the last paint.
    const QImage& Buffer() const { return buffer_; }

    // The pointer's shape for a hover kind.
    static Qt::CursorShape CursorOf(uint8_t hoverKind);

    // Called after every paint.
    std::function<void()> OnPainted;
    // The segment table's soft-key page comes up / returns to its parent.
    std::function<void()> OnShowSegmentTable;
    std::function<void()> OnLeaveSegmentTable;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OpenList(TPlotList list) override;
    void OpenNumberEditor(const TRect& anchor, TColor color, TValueEditing editing, TEditorGrowth growth) override;
    void OpenKeypad(const TRect& anchor, TValueEditing editing) override;
    void OpenTextEditor(const TRect& anchor, TColor color, const std::string& text, TOnSetText onSetText) override;
    void ShowSegmentTable() override;
    void LeaveSegmentTable() override;
    void FollowHoverKind();
    QFont PlotFont() const;

    TDrawingPlane plane_;
    QImage buffer_;
};

} // namespace zl
