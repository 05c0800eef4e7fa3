// The interface in the user's language: which translation the UI languages choose, the texts
// the windows then show, and that every text fits its control in every shipped language.
#include "app/Translations.h"
#include "app/RunningClock.h"
#include "app/SkinCatalogue.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "platform/core/ErrorBox.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/InstalledTranslation.h"
#include "tests/support/TestServices.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// One list of UI languages and the translation file it must lead to. An empty chosen means that no
// translation is loaded and the texts stay as written in the code.
struct ChoiceCase {
    const char* what;
    QStringList uiLanguages;
    QString chosen;
};

TEST(TranslationsTest, TheFirstUiLanguageVelmoraSpeaksChoosesTheTranslation) {
    const QString de = QStringLiteral(":/i18n/velmora_de.qm");
    const QString en = QStringLiteral(":/i18n/velmora_en.qm");
    // The lists as Qt derives them from LANG and LANGUAGE.
    const std::vector<ChoiceCase> cases = {
        {"LANG=de_DE", {"de-DE", "de-Latn-DE", "de"}, de},
        {"LANG=en_US", {"en-US", "en-Latn-US", "en"}, en},
        {"a region with no file of its own", {"de-AT", "de-Latn-AT"}, de},
        {"LANG=en_GB", {"en-GB", "en-Latn-GB"}, en},
        {"LANG=ru_RU", {"ru-RU", "ru-Cyrl-RU", "ru"}, {}},
        {"Russian first: the texts as written, not the next language",
         {"ru", "ru-Cyrl-RU", "ru-RU", "de", "de-Latn-DE", "de-DE"},
         {}},
        {"an unshipped language passed over", {"hu", "hu-Latn-HU", "hu-HU", "de", "de-DE"}, de},
        {"no shipped language", {"hu-HU", "hu-Latn-HU", "hu"}, {}},
        {"LANG=pt_BR", {"pt-BR", "pt-Latn-BR", "pt"}, ":/i18n/velmora_pt_BR.qm"},
        {"Portugal's Portuguese is not Brazil's", {"pt-PT", "pt-Latn-PT", "pt"}, {}},
        {"LANG=zh_CN", {"zh-CN", "zh-Hans-CN", "zh"}, ":/i18n/velmora_zh_CN.qm"},
        {"traditional Chinese is not simplified", {"zh-TW", "zh-Hant-TW", "zh"}, {}},
        {"LANG=fr_CA", {"fr-CA", "fr-Latn-CA", "fr"}, ":/i18n/velmora_fr.qm"},
        {"the C locale's list", {"C"}, {}},
        {"no list", {}, {}},
    };
    // The list is taken in order and the first language the program speaks decides. Hungarian is
    // skipped and "de" found after it, but Russian ends the search with nothing to load, even with
    // "de" further on. A bare "pt" or "zh" at the end of a list does not bring in the Brazilian or
    // the simplified Chinese file.
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(TranslationFor(c.uiLanguages), c.chosen) << c.what;
}

TEST(TranslationsTest, TheCLocaleAndRussianLoadNothing) {
    // Null is an ordinary result, not a failure: the C locale and Russian use the texts as
    // written, and Hungarian has no translation. Callers must check before using the pointer.
    EXPECT_EQ(LoadTranslation(QLocale::c()), nullptr);
    EXPECT_EQ(LoadTranslation(QLocale(QLocale::Russian, QLocale::Russia)), nullptr);
    EXPECT_EQ(LoadTranslation(QLocale(QLocale::Hungarian, QLocale::Hungary)), nullptr);
    const std::unique_ptr<QTranslator> german =
        LoadTranslation(QLocale(QLocale::German, QLocale::Germany));
    // Fatal, because the next check dereferences the pointer.
    ASSERT_NE(german, nullptr);
    // «Принять» keeps the changes and closes: "OK", not "Übernehmen", which stays open.
    EXPECT_EQ(german->translate("TForm2", "Принять"), QString::fromUtf8("OK"));
}

// Declared ahead of its definition because the test of Qt's own texts below already needs the
// list.
QStringList ShippedLanguages();

// What a text field's context menu offers for copying, in the language of the translators
// installed.
QString CopyItem() {
    QLineEdit field;
    // The menu is created for the caller, who must delete it; the unique_ptr does so after the
    // wanted text is copied out.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    // Undo, Redo, Cut, Copy: the first English test below holds the place.
    int item = 0;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && ++item == 4)
            return action->text();
    // Reached when the menu has fewer than four entries besides separators. The empty text then
    // fails the checks that use it.
    return {};
}

