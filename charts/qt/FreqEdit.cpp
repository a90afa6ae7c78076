/*
 * Shows and edits a signed decimal number whose unit caption, prefix included, is a small child
 * widget lying over the line edit. The digits are the edit's text, the prefix is held as a factor
 * in Multiplier, and Get_Value joins the two; Set_Value splits a value back into digits, prefix
 * and factor. Keys pass through keyPressEvent to TypeChar, which keeps letters out of the text and
 * turns prefix keys into a new caption and factor. After each of these changes the caption is
 * moved behind the digits again.
 */
#include "charts/qt/FreqEdit.h"

#include "charts/ChartTexts.h"
#include "charts/qt/SmithChart.h"
#include "platform/NumberText.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace zl {

TscUnitLabel::TscUnitLabel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::IBeamCursor);
}

void TscUnitLabel::SetCaption(const QString& text)
{
    // Measured in the parent's font, because paintEvent draws the caption in the edit's font and
    // not in the label's own.
    const QFontMetrics metrics(parentWidget() ? parentWidget()->font() : font());
    resize(metrics.horizontalAdvance(text), height());
    caption_ = text;
    update();
}

void TscUnitLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    auto* edit = qobject_cast<QLineEdit*>(parentWidget());
    const QWidget& source = edit ? static_cast<QWidget&>(*edit) : static_cast<QWidget&>(*this);
    painter.fillRect(rect(), source.palette().color(QPalette::Base));
    painter.setFont(source.font());
    painter.setPen(source.palette().color(QPalette::Text));
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                     caption_);
}

// The label covers part of the edit, so a click on it hands the focus over; the mouse reason keeps
// focusInEvent from selecting the number.
void TscUnitLabel::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (parentWidget())
        parentWidget()->setFocus(Qt::MouseFocusReason);
}

TscFreqEdit::TscFreqEdit(QWidget* parent) : QLineEdit(parent), label_(new TscUnitLabel(this))
{
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusPolicy(Qt::StrongFocus);
    label_->move(TextWidth(" "), 0);
    label_->resize(0, height());
    label_->show();
    // Scrolling the text by moving the cursor sends no textChanged, so while the edit has the
    // focus this timer brings the caption along.
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] { UpdateUnitPos(); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        UpdateUnitPos();
        UpdateWidthFromUnitChange();
    });
}

TrvSmithChart* TscFreqEdit::Chart() const { return qobject_cast<TrvSmithChart*>(parentWidget()); }

int TscFreqEdit::TextWidth(const QString& text) const { return fontMetrics().horizontalAdvance(text); }

bool TscFreqEdit::Get_Value(double& value) const
{
    const auto number = TryParseFloat(text().toStdString());
    if (!number)
        return false;
    value = *number * Multiplier;
    return true;
}

void TscFreqEdit::Set_Value(double value)
{
    TrvSmithChart* chart = Chart();
    if (!chart || !std::isfinite(value))
        return;
    std::string digits;
    const std::string prefix = ParamReduce(digits, value, static_cast<unsigned>(Precision), Multiplier, chart->Locale());
    // The caption goes first: setText sends textChanged, whose handler measures the label to
    // decide on the width.
    label_->SetCaption(QString::fromStdString(prefix + unit_));
    setText(QString::fromStdString(digits));
    if (AutoWidth)
        resize(TextWidth(text() + " ") + label_->width() + 2 * 2, height());
    UpdateUnitPos();
}

// Reads the value under the present factor and shows it again with the new unit. Text that is no
// number leaves 0 to be shown.
void TscFreqEdit::Set_Unit(const std::string& unit)
{
    unit_ = unit;
    double value = 0;
    Get_Value(value);
    Set_Value(value);
}

// cursorRect follows the scrolling, so its centre plus the width of the text behind the cursor is
// the end of the digits: a cursor at 30 with 12 pixels of text after it gives 42.
void TscFreqEdit::UpdateUnitPos()
{
    // One blank behind the last character, following the text as it scrolls.
    const int end = cursorRect().center().x() + TextWidth(text().mid(cursorPosition()));
    const int left = end + TextWidth(" ");
    if (label_->x() != left)
        label_->move(left, 0);
}

// Only widens, and only while more than 10 pixels stay free on the right: at x 100 a need of 80
// fits a parent 242 wide, but not one 185 wide.
void TscFreqEdit::UpdateWidthFromUnitChange()
{
    if (!AutoWidth || !parentWidget())
        return;
    const int need = label_->x() + label_->width();
    if (width() < need && need + x() + 10 < parentWidget()->width())
        resize(need, height());
}

void TscFreqEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (OnConfirm)
            OnConfirm(this);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (OnEscape)
            OnEscape(this);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Arrows, Backspace, Delete and shortcuts keep QLineEdit's behaviour. Their result is not
    // checked, so the text can become empty or a lone minus.
    if (typed.isEmpty() || typed.at(0).category() == QChar::Other_Control ||
        (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    TypeChar(event, typed.at(0));
}

void TscFreqEdit::TypeChar(QKeyEvent* event, QChar c)
{
    event->accept();
    const QString t = text();
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selLength = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    auto select = [this](int start, int length) {
        if (length > 0)
            setSelection(start, length);
        else
            setCursorPosition(start);
    };
    // A minus flips the sign wherever the cursor stands. setText moves the cursor to the end, so
    // it is put back by hand: 12 with the cursor at 1 becomes -12 with it at 2.
    if (c == '-') {
        if (t.startsWith('-')) {
            setText(t.mid(1));
            if (selStart > 0)
                select(selStart - 1, selLength);
            else
                select(0, std::max(selLength - 1, 0));
        } else {
            setText("-" + t);
            select(selStart + 1, selLength);
        }
        return;
    }
    if (c.isDigit() || c == '.') {
        // The text as it would stand after the key, with the selection replaced. A second point in
        // 1.5 gives no number and is dropped.
        const QString candidate = t.left(selStart) + c + t.mid(selStart + selLength);
        if (TryParseFloat(candidate.toStdString()))
            QLineEdit::keyPressEvent(event);
        return;
    }
    // The digits stay, so M turns 5 Hz into 5 MHz. No textChanged fires, hence the explicit
    // updates of place and width.
    if (TrvSmithChart* chart = Chart()) {
        if (auto prefix = KeyToSubMultiple(c.unicode(), Multiplier, chart->Locale())) {
            label_->SetCaption(QString::fromStdString(*prefix + unit_));
            UpdateUnitPos();
            UpdateWidthFromUnitChange();
        }
    }
}

void TscFreqEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!timer_.isActive())
        timer_.start();
    // Entering selects the number, leaving a sign out.
    if (event->reason() != Qt::MouseFocusReason) {
        // With -12 only the 12 is selected, so typing 5 gives -5.
        if (text().startsWith('-'))
            setSelection(1, static_cast<int>(text().size()) - 1);
        else
            selectAll();
    }
}

void TscFreqEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    timer_.stop();
    if (OnExit)
        OnExit(this);
}

void TscFreqEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    label_->resize(label_->width(), height());
    UpdateUnitPos();
}

void TscFreqEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TscFreqEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection on X11.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TscFreqEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste") || action->text().contains("Paste"))
            action->setEnabled(false);
    // popup returns while the menu is still open, so the menu has to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void TscFreqEdit::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }
void TscFreqEdit::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void TscFreqEdit::dropEvent(QDropEvent* event) { event->ignore(); }

} // namespace zl
