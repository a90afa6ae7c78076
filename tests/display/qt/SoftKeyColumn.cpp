/*
 * Builds a working column of soft-key pages from a declaration table and gives tests access to its
 * keys by page name and caption. The constructor creates the pages, fills and links them, then
 * sizes the column. Qt parent links own the widgets, from the window down to the keys, so pages_
 * holds plain pointers that are valid as long as the window.
 */
#include "tests/display/qt/SoftKeyColumn.h"

#include <QApplication>
#include <QTest>

namespace zl::test {

SoftKeyColumn::SoftKeyColumn(const std::vector<PageDecl>& pages, int height)
{
    column = new QWidget(&window);
    // All pages exist before any key is made, so a parent or link may name a page declared later.
    // A name that is not in the table makes at() throw.
    for (const PageDecl& decl : pages) {
        auto* page = new TKavButtonBar(column);
        page->setObjectName(decl.name);
        page->TopButton()->SetCaption(decl.title);
        pages_[decl.name] = page;
    }
    for (const PageDecl& decl : pages) {
        TKavButtonBar* page = pages_.at(decl.name);
        if (decl.parent)
            page->TopButton()->SetLink(pages_.at(decl.parent));
        for (const KeyDecl& k : decl.keys) {
            TKavSpeedButton* key = k.value ? new TKavEditButton(page) : new TKavSpeedButton(page);
            key->resize(kKeyWidth, kKeyHeight);
            key->SetStyle(TKavButtonStyle::bsModern);
            key->SetCaption(k.caption);
            key->SetSubCaption(k.subCaption);
            key->SetTag(k.tag);
            key->SetRadioItem(k.radio);
            key->SetBreak(k.breakType);
            if (k.link)
                key->SetLink(pages_.at(k.link));
        }
        page->Loaded();
    }
    SetHeight(height);
}

TKavSpeedButton* SoftKeyColumn::Key(const std::string& page, const QString& caption) const
{
    for (TKavSpeedButton* key : Page(page)->Buttons())
        if (key->GetCaption() == caption)
            return key;
    // An unknown caption gives null, while an unknown page throws from Page().
    return nullptr;
}

TKavEditButton* SoftKeyColumn::ValueKey(const std::string& page, const QString& caption) const
{
    // Null both for a missing key and for one that is not a value key.
    return dynamic_cast<TKavEditButton*>(Key(page, caption));
}

void SoftKeyColumn::SetHeight(int height)
{
    // The pages share one rectangle and lie on top of each other.
    column->setGeometry(0, 0, kKeyWidth, height);
    for (auto& [name, page] : pages_)
        page->setGeometry(0, 0, kKeyWidth, height);
    window.resize(kKeyWidth, height);
    QApplication::processEvents();
}

bool SoftKeyColumn::ShowActive()
{
    window.show();
    window.activateWindow();
    // False when the window does not become active before QTest's timeout.
    return QTest::qWaitForWindowActive(&window);
}

} // namespace zl::test
