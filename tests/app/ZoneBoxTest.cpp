// The settings dialog's zone box as a user finds a zone in it: how the zones stand and in what
// order, the search that ignores case and accents, and what leaving the field takes or refuses.
#include "app/ZoneBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Narrow literals go through UTF-8, so dashes, umlauts and Cyrillic compare as characters and not
// as bytes.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

TEST(ZoneEntryTextTest, CityRegionAndTheOffsetAtTheMoment) {
    // Two fixed moments half a year apart keep the offsets independent of the day of the run:
    // Berlin stands at +01:00 in January and at +02:00 in July.
    const QDateTime winter(QDate(2027, 1, 15), QTime(12, 0), Qt::UTC);
    const QDateTime summer(QDate(2027, 7, 15), QTime(12, 0), Qt::UTC);
    // The last part of the id comes first with its underscores as spaces, and the parts before it
    // follow, joined by " / ". "America/Argentina/Buenos_Aires" thus gives "Buenos Aires — America
    // / Argentina". An id without a slash, such as UTC, gets no dash and no region.
    const std::vector<std::tuple<const char*, QDateTime, const char*>> cases = {
        {"Europe/Berlin", winter, "Berlin — Europe (UTC+01:00)"},
        {"Europe/Berlin", summer, "Berlin — Europe (UTC+02:00)"},
        {"America/New_York", winter, "New York — America (UTC-05:00)"},
        {"America/Argentina/Buenos_Aires", winter,
         "Buenos Aires — America / Argentina (UTC-03:00)"},
        {"Asia/Kolkata", winter, "Kolkata — Asia (UTC+05:30)"},
        {"Asia/Kathmandu", winter, "Kathmandu — Asia (UTC+05:45)"},
        {"UTC", winter, "UTC (UTC+00:00)"},
    };
    for (const auto& [zone, at, text] : cases)
        EXPECT_EQ(ZoneEntryText(zone, at), u(text)) << zone;
}

TEST(ZoneEntryTextTest, SearchTextIgnoresCaseAndAccents) {
    // Folding lowers the case, drops accents and turns an underscore into a space, so an id and a
    // shown name meet in one form. Other signs, such as the dash, stay as they are.
    EXPECT_EQ(FoldedForSearch(u("München")), "munchen");
    EXPECT_EQ(FoldedForSearch(u("SÃO_Paulo")), "sao paulo");
    EXPECT_EQ(FoldedForSearch(u("Zürich — Europe")), u("zurich — europe"));
}

class ZoneBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        box = std::make_unique<QComboBox>();
        box->resize(248, 22);
        zones = new TZoneBox(box.get(), u("Местное время"));
        box->show();
        // Focus and popups need a window that is really on the screen. A fatal failure here also
        // keeps the test's body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        // Paris is a known start that none of the texts typed below names, so a changed or
        // unchanged zone can be told apart.
        box->setCurrentIndex(zones->RowOf("Europe/Paris"));
    }
    // The zone's id is the row's data, and the data follows the current row, not the text being
    // typed. It is empty for the local time.
    QByteArray zone() const { return box->currentData().toByteArray(); }
    QLineEdit* edit() const { return box->lineEdit(); }
    // Types into the field as the user does, over what it held.
    void type(const QString& text) {
        // Key clicks go through the field's own editing, which is what wakes a completer; setting
        // the text from code would not. Selecting everything first lets the first key replace the
        // old text instead of adding to it.
        edit()->setFocus();
        edit()->selectAll();
        QTest::keyClicks(edit(), text);
    }

    std::unique_ptr<QComboBox> box;
    TZoneBox* zones = nullptr;
};

