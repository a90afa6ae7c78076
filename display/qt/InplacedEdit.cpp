/*
 * Opens an in-place editor over a place on its parent, lets the user type or step a value, and
 * applies or drops that value on leaving. The text constructor and the three factories run
 * CommonCreate, then DigitCreate for numbers, then Activate, and that order matters because each
 * step relies on the one before. Keys, the scroll button and its timer change the text through
 * stepper_. Enter, Escape and a resize of the parent go through Close, a lost focus goes straight
 * to Finish, and finished_ lets Finish do its work once. Cancelled must be settled before the
 * focus moves, since Finish reads it.
 */
#include "display/qt/InplacedEdit.h"

#include "display/KavButtons.h"
#include "display/NumberInput.h"
#include "display/qt/InplacedTurn.h"
#include "display/qt/KavGlyphs.h"
#include "display/qt/LetterEntryEnd.h"
#include "display/qt/LbSpeedButton.h"
#include "display/qt/QtColor.h"
#include "model/ColorRoutines.h"
#include "platform/ExceptionGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace zl {

namespace {

constexpr int kMaxNumberLength = 15;

// Holds what the user types to kMaxNumberLength characters. Unlike
// QLineEdit::setMaxLength it leaves texts set by code whole: a value shown
// with 16 characters ("-1.234567890123k") must not lose its prefix letter.
class TypedLengthLimit : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int&) const override
    {
        // Counts code points, so a character that takes two UTF-16 units uses up one place.
        // Invalid, rather than Intermediate, makes QLineEdit take back the keystroke at once.
        return QStringView(text).toUcs4().size() <= kMaxNumberLength ? Acceptable : Invalid;
    }
};

const TColor kButtonFace = MakeColor(216, 212, 200);
const TColor kButtonLight = MakeColor(255, 254, 244);
const TColor kButtonShadow = MakeColor(130, 127, 120);

// Signed number of steps for a key. Zero means the key is no step key, which the callers use as
// their test.
int StepRate(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Down:
        return -1;
    case Qt::Key_PageUp:
        return 10;
    case Qt::Key_PageDown:
        return -10;
    default:
        return 0;
    }
}

bool IsEditorKey(int key)
{
    return StepRate(key) != 0 || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// Code-point positions for the typing rules, UTF-16 positions for the edit.
int CodePoints(const QString& text, int utf16Position)
{
    // With a two-unit character followed by "a", UTF-16 position 3 gives 2 code points.
    return static_cast<int>(QStringView(text).left(utf16Position).toUcs4().size());
}

// The way back from CodePoints: 2 code points of that same text give position 3. A count beyond
// the end is cut to the text's length by substr.
int Utf16Position(const std::u32string& text, int codePoints)
{
    return static_cast<int>(QString::fromStdU32String(text.substr(0, static_cast<size_t>(codePoints))).size());
}

} // namespace

// Bare edit for the factories. It has no place, colours or turn until CommonCreate has run.
TInplacedEdit::TInplacedEdit(QWidget* parent) : QLineEdit(parent) {}

TInplacedEdit::TInplacedEdit(QWidget* parent, const QRect& place, TColor color, const QString& text,
                             const QString& labelCaption, TExpDirection direction, TOnSetText onSetText,
                             TEditorEvent onEnter, TEditorEvent onExit)
    : QLineEdit(parent)
{
    CommonCreate(place, color, labelCaption, direction);
    // textChanged is already connected to Grow here, so a long first text widens the edit before
    // it is shown.
    setText(text);
    OnSetText = std::move(onSetText);
    OnEnter = std::move(onEnter);
    OnExit = std::move(onExit);
    // Comes last because taking the focus can run OnEnter at once, and the callbacks must be in
    // place by then.
    Activate();
}

TInplacedEdit* TInplacedEdit::ForPlot(QWidget* parent, const QRect& place, TColor color,
                                      const QString& labelCaption, TExpDirection direction, TNumberEditing editing)
{
    auto* editor = new TInplacedEdit(parent);
    editor->CommonCreate(place, color, labelCaption, direction);
    // Without OnIncrement the width is 0 and DigitCreate makes no button. Otherwise the button is
    // a square on the right edge: a place at x 40, 60 wide and 18 high, puts an 18 by 18 button at
    // x 100. This is read before `editing` is moved from.
    const int buttonWidth = editing.OnIncrement ? place.height() : 0;
    editor->DigitCreate(std::move(editing), QRect(place.x() + place.width(), place.y(), buttonWidth, place.height()),
                        kButtonFace, kButtonShadow, false);
    editor->Activate();
    return editor;
}