// Covers the texts that come from Qt and not from the program, such as a field's context menu.
// They need a translator of their own, chosen to match the language of the windows.
TEST(TranslationsTest, QtsOwnTextsSpeakTheLanguageOfTheWindows) {
    const QString qtFolder = QtTranslationsFolder();
    EXPECT_EQ(CopyItem(), QStringLiteral("&Copy\t") +
                              QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    // Qt's English is Qt's own texts; the C locale keeps them whatever LANGUAGE says.
    EXPECT_EQ(LoadQtTranslation(QLocale::c(), qtFolder), nullptr);
    EXPECT_EQ(InterfaceLanguage(QLocale::c()), QString());
    // Russian is named here although LoadTranslation gives null for it: the program's own texts
    // need no file, but Qt's still have to be turned into Russian.
    EXPECT_EQ(InterfaceLanguage(QLocale(QLocale::Russian, QLocale::Russia)), "ru");
    EXPECT_EQ(InterfaceLanguage(QLocale(QLocale::German, QLocale::Austria)), "de");
    EXPECT_EQ(LoadQtTranslation(QLocale(QLocale::English, QLocale::UnitedStates), qtFolder),
              nullptr);
    // A folder without Qt's files: the program's texts alone.
    const TempFolder empty;
    EXPECT_EQ(LoadQtTranslation(QLocale(QLocale::German), QString::fromStdString(empty.Path())),
              nullptr);
    // Taken while no Qt translator is installed, as the text that each translated one must differ
    // from.
    const QString english = CopyItem();
    // Russian is added by hand since it has no file among the shipped ones; English is left out
    // below because it loads no translator and its text would equal the reference.
    for (const QString& language : QStringList{"ru"} + ShippedLanguages()) {
        if (language == QLatin1String("en"))
            continue;
        SCOPED_TRACE(language.toStdString());
        const std::unique_ptr<QTranslator> qt = LoadQtTranslation(QLocale(language), qtFolder);
        ASSERT_NE(qt, nullptr) << "no qtbase_" << language.toStdString() << ".qm in "
                               << qtFolder.toStdString();
        // Installed just long enough to read one menu. It must be removed before the next
        // language, or that menu might still be answered by this one, and before the unique_ptr
        // deletes it.
        QCoreApplication::installTranslator(qt.get());
        const QString translated = CopyItem();
        QCoreApplication::removeTranslator(qt.get());
        EXPECT_FALSE(translated.isEmpty());
        EXPECT_NE(translated, english);
    }
}

// A text of a window, with the context its translation is looked up in.
struct WindowText {
    const char* context;
    QString text;
};

// The windows as they are built under one language: "ru" and "C" load no translation.
class TranslatedWindows {
public:
    // The windows are built in the body, not in the initialiser list: members are initialised in
    // the order of their declaration, and translation_ comes last, so the list would build them
    // before the translator is installed.
    explicit TranslatedWindows(const QString& language) : translation_(language) {
        form1 = std::make_unique<TForm1>(running);
        form2 = std::make_unique<TForm2>(running);
        aboutBox = std::make_unique<TAboutBox>();
    }
    // The windows are reset by hand because members are destroyed in reverse order, which would
    // remove translation_, declared last, while the windows still exist.
    ~TranslatedWindows() {
        aboutBox.reset();
        form2.reset();
        form1.reset();
    }
    TranslatedWindows(const TranslatedWindows&) = delete;
    TranslatedWindows& operator=(const TranslatedWindows&) = delete;

    bool Translated() const { return translation_.Loaded(); }

    // Every text of the menu, the settings dialog and the about box that is translated: all
    // but the product's name and version in the about box.
    std::vector<WindowText> Texts() const {
        // The order depends on the windows' structure and not on the language, so the lists of two
        // languages can be compared entry by entry.
        std::vector<WindowText> texts;
        for (const QAction* item : form1->PopupMenu1->Menu()->actions())
            if (!item->isSeparator())
                texts.push_back({"TForm1", item->text()});
        texts.push_back({"TForm2", form2->windowTitle()});
        // The context is the class name under which the texts are looked up; a text paired with
        // the wrong one would not be found in the translation.
        const std::pair<const char*, const QWidget*> windows[] = {{"TForm2", form2.get()},
                                                                  {"TAboutBox", aboutBox.get()}};
        for (const auto& [context, window] : windows) {
            for (const QGroupBox* box : window->findChildren<QGroupBox*>())
                texts.push_back({context, box->title()});
            for (const QLabel* label : window->findChildren<QLabel*>())
                if (!label->text().isEmpty() && label != aboutBox->Label1 &&
                    label != aboutBox->Label2)
                    texts.push_back({context, label->text()});
            // The common base class takes in push buttons, tool buttons and check boxes in one
            // search.
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
                texts.push_back({context, button->text()});
        }
        texts.push_back({"TAboutBox", aboutBox->Memo1->toPlainText()});
        return texts;
    }

    // Declared before the windows, which are built with it, so that it outlives them.
    RunningClock running;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TAboutBox> aboutBox;

private:
    // Installed before the windows are built and removed after they go.
    InstalledTranslation translation_;
};

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The languages of the translations built into the program, "de" for velmora_de.qm.
QStringList ShippedLanguages() {
    QStringList languages;
    for (const QString& file :
         QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("velmora_*.qm")}, QDir::Files))
        languages.append(file.mid(8, file.size() - 8 - 3));
    return languages;
}

