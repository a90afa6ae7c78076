/*
 * Shows a pick-one list that starts with no size, takes the focus and grows with each AddString.
 * Enter or a left click reports the current row through OnSelect and then gives the focus back;
 * Escape gives it back without a report. Both ways end in Finish, as does losing the focus, and
 * finished_ makes later calls do nothing. The list shares its turn with the other in-place
 * controls through InplacedTurn and deletes itself, so its creator must not keep a plain pointer
 * to it.
 */
#include "display/qt/InplacedListBox.h"

#include "display/qt/InplacedTurn.h"
#include "display/qt/QtColor.h"
#include "platform/ExceptionGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

namespace zl {

TInplacedListBox::TInplacedListBox(QWidget* parent, int left, int top, TColor color, TColor fontColor,
                                   TOnSelect onSelect)
    : QListWidget(parent), OnSelect(std::move(onSelect))
{
    // Comes before FocusToReturn: ending the earlier control may move the focus, and that control
    // must not be remembered as the place to return to.
    InplacedTurn::Opening(this, [this] { GiveFocusBack(); });
    previousFocus_ = InplacedTurn::FocusToReturn(parent);
    setGeometry(left, top, 0, 0);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    QPalette p = palette();
    p.setColor(QPalette::Base, ToQColor(color));
    p.setColor(QPalette::Text, ToQColor(fontColor));
    setPalette(p);
    itemHeight_ = fontMetrics().height();
    show();
    setFocus(Qt::OtherFocusReason);
    windowFocus_ = InplacedTurn::WatchWindowFocus(this, [this] { Finish(); });
}

// The connected lambda calls Finish on this object, so it is cut before the members go.
TInplacedListBox::~TInplacedListBox() { disconnect(windowFocus_); }

void TInplacedListBox::AddString(const QString& text)
{
    const int before = count();
    // The text with its 4 pixels, and around it what the style keeps clear
    // on both sides of an item's text (it cuts the text to "..." otherwise)
    // and the list's frame.
    const int textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // A text 60 wide with a style margin of 2 gives 60 + 4 + 2 * 3 = 70.
    const int itemWidth = fontMetrics().horizontalAdvance(text) + 4 + 2 * textMargin;
    auto* item = new QListWidgetItem(text);
    item->setSizeHint(QSize(itemWidth, itemHeight_));
    addItem(item);
    // The width follows the widest item so far, and the 2 is the one-pixel frame above and below:
    // a third item 15 high makes the list 3 * 15 + 2 = 47 high.
    resize(std::max(width(), itemWidth + 2 * frameWidth()), (before + 1) * itemHeight_ + 2);
}

void TInplacedListBox::Select()
{
    // currentRow() is -1 while no item is current, and is passed on as it is.
    if (OnSelect)
        OnSelect(currentRow());
}

void TInplacedListBox::GiveFocusBack()
{
    if (previousFocus_ && previousFocus_->isVisible() && previousFocus_->isEnabled())
        previousFocus_->setFocus(Qt::OtherFocusReason);
    else if (hasFocus())
        clearFocus();
    Finish(); // also when the focus could not move
}

void TInplacedListBox::Finish()
{
    if (finished_)
        return;
    // Set before hide(), which can send a focus-out and so call Finish again.
    finished_ = true;
    InplacedTurn::Ended(this);
    hide();
    // Deferred, because the key or mouse handler that led here is still running on this object.
    deleteLater();
}

void TInplacedListBox::keyPressEvent(QKeyEvent* event)
{
    RunGuarded([this, event] {
        switch (event->key()) {
        case Qt::Key_Escape:
            GiveFocusBack();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Select();
            GiveFocusBack();
            return;
        default:
            QListWidget::keyPressEvent(event);
        }
    });
}

void TInplacedListBox::mouseReleaseEvent(QMouseEvent* event)
{
    RunGuarded([this, event] {
        QListWidget::mouseReleaseEvent(event);
        // Another mouse button closes the list without a choice.
        if (event->button() == Qt::LeftButton)
            Select();
        GiveFocusBack();
    });
}

void TInplacedListBox::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    // The focus is away only for a while in these cases, so the list stays open.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
        return;
    Finish();
}

void TInplacedListBox::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    // Items added from now on take the new height.
    if (event->type() == QEvent::FontChange)
        itemHeight_ = fontMetrics().height();
}

} // namespace zl