TInplacedEdit* TInplacedEdit::ForValueKey(QWidget* parent, const QRect& place, TNumberEditing editing)
{
    auto* editor = new TInplacedEdit(parent);
    editor->CommonCreate(place, MakeColor(255, 255, 255), QString(), TExpDirection::edNone);
    // Stays empty, with width 0, when there is no OnIncrement, and the edit then keeps the full
    // place. With it, a place 80 wide leaves 69 for the edit and 11 for the button.
    QRect button;
    if (editing.OnIncrement) {
        editor->resize(place.width() - 11, place.height());
        button = QRect(place.x() + place.width() - 11, place.y() + 1, 11, place.height() - 1);
    }
    editor->DigitCreate(std::move(editing), button, kButtonFace, MakeColor(50, 63, 56), true);
    editor->Activate();
    return editor;
}

TInplacedEdit* TInplacedEdit::ForTableCell(QWidget* parent, const QRect& cell, TNumberEditing editing)
{
    auto* editor = new TInplacedEdit(parent);
    editor->CommonCreate(cell, MakeColor(255, 251, 240), QString(), TExpDirection::edNone);
    // A cell 60 wide gives an edit of 47 with the button starting right after it. A cell narrower
    // than 13 gives width 0 instead of a negative one.
    editor->resize(std::max(0, cell.width() - 13), cell.height());
    editor->DigitCreate(std::move(editing), QRect(cell.x() + cell.width() - 13, cell.y(), 13, cell.height()),
                        kButtonFace, kButtonShadow, false);
    editor->Activate();
    return editor;
}

TInplacedEdit::~TInplacedEdit()
{
    // The connected lambda calls Finish on this object, so it is cut before the members go.
    // Disconnecting an empty connection does nothing.
    disconnect(windowFocus_);
    // The label and the scroll button sit beside the edit on its parent.
    delete label_.data();
    // Both pointers are QPointers: if the parent has already destroyed the widget, they are null
    // and the delete does nothing.
    delete scrollButton_.data();
}

