#pragma once

#include "display/plane/DrawingPlane.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace zl {

class TRangeView;

// The paint box of a channel's plot: every paint draws the whole plot into
// an RGB32 back buffer of the widget's size and shows it. A mouse press goes
// to the channel. Main thread only.
class TDrawingPlaneWidget final : public QWidget {
public:
    explicit TDrawingPlaneWidget(TRangeView& rangeView, QWidget* parent = nullptr);

    TDrawingPlane& Plane() { return plane_; }
    const TDrawingPlane& Plane() const { return plane_; }
    // The picture of the last paint.
    const QImage& Buffer() const { return buffer_; }

    // Called after every paint.
    std::function<void()> OnPainted;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Passed on to the channel (TRangeView::TranslateMouseDown).
    void mousePressEvent(QMouseEvent* event) override;

private:
    TRangeView& rangeView_;
    TDrawingPlane plane_;
    QImage buffer_;
};

} // namespace zl
