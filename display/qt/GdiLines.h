#pragma once

#include <QColor>
#include <QPainter>
#include <QPoint>

#include <cstdlib>
#include <initializer_list>

namespace zl {

// A horizontal or vertical line as the old canvas drew it: from the start
// point up to, but not including, the end point.
inline void DrawRun(QPainter& painter, const QColor& color, QPoint from, QPoint to)
{
    if (from.x() == to.x()) {
        const int top = from.y() < to.y() ? from.y() : to.y() + 1;
        painter.fillRect(from.x(), top, 1, std::abs(to.y() - from.y()), color);
    } else {
        const int left = from.x() < to.x() ? from.x() : to.x() + 1;
        painter.fillRect(left, from.y(), std::abs(to.x() - from.x()), 1, color);
    }
}

// Runs from point to point, each end point left to the next run.
inline void DrawPolyline(QPainter& painter, const QColor& color, std::initializer_list<QPoint> points)
{
    const QPoint* previous = nullptr;
    for (const QPoint& point : points) {
        if (previous)
            DrawRun(painter, color, *previous, point);
        previous = &point;
    }
}

} // namespace zl