void TInplacedEdit::CommonCreate(const QRect& place, TColor color, const QString& labelCaption,
                                 TExpDirection direction)
{
    // Ends the control open before this one, which may move the focus. It has to come before
    // FocusToReturn, or previousFocus_ could be the earlier editor that is about to be deleted.
    InplacedTurn::Opening(this, [this] { Close(true); });
    previousFocus_ = InplacedTurn::FocusToReturn(parentWidget());
    setGeometry(place);
    setFrame(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    QPalette p = palette();
    p.setColor(QPalette::Base, ToQColor(color));
    p.setColor(QPalette::Text, ToQColor(EditorTextColor(color)));
    setPalette(p);
    direction_ = direction;
    Cancelled = false;
    if (!labelCaption.isEmpty() && parentWidget()) {
        label_ = new QLabel(labelCaption, parentWidget());
        label_->adjustSize();
    }
    // Lets eventFilter see the parent being resized.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    connect(this, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Grow(); }); });
}

// Adds the number part to an edit that CommonCreate has set up. A `buttonPlace` of width 0 means
// no scroll button.
void TInplacedEdit::DigitCreate(TNumberEditing editing, const QRect& buttonPlace, TColor face, TColor shadow,
                                bool lowered)
{
    setValidator(new TypedLengthLimit(this));
    tracking_ = mouseOverButton_ = false;
    stepDirection_ = 0;
    stepper_.OnGetValue = std::move(editing.OnGetValue);
    stepper_.OnSetValue = std::move(editing.OnSetValue);
    stepper_.OnIncrement = std::move(editing.OnIncrement);
    stepper_.OnGetUnitFactor = std::move(editing.OnGetUnitFactor);
    stepper_.UseSuffixes = editing.UseSuffixes;
    stepper_.DelayedIncrement = editing.DelayedIncrement;
    stepper_.BigValue = editing.BigValue;

    if (buttonPlace.width() > 0 && parentWidget()) {
        scrollButton_ = new TLbSpeedButton(parentWidget());
        scrollButton_->setGeometry(buttonPlace);
        scrollButton_->SetColors(face, kButtonLight, shadow);
        scrollButton_->SetLowered(lowered);
        scrollButton_->SetGlyph(KavGlyph(TKavGlyph::UpDownTriangles));
        scrollButton_->OnMouseEnter = [this] { mouseOverButton_ = true; };
        scrollButton_->OnMouseExit = [this] { ScrollButtonMouseExit(); };
        scrollButton_->OnMouseMove = [this](QPoint at) { ScrollButtonMouseMove(at); };
        scrollButton_->OnMouseDown = [this](QPoint at) { ScrollButtonMouseDown(at); };
        scrollButton_->OnMouseUp = [this](QPoint at) { ScrollButtonMouseUp(at); };
    }
    // Exists for number editors only, so Finish tests it for null. The scroll button handlers need
    // no test, because a button is made only in this method, together with the timer.
    repeatTimer_ = new QTimer(this);
    connect(repeatTimer_, &QTimer::timeout, this, [this] { RunGuarded([this] { ResponseToRepeatTimer(); }); });
    // Comes after the callbacks are stored and the button is made: setText runs Grow, which leaves
    // room for the button's width. With no initial text the edit stays empty.
    if (std::optional<std::string> text = stepper_.InitialText())
        setText(QString::fromStdString(*text));
}

// Last step of opening. The companions are placed before anything is shown, and the whole text is
// selected so that typing replaces it.
void TInplacedEdit::Activate()
{
    PlaceCompanions();
    show();
    if (label_)
        label_->show();
    if (scrollButton_)
        scrollButton_->show();
    setFocus(Qt::OtherFocusReason);
    selectAll();
    // Covers a window that is not the active one, where focusOutEvent does not come. Both routes
    // may run, as Finish ignores the second call.
    windowFocus_ = InplacedTurn::WatchWindowFocus(this, [this] { Finish(); });
}

void TInplacedEdit::PlaceCompanions()
{
    // Puts the label's right edge against the edit: with the edit at x 100, a label 30 wide goes
    // to x 70.
    if (label_)
        label_->setGeometry(x() - label_->width(), y(), label_->width(), height());
    // An editor of fixed size keeps its button where DigitCreate put it, which for a value key is
    // inset by one pixel from the top.
    if (scrollButton_ && direction_ != TExpDirection::edNone)
        scrollButton_->move(x() + width(), scrollButton_->y());
}

void TInplacedEdit::Close(bool apply)
{
    // Set before the focus moves, because moving it can run focusOutEvent and Finish before
    // GiveFocusBack returns.
    Cancelled = !apply;
    GiveFocusBack();
    Finish(); // when the focus could not move, leave all the same
}

void TInplacedEdit::GiveFocusBack()
{
    // The earlier widget may have been destroyed, hidden or disabled meanwhile. Then the edit just
    // drops the focus.
    if (previousFocus_ && previousFocus_->isVisible() && previousFocus_->isEnabled())
        previousFocus_->setFocus(Qt::OtherFocusReason);
    else if (hasFocus())
        clearFocus();
}

void TInplacedEdit::Finish()
{
    if (finished_)
        return;
    // Set before anything else runs: OnExit or hide() can cause another focus-out, which would
    // come back in here and apply the value twice.
    finished_ = true;
    // Gives up the turn before the callbacks run, so a control opened by one of them does not try
    // to end this editor again.
    InplacedTurn::Ended(this);
    // Whatever the callbacks do, the editor goes.
    auto dispose = [this] {
        if (repeatTimer_)
            repeatTimer_->stop();
        hide();
        if (label_)
            label_->hide();
        if (scrollButton_)
            scrollButton_->hide();
        if (OnClosed)
            OnClosed(this);
        // Deferred, because Finish is often called from an event handler of this same object that
        // is still on the stack.
        deleteLater();
    };
    try {
        // Runs for a cancelled editor too, and before Cancelled is tested, so the callback can
        // still set Cancelled to keep the value from being applied.
        if (OnExit)
            OnExit(this);
        if (!Cancelled) {
            if (OnSetText)
                OnSetText(text().toStdString());
            stepper_.Apply(text().toStdString());
        }
    } catch (...) {
        // A refused value still closes the editor. The exception then goes on to the caller.
        dispose();
        throw;
    }
    dispose();
}

std::optional<double> TInplacedEdit::DecodeString() const { return stepper_.Decode(text().toStdString()); }

void TInplacedEdit::ShowValue(const std::string& value)
{
    setText(QString::fromStdString(value));
    // setText drops the selection, and with the cursor at the end further typing appends to the
    // value.
    setCursorPosition(static_cast<int>(text().size()));
}

void TInplacedEdit::Increment(int rate)
{
    // An empty result leaves the text, the selection and the cursor untouched.
    if (std::optional<std::string> shown = stepper_.Increment(text().toStdString(), rate))
        ShowValue(*shown);
}

void TInplacedEdit::EndIncrement()
{
    if (std::optional<std::string> shown = stepper_.EndIncrement(text().toStdString()))
        ShowValue(*shown);
}

void TInplacedEdit::ResponseToRepeatTimer()
{
    // A rate of 0 skips this step but leaves the timer running until the button is released.
    if (const int rate = repeat_.Tick(mouseOverButton_, stepDirection_))
        Increment(rate);
    // The first tick comes after kFirstDelayMs; from here on the ticks follow at kRepeatMs.
    repeatTimer_->setInterval(TAutoRepeat::kRepeatMs);
}

bool TInplacedEdit::event(QEvent* event)
{
    // Window shortcuts must not take the keys the editor lives by.
    if (event->type() == QEvent::ShortcutOverride && IsEditorKey(static_cast<QKeyEvent*>(event)->key())) {
        // Accepting the override makes Qt deliver the key as an ordinary key press, which
        // keyPressEvent then handles.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void TInplacedEdit::keyPressEvent(QKeyEvent* event)
{
    RunGuarded([this, event] {
        const int key = event->key();
        if (const int rate = StepRate(key)) {
            if (stepper_.OnIncrement)
                Increment(rate);
            // Step keys end here even when there is nothing to step, so QLineEdit does not see
            // them.
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Close(true);
            return;
        }
        if (key == Qt::Key_Escape) {
            Close(false);
            return;
        }
        const QList<uint> typed = event->text().toUcs4();
        // Codes below 32 and 127 are control keys such as Backspace and Delete, which QLineEdit
        // handles itself. A text editor has no OnSetValue and so skips the number rules.
        if (stepper_.OnSetValue && !typed.isEmpty() && typed.front() >= 32 && typed.front() != 127) {
            TypeCharacter(event, typed.front());
            return;
        }
        QLineEdit::keyPressEvent(event);
    });
}

// Hands the text and the selection to NumberEditChar in code points and carries out the action it
// returns.
void TInplacedEdit::TypeCharacter(QKeyEvent* event, char32_t ch)
{
    const QString current = text();
    TNumberEditState state;
    state.Text = current.toStdU32String();
    if (hasSelectedText()) {
        state.SelStart = CodePoints(current, selectionStart());
        state.SelLength = CodePoints(current, selectionEnd()) - state.SelStart;
    } else {
        state.SelStart = CodePoints(current, cursorPosition());
    }
    const TTypedChar typed = NumberEditChar(state, ch, stepper_.BigValue);
    switch (typed.Action) {
    case TTypedCharAction::PassOn:
        QLineEdit::keyPressEvent(event);
        break;
    case TTypedCharAction::Drop:
        break;
    case TTypedCharAction::Edit:
        // When the rules leave the text as it was, the edit is not touched and keeps its selection
        // and cursor.
        if (typed.State.Text != state.Text) {
            setText(QString::fromStdU32String(typed.State.Text));
            // Must follow setText, which moves the cursor to the end.
            setCursorPosition(Utf16Position(typed.State.Text, typed.State.SelStart));
        }
        break;
    case TTypedCharAction::Prefix:
        // Applies at once; the editor then closes without applying again.
        try {
            stepper_.ApplyPrefix(current.toStdString(), typed.Multiplier);
        } catch (...) {
            // The editor closes even when the value is refused; the exception goes on to the guard
            // in keyPressEvent.
            Close(false);
            throw;
        }
        // After "k" typed behind 10 the edit still holds 10. Without the cancel, Finish would
        // apply that over the 10000 just set.
        Close(false);
        // Where the focus went back, also in a window that is not the active
        // one; the window itself when it went nowhere.
        EndLetterEntryWithNextEnter(window()->focusWidget() ? window()->focusWidget() : window());
        break;
    }
}

void TInplacedEdit::keyReleaseEvent(QKeyEvent* event)
{
    RunGuarded([this, event] {
        if (StepRate(event->key()) != 0) {
            // Held keys repeat as press/release pairs; only the real release ends the step.
            if (stepper_.OnIncrement && !event->isAutoRepeat())
                EndIncrement();
            return;
        }
        QLineEdit::keyReleaseEvent(event);
    });
}

void TInplacedEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    RunGuarded([this] {
        // Can run more than once, since the editor stays open while another window or a menu has
        // the focus.
        if (OnEnter)
            OnEnter(this);
    });
}

void TInplacedEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a menu taking the focus for a while does not end the editor.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
        return;
    RunGuarded([this] { Finish(); });
}

bool TInplacedEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The edit was laid over a place that a resize may have moved, so it closes instead of
    // following. A value already cancelled stays cancelled.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !finished_)
        RunGuarded([this] { Close(!Cancelled); });
    return QLineEdit::eventFilter(watched, event);
}

