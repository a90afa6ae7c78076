/*
 * Ties a soft key to the in-place editor that opens over its value line. Click either closes the
 * open editor or calls the subclass's BeginEdit, which creates one on the page and hands it to
 * Adopt. Closing or deletion of the editor comes back through Notification, which frees the key
 * for the next edit.
 */
#include "display/qt/KavEditButton.h"

#include "display/qt/KavButtonBar.h"
#include "model/ColorRoutines.h"

namespace zl {

TKavCustomEdit::~TKavCustomEdit()
{
    // Both routes to Notification are cut before the delete, so it cannot run on a key that is
    // being destroyed.
    disconnect(editorGone_);
    if (editor_) {
        editor_->OnClosed = nullptr;
        delete editor_.data();
    }
}

void TKavCustomEdit::Click()
{
    if (editor_)
        editor_->Close(true);
    else if (!skipClick_) {
        TKavSpeedButton::Click();
        BeginEdit();
    }
    // Cleared last, since closing the editor above can set it again through Notification.
    skipClick_ = false;
}

void TKavCustomEdit::Execute()
{
    if (!editor_) {
        if (TKavButtonBar* page = Page())
            page->SetTopmost(true);
        SetSelected(true);
    }
    if (GetEnabled())
        Click();
}

void TKavCustomEdit::Adopt(TInplacedEdit* editor)
{
    editor_ = editor;
    editor->OnClosed = [this](TInplacedEdit*) { Notification(); };
    // An editor deleted without finishing (its page went first) counts as closed.
    editorGone_ = connect(editor, &QObject::destroyed, this, [this] { Notification(); });
}

void TKavCustomEdit::Notification()
{
    // Otherwise the later deletion of a closed editor would call this again and could drop a newer
    // one.
    disconnect(editorGone_);
    editor_ = nullptr;
    // The user pressed this key while its editor was open: that press took
    // the focus, which applied and closed the editor.
    if (Pressed())
        skipClick_ = true;
}

QRect TKavCustomEdit::EditorPlace(int grow) const
{
    const QRect box = ValueRectForEditing();
    // For a box at (4, 20) sized 80 x 16 in a key at (0, 100), 2 gives (2, 118) sized 82 x 18, and
    // -2 gives (4, 120) sized 78 x 14.
    if (grow >= 0)
        return QRect(x() + box.x() - grow, y() + box.y() - grow, box.width() + grow, box.height() + grow);
    return QRect(x() + box.x(), y() + box.y(), box.width() + grow, box.height() + grow);
}

void TKavEditButton::BeginEdit()
{
    if (Editor())
        return;
    QWidget* page = parentWidget();
    if (!page)
        return;
    TInplacedEdit::TNumberEditing editing;
    editing.OnGetValue = OnGetValue;
    editing.OnSetValue = OnSetValue;
    editing.OnIncrement = OnIncrement;
    editing.OnGetUnitFactor = OnGetUnitFactor;
    editing.UseSuffixes = UseSufficses;
    editing.DelayedIncrement = DelayedIncrement;
    editing.BigValue = BigValue;
    TInplacedEdit* editor = TInplacedEdit::ForValueKey(page, EditorPlace(2), std::move(editing));
    Adopt(editor);
    editor->raise();
}

void TKavTextButton::BeginEdit()
{
    if (Editor())
        return;
    QWidget* page = parentWidget();
    if (!page)
        return;
    TInplacedEdit* editor = new TInplacedEdit(page, EditorPlace(-2), MakeColor(255, 255, 255), GetSubCaption(),
                                              QString(), TExpDirection::edNone, OnSetText, OnEnter, OnExit);
    Adopt(editor);
    editor->raise();
}

} // namespace zl
