#pragma once

#include <QDialog>

#include <array>

class QFrame;
class QLabel;

namespace zl {

// The About window: four lines (product, software version, hardware
// revision, serial number) over a bottom line, in the soft-key font, on the
// form colour, borderless and centred on its owner. Any key or a click on
// it closes it.
class TAboutFrm final : public QDialog {
    Q_OBJECT
public:
    explicit TAboutFrm(QWidget* owner = nullptr);

    QLabel* Line(int index) const { return lines_.at(static_cast<size_t>(index)); }
    QFrame* Bevel() const { return bevel_; }

    // Sizes and places the lines for the soft-key font.
    void ArrangeLines();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLabel*, 4> lines_{};
    QFrame* bevel_ = nullptr;
};

} // namespace zl
