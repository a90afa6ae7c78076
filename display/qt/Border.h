#pragma once

#include "platform/Color.h"

#include <QWidget>

#include <functional>

namespace zl {

enum class TBorderDirection {
    bdUp,   // raised: light top and left, dark bottom and right
    bdDown, // sunk: dark top and left, light bottom and right
};

// The program's framing panel: a flat fill inside a bevel of shaded lines,
// raised or sunk, with a warning state that switches the fill and the text
// colour. It draws no text itself; child labels take their colour from it.
// Children laid out in it keep 2 pixels free at every edge.
class TBorder : public QWidget {
    Q_OBJECT
public:
    explicit TBorder(QWidget* parent = nullptr);

    // The fill, and the colour every bevel shade starts from.
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    // The fill while Warning is set.
    TColor GetWarningColor() const { return warningColor_; }
    void SetWarningColor(TColor color);
    // Text colours with and without Warning; applied when Warning changes.
    TColor GetWarningFontColor() const { return warningFontColor_; }
    void SetWarningFontColor(TColor color);
    TColor GetFontColor() const { return fontColor_; }
    void SetFontColor(TColor color);
    // Bevel depth n: 0 draws none, else n + 1 light and n + 1 dark lines.
    int GetBorderWidthNew() const { return borderWidthNew_; }
    void SetBorderWidthNew(int width);
    // A black one-pixel frame around the whole panel.
    bool GetBorderFrameShow() const { return borderFrameShow_; }
    void SetBorderFrameShow(bool show);
    // Step by which each light (dark) line is lighter (darker) than the one before.
    int GetBorderLight() const { return borderLight_; }
    void SetBorderLight(int step);
    int GetBorderDark() const { return borderDark_; }
    void SetBorderDark(int step);
    TBorderDirection GetBorderDirection() const { return borderDirection_; }
    void SetBorderDirection(TBorderDirection direction);
    // Switches the fill to WarningColor and the text to WarningFontColor.
    bool GetWarning() const { return warning_; }
    void SetWarning(bool on);

    std::function<void(TBorder*)> OnMouseEnter;
    std::function<void(TBorder*)> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    template <typename T>
    void Assign(T& field, T value);
    void ApplyFontColor(TColor color);

    TColor color_;
    TColor warningColor_;
    TColor warningFontColor_;
    TColor fontColor_;
    int borderWidthNew_ = 1;
    bool borderFrameShow_ = false;
    bool warning_ = false;
    int borderLight_ = 25;
    int borderDark_ = 50;
    TBorderDirection borderDirection_ = TBorderDirection::bdUp;
};

} // namespace zl
