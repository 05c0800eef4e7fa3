/*
 * Runs LoadSettings and SaveSettings against a clock.ini in a temporary folder and checks what
 * reaches the window, its clock and the shared running state. Both functions take no arguments, so
 * the fixture points the global Form1 at its own window before a test calls them. A test writes
 * ten settings lines, loads them through loadError, and compares the outcome or the message with
 * what was there before. The cases cover how far a failed load gets, how a stored place off the
 * screen is corrected, and what closing does when the file cannot be written.
 */
#include "app/SkinCatalogue.h"
#include "app/Unit1.h"
#include "platform/core/ErrorBox.h"
#include "platform/core/Exceptions.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/FreshSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// A fresh main window, as the program creates it, over a folder of its own.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartFreshSettings(running, folder);
        // The default skin is a plain 600 x 600 bitmap written before any load, so a settings file
        // naming it loads, and its size cannot be mistaken for the clock's 225.
        folder.Write("Skins/" + std::string(DefaultSkinName), SolidBmp(600, 600, 0xFF204060));
        form = std::make_unique<TForm1>(running);
        Form1 = form.get();
    }
    // Clears the global before the fixture's members are destroyed, so Form1 does not point at a
    // dead window between tests.
    void TearDown() override { Form1 = nullptr; }
    // Turns the outcome of a load into a string: empty for success, else the Exception's message.
    // An exception of another type is not caught here and fails the test.
    std::string loadError() {
        try {
            LoadSettings();
            return "";
        } catch (const Exception& error) {
            return error.Message();
        }
    }
    TVpHandOptions& options() { return form->VpClock1->AnalogOptions(); }

    TestServices services;
    TempFolder folder;
    RunningClock running;
    // Declared last and so destroyed first, while the running state it was built with still
    // exists.
    std::unique_ptr<TForm1> form;
};

TEST_F(SettingsWindowTest, FirstStartShowsTheDefaultClock) {
    EXPECT_EQ(loadError(), "");
    // The order of the lines is left, top, clock size, the hour, minute and second hand colours,
    // second hand shown, clock locked, stay on top, skin name. Flags are stored as -1 for true and
    // 0 for false.
    EXPECT_EQ(folder.Read("clock.ini"), CrlfLines({"100", "100", "225", "clBlack", "clBlack",
                                                   "clRed", "-1", "-1", "0", DefaultSkinName}));
    EXPECT_EQ(form->Left(), 100);
    EXPECT_EQ(form->Top(), 100);
    EXPECT_EQ(form->VpClock1->Width(), 225);
    EXPECT_EQ(form->VpClock1->Height(), 225);
    // The single stored size gives the clock both its width and its height, and the window is
    // fitted to the clock.
    EXPECT_EQ(form->size(), QSize(225, 225));
    EXPECT_TRUE(form->AutoSize());
    EXPECT_EQ(options().HourHandColor(), clBlack);
    EXPECT_EQ(options().MinuteHandColor(), clBlack);
    EXPECT_EQ(options().SecondHandColor(), clRed);
    EXPECT_TRUE(options().ShowSecondHand());
    EXPECT_TRUE(running.ClockLocked);
    EXPECT_FALSE(running.StayOnTop);
    EXPECT_EQ(form->FormStyle(), fsNormal);
    // The face keeps the skin's own 600 pixels; it is not reduced to the clock's 225.
    EXPECT_EQ(options().ClockFace().Width(), 600);
}

// A trailing blank makes the first number invalid. Most later lines hold valid values that differ
// from the window's present ones, so an unchanged window shows that nothing after the bad line was
// applied.
TEST_F(SettingsWindowTest, BadFirstLineLeavesTheWindowAsItWas) {
    folder.Write("clock.ini", CrlfLines({"150 ", "10", "300", "clRed", "clRed", "clRed", "0", "0",
                                         "-1", DefaultSkinName}));
    const QPoint before = form->pos();
    EXPECT_EQ(loadError(), "'150 ' is not a valid integer value");
    EXPECT_EQ(form->pos(), before);
    EXPECT_EQ(form->VpClock1->Height(), 225);
    EXPECT_EQ(options().HourHandColor(), clBlack);
    EXPECT_EQ(form->FormStyle(), fsNormal);
    // No load has succeeded yet in this test, so there is no face and the window has not been set
    // to follow its clock's size.
    EXPECT_TRUE(options().ClockFace().Empty());
    EXPECT_FALSE(form->AutoSize());
}

// A leading blank, unlike a trailing one, is accepted: " 150" reads as 150. Place and clock size
// are applied before the skin is loaded, and the window is fitted after it, so the failure leaves
// a 300 pixel clock in a 225 pixel window.
TEST_F(SettingsWindowTest, FailingSkinSizesTheClockButNotTheWindow) {
    folder.Write("clock.ini", CrlfLines({" 150", "160", "300", "clBlack", "clBlack", "clRed", "-1",
                                         "-1", "0", "missing.bmp"}));
    // The message ends without a file name although the settings name missing.bmp: the path that
    // was tried is empty.
    EXPECT_EQ(loadError(), "Cannot open file ");
    EXPECT_EQ(form->Left(), 150);
    EXPECT_EQ(form->Top(), 160);
    EXPECT_EQ(form->VpClock1->Width(), 300);
    EXPECT_EQ(form->VpClock1->Height(), 300);
    EXPECT_EQ(form->size(), QSize(225, 225));
    // The name from the file is kept even though its picture could not be loaded.
    EXPECT_EQ(running.CurrentSkin, "missing.bmp");
}

