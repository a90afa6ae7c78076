/*
 * Loads Qt's Russian texts and keeps them installed in the application for as long as the object
 * lives.
 */
#include "display/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace zl {

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
}

void QtTranslations::Install(bool english)
{
    // After a failed load translator_ is still empty, so a later call tries again.
    if (english || translator_)
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ru"), folder)) {
        std::fprintf(stderr, "zl2650: no Russian translations of Qt in %s: its dialogs speak English\n",
                     qPrintable(folder));
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    // The application does not own the translator; the member keeps it alive.
    translator_ = std::move(translator);
}

} // namespace zl
