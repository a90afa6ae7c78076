#pragma once

#include "display/ValueCallbacks.h"
#include "platform/Color.h"

#include <QListWidget>
#include <QPointer>

namespace zl {

// A pick-one list that opens at a point with the focus, grows with every
// item, reports the chosen index (Enter or a left click) and goes away when
// it loses the focus; Escape closes it without a choice.
class TInplacedListBox : public QListWidget {
    Q_OBJECT
public:
    TInplacedListBox(QWidget* parent, int left, int top, TColor color, TColor fontColor, TOnSelect onSelect);
    ~TInplacedListBox() override;

    // Appends an item; the list grows to show every item.
    void AddString(const QString& text);
    // The height of an item: the font's height in pixels.
    int ItemHeight() const { return itemHeight_; }
    QWidget* PreviousFocus() const { return previousFocus_; }

    TOnSelect OnSelect;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Select();
    void GiveFocusBack();
    void Finish();

    QPointer<QWidget> previousFocus_;
    QMetaObject::Connection windowFocus_;
    int itemHeight_ = 0;
    bool finished_ = false;
};

} // namespace zl