TEST_F(ZoneBoxTest, TheLocalTimeFirstThenEveryZoneByOffsetAndName) {
    EXPECT_EQ(box->itemText(0), u("Местное время"));
    EXPECT_TRUE(box->itemData(0).toByteArray().isEmpty());
    // The one extra row is the local time, which has no id of its own.
    EXPECT_EQ(box->count(), QTimeZone::availableTimeZoneIds().size() + 1);
    // Taken once, so that both offsets and the expected text of a row refer to the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Row 0 stands outside the order and row 1 has no zone before it, so the comparison begins at
    // row 2. Equal offsets need strictly rising texts, as Berlin before Paris, so a zone listed
    // twice would fail too.
    for (int row = 2; row < box->count(); ++row) {
        const QByteArray before = box->itemData(row - 1).toByteArray();
        const QByteArray id = box->itemData(row).toByteArray();
        const int a = QTimeZone(before).offsetFromUtc(now);
        const int b = QTimeZone(id).offsetFromUtc(now);
        ASSERT_TRUE(a < b || (a == b && box->itemText(row - 1) < box->itemText(row)))
            << before.toStdString() << " before " << id.toStdString();
        EXPECT_EQ(box->itemText(row), ZoneEntryText(id, now));
    }
}

TEST_F(ZoneBoxTest, AnyPartOfAnyNameFindsTheZoneWhateverItsCaseAndAccents) {
    const int berlin = zones->RowOf("Europe/Berlin");
    const int saoPaulo = zones->RowOf("America/Sao_Paulo");
    // Comparing whole lists proves that nothing else matches. "europe/berlin" appears only in the
    // id, since the shown text puts the city first, so the search has to cover both.
    EXPECT_EQ(zones->Matches(u("berl")), QList<int>{berlin});
    EXPECT_EQ(zones->Matches(u("BERLIN")), QList<int>{berlin});
    EXPECT_EQ(zones->Matches(u("europe/berlin")), QList<int>{berlin});
    EXPECT_EQ(zones->Matches(u("São Paulo")), QList<int>{saoPaulo});
    EXPECT_EQ(zones->Matches(u("sao_paulo")), QList<int>{saoPaulo});
    EXPECT_EQ(zones->Matches(u("местное")), QList<int>{0});
    // A region matches many zones. Only a lower bound is checked because the number depends on the
    // time zone data installed.
    EXPECT_GT(zones->Matches(u("america")).size(), 50);
    EXPECT_TRUE(zones->Matches(u("atlantis")).isEmpty());
    // The list offers what the search finds, as the user types.
    type(u("berl"));
    QCompleter* completer = box->completer();
    ASSERT_TRUE(completer->popup()->isVisible());
    ASSERT_EQ(completer->completionModel()->rowCount(), 1);
    // The completion model holds just the matching rows, so its row 0 is Berlin here, not the
    // local time at the box's row 0.
    EXPECT_EQ(completer->completionModel()->index(0, 0).data().toString(), box->itemText(berlin));
}

TEST(ZoneBoxLanguageTest, QtsNameOfTheZoneInTheUsersLanguageFindsItToo) {
    // The language must be set before the zone box is built, as the names are taken then. It goes
    // back to C straight after, so later tests do not inherit German, and the names found below
    // prove that they were kept.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QComboBox box;
    TZoneBox zones(&box, u("Ortszeit"));
    QLocale::setDefault(QLocale::c());
    const QString named =
        QTimeZone("Asia/Tokyo")
            .displayName(QTimeZone::GenericTime, QTimeZone::LongName, QLocale(QLocale::German));
    // An empty name would let the endsWith check below pass without proving anything.
    ASSERT_FALSE(named.isEmpty());
    const int tokyo = zones.RowOf("Asia/Tokyo");
    EXPECT_TRUE(zones.Matches(named).contains(tokyo)) << named.toStdString();
    EXPECT_EQ(box.itemData(tokyo, Qt::ToolTipRole).toString(), named);
    // Shown after the city, which the field shows first.
    EXPECT_TRUE(box.itemText(tokyo).startsWith(u("Tokyo — Asia (UTC+09:00)")));
    EXPECT_TRUE(box.itemText(tokyo).endsWith(named));
    zones.Select(tokyo);
    // With the cursor at the start, a text longer than the field shows its city and not its tail.
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 0);
}

