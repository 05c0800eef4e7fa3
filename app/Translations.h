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

// At start-up, before the first window: installs the translation of the user's languages
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as Qt reads them) on the application, which keeps it.
void InstallUserTranslation();
