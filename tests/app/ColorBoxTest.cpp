/*
 * Checks the colour drop-down from three sides: the entries it lists, the squares it paints beside
 * them, and the difference between a value set by code and a choice by the user. Squares are read
 * back as pixels through squareCentre, and handler runs are observed through OnChange.
 */
#include "app/ColorBox.h"
#include "platform/core/TextForms.h"

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace {

// Forces the alpha byte to FF, so a comparison with an opaque value such as 0xFFFF0000 tests the
// colour alone.
QRgb squareCentre(const TColorBox& box, int index) {
    const QImage square = box.itemIcon(index).pixmap(box.iconSize()).toImage();
    return square.pixel(square.width() / 2, square.height() / 2) | 0xFF000000u;
}

TEST(ColorBoxTest, ListsTheNamedColoursButNoneAndDefault) {
    std::set<TColor> values;
    for (const TColorBox::Entry& entry : TColorBox::Entries()) {
        // The settings file's own table writes each value under the same name.
        EXPECT_EQ(ColorToString(entry.Value), entry.Name);
        values.insert(entry.Value);
    }
    // A set drops duplicates, so two entries sharing one value would leave it smaller than
    // EntryCount.
    EXPECT_EQ(values.size(), std::size_t(TColorBox::EntryCount));
    EXPECT_FALSE(values.contains(clNone));
    EXPECT_FALSE(values.contains(clDefault));

    TColorBox box(nullptr);
    ASSERT_EQ(box.count(), TColorBox::EntryCount);
    EXPECT_EQ(box.itemText(0), "clBlack");
    EXPECT_EQ(box.itemText(19), "clMedGray");
    EXPECT_EQ(box.itemText(20), "clActiveBorder");
    EXPECT_EQ(box.itemText(46), "clWindowText");
    EXPECT_EQ(box.Selected(), clBlack);
    EXPECT_EQ(box.currentIndex(), 0);
}

TEST(ColorBoxTest, SquaresShowTheColourAndFollowTheDesktopPalette) {
    TColorBox box(nullptr);
    const int red = box.findText("clRed");
    const int face = box.findText("clBtnFace");
    EXPECT_EQ(squareCentre(box, red), 0xFFFF0000u);
    EXPECT_EQ(squareCentre(box, face), ColorToRGB(clBtnFace));

    const QPalette original = QApplication::palette();
    QPalette changed = original;
    changed.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(changed);
    // Lets events queued by the palette change reach the box before its square is read.
    QCoreApplication::processEvents();
    const QRgb followed = squareCentre(box, face);
    // The palette belongs to the whole application, so it is put back for later tests, after the
    // square has been read.
    QApplication::setPalette(original);
    EXPECT_EQ(followed, 0xFF123456u);
}

TEST(ColorBoxTest, ValuesFromCodeRunNoHandlerAndUnlistedOnesShowNothing) {
    TColorBox box(nullptr);
    int changes = 0;
    box.OnChange = [&] { ++changes; };

    box.SetSelected(clTeal);
    EXPECT_EQ(box.currentText(), "clTeal");
    EXPECT_EQ(box.Selected(), clTeal);

    // This value is in no entry: the index becomes -1 and the text empty, yet Selected() still
    // returns it.
    box.SetSelected(0x00336699);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), "");
    EXPECT_EQ(box.Selected(), TColor(0x00336699));

    box.SetSelected(clNone);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(changes, 0);
}

TEST(ColorBoxTest, EachChoiceByTheUserRunsTheHandler) {
    TColorBox box(nullptr);
    std::vector<TColor> seen;
    box.OnChange = [&] { seen.push_back(box.Selected()); };
    box.SetSelected(clGreen);

    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Up);
    // Down, Down, Up from clGreen; clGreen itself is absent because SetSelected ran no handler.
    EXPECT_EQ(seen, (std::vector<TColor>{clOlive, clNavy, clOlive}));

    // From an empty field the user's choice is a new one too.
    box.SetSelected(0x00336699);
    seen.clear();
    // Changing the index directly takes the path of a user's choice: it moves from -1 to clWhite
    // and runs the handler.
    box.setCurrentIndex(box.findText("clWhite"));
    EXPECT_EQ(seen, (std::vector<TColor>{clWhite}));
}

} // namespace
