/*
 * The about box is opened and driven as a user would, then checked for its fixed texts, size,
 * pictures and the state it keeps between openings. Actions on an open box run from a timer queued
 * before Execute, and their results are compared after it returns. The opening test runs for both
 * ways of creating the controls.
 */
#include "app/Unit2.h"
#include "app/Unit3.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void KeepsTypedTextAndItsPlace(TControlsCreation creation);

TEST(AboutBoxTest, ShowsTitleAndTheSevenLinesWithTheirTrailingSpaces) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "Velmora                                     v1.1");
    // Equal minimum and maximum sizes keep the user from resizing the box.
    EXPECT_EQ(box.minimumSize(), QSize(404, 208));
    EXPECT_EQ(box.maximumSize(), QSize(404, 208));
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    const QStringList lines = box.Memo1->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7);
    // Six lines end in exactly one space: one is required and two are refused. The seventh has
    // none and is compared whole below.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(lines[i].endsWith(QLatin1Char(' ')) && !lines[i].endsWith(QLatin1String("  ")))
            << i;
    EXPECT_EQ(lines[5], QString::fromUtf8("\"который час\" вместо разглядывания "));
    EXPECT_EQ(lines[6], QString::fromUtf8("чего-то там в tray."));
    EXPECT_FALSE(box.Memo1->isReadOnly());
}

TEST(AboutBoxTest, DecorativePicturesAreDecodedFromTheProgramsOwnJpegs) {
    TAboutBox box;
    ASSERT_FALSE(box.Image1->pixmap().isNull());
    EXPECT_EQ(box.Image1->pixmap().size(), QSize(140, 193));
    EXPECT_EQ(box.Image1->geometry(), QRect(8, 8, 140, 193));

    RunningClock running;
    TForm2 dialog(running);
    ASSERT_FALSE(dialog.Image1->pixmap().isNull());
    // The picture is decoded at its full 158 x 161, although the label that holds it is 69 x 69.
    EXPECT_EQ(dialog.Image1->pixmap().size(), QSize(158, 161));
    EXPECT_EQ(dialog.Image1->size(), QSize(69, 69));
}

TEST(AboutBoxTest, KeepsTypedTextAndItsPlaceBetweenOpenings) {
    for (TControlsCreation creation :
         {TControlsCreation::AtCreation, TControlsCreation::AtFirstOpening}) {
        SCOPED_TRACE(creation == TControlsCreation::AtCreation ? "built at once" : "built late");
        KeepsTypedTextAndItsPlace(creation);
    }
}

void KeepsTypedTextAndItsPlace(TControlsCreation creation) {
    TAboutBox box(nullptr, creation);
    // Built late, the memo does not exist until Execute, so nothing may touch it before then.
    EXPECT_EQ(box.Memo1 == nullptr, creation == TControlsCreation::AtFirstOpening);
    QPoint shownAt;
    QWidget* focused = nullptr;
    bool closedByEscape = false;
    // Must be queued before Execute, as it has to run while the box is open. The locals it
    // captures by reference outlive that call.
    QTimer::singleShot(0, &box, [&] {
        shownAt = box.pos();
        focused = box.focusWidget();
        QTest::keyClicks(box.Memo1, "typed ");
        box.move(30, 40);
        // Escape closes the box as its close button does.
        QTest::keyClick(box.Memo1, Qt::Key_Escape);
        closedByEscape = !box.isVisible();
        // Ends the box if Escape did not, so the test fails instead of hanging in Execute.
        if (box.isVisible())
            box.done(0);
    });
    box.Execute();
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // The first opening is centred: on a 1920 x 1080 desktop at the origin, that is (758, 436).
    EXPECT_EQ(shownAt, QPoint(desktop.left() + (desktop.width() - 404) / 2,
                              desktop.top() + (desktop.height() - 208) / 2));
    EXPECT_EQ(focused, box.Memo1);
    EXPECT_TRUE(closedByEscape);

    QString text;
    QTimer::singleShot(0, &box, [&] {
        shownAt = box.pos();
        text = box.Memo1->toPlainText();
        box.SpeedButton1->click();
    });
    box.Execute();
    EXPECT_EQ(shownAt, QPoint(30, 40));
    // The typed text stands in front of the original, because the cursor starts at the beginning
    // of the memo.
    EXPECT_TRUE(text.startsWith(QLatin1String("typed Velmora - ")));
    EXPECT_FALSE(box.isVisible());
}

} // namespace