TEST(TranslationsTest, EveryShippedTranslationHasEveryText) {
    const QStringList languages = ShippedLanguages();
    // Compares order as well as content; QDir lists by name. A language added to the program has
    // to be added here too.
    EXPECT_EQ(languages, QStringList({"cs", "de", "en", "es", "fr", "it", "ja", "nl", "pl", "pt_BR",
                                      "uk", "zh_CN"}));
    // Built without a translation, these windows show the source texts, which are the keys the
    // lookups below need.
    const TranslatedWindows written(QStringLiteral("C"));
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        // Loaded but not installed: the translator is asked directly, so a text it lacks comes
        // back empty and is not covered up by the source text, as it would be in a window.
        const std::unique_ptr<QTranslator> translator = LoadTranslation(QLocale(language));
        ASSERT_NE(translator, nullptr);
        for (const WindowText& source : written.Texts())
            EXPECT_FALSE(
                translator->translate(source.context, source.text.toUtf8().constData()).isEmpty())
                << source.context << ": " << source.text.toStdString();
    }
}

TEST(TranslationsTest, WithoutATranslationTheWindowsShowTheirTextsAsWritten) {
    for (const char* language : {"C", "ru_RU"}) {
        SCOPED_TRACE(language);
        const TranslatedWindows windows(QString::fromLatin1(language));
        EXPECT_FALSE(windows.Translated());
        // These indices count each action of the menu, separators included, unlike the list that
        // Texts() makes.
        const QList<QAction*> menu = windows.form1->PopupMenu1->Menu()->actions();
        EXPECT_EQ(menu[0]->text(), u("Настройки"));
        EXPECT_EQ(menu[1]->text(), u("О программе"));
        // Some source texts are English already, this one and the two AutoRun buttons among them,
        // so a Latin text in a window is no sign that a translation was loaded.
        EXPECT_EQ(menu[3]->text(), u("Exit"));
        const TForm2& d = *windows.form2;
        EXPECT_EQ(d.windowTitle(), u("Настройки"));
        EXPECT_EQ(d.GroupBox1->title(), u("Настройки программы"));
        EXPECT_EQ(d.Label1->text(), u("Размер циферблата"));
        EXPECT_EQ(d.Label6->text(), u("Стрелки:"));
        EXPECT_EQ(d.Label3->text(), u("Часовые"));
        EXPECT_EQ(d.Label4->text(), u("Минутные"));
        EXPECT_EQ(d.Label5->text(), u("Секундные"));
        EXPECT_EQ(d.CheckBox1->text(), u("Показывать секунды"));
        EXPECT_EQ(d.CheckBox2->text(), u("Можно двигать часы"));
        EXPECT_EQ(d.CheckBox3->text(), u("Показывать поверх всех окон"));
        EXPECT_EQ(d.SpeedButton4->text(), u("AutoRun ON"));
        EXPECT_EQ(d.SpeedButton5->text(), u("AutoRun OFF"));
        EXPECT_EQ(d.SpeedButton3->text(), u("По умолчанию"));
        EXPECT_EQ(d.SpeedButton1->text(), u("Принять"));
        EXPECT_EQ(d.SpeedButton2->text(), u("Отмена"));
        EXPECT_EQ(d.GroupBox2->title(), u("Внешний вид"));
        const TAboutBox& a = *windows.aboutBox;
        EXPECT_EQ(a.SpeedButton1->text(), u("Все ясно!"));
        EXPECT_TRUE(a.Memo1->toPlainText().startsWith(u("Velmora - абсолютно бесполезная \n")));
        EXPECT_EQ(a.Label3->text(), u("Автор: группа Velmora"));
    }
}

