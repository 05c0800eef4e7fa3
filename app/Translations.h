#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

class QTranslator;

// The shipped translation that serves the first of the user's UI languages that Velmora
// speaks, as a resource path; empty where that language is Russian, the language the texts are
// written in, or where no UI language has a translation.
QString TranslationFor(const QStringList& uiLanguages);

// The translation for a locale's UI languages, loaded; none in the C locale, where the
// written texts stand whatever LANGUAGE asks for, as gettext does.
std::unique_ptr<QTranslator> LoadTranslation(const QLocale& locale);

// The language the windows show their texts in: the shipped translation's ("de", "pt_BR"), or
// "ru" for the texts as written; empty in the C locale, which leaves Qt's texts in English.
QString InterfaceLanguage(const QLocale& locale);

// Qt's own translation (qtbase_LANG.qm in qtFolder) for the locale's InterfaceLanguage; none
// where Qt has no file for that language.
std::unique_ptr<QTranslator> LoadQtTranslation(const QLocale& locale, const QString& qtFolder);
// Where Qt's translations are installed: Debian's qt6-translations-l10n puts them there.
QString QtTranslationsFolder();

// At start-up, before the first window: installs the translation of the user's languages
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as Qt reads them) and Qt's own for the same language
// on the application, which keeps them.
void InstallUserTranslation();
