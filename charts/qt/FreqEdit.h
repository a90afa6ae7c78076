#pragma once

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace zl {

class TrvSmithChart;

// The unit caption that sits inside a frequency edit, one blank behind the digits.
class TscUnitLabel final : public QWidget {
    Q_OBJECT
public:
    explicit TscUnitLabel(QWidget* parent);
    void SetCaption(const QString& text);
    QString Caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString caption_;
};

// A one-line edit of a signed decimal number with an SI-prefixed unit
// caption. Letters never enter the text: a prefix key changes the caption
// and the multiplier ('M' turns "Hz" into "MHz"). Text arrives only by
// typing; paste, drops and input methods are refused.
class TscFreqEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit TscFreqEdit(QWidget* parent);

    double Multiplier = 1.0;
    int Precision = 10;
    bool AutoWidth = false;
    std::function<void(TscFreqEdit*)> OnConfirm;
    std::function<void(TscFreqEdit*)> OnEscape;
    std::function<void(TscFreqEdit*)> OnExit;

    // The text's number times the multiplier; false (value untouched) when
    // the text is no number.
    bool Get_Value(double& value) const;
    // Only inside a chart, which gives the prefix; non-finite values change nothing.
    void Set_Value(double value);
    void Set_Unit(const std::string& unit);
    const std::string& Unit() const { return unit_; }
    TscUnitLabel* UnitLabel() const { return label_; }
    void UpdateUnitPos();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TrvSmithChart* Chart() const;
    void TypeChar(QKeyEvent* event, QChar c);
    void UpdateWidthFromUnitChange();
    int TextWidth(const QString& text) const;

    TscUnitLabel* label_;
    QTimer timer_;
    std::string unit_;
};

} // namespace zl
