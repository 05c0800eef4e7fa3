#pragma once

#include "app/Translations.h"

#include <QCoreApplication>
#include <QLatin1String>
#include <QTranslator>
#include <memory>

// The program's translation of one language ("de_DE"), installed while it lives; "C" and "ru"
// install none, and the texts stay as written.
class InstalledTranslation {
public:
    explicit InstalledTranslation(const QString& language)
        : translator_(
              LoadTranslation(language == QLatin1String("C") ? QLocale::c() : QLocale(language))) {
        if (translator_)
            QCoreApplication::installTranslator(translator_.get());
    }
    ~InstalledTranslation() {
        if (translator_)
            QCoreApplication::removeTranslator(translator_.get());
    }
    InstalledTranslation(const InstalledTranslation&) = delete;
    InstalledTranslation& operator=(const InstalledTranslation&) = delete;

    bool Loaded() const { return translator_ != nullptr; }

private:
    std::unique_ptr<QTranslator> translator_;
};