// Expected texts for one language. The settings text serves twice, as the first menu item and as
// the title of the dialog it names.
struct TranslatedCase {
    const char* language;
    const char* settings;
    const char* accept;
    const char* exit;
};

TEST(TranslationsTest, EveryLanguageTranslatesEveryTextButTheProductsName) {
    const std::vector<TranslatedCase> cases = {
        {"en_US", "Settings", "Accept", "Exit"},
        {"de_DE", "Einstellungen", "OK", "Beenden"},
        {"fr_FR", "Paramètres", "OK", "Quitter"},
        {"es_ES", "Ajustes", "Aceptar", "Salir"},
        {"it_IT", "Impostazioni", "OK", "Esci"},
        {"pt_BR", "Configurações", "OK", "Sair"},
        {"pl_PL", "Ustawienia", "OK", "Zakończ"},
        {"uk_UA", "Налаштування", "Гаразд", "Вийти"},
        {"nl_NL", "Instellingen", "OK", "Afsluiten"},
        {"cs_CZ", "Nastavení", "OK", "Ukončit"},
        {"ja_JP", "設定", "OK", "終了"},
        {"zh_CN", "设置", "确定", "退出"},
    };
    const TranslatedWindows written(QStringLiteral("C"));
    // Copied before any translator is installed, so the comparison below does not depend on what
    // the open windows do when the language changes.
    const std::vector<WindowText> russian = written.Texts();
    const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    for (const TranslatedCase& c : cases) {
        SCOPED_TRACE(c.language);
        const TranslatedWindows windows(QString::fromLatin1(c.language));
        ASSERT_TRUE(windows.Translated());
        EXPECT_EQ(windows.form1->PopupMenu1->Menu()->actions()[0]->text(), u(c.settings));
        EXPECT_EQ(windows.form1->PopupMenu1->Menu()->actions()[3]->text(), u(c.exit));
        EXPECT_EQ(windows.form2->windowTitle(), u(c.settings));
        EXPECT_EQ(windows.form2->SpeedButton1->text(), u(c.accept));
        // Ukrainian is written in Cyrillic too, but in words of its own.
        const std::vector<WindowText> shown = windows.Texts();
        // Fatal, because the loop uses one index for both lists.
        ASSERT_EQ(shown.size(), russian.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const QString& text = shown[i].text;
            EXPECT_FALSE(text.isEmpty()) << shown[i].context;
            // For the other languages the absence of Cyrillic letters shows that no Russian text
            // is left. Ukrainian cannot be tested that way, so each of its texts must differ from
            // the source text instead.
            if (QLatin1String(c.language) != QLatin1String("uk_UA")) {
                EXPECT_FALSE(text.contains(cyrillic))
                    << shown[i].context << ": " << text.toStdString();
            } else {
                EXPECT_NE(text, russian[i].text) << shown[i].context;
            }
        }
        // The titles and the product's name stay in every language.
        EXPECT_EQ(windows.form1->windowTitle(), "Velmora v1.1");
        EXPECT_EQ(windows.aboutBox->windowTitle(),
                  QStringLiteral("Velmora") + QString(37, QLatin1Char(' ')) + "v1.1");
        EXPECT_EQ(windows.aboutBox->Label1->text(), "Velmora");
        EXPECT_EQ(windows.aboutBox->Label2->text(), "(v 1.1)");
    }
}

TEST(TranslationsTest, ErrorMessagesKeepTheirTextInEveryLanguage) {
    TestServices services;
    const TempFolder folder;
    // The skins folder is left empty, so no skin named in the settings or in the running state can
    // be found there.
    ASSERT_EQ(::mkdir((folder.Path() + "Skins").c_str(), 0755), 0);
    folder.Write("clock.ini", "abc\r\n");
    for (const QString& language : ShippedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        // The services live through all the languages, so the messages of the previous round must
        // go before the two of this round are compared.
        services.Texts.clear();
        TranslatedWindows windows(language);
        windows.running.InstallDir = folder.Path();
        ASSERT_TRUE(windows.Translated());
        // LoadSettings works on the global window. It is set back to null below, before this
        // round's windows are destroyed.
        Form1 = windows.form1.get();
        // Guarded catches the exception and shows its message through the services, which record
        // it. "abc" fails as the first number, so the rest of the missing lines do not matter.
        platform::Guarded([] { LoadSettings(); });
        // A skin that is not in the folder leaves the preview with an empty path, which is why the
        // second message has nothing after the dot of the extension.
        windows.running.CurrentSkin = "Removed.bmp";
        platform::Guarded([&] { windows.form2->FormShow(); });
        Form1 = nullptr;
        EXPECT_EQ(services.Texts, (std::vector<std::string>{"'abc' is not a valid integer value.",
                                                            "Unknown picture file extension (.)"}));
    }
    // The catalogue is global and outlives this test, so it is left empty for those that follow.
    SkinCount = 0;
}

