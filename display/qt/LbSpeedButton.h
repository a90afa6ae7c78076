#pragma once

#include "platform/Color.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace zl {

// A small flat button with a glyph whose mouse events go to its user (the
// in-place editor's up/down scroll button). It draws a face, an optional
// sunken bevel and the glyph centred; it takes no focus.
class TLbSpeedButton : public QWidget {
    Q_OBJECT
public:
    using TMouseEvent = std::function<void(QPoint position)>;
    using TEvent = std::function<void()>;

    explicit TLbSpeedButton(QWidget* parent = nullptr);

    void SetColors(TColor face, TColor light, TColor shadow);
    // A lowered inner bevel (shadow top left, light bottom right) one pixel in.
    void SetLowered(bool lowered);
    const QImage& GetGlyph() const { return glyph_; }
    void SetGlyph(const QImage& glyph);

    TEvent OnMouseEnter;
    TEvent OnMouseExit;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor face_;
    TColor light_;
    TColor shadow_;
    bool lowered_ = false;
    QImage glyph_;
};

} // namespace zl
