#pragma once

#include <QString>

class QObject;

namespace zl {

class TLangModule;

// A control of our own whose texts live outside the Qt classes the walk
// knows (soft keys with their captions and sub-captions, ...): it
// translates them itself when the walk reaches it.
class ITranslatable {
public:
    virtual ~ITranslatable() = default;
    virtual void TranslateTexts(const TLangModule& lang) = 0;
};

// The translation of a Qt text through the language module's table.
QString Translate(const TLangModule& lang, const QString& text);

// Translates a form, frame or container in place: a window's title, then
// every object below it in child order. Labels, buttons, check and radio
// boxes give their text (buttons also their tip and accessible name), group
// boxes and menus their title, actions their text and tips, tab widgets
// their tab texts, our own controls what they declare; other objects are
// left as they are. Done once, when a form is
// created; in the English interface nothing changes.
void TranslateComponent(const TLangModule& lang, QObject* component);

} // namespace zl