// Widens the edit to fit its text and does not shrink it again. The extra '0' keeps room for one
// more digit.
void TInplacedEdit::Grow()
{
    if (direction_ == TExpDirection::edNone)
        return;
    const QFontMetrics metrics(label_ ? label_->font() : font());
    const int needed = metrics.horizontalAdvance(text() + QLatin1Char('0'));
    int left = x();
    const int grown = std::max(width(), needed) - width();
    if (grown > 0) {
        // With a width of 50 and 61 needed, 11 pixels are added. edRight moves the left edge by
        // 11, edCenter by 6 with 5 going to the right, and edLeft not at all.
        if (direction_ == TExpDirection::edRight)
            left -= grown;
        else if (direction_ == TExpDirection::edCenter)
            left -= (grown + 1) / 2;
        resize(width() + grown, height());
    }
    if (parentWidget()) {
        const int buttonWidth = scrollButton_ ? scrollButton_->width() : 0;
        // Keeps the edit and its button inside the parent's right edge: in a parent 200 wide, an
        // edit of 61 with a button of 18 starts at 121 at most.
        left = std::min(left, parentWidget()->width() - width() - buttonWidth);
    }
    move(left, y());
    PlaceCompanions();
}

void TInplacedEdit::SetStepDirection(int direction)
{
    if (stepDirection_ == direction)
        return;
    stepDirection_ = direction;
    if (scrollButton_)
        scrollButton_->SetGlyph(KavGlyph(direction > 0   ? TKavGlyph::UpOnlyTriangles
                                         : direction < 0 ? TKavGlyph::DownOnlyTriangles
                                                         : TKavGlyph::UpDownTriangles));
}

