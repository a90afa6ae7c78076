/*
 * Runs one page of a soft-key column, from collecting its keys to layout, selection and keyboard
 * control. BuildButtonsArray gathers the child keys into buttons_ and hooks their change and
 * select events, so it must run before anything that works on buttons_. Resize asks paging_ which
 * part of the list fits, and PlaceButtons turns that answer into geometry. Selection is stored in
 * the keys themselves and looked up by GetSelectedNumber, while topmost_ decides whether the page
 * may take the focus. Pages form a tree through the title key's Link, which Return and GoHome
 * climb and along which ButtonChange passes a choice upwards.
 */
#include "display/qt/KavButtonBar.h"

#include "display/qt/KavButton.h"
#include "display/qt/KavGlyphs.h"
#include "display/qt/KavSpeedButton.h"
#include "display/qt/QtColor.h"
#include "model/ColorRoutines.h"
#include "platform/ExceptionGuard.h"

#include <QMouseEvent>

#include <algorithm>
#include <set>

namespace zl {

namespace {

// The key becomes a child of the page, so Qt deletes it with the page and BuildButtonsArray has to
// skip it by pointer. It starts hidden because Resize shows it only when paging calls for it.
TKavSpeedButton* MakeNavigationKey(TKavButtonBar* page, TKavGlyph glyph)
{
    auto* key = new TKavSpeedButton(page);
    key->resize(key->width(), TKavButtonBar::kNavigationHeight);
    key->SetColor(MakeColor(192, 212, 192));
    key->SetGlyph(KavGlyph(glyph));
    key->SetNumGlyphs(1);
    key->SetSelectable(false);
    key->SetStyle(TKavButtonStyle::bsModern);
    key->hide();
    return key;
}

} // namespace

TKavButtonBar::TKavButtonBar(QWidget* parent) : QWidget(parent)
{
    // A page shows only once it is made the topmost one.
    hide();
    // Without this Qt would not paint the palette's Window colour behind a child widget.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(kSystemColorFlag | 15));
    setPalette(p);

    // The title key is a plain QWidget, not a TKavSpeedButton, so the cast in BuildButtonsArray
    // leaves it out. Its height also sets the height of each key row in PlaceButtons.
    topButton_ = new TKavButton(this);
    topButton_->setObjectName("TopButton");
    topButton_->resize(topButton_->width(), 50);
    topButton_->SetStyle(TKavButtonStyle::bsModern);
    topButton_->OnKeyDown = [this](TKavButton*, int key, Qt::KeyboardModifiers) { return TopButtonKeyDown(key); };

    upButton_ = MakeNavigationKey(this, TKavGlyph::UpTriangle);
    upButton_->OnClick = [this](TKavSpeedButton*) { UpNavigationClick(); };
    downButton_ = MakeNavigationKey(this, TKavGlyph::DownTriangle);
    downButton_->OnClick = [this](TKavSpeedButton*) { DownNavigationClick(); };
}

void TKavButtonBar::Loaded()
{
    // A repeated call leaves a collected page as it is; a page that is still empty is searched
    // again.
    if (buttons_.empty())
        BuildButtonsArray();
}

void TKavButtonBar::BuildButtonsArray()
{
    buttons_.clear();
    for (QObject* child : children()) {
        auto* key = qobject_cast<TKavSpeedButton*>(child);
        if (!key || key == upButton_ || key == downButton_)
            continue;
        buttons_.push_back(key);
        key->OnBarChange = [this](TKavSpeedButton* sender) { ButtonChange(sender); };
        key->OnBarSelect = [this](TKavSpeedButton* sender) { ButtonSelect(sender); };
    }
    // Sorting has to come before Resize, because the layout overwrites the y positions that define
    // the order.
    std::stable_sort(buttons_.begin(), buttons_.end(),
                     [](const TKavSpeedButton* a, const TKavSpeedButton* b) { return a->y() < b->y(); });
    Resize();
}

int TKavButtonBar::IndexOf(const TKavSpeedButton* key) const
{
    auto it = std::find(buttons_.begin(), buttons_.end(), key);
    return it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
}

void TKavButtonBar::SetTopmost(bool topmost)
{
    if (topmost_ == topmost)
        return;
    // The flag is set before FocusTitle, which does nothing on a page that is not topmost. It also
    // ends the recursion: the calls below pass false to the siblings, and that branch only hides.
    topmost_ = topmost;
    if (topmost) {
        show();
        raise();
        FocusTitle();
        if (QWidget* parent = parentWidget())
            for (QObject* child : parent->children())
                if (auto* page = qobject_cast<TKavButtonBar*>(child); page && page != this) {
                    // SetTopmost(false) returns early for a page that was not topmost, so the
                    // separate hide() covers pages made visible in another way. OnHide of the old
                    // page runs before OnShow of this one.
                    page->SetTopmost(false);
                    page->hide();
                }
        if (OnShow)
            OnShow(this);
    } else {
        hide();
        if (OnHide)
            OnHide(this);
    }
}

void TKavButtonBar::Return()
{
    if (TKavButtonBar* parent = topButton_->GetLink())
        parent->SetTopmost(true);
}

void TKavButtonBar::GoHome()
{
    TKavButtonBar* page = this;
    // With links A to B and B to A, a start at A moves to B, finds A already seen and stops, so B
    // is shown.
    std::set<TKavButtonBar*> seen{page};
    while (TKavButtonBar* parent = page->TopButton()->GetLink()) {
        if (!seen.insert(parent).second)
            break; // a loop of links has no top
        page = parent;
    }
    page->SetTopmost(true);
}

TKavSpeedButton* TKavButtonBar::GetButtonByTag(int tag) const
{
    // The search runs from the bottom, so with duplicate tags the lowest key wins.
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
        if ((*it)->GetTag() == tag)
            return *it;
    return nullptr;
}

bool TKavButtonBar::CheckButtonByTag(int tag)
{
    TKavSpeedButton* key = GetButtonByTag(tag);
    if (!key)
        return false;
    key->SetChecked(true);
    return true;
}

TKavSpeedButton* TKavButtonBar::GetButtonAtPos(int pos) const
{
    const TSoftKeyPaging::TRow row = paging_.RowAt(pos, GetButtonCount());
    switch (row.Kind) {
    case TSoftKeyPaging::TRowKind::Up:
        return upButton_;
    case TSoftKeyPaging::TRowKind::Down:
        return downButton_;
    case TSoftKeyPaging::TRowKind::Key:
        return buttons_[static_cast<size_t>(row.Index)];
    case TSoftKeyPaging::TRowKind::None:
        break;
    }
    return nullptr;
}

void TKavButtonBar::SelectButton(TKavSpeedButton* key)
{
    if (key)
        key->SetSelected(true);
}

int TKavButtonBar::GetSelectedNumber() const
{
    for (int i = GetButtonCount() - 1; i >= 0; --i)
        if (buttons_[static_cast<size_t>(i)]->GetSelected())
            return i;
    return -1;
}

void TKavButtonBar::SelectNextButton(int delta)
{
    if (buttons_.empty())
        return;
    // With nothing selected the number is -1, so a step of 1 gives key 0, and a step of -1 gives
    // -2, held at 0. With 10 keys, key 8 plus 5 gives 13, held at 9. The empty check above keeps
    // the upper bound from falling below 0.
    const int index = std::clamp(GetSelectedNumber() + delta, 0, GetButtonCount() - 1);
    buttons_[static_cast<size_t>(index)]->SetSelected(true);
}

void TKavButtonBar::RemoveLastButton()
{
    if (buttons_.empty())
        return;
    // The key is only hidden and dropped from the list; it stays a child of the page, so a later
    // BuildButtonsArray would collect it again.
    buttons_.back()->hide();
    buttons_.pop_back();
    Resize();
}

void TKavButtonBar::Resize()
{
    topButton_->setGeometry(0, 0, width(), topButton_->height());
    if (buttons_.empty())
        return;
    const int n = GetButtonCount();
    // Layout must come first: the navigation keys, the selection and PlaceButtons below all read
    // the state it leaves in paging_.
    paging_.Layout(n, height(), topButton_->height(), upButton_->height(), downButton_->height());
    upButton_->setVisible(paging_.UpShown);
    downButton_->setVisible(paging_.DownShown);
    if (paging_.UpShown)
        upButton_->setGeometry(0, topButton_->height(), width(), upButton_->height());

    const int selected = GetSelectedNumber();
    // The selection moves only if paging asks for another key; an unchanged target, -1 included,
    // touches nothing.
    const int target = paging_.AdjustSelection(selected, n);
    if (target != selected)
        buttons_[static_cast<size_t>(target)]->SetSelected(true);

    PlaceButtons();
    for (int i = 0; i < n; ++i)
        buttons_[static_cast<size_t>(i)]->SetBreakHide(paging_.BreakHide(i));
}

void TKavButtonBar::PlaceButtons()
{
    const int k = topButton_->height();
    const int n = GetButtonCount();
    const int last = paging_.LastShown(n);
    // With a title 50 high, the up key shown at 50 and First at 3, key 3 lands at y 100 and key 4
    // at 150. Only shown keys advance y, so the down key follows directly after the last of them.
    int y = k + (paging_.UpShown ? upButton_->height() : 0);
    for (int i = 0; i < n; ++i) {
        TKavSpeedButton* key = buttons_[static_cast<size_t>(i)];
        if (i < paging_.First || i > last) {
            key->hide();
            continue;
        }
        key->setGeometry(0, y, width(), k);
        key->show();
        y += k;
    }
    if (paging_.DownShown)
        downButton_->setGeometry(0, y, width(), downButton_->height());
}

void TKavButtonBar::ScrollInView(TKavSpeedButton* key)
{
    if (paging_.ScrollInView(IndexOf(key), GetButtonCount()))
        Resize();
}

void TKavButtonBar::UpNavigationClick()
{
    // When there is no page left to scroll to, the click selects the first key instead.
    // DownNavigationClick likewise falls back to the last key shown.
    if (paging_.PageUp())
        Resize();
    else if (!buttons_.empty())
        buttons_.front()->SetSelected(true);
    FocusTitle();
}

void TKavButtonBar::DownNavigationClick()
{
    const int n = GetButtonCount();
    if (paging_.PageDown(n))
        Resize();
    else if (n > 0)
        buttons_[static_cast<size_t>(paging_.LastShown(n))]->SetSelected(true);
    FocusTitle();
}

// Keys listed here count as handled even when they have no effect, such as Enter without a
// selection, so they do not travel on to the parent widget.
bool TKavButtonBar::TopButtonKeyDown(int key)
{
    const int selected = GetSelectedNumber();
    TKavSpeedButton* current = selected >= 0 ? buttons_[static_cast<size_t>(selected)] : nullptr;
    switch (key) {
    case Qt::Key_Up:
        SelectNextButton(-1);
        return true;
    case Qt::Key_Down:
        SelectNextButton(1);
        return true;
    case Qt::Key_PageUp:
        SelectNextButton(-paging_.PageSize);
        return true;
    case Qt::Key_PageDown:
        SelectNextButton(paging_.PageSize);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Home:
        GoHome();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Left:
        Return();
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current && current->GetEnabled())
            current->Click();
        return true;
    case Qt::Key_Right:
        if (current && current->GetEnabled() && current->GetLink())
            current->GetLink()->SetTopmost(true);
        return true;
    default:
        return false;
    }
}

