/*
 * Builds the soft-key pages from their declarations and wires the keys to the registered handlers.
 * All pages are created first and the keys second, because parents and links refer to pages by
 * name in any order. The handlers are copied into the keys during the build, so they must be
 * registered before it, and a later registration does not reach keys that already exist. Calls
 * from the widgets into the handlers go through RunGuarded. The result maps names to pages and
 * keys for later lookups.
 */
#include "ui/keys/qt/SoftKeyPages.h"

#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavEditButton.h"
#include "display/qt/KavSpeedButton.h"
#include "platform/ExceptionGuard.h"
#include "ui/keys/KeyHandlers.h"

namespace zl {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Creates the widget that suits the declared kind and connects only the handlers that exist.
// Looks, tag and position are set afterwards by BuildSoftKeyPages.
TKavSpeedButton* MakeKey(TKavButtonBar* page, const TSoftKeyDecl& decl, const TKeyHandlers& handlers)
{
    switch (decl.kind) {
    case TKeyKind::Numeric: {
        auto* key = new TKavEditButton(page);
        key->DelayedIncrement = decl.delayedIncrement;
        key->UseSufficses = decl.useSuffixes;
        key->BigValue = decl.bigValue;
        if (TOnGetValue get = handlers.GetValue(decl.onGetValue))
            key->OnGetValue = [get] {
                // The key gets 0.0 if the guarded call fails before it assigns a value.
                double value = 0.0;
                RunGuarded([&] { value = get(); });
                return value;
            };
        if (TOnSetValue set = handlers.SetValue(decl.onSetValue))
            key->OnSetValue = [set](double value) { RunGuarded([&] { set(value); }); };
        if (TOnIncrement step = handlers.Increment(decl.onIncrement))
            key->OnIncrement = [step](double& value, int n) { RunGuarded([&] { step(value, n); }); };
        // The unit factor has no name of its own in the declaration; it is registered under the
        // name of the value getter.
        if (TOnGetUnitFactor unit = handlers.UnitFactor(decl.onGetValue))
            key->OnGetUnitFactor = [unit] {
                double factor = 0.0;
                RunGuarded([&] { factor = unit(); });
                return factor;
            };
        return key;
    }
    case TKeyKind::Text: {
        auto* key = new TKavTextButton(page);
        if (TOnSetText set = handlers.SetText(decl.onSetText))
            key->OnSetText = [set](const std::string& text) { RunGuarded([&] { set(text); }); };
        return key;
    }
    case TKeyKind::Plain:
    case TKeyKind::Radio:
        break;
    }
    // Plain and radio keys share this path and differ only in the radio flag.
    auto* key = new TKavSpeedButton(page);
    key->SetRadioItem(decl.kind == TKeyKind::Radio);
    if (TKeyClick click = handlers.Click(decl.onClick))
        key->OnClick = [click, name = decl.name](TKavSpeedButton* sender) {
            // The tag is read at the press, since it is set only after this function returns. The
            // sender lives on the stack for the length of the call, so a handler must not keep the
            // pointer.
            const TKeySender from{name, sender->GetTag()};
            RunGuarded([&] { click(&from); });
        };
    return key;
}

TKavButtonBar::TEvent PageEvent(const TKeyHandlers& handlers, const std::string& name)
{
    TPageEvent event = handlers.PageEvent(name);
    // An empty event is returned as such, so the page does not get a wrapper around nothing.
    if (!event)
        return {};
    return [event](TKavButtonBar*) { RunGuarded(event); };
}

} // namespace

// Null for an unknown name, which callers must test for.
TKavButtonBar* TSoftKeyPages::Page(std::string_view name) const
{
    auto it = pages.find(name);
    return it == pages.end() ? nullptr : it->second;
}

TKavSpeedButton* TSoftKeyPages::Key(std::string_view name) const
{
    auto it = keys.find(name);
    return it == keys.end() ? nullptr : it->second;
}

TSoftKeyPages BuildSoftKeyPages(QWidget* column, const std::vector<TSoftPageDecl>& decls, const TKeyHandlers& handlers,
                                int keyWidth)
{
    TSoftKeyPages built;
    for (const TSoftPageDecl& decl : decls) {
        auto* page = new TKavButtonBar(column);
        page->setObjectName(Q(decl.name));
        TKavButton* title = page->TopButton();
        title->SetCaption(Q(decl.title));
        title->SetSubCaption(Q(decl.titleSubCaption));
        title->SetStyle(TKavButtonStyle::bsModern);
        title->SetColor(kSoftKeyColor);
        page->OnShow = PageEvent(handlers, decl.onShow);
        page->OnHide = PageEvent(handlers, decl.onHide);
        // Page names must be unique: a second page of the same name would take over the entry, and
        // the second pass would put the keys of both declarations on it.
        built.pages[decl.name] = page;
    }
    // Links may point forward, so keys come once every page exists.
    for (const TSoftPageDecl& decl : decls) {
        TKavButtonBar* page = built.pages.at(decl.name);
        if (!decl.parent.empty())
            page->TopButton()->SetLink(built.Page(decl.parent));
        // Keys are stacked from the top without gaps, at 0, then one key height, then two, in the
        // order of the declaration.
        int y = 0;
        for (const TSoftKeyDecl& k : decl.keys) {
            TKavSpeedButton* key = MakeKey(page, k, handlers);
            key->setObjectName(Q(k.name));
            key->setGeometry(0, y, keyWidth, kSoftKeyHeight);
            y += kSoftKeyHeight;
            key->SetStyle(TKavButtonStyle::bsModern);
            key->SetColor(kSoftKeyColor);
            key->SetSelectColor(kSoftKeySelectColor);
            key->SetCaption(Q(k.caption));
            key->SetSubCaption(Q(k.subCaption));
            key->SetShortSubCaption(Q(k.shortSubCaption));
            key->SetAccessibleTexts(Q(k.accessibleName), Q(k.accessibleDescription));
            key->SetTag(k.tag);
            key->SetBreak(k.breakType);
            key->SetEnabled(k.enabled);
            key->SetExportSubCaption(k.exportSubCaption);
            if (!k.link.empty())
                key->SetLink(built.Page(k.link));
            // A key without a name cannot be found through Key; it is still reachable by its
            // position on the page.
            if (!k.name.empty())
                built.keys[k.name] = key;
        }
        // Runs once per page, after its last key is in place. The loop below relies on button i
        // being the i-th declared key.
        page->Loaded();
        // Checked after the page collected its keys, so the choice shows on its title.
        for (size_t i = 0; i < decl.keys.size(); ++i)
            if (decl.keys[i].checked)
                page->GetButton(static_cast<int>(i))->SetChecked(true);
    }
    return built;
}

} // namespace zl
