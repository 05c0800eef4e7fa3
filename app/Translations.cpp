/*
 * Picks the embedded .qm file that best suits the user's UI languages, loads it and installs it on
 * the application. The choice goes by file existence alone, so adding a translation needs no table
 * here. An empty path or a failed load leaves the texts as written.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

namespace {

// The .qm files built from app/translations, embedded by qt_add_translations.
const QString folder = QStringLiteral(":/i18n/velmora_");
const QString sourceLanguage = QStringLiteral("ru");

} // namespace

QString TranslationFor(const QStringList& uiLanguages) {
    for (QString language : uiLanguages) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // "de_Latn_AT", then "de_Latn", then "de": the most particular file first.
        for (;;) {
            // Tested at each shortening, so "ru-RU" misses its own file, becomes "ru" and ends the
            // whole search: languages listed after it are not tried.
            if (language.compare(sourceLanguage, Qt::CaseInsensitive) == 0)
                return {};
            const QString path = folder + language + QStringLiteral(".qm");
            if (QFile::exists(path))
                return path;
            const qsizetype cut = language.lastIndexOf(QLatin1Char('_'));
            if (cut <= 0)
                break;
            language.truncate(cut);
        }
    }
    return {};
}

std::unique_ptr<QTranslator> LoadTranslation(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return nullptr;
    const QString path = TranslationFor(locale.uiLanguages());
    if (path.isEmpty())
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(path))
        return nullptr;
    return translator;
}

void InstallUserTranslation() {
    std::unique_ptr<QTranslator> translator = LoadTranslation(QLocale::system());
    if (!translator)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // The application must own the translator before release() gives up the pointer.
    translator->setParent(app);
    app->installTranslator(translator.release());
}