// What keeps a text from showing whole in its control, or empty when it shows whole.
QString Clipped(const QWidget* control) {
    // The control must have a parent, which is used without a check. The test below passes direct
    // children only, so there is one.
    const QWidget* parent = control->parentWidget();
    // Two pixels at the right and bottom are kept free. In a parent 200 pixels wide, columns 0 to
    // 197 remain: a control at 150 may be 48 wide, but not 49.
    const QRect inside = parent->rect().adjusted(0, 0, -2, -2);
    QString text;
    int needed = 0;
    // A label draws no frame that is counted here: the width of its text alone is what it needs.
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        text = label->text();
        needed = QFontMetrics(label->font()).horizontalAdvance(text);
    } else if (const auto* push = qobject_cast<const QPushButton*>(control)) {
        // Its size hint has a floor of its own, and is kept from before its font was set.
        text = push->text();
        needed = QFontMetrics(push->font()).horizontalAdvance(text) +
                 2 * push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        text = button->text();
        needed = button->sizeHint().width();
    } else if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
        text = box->title();
        needed = box->minimumSizeHint().width();
    }
    // Relative to the parent, like the inner rectangle above and the siblings' geometry below, so
    // the three can be compared directly.
    const QRect place = control->geometry();
    if (needed > place.width())
        return QStringLiteral("«%1» needs %2 pixels, has %3")
            .arg(text)
            .arg(needed)
            .arg(place.width());
    // Group boxes are exempt from the edge rule; only the width of their title is checked.
    if (!qobject_cast<const QGroupBox*>(control) && !inside.contains(place))
        return QStringLiteral("«%1» runs over its group's edge").arg(text);
    // A label stands beside the controls of its row: it must end before they begin.
    if (qobject_cast<const QLabel*>(control) && !text.isEmpty())
        for (const QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != control && other->geometry().intersects(place))
                return QStringLiteral("«%1» runs into %2")
                    .arg(text, other->metaObject()->className());
    return {};
}

TEST(TranslationsTest, EveryTextFitsItsControlInEveryLanguage) {
    // Japanese and Chinese texts are measured in a font that has their characters, not as
    // boxes (fonts-wqy-microhei in the run set).
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty());
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
    // Russian is measured as well: the texts as written must fit just as the translated ones do.
    for (const QString& language : QStringList{"ru"} + ShippedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        const TranslatedWindows windows(language);
        for (QWidget* window : {static_cast<QWidget*>(windows.form2.get()),
                                static_cast<QWidget*>(windows.aboutBox.get())}) {
            // The window's own controls and those of its group boxes, not the parts that
            // make up a colour box or a list.
            std::vector<QWidget*> controls;
            // The window comes first, then its group boxes at whatever depth. Taking just the
            // direct children of each holder also means that no control is collected twice.
            std::vector<QWidget*> holders = {window};
            for (QGroupBox* box : window->findChildren<QGroupBox*>())
                holders.push_back(box);
            for (QWidget* holder : holders)
                for (QWidget* w : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                        qobject_cast<QGroupBox*>(w))
                        controls.push_back(w);
            for (const QWidget* control : controls) {
                const QString problem = Clipped(control);
                EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            }
        }
        // The description wraps at the field's width and has no scroll bar: it must end
        // within the field.
        const QPlainTextEdit& memo = *windows.aboutBox->Memo1;
        // The document keeps this margin on all four sides inside the frame, so the room for text
        // is smaller than the field's contents by twice the margin each way.
        const int margin = int(memo.document()->documentMargin());
        const QRect field = memo.contentsRect().adjusted(margin, margin, -margin, -margin);
        // The height of 10000 is only room to lay the text out in; the result is the height the
        // wrapped lines take at the field's width, which is then compared with the field.
        const QRect needed = QFontMetrics(memo.font())
                                 .boundingRect(QRect(0, 0, field.width(), 10000), Qt::TextWordWrap,
                                               memo.toPlainText());
        EXPECT_LE(needed.height(), field.height()) << memo.toPlainText().toStdString();
    }
}

} // namespace