TEST_F(SettingsWindowTest, AbsurdSizesFailCleanly) {
    const struct {
        const char* size;
        const char* error;
    } cases[] = {
        // A clock of no pixels would leave a window that never comes up.
        {"-5", "'-5' is not a valid clock size"},
        {"0", "'0' is not a valid clock size"},
        {"$FFFFFFFF", "'$FFFFFFFF' is not a valid clock size"},
        {"-2147483648", "'-2147483648' is not a valid clock size"},
        {"1", ""},
        {"2000000000", "Out of system resources"},
        {"2147483647", "Out of system resources"},
    };
    // One window goes through all the cases. Each round ends with a good load of 225, which is
    // what the next failing size is compared with.
    for (const auto& c : cases) {
        folder.Write("clock.ini", CrlfLines({"100", "100", c.size, "clBlack", "clBlack", "clRed",
                                             "-1", "-1", "0", DefaultSkinName}));
        EXPECT_EQ(loadError(), c.error) << c.size;
        if (*c.error) {
            // Refused before anything changed: neither the clock nor a window fitted to it grows.
            EXPECT_EQ(form->VpClock1->Height(), 225) << c.size;
            EXPECT_EQ(form->size(), QSize(225, 225)) << c.size;
        } else {
            EXPECT_EQ(form->size(), QSize(1, 1)) << c.size;
        }
        // The clock goes on: a sensible size afterwards works.
        folder.Write("clock.ini", CrlfLines({"100", "100", "225", "clBlack", "clBlack", "clRed",
                                             "-1", "-1", "0", DefaultSkinName}));
        EXPECT_EQ(loadError(), "") << "after " << c.size;
        EXPECT_EQ(form->size(), QSize(225, 225)) << "after " << c.size;
        // The drawing buffer must follow too: after the 1 pixel case it has to be back at 225.
        EXPECT_EQ(form->VpClock1->FaceBuffer().Width(), 225) << "after " << c.size;
    }
}

TEST_F(SettingsWindowTest, SaveWritesTheWindowAndClock) {
    // A load comes first so that the lines this test does not change have known values to be
    // written back.
    ASSERT_EQ(loadError(), "");
    form->SetLeft(-30);
    form->SetTop(40);
    // A colour without a name is written as $ and eight hexadecimal digits, so 0x336699 becomes
    // $00336699, while black keeps its name.
    options().SetSecondHandColor(0x336699);
    options().SetShowSecondHand(false);
    SaveSettings();
    EXPECT_EQ(folder.Read("clock.ini"), CrlfLines({"-30", "40", "225", "clBlack", "clBlack",
                                                   "$00336699", "0", "-1", "0", DefaultSkinName}));
}

TEST_F(SettingsWindowTest, StartOffEveryScreenComesUpOnTheNearestAndIsSavedThere) {
    // The offscreen platform's one screen; the stored place lies far right of it and below.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const std::string left = std::to_string(screen.right() + 4000);
    const std::string top = std::to_string(screen.bottom() + 10);
    folder.Write("clock.ini", CrlfLines({left, top, "200", "clBlack", "clBlack", "clRed", "-1", "0",
                                         "0", DefaultSkinName}));
    ASSERT_EQ(loadError(), "");
    form->PlaceOnScreen();
    // QRect::right() is the last pixel inside, hence the + 1. On a screen with columns 0 to 799
    // the 200 pixel window moves to 799 + 1 - 200 = 600, flush with the edge.
    const QPoint moved(screen.right() + 1 - 200, screen.bottom() + 1 - 200);
    EXPECT_EQ(QPoint(form->Left(), form->Top()), moved);
    SaveSettings();
    EXPECT_EQ(folder.Read("clock.ini"),
              CrlfLines({std::to_string(moved.x()), std::to_string(moved.y()), "200", "clBlack",
                         "clBlack", "clRed", "-1", "0", "0", DefaultSkinName}));

    // Only the start moves it: a later reading (the dialog's Cancel) leaves the stored place.
    folder.Write("clock.ini", CrlfLines({left, top, "200", "clBlack", "clBlack", "clRed", "-1", "0",
                                         "0", DefaultSkinName}));
    ASSERT_EQ(loadError(), "");
    EXPECT_EQ(form->Left(), screen.right() + 4000);

    // A window partly on the screen stays where it was stored.
    form->SetLeft(screen.left() - 150);
    form->SetTop(screen.top() - 150);
    form->PlaceOnScreen();
    // With its corner 150 pixels outside in both directions, the 200 pixel window still shows 50 x
    // 50 pixels, and that is enough to leave it alone.
    EXPECT_EQ(QPoint(form->Left(), form->Top()), QPoint(screen.left() - 150, screen.top() - 150));
}

TEST_F(SettingsWindowTest, ReadOnlyFileKeepsTheWindowOpenOnClose) {
    // This load must come before the read-only file system is put in place, so that there is a
    // clock.ini to protect.
    ASSERT_EQ(loadError(), "");
    const std::string saved = folder.Read("clock.ini");
    ReadOnlyFileSystem fs(folder.Path() + "clock.ini", EACCES);
    FileSystemScope scope(services, fs);
    EXPECT_EQ(loadError(), "");
    form->show();
    // The move makes the settings differ from the file, so an unchanged file afterwards proves
    // that nothing was written.
    form->SetLeft(321);
    // close() returns whether the window accepted closing; here the failed save refuses it and the
    // window stays visible.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(services.Texts.size(), 1u);
    EXPECT_EQ(services.Texts[0], "File access denied.");
    EXPECT_EQ(folder.Read("clock.ini"), saved);

    // The next close ends all the same, and says that the settings were not saved.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(services.Texts.size(), 2u);
    EXPECT_EQ(services.Texts[1], "File access denied.\n\nThe settings were not saved.");
    EXPECT_EQ(folder.Read("clock.ini"), saved);
}

} // namespace
