// What a screen reader finds in the windows: the clock as a clock with its time, the dialogs'
// controls named after their labels, the about box's description as one text.
#include "app/ClockAccessible.h"
#include "app/ColorBox.h"
#include "app/Translations.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "platform/core/SystemClock.h"
#include "tests/support/InstalledTranslation.h"
#include "tests/support/TestServices.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QString AccessibleText(QObject* object, QAccessible::Text which) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    // An object without an accessible interface gives a marker text, so the comparison fails
    // readably instead of crashing on null.
    return face ? face->text(which) : QStringLiteral("(not accessible)");
}

// Builds the real main form and gives its clock a fixed time of 14:05:09, so the expected texts do
// not depend on when the test runs.
class ClockAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm1>(running);
        clock = form->VpClock1;
        show(14, 5, 9);
    }
    void show(int hour, int minute, int second) {
        clock->UpdateDisplayTime(platform::EncodeTime(hour, minute, second, 0));
    }

    // Declared before the form that is built on it, so it is destroyed after it.
    RunningClock running;
    std::unique_ptr<TForm1> form;
    // Points at the form's own clock; it is not to be deleted here and is valid only while form
    // lives.
    TVpClock* clock = nullptr;
};

TEST_F(ClockAccessibilityTest, TheClockIsAClockNamedAfterItsWindowThatSaysItsTime) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(clock);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Clock);
    EXPECT_EQ(face->text(QAccessible::Name), "Velmora v1.1");
    EXPECT_EQ(face->text(QAccessible::Description), SpokenTime(*clock));
    EXPECT_EQ(face->text(QAccessible::Value), SpokenTime(*clock));
    form->SetTimeZone("Asia/Kolkata");
    // The interface fetched before the zone change is asked again, so the name has to be worked
    // out when read. Only the last part of the zone, the city, is added.
    EXPECT_EQ(face->text(QAccessible::Name), u("Velmora v1.1 — Kolkata"));
}

// One expected spoken time. An empty zone means none is set, and seconds says whether the second
// hand is shown.
struct SpokenCase {
    const char* locale;
    bool seconds;
    const char* zone;
    const char* spoken;
};

TEST_F(ClockAccessibilityTest, TheTimeIsTheLocalesShortTimeWithSecondsWhileTheHandShows) {
    // The time shown, whatever the zone: the clock has already turned it into the zone's.
    const std::vector<SpokenCase> cases = {
        {"en_US", true, "", "2:05:09 PM"},
        {"en_US", false, "", "2:05 PM"},
        {"de_DE", true, "", "14:05:09"},
        {"de_DE", false, "", "14:05"},
        {"ru_RU", false, "", "14:05"},
        {"C", true, "", "14:05:09"},
        {"de_DE", false, "America/Argentina/Buenos_Aires", "14:05 — Buenos Aires"},
        {"en_US", true, "Europe/Berlin", "2:05:09 PM — Berlin"},
    };
    for (const SpokenCase& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.zone);
        clock->AnalogOptions().SetShowSecondHand(c.seconds);
        clock->SetTimeZone(c.zone);
        // Set after the zone, so that whatever a zone change does to the display, the text is made
        // from 14:05:09. For America/Argentina/Buenos_Aires the text keeps the last part and turns
        // its underscore into a space.
        show(14, 5, 9);
        const QLocale locale = QString(c.locale) == "C" ? QLocale::c() : QLocale(c.locale);
        // Some locale data puts a narrow no-break space (U+202F) before PM. Turning it into a
        // plain space lets one expected text serve both kinds.
        EXPECT_EQ(SpokenTime(*clock, locale).replace(QChar(0x202F), QLatin1Char(' ')), u(c.spoken));
    }
}

// The dialogs' controls under one language: "C" loads no translation.
class DialogAccessibilityTest : public ::testing::TestWithParam<const char*> {
protected:
    // The dialogs are built here and not as plain members, because the translation has to be
    // installed before their texts are made. Members, translation_ among them, are constructed
    // before SetUp runs.
    void SetUp() override {
        form2 = std::make_unique<TForm2>(running);
        aboutBox = std::make_unique<TAboutBox>();
    }
    // translation_ is the last member and so the first to be destroyed. Releasing the dialogs here
    // makes them go while it is still installed.
    void TearDown() override {
        aboutBox.reset();
        form2.reset();
    }

    RunningClock running;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TAboutBox> aboutBox;

private:
    InstalledTranslation translation_{QString::fromLatin1(GetParam())};
};

