#pragma once

#include "display/Geometry.h"
#include "display/ValueCallbacks.h"
#include "ui/dialogs/KeypadText.h"

#include <QAbstractButton>
#include <QDialog>

class QLineEdit;

namespace zl {

// A flat key of the keypad that paints itself: face, a one-pixel bevel, a
// lighter face under the pointer, the caption centred.
class TKeypadKey final : public QAbstractButton {
public:
    TKeypadKey(const QString& caption, const QString& name, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The on-screen keypad: one number typed with the mouse or a finger. It
// reads the value through the getter, shows it selected, and on Enter
// hands the typed value to the setter and closes with Accepted; Esc closes
// with Rejected and sets nothing. A text that is no number keeps it open.
class TDigitalPanelFrm final : public QDialog {
public:
    // Placed with its left at the cell's left and its top at the cell's
    // bottom, or with its bottom at the cell's top where it would reach
    // below the screen. `cell` is in screen pixels.
    TDigitalPanelFrm(QWidget* owner, const TRect& cell, TValueEditing editing);

    // Opens the keypad modally and frees it; true when a value was set.
    static bool Run(QWidget* owner, const TRect& cell, const TValueEditing& editing);

    const TKeypadText& Number() const { return number_; }
    QLineEdit* TestEdit() const { return testEdit_; }
    // The key of that object name ("bt7", "btPoint", "btApply", ...).
    TKeypadKey* Key(const char* name) const;
    // Height of "H" in the soft-key font, which sizes every key.
    int TextHeight() const { return h_; }

    void AnyButtonClick(char digit);
    void PointClick();
    void MinusClick();
    void ClearClick();
    void ApplyClick();
    void EscClick();
    void UpDownClick(bool up);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyLayout();
    void ShowNumber();

    TValueEditing editing_;
    TKeypadText number_;
    QLineEdit* testEdit_ = nullptr;
    int h_ = 0;
};

} // namespace zl
