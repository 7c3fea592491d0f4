/*
 * Sets the default locale first, then swaps the single Qt translator; a failed load returns false
 * with the new locale kept and the old translator already gone.
 */
#include "shell/settings/qt_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace shell {

bool useQtLanguage(const QString &Idioma)
{
    const bool catalan = Idioma == QLatin1String("cat");
    const QLocale locale(catalan ? QLocale::Catalan : QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(locale);

    // One translator at a time: a change of language replaces it.
    static std::unique_ptr<QTranslator> loaded;
    if (loaded) {
        QCoreApplication::removeTranslator(loaded.get());
        loaded.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(
            locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // Qt keeps only the pointer, so the static must own the translator for as long as it is
    // installed.
    loaded = std::move(translator);
    return true;
}

} // namespace shell