TEST_F(ZoneBoxTest, APartThatNamesOneZoneTakesItAtReturnOrTab) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        // Back to Paris each round, or the Tab round would find Tokyo already chosen by the Return
        // round.
        box->setCurrentIndex(zones->RowOf("Europe/Paris"));
        type(u("tokyo"));
        // To the list that the search opened, which has the keyboard while it shows.
        QWidget* target = QApplication::activePopupWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
        EXPECT_EQ(zone(), "Asia/Tokyo") << key;
        // The typed "tokyo" gives way to the full text of the entry.
        EXPECT_EQ(edit()->text(), box->itemText(zones->RowOf("Asia/Tokyo")));
        EXPECT_FALSE(zones->Refused());
    }
}

TEST_F(ZoneBoxTest, TextThatNamesNoZoneOrSeveralIsRefusedAndTheZoneStays) {
    // One text matches nothing and the other more than fifty zones; both fail to name a single
    // one.
    for (const char* text : {"atlantis", "america"}) {
        SCOPED_TRACE(text);
        type(u(text));
        QWidget* popup = QApplication::activePopupWidget();
        // Without a match there may be no list open, and the key then goes to the field itself.
        QTest::keyClick(popup ? popup : edit(), Qt::Key_Return);
        EXPECT_EQ(zone(), "Europe/Paris");
        EXPECT_TRUE(zones->Refused());
        // Marked, with what was typed kept to be mended.
        EXPECT_NE(edit()->palette().color(QPalette::Base), box->palette().color(QPalette::Base));
        EXPECT_EQ(edit()->text(), u(text));
        // The next keystroke takes the mark away.
        QTest::keyClick(edit(), Qt::Key_Backspace);
        // "atlanti" and "americ" still name no single zone, so it is the edit itself that lifts
        // the refusal, not a match.
        EXPECT_FALSE(zones->Refused());
        EXPECT_EQ(edit()->palette().color(QPalette::Base), box->palette().color(QPalette::Base));
    }
}

TEST_F(ZoneBoxTest, AClickSelectsTheFieldsTextSoTypingReplacesIt) {
    QTest::mouseClick(edit(), Qt::LeftButton, {}, QPoint(5, edit()->height() / 2));
    // The selection may come only after the click has been handled, so the check waits for it.
    QTRY_VERIFY(edit()->hasSelectedText());
    EXPECT_EQ(edit()->selectedText(), edit()->text());
}

TEST_F(ZoneBoxTest, TheCompletionListHasTheFieldsFontAndWholeRows) {
    QFont large = box->font();
    // A doubled size makes a list that kept its own font, or rows measured with the old one, fail
    // the checks below.
    large.setPointSize(large.pointSize() * 2);
    box->setFont(large);
    type(u("america"));
    QAbstractItemView* popup = box->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->font(), box->font());
    const int row = popup->sizeHintForRow(0);
    const int rows = box->completer()->maxVisibleItems();
    // There are more matches than visible rows, so the list is full and its height must be an
    // exact multiple of the row: seven rows of 20 pixels would need 140. Any remainder would show
    // a cut row.
    EXPECT_EQ(popup->viewport()->height(), rows * row);
}

TEST_F(ZoneBoxTest, TheBoxsOwnListShowsEveryEntryWhole) {
    // The arrow's list, not the search's: a zone's name after its city must not be cut.
    box->showPopup();
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    // The viewport is measured, not the window, because a frame or scroll bar takes width away
    // from the text.
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
    // Shows that the entries really are wider than the box, without which the check above would
    // prove little.
    EXPECT_GT(list->sizeHintForColumn(0), box->width());
    box->hidePopup();

    // By the screen's right edge it grows to the left, staying on the screen.
    const QRect screen = box->screen()->availableGeometry();
    // The box now ends at the screen's right edge, so a wider list opened from its left side would
    // run off the screen.
    box->move(screen.right() - box->width(), screen.top() + 10);
    box->showPopup();
    QTRY_VERIFY(list->isVisible());
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
    // The window around the list is checked, frame included. With the width check before it, this
    // means that the list moved and did not shrink.
    EXPECT_LE(list->window()->geometry().right(), screen.right());
    box->hidePopup();
}

} // namespace
