/*
 * Carries out the key families' display calls on real Qt widgets. Keys and pages are looked up by
 * name in the built soft-key pages, while menu items and status cells are searched below the
 * window and remembered. A name that is not found is ignored, so a family can refresh keys that a
 * given window does not have.
 */
#include "ui/keys/qt/QtSoftKeyView.h"

#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavSpeedButton.h"
#include "ui/keys/qt/SoftKeyPages.h"

#include <QAction>
#include <QLabel>

namespace zl {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// The QPointer turns null when its object is destroyed, so a stale entry leads to a new search
// instead of a dangling pointer. The search covers all levels below the window and gives null once
// the window itself is gone.
template <typename T>
T* TQtSoftKeyView::Find(std::map<std::string, QPointer<T>, std::less<>>& cache, const std::string& name)
{
    auto it = cache.find(name);
    if (it != cache.end() && it->second)
        return it->second;
    // Entries the mode trimming deleted are looked for again and not found.
    T* found = window_ ? window_->findChild<T*>(Q(name)) : nullptr;
    // Only hits are stored; a missing name is searched for again on the next call, so an object
    // created later is still found.
    if (found)
        cache[name] = found;
    return found;
}

void TQtSoftKeyView::SetKeyCaption(const std::string& key, const std::string& text)
{
    if (TKavSpeedButton* k = pages_.Key(key))
        k->SetCaption(Q(text));
}

void TQtSoftKeyView::SetKeySubCaption(const std::string& key, const std::string& text)
{
    if (TKavSpeedButton* k = pages_.Key(key))
        k->SetSubCaption(Q(text));
}

void TQtSoftKeyView::SetKeyShortSubCaption(const std::string& key, const std::string& text)
{
    if (TKavSpeedButton* k = pages_.Key(key))
        k->SetShortSubCaption(Q(text));
}

void TQtSoftKeyView::SetKeyChecked(const std::string& key, bool checked)
{
    if (TKavSpeedButton* k = pages_.Key(key))
        k->SetChecked(checked);
}

void TQtSoftKeyView::SetKeyEnabled(const std::string& key, bool enabled)
{
    if (TKavSpeedButton* k = pages_.Key(key))
        k->SetEnabled(enabled);
}

// Runs the key through its own Execute, the same call that a PressKey menu item makes.
void TQtSoftKeyView::PressKey(const std::string& key)
{
    if (TKavSpeedButton* k = pages_.Key(key))
        k->Execute();
}

void TQtSoftKeyView::CheckKeyByTag(const std::string& page, int tag)
{
    if (TKavButtonBar* bar = pages_.Page(page))
        bar->CheckButtonByTag(tag);
}

void TQtSoftKeyView::CheckKeyAt(const std::string& page, int position)
{
    TKavButtonBar* bar = pages_.Page(page);
    // A position outside the page leaves its present choice as it was; on a page of three keys, 0
    // to 2 are accepted.
    if (bar && position >= 0 && position < bar->GetButtonCount())
        bar->GetButton(position)->SetChecked(true);
}

void TQtSoftKeyView::CheckNoKey(const std::string& page)
{
    // Only radio keys are cleared, so a plain key that is checked on the same page keeps its mark.
    if (TKavButtonBar* bar = pages_.Page(page))
        for (TKavSpeedButton* key : bar->Buttons())
            if (key->GetRadioItem() && key->GetChecked())
                key->SetChecked(false);
}

void TQtSoftKeyView::SetTitleSubCaption(const std::string& page, const std::string& text)
{
    if (TKavButtonBar* bar = pages_.Page(page))
        bar->TopButton()->SetSubCaption(Q(text));
}

void TQtSoftKeyView::ShowPage(const std::string& page)
{
    if (TKavButtonBar* bar = pages_.Page(page))
        bar->SetTopmost(true);
}

void TQtSoftKeyView::ReturnFromPage(const std::string& page)
{
    if (TKavButtonBar* bar = pages_.Page(page))
        bar->Return();
}

bool TQtSoftKeyView::IsPageShown(const std::string& page) const
{
    const TKavButtonBar* bar = pages_.Page(page);
    // An unknown page counts as not shown.
    return bar && bar->GetTopmost();
}

void TQtSoftKeyView::SetMenuChecked(const std::string& item, bool checked)
{
    // setChecked does not emit triggered, so a refresh that moves the mark does not run the menu
    // item's action.
    if (QAction* action = Find(actions_, item))
        action->setChecked(checked);
}

void TQtSoftKeyView::SetMenuEnabled(const std::string& item, bool enabled)
{
    if (QAction* action = Find(actions_, item))
        action->setEnabled(enabled);
}

void TQtSoftKeyView::SetLabelText(const std::string& label, const std::string& text)
{
    // Labels and panels share one cache of plain widgets, hence the cast; it gives null for a
    // missing cell and for a widget that is no label. An unchanged text is not set again, which
    // spares the label needless work on frequent refreshes.
    if (auto* widget = qobject_cast<QLabel*>(Find(cells_, label)))
        if (widget->text() != Q(text))
            widget->setText(Q(text));
}

void TQtSoftKeyView::SetPanelVisible(const std::string& panel, bool visible)
{
    if (QWidget* widget = Find(cells_, panel))
        widget->setVisible(visible);
}

} // namespace zl