void TInplacedEdit::ScrollButtonMouseMove(QPoint position)
{
    mouseOverButton_ = scrollButton_ && scrollButton_->rect().contains(position);
    // In a button 18 high, y 0 to 8 steps up and y 9 and below steps down. While the button is
    // held the direction is frozen, so dragging into the other half does not reverse it.
    if (!tracking_ && scrollButton_)
        SetStepDirection(position.y() < scrollButton_->height() / 2.0 ? 1 : -1);
}

void TInplacedEdit::ScrollButtonMouseDown(QPoint position)
{
    // A press before any move over the button still knows its half.
    if (stepDirection_ == 0)
        ScrollButtonMouseMove(position);
    mouseOverButton_ = true;
    tracking_ = true;
    // The first step comes at once; the timer adds the others.
    Increment(stepDirection_);
    repeat_.Press();
    // The interval is given anew, because an earlier hold leaves it at kRepeatMs.
    repeatTimer_->start(TAutoRepeat::kFirstDelayMs);
}

void TInplacedEdit::ScrollButtonMouseUp(QPoint position)
{
    tracking_ = false;
    // Stopped before EndIncrement, so no tick follows the end of the step.
    repeatTimer_->stop();
    EndIncrement();
    mouseOverButton_ = scrollButton_ && scrollButton_->rect().contains(position);
    // Released outside, the button forgets its half, and the next press works it out from its own
    // position.
    if (!mouseOverButton_)
        SetStepDirection(0);
}

void TInplacedEdit::ScrollButtonMouseExit()
{
    mouseOverButton_ = false;
    // During a hold the direction stays, so stepping can go on when the mouse comes back; Tick is
    // told through mouseOverButton_ that it is away.
    if (!tracking_)
        SetStepDirection(0);
}

} // namespace zl
