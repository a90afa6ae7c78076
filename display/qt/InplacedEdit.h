#pragma once

#include "display/AutoRepeat.h"
#include "display/ValueStepper.h"
#include "display/qt/LbSpeedButton.h"
#include "platform/Color.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QTimer;

namespace zl {


// How an editor grows while its text gets longer.
enum class TExpDirection {
    edNone,   // keeps its size
    edLeft,   // keeps its left edge
    edRight,  // keeps its right edge
    edCenter, // grows to both sides
};

// The in-place editor: a borderless edit laid exactly over the thing being
// edited (a key's value line, a text of the plot, a table cell). It takes
// the focus when it opens and goes away when it loses it: Enter, a click
// elsewhere or a resize of its parent apply the value, Escape does not.
//
// A number editor reads and applies its value through callbacks, accepts
// SI-prefix letters (typing "k" after 10 applies 10000 at once and closes),
// and steps the value with Up/Down (one step), Page Up/Down (ten) or its
// scroll button, which repeats while held.
class TInplacedEdit : public QLineEdit {
    Q_OBJECT
public:
    using TEditorEvent = std::function<void(TInplacedEdit* sender)>;

    // The callbacks and options of a number editor.
    struct TNumberEditing {
        TOnGetValue OnGetValue;
        TOnSetValue OnSetValue;
        TOnIncrement OnIncrement; // none: no scroll button, the step keys do nothing
        TOnGetUnitFactor OnGetUnitFactor; // none: prefix letters are bare factors
        bool UseSuffixes = true;
        bool DelayedIncrement = false;
        bool BigValue = false;
    };

    // A text editor at `place` on `parent`, with an optional label at its left.
    TInplacedEdit(QWidget* parent, const QRect& place, TColor color, const QString& text,
                  const QString& labelCaption, TExpDirection direction, TOnSetText onSetText,
                  TEditorEvent onEnter = {}, TEditorEvent onExit = {});
    // A number of the plot; the scroll button sits right of the edit.
    static TInplacedEdit* ForPlot(QWidget* parent, const QRect& place, TColor color, const QString& labelCaption,
                                  TExpDirection direction, TNumberEditing editing);
    // The value line of a soft key: white, the scroll button inside at the right.
    static TInplacedEdit* ForValueKey(QWidget* parent, const QRect& place, TNumberEditing editing);
    // A cell of a table editor; the scroll button takes the cell's last 13 pixels.
    static TInplacedEdit* ForTableCell(QWidget* parent, const QRect& cell, TNumberEditing editing);

    ~TInplacedEdit() override;

    // Gives the focus back, which ends the editor; `apply` false leaves the
    // value as it was.
    void Close(bool apply);
    // The number in the edit; empty when the text is none.
    std::optional<double> DecodeString() const;
    // Steps the value by `rate` steps and shows what the model kept.
    void Increment(int rate);
    // The release of a step key or of the scroll button.
    void EndIncrement();
    // One tick of the scroll button's auto-repeat.
    void ResponseToRepeatTimer();

    TLbSpeedButton* ScrollButton() const { return scrollButton_; }
    QTimer* RepeatTimer() const { return repeatTimer_; }
    QWidget* PreviousFocus() const { return previousFocus_; }
    int StepDirection() const { return stepDirection_; } // +1 upper half, -1 lower, 0 none
    bool Tracking() const { return tracking_; }
    bool MouseOverButton() const { return mouseOverButton_; }
    int RepeatCount() const { return repeat_.RepeatCount; }
    TExpDirection Direction() const { return direction_; }
    const TValueStepper& Stepper() const { return stepper_; }
    // Leaving applies nothing.
    bool Cancelled = false;

    TOnSetText OnSetText;
    TEditorEvent OnEnter;
    TEditorEvent OnExit;
    // Raised once when the editor has finished, just before it goes away.
    TEditorEvent OnClosed;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TInplacedEdit(QWidget* parent);
    void CommonCreate(const QRect& place, TColor color, const QString& labelCaption, TExpDirection direction);
    void DigitCreate(TNumberEditing editing, const QRect& buttonPlace, TColor face, TColor shadow, bool lowered);
    void Activate();
    void Finish();
    void GiveFocusBack();
    void ShowValue(const std::string& text);
    void TypeCharacter(QKeyEvent* event, char32_t ch);
    void Grow();
    void PlaceCompanions();
    void SetStepDirection(int direction);
    void ScrollButtonMouseMove(QPoint position);
    void ScrollButtonMouseDown(QPoint position);
    void ScrollButtonMouseUp(QPoint position);
    void ScrollButtonMouseExit();

    TValueStepper stepper_;
    TAutoRepeat repeat_;
    QPointer<TLbSpeedButton> scrollButton_;
    QPointer<QLabel> label_;
    QTimer* repeatTimer_ = nullptr;
    QPointer<QWidget> previousFocus_;
    QMetaObject::Connection windowFocus_;
    TExpDirection direction_ = TExpDirection::edNone;
    int stepDirection_ = 0;
    bool tracking_ = false;
    bool mouseOverButton_ = false;
    bool finished_ = false;
};

} // namespace zl