// Finds the radio key that stands for the page, builds one text from it and writes that text to
// the title key and to the parent's keys linked here.
void TKavButtonBar::ButtonChange(TKavSpeedButton* key)
{
    if (!key->GetRadioItem())
        return;
    // The page shows the choice of its checked radio key: a change of an
    // unchecked key (its value line, say) must not blank it.
    TKavSpeedButton* source = key;
    if (!key->GetChecked())
        for (TKavSpeedButton* other : buttons_)
            if (other->GetRadioItem() && other->GetChecked()) {
                source = other;
                break;
            }
    // Caption "Span" with value "10 MHz" gives "Span 10 MHz", or just "10M" if that is the short
    // value; without a value it gives "Span". If no radio key is checked the text stays empty and
    // clears the line.
    QString text;
    if (source->GetChecked()) {
        if (source->GetSubCaption().isEmpty())
            text = source->GetCaption();
        else if (!source->GetShortSubCaption().isEmpty())
            text = source->GetShortSubCaption();
        else
            text = source->GetCaption() + ' ' + source->GetSubCaption();
    }
    if (source->GetExportSubCaption())
        topButton_->SetSubCaption(text);
    TKavButtonBar* parent = topButton_->GetLink();
    if (!parent)
        return;
    for (TKavSpeedButton* upper : parent->Buttons()) {
        if (upper->GetLink() != this)
            continue;
        if (source->GetExportSubCaption()) {
            upper->SetSubCaption(text);
            upper->SetShortSubCaption(source->GetShortSubCaption());
        }
        // A radio key leading here is checked along with the choice, even if the text is not
        // exported. It is never unchecked from here.
        if (source->GetChecked() && upper->GetRadioItem())
            upper->SetChecked(true);
    }
}

void TKavButtonBar::ButtonSelect(TKavSpeedButton* key)
{
    ScrollInView(key);
    FocusTitle();
}

void TKavButtonBar::FocusTitle()
{
    // A page out of sight (laid out again for a new font, a key selected
    // from code) leaves the keyboard to the page shown.
    if (!topmost_)
        return;
    if (!topButton_->hasFocus())
        topButton_->setFocus(Qt::OtherFocusReason);
}

void TKavButtonBar::resizeEvent(QResizeEvent*)
{
    // Qt does not support exceptions leaving an event handler, so the work runs inside RunGuarded.
    RunGuarded([this] { Resize(); });
}

void TKavButtonBar::mouseReleaseEvent(QMouseEvent*)
{
    RunGuarded([this] { FocusTitle(); });
}

} // namespace zl
