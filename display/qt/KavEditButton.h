#pragma once

#include "display/ValueCallbacks.h"
#include "display/qt/InplacedEdit.h"
#include "display/qt/KavSpeedButton.h"

#include <QPointer>

namespace zl {

// A soft key whose value line opens an in-place editor when the key is
// pressed. A click while the editor is open closes it with its value
// applied instead of opening another one. The key never writes its own
// value line: the model's change event does that.
class TKavCustomEdit : public TKavSpeedButton {
    Q_OBJECT
public:
    using TKavSpeedButton::TKavSpeedButton;
    ~TKavCustomEdit() override;

    // The open editor, or none.
    TInplacedEdit* Editor() const { return editor_; }
    // The click that follows a press which closed the editor opens nothing.
    bool SkipClick() const { return skipClick_; }

    void Click() override;
    void Execute() override;
    // Opens the editor over the value line; nothing while one is open.
    virtual void BeginEdit() = 0;

protected:
    // Takes `editor` as this key's open editor.
    void Adopt(TInplacedEdit* editor);
    // The editor's place on the page: the value box, `grow` pixels larger
    // to the left and upwards (negative: smaller at the right and bottom).
    QRect EditorPlace(int grow) const;

private:
    // The open editor has finished or is gone.
    void Notification();

    QPointer<TInplacedEdit> editor_;
    QMetaObject::Connection editorGone_;
    bool skipClick_ = false;
};

// A value key for a number: the editor reads, applies and steps the value
// through the three callbacks.
class TKavEditButton : public TKavCustomEdit {
    Q_OBJECT
public:
    using TKavCustomEdit::TKavCustomEdit;

    // Steps change only the editor's text until the step key or the scroll
    // button is released.
    bool DelayedIncrement = false;
    // The editor shows engineering notation with a prefix letter.
    bool UseSufficses = true;
    // In the editor "*", "+" and "/" mean mega, giga and kilo.
    bool BigValue = false;
    TOnGetValue OnGetValue;
    TOnSetValue OnSetValue;
    // None: the editor has no scroll button and the step keys do nothing.
    TOnIncrement OnIncrement;
    // The unit a typed prefix letter counts in; none: a bare factor.
    TOnGetUnitFactor OnGetUnitFactor;

    void BeginEdit() override;
};

// A value key for a text.
class TKavTextButton : public TKavCustomEdit {
    Q_OBJECT
public:
    using TKavCustomEdit::TKavCustomEdit;

    TOnSetText OnSetText;
    TInplacedEdit::TEditorEvent OnEnter;
    TInplacedEdit::TEditorEvent OnExit;

    void BeginEdit() override;
};

} // namespace zl