TEST_P(DialogAccessibilityTest, EveryControlCarriesTheNameOfItsLabel) {
    const TForm2& d = *form2;
    // The three colour boxes sit under a shared heading, so each name joins the heading and the
    // box's own label. A reader who hears only the name can then tell what the colour is for.
    const QString hands = d.Label6->text() + QLatin1Char(' ');
    // Expected names are read from the dialogs themselves, so the same table holds in any
    // language.
    const std::vector<std::pair<QWidget*, QString>> named = {
        {d.TrackBar1, d.Label1->text()},
        {d.ColorBox1, hands + d.Label3->text()},
        {d.ColorBox2, hands + d.Label4->text()},
        {d.ColorBox3, hands + d.Label5->text()},
        {d.CheckBox1, d.CheckBox1->text()},
        {d.CheckBox2, d.CheckBox2->text()},
        {d.CheckBox3, d.CheckBox3->text()},
        {d.SpeedButton4, d.SpeedButton4->text()},
        {d.SpeedButton5, d.SpeedButton5->text()},
        {d.SpeedButton3, d.SpeedButton3->text()},
        {d.SpeedButton1, d.SpeedButton1->text()},
        {d.SpeedButton2, d.SpeedButton2->text()},
        {d.ListBox1, d.GroupBox2->title()},
        {d.ComboBox1, d.Label7->text()},
        {aboutBox->SpeedButton1, aboutBox->SpeedButton1->text()},
    };
    for (const auto& [control, name] : named) {
        SCOPED_TRACE(name.toStdString());
        // An empty label would match an empty name, so the equality checks below need this one.
        EXPECT_FALSE(name.trimmed().isEmpty());
        // On Linux a combo box's name is its text, and a reader says the label it is
        // labelled by: both are the label's.
        if (qobject_cast<QComboBox*>(control))
            EXPECT_EQ(control->accessibleName(), name);
        else
            EXPECT_EQ(AccessibleText(control, QAccessible::Name), name);
    }
    // A name alone does not link a control to its label; these controls must also report the label
    // as a relation.
    const std::vector<std::pair<QWidget*, QLabel*>> labelled = {{d.TrackBar1, d.Label1},
                                                                {d.ColorBox1, d.Label3},
                                                                {d.ColorBox2, d.Label4},
                                                                {d.ColorBox3, d.Label5},
                                                                {d.ComboBox1, d.Label7}};
    for (const auto& [control, label] : labelled) {
        SCOPED_TRACE(label->text().toStdString());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(face, nullptr);
        // The group box around it labels it too.
        bool found = false;
        // A control can have several labels, so finding the expected one among them is enough.
        for (const auto& [other, relation] : face->relations(QAccessible::Label))
            found = found || other->object() == label;
        EXPECT_TRUE(found);
    }
    // The slider says the clock's size.
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(d.TrackBar1);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(slider->valueInterface(), nullptr);
    {
        // No clock to resize here.
        const QSignalBlocker blocker(d.TrackBar1);
        // setValue clamps to the slider's range, so reading 300 back also shows that this size is
        // allowed.
        d.TrackBar1->setValue(300);
    }
    // Read through the accessible interface and not from the slider, since this is the value a
    // screen reader gets.
    EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 300);
}

TEST_P(DialogAccessibilityTest, TheAboutBoxsDescriptionReadsAsOneText) {
    const QString text = aboutBox->Memo1->toPlainText();
    const QString spoken = AccessibleText(aboutBox->Memo1, QAccessible::Description);
    // The expected text comes from OneParagraph itself, so this shows only that the box uses it.
    // The two checks after it test the result on its own: no line breaks and no double spaces.
    EXPECT_EQ(spoken, OneParagraph(text));
    EXPECT_FALSE(spoken.contains(QLatin1Char('\n')));
    EXPECT_FALSE(spoken.contains(QStringLiteral("  ")));
    // The dialog carries the same description as its memo, so it can be read out without moving to
    // the text.
    EXPECT_EQ(AccessibleText(aboutBox.get(), QAccessible::Description), spoken);
    EXPECT_EQ(AccessibleText(aboutBox->Memo1, QAccessible::Name), "Velmora (v 1.1)");
}

// Runs the dialog tests once for each language, so a control named by a fixed text instead of its
// translated label fails under de_DE.
INSTANTIATE_TEST_SUITE_P(Languages, DialogAccessibilityTest, ::testing::Values("C", "de_DE"));

TEST(OneParagraphTest, JoinsLinesAsTheirScriptWrites) {
    // A space before the line break does not become two, and the breaks at the end vanish.
    EXPECT_EQ(OneParagraph(u("Velmora - абсолютно бесполезная \nпрограмма, написаная\n\n")),
              u("Velmora - абсолютно бесполезная программа, написаная"));
    // Japanese is written without spaces between words, so the lines join directly.
    EXPECT_EQ(OneParagraph(u("時計です。\n時刻だけを表示します。")),
              u("時計です。時刻だけを表示します。"));
    // Where Chinese meets a Latin word at the break, a space is put in.
    EXPECT_EQ(OneParagraph(u("Velmora 是一个\nclock")), u("Velmora 是一个 clock"));
}

} // namespace
