#include "app/Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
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

QString InterfaceLanguage(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return {};
    const QString path = TranslationFor(locale.uiLanguages());
    if (path.isEmpty())
        return sourceLanguage;
    return path.mid(folder.size(), path.size() - folder.size() - 3);
}

std::unique_ptr<QTranslator> LoadQtTranslation(const QLocale& locale, const QString& qtFolder) {
    const QString language = InterfaceLanguage(locale);
    if (language.isEmpty())
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    // "qtbase_pt_BR", then "qtbase_pt": Debian ships some languages with a region only.
    if (!translator->load(QStringLiteral("qtbase_") + language, qtFolder) || translator->isEmpty())
        return nullptr;
    return translator;
}

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void InstallUserTranslation() {
    QCoreApplication* app = QCoreApplication::instance();
    const QLocale locale = QLocale::system();
    // Qt's own texts (a field's context menu, a message box's buttons) in the language the
    // windows speak; the program's own are looked up first, as the last installed.
    std::unique_ptr<QTranslator> translators[] = {LoadQtTranslation(locale, QtTranslationsFolder()),
                                                  LoadTranslation(locale)};
    for (std::unique_ptr<QTranslator>& translator : translators) {
        if (!translator)
            continue;
        translator->setParent(app);
        app->installTranslator(translator.release());
    }
}
