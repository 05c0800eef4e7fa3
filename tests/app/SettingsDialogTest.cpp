/*
 * Drives the settings dialog against a real main window, a temporary folder with three small skins
 * and a settings file. Most tests write the file, load it into the clock, open the dialog and
 * operate its controls, then compare the clock, the controls and the file. Changes act on the
 * clock at once, but the file is written only by accepting or by the defaults button, and
 * cancelling brings the clock back to what the file holds. Reported errors are collected in
 * services.Texts, so their texts and order can be checked. The second half covers time zones and
 * named clocks.
 */
#include "app/Clocks.h"
#include "app/RunningClock.h"
#include "app/SkinCatalogue.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/core/SystemClock.h"
#include "tests/support/DialogFixtures.h"
#include "tests/support/FileFixtures.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QDateTime>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// The ten lines of a settings file.
struct Ini {
    int left = 100;
    int top = 120;
    int size = 225;
    std::string hour = "clBlack";
    std::string minute = "clBlack";
    std::string second = "clRed";
    // The three switches are written as -1 for on and 0 for off.
    std::string showSeconds = "-1";
    std::string locked = "0";
    std::string onTop = "0";
    std::string skin = "Alpha.bmp";

    // The order of the list is the file format: a reader tells the values apart by their line
    // alone. A time zone, where there is one, follows as an eleventh line that the zone tests
    // append themselves.
    std::string Text() const {
        std::string text;
        for (const std::string& line :
             {std::to_string(left), std::to_string(top), std::to_string(size), hour, minute, second,
              showSeconds, locked, onTop, skin})
            text += line + "\r\n";
        return text;
    }
};

// Splits at each CRLF. The one that ends the text adds no empty line: "a\r\nb\r\n" gives a and b,
// since the search position then equals the size. A last line without a CRLF is kept, because the
// count passed to substr is then larger than what remains.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        result.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return result;
}

// The three skins differ in colour, so a single pixel is enough to tell which one is shown.
constexpr QRgb alphaColour = 0xFF3050A0;
constexpr QRgb betaColour = 0xFF30A050;
constexpr QRgb gammaColour = 0xFFA05030;
constexpr QRgb skinKey = 0xFFFFFFFF;

// Holds the folder, the clock's state and both windows, with helpers that act as the user would.
// The tests reach the windows through the globals Form1 and Form2 as well as through the members.
class SettingsDialogTest : public ::testing::Test {
protected:
    // The folder and its skins are made before the windows, and the main window before the dialog,
    // whose controls act on it.
    void SetUp() override {
        running.InstallDir = folder.Path();
        ASSERT_EQ(::mkdir((folder.Path() + "Skins").c_str(), 0755), 0);
        addSkin("Alpha.bmp", alphaColour);
        addSkin("beta.bmp", betaColour);
        addSkin("Gamma.bmp", gammaColour);
        form1 = std::make_unique<TForm1>(running);
        Form1 = form1.get();
        form2 = std::make_unique<TForm2>(running);
        Form2 = form2.get();
    }
    // The dialog goes before the main window. The skin count is global and is cleared so that the
    // next test does not start with this one's catalogue.
    void TearDown() override {
        form2.reset();
        form1.reset();
        Form1 = nullptr;
        SkinCount = 0;
    }

    void addSkin(const std::string& name, QRgb colour) const {
        const QString path = QString::fromStdString(folder.Path() + "Skins/" + name);
        ASSERT_TRUE(KeyedPicture(32, 32, colour, skinKey).save(path, "BMP"));
    }
    // Writes the settings file and loads it, as the program's start does.
    void start(const Ini& ini) {
        // The file has to be on disk before the load. Guarded turns an exception into a reported
        // error, so a settings file that fails to load does not end the test but leaves its text
        // in services.Texts.
        folder.Write("clock.ini", ini.Text());
        platform::Guarded([] { LoadSettings(); });
    }
    std::string settingsFile() const { return folder.Read("clock.ini"); }

    TVpClock& clock() const { return *Form1->VpClock1; }
    TVpHandOptions& hands() const { return clock().AnalogOptions(); }
    QRgb face() const { return hands().ClockFace().Image().pixel(5, 5); }
    QRgb preview() const { return form2->Image2->Shown().pixel(5, 5); }
    // Runs the dialog's opening step alone, without showing the dialog or entering its event loop.
    // An error raised there is reported, not thrown to the test.
    void opening() {
        platform::Guarded([this] { form2->FormShow(); });
    }
    // The slider where an earlier opening left it.
    void leaveSliderAt(int position) const {
        // With its signals blocked the slider moves without resizing the clock, as its handler
        // would do.
        const QSignalBlocker blocker(form2->TrackBar1);
        form2->TrackBar1->setValue(position);
    }
    std::vector<QString> listed() const {
        std::vector<QString> names;
        for (int i = 0; i < form2->ListBox1->count(); ++i)
            names.push_back(form2->ListBox1->item(i)->text());
        return names;
    }
    // Selects a list entry as a click of the user's does.
    void choose(const QString& name) const {
        // The entry must exist exactly once, with the same letter case; otherwise there is no
        // single row to click.
        const auto found = form2->ListBox1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QRect place = form2->ListBox1->visualItemRect(found.front());
        // An item view takes its mouse events on the viewport, and visualItemRect gives
        // coordinates in that same viewport.
        QTest::mouseClick(form2->ListBox1->viewport(), Qt::LeftButton, {}, place.center());
    }
    void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button) {
        const QPoint global = target->mapToGlobal(local);
        // Follows Qt's convention: a press lists its button among those held, a release no longer
        // does, and a move names no button of its own but still carries the held ones.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, QPointF(local), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, {});
        QApplication::sendEvent(target, &event);
    }

    // Members are destroyed in reverse order, so the windows would go before the clock state, the
    // services and the folder that they were built on.
    TempFolder folder;
    TestServices services;
    RunningClock running;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
};

// The slider covers 50 to 600. Opening sets it to the clock's size pulled into that range, and the
// clock is resized only through the slider's change handler, which does not run when the slider
// already stands at the value.
TEST_F(SettingsDialogTest, OpeningPullsTheSliderAndTheClockIntoRange) {
    struct Case {
        int sliderBefore;
        int clockSize;
        int slider;
        int clockAfter;
    };
    // A clock of 700 shows both outcomes: with the slider at 255 it moves to 600 and takes the
    // clock along, but with the slider already at 600 nothing changes and the clock stays at 700.
    // The same holds at the lower end for a clock of 30.
    const Case cases[] = {
        {255, 225, 225, 225}, {255, 700, 600, 600}, {600, 700, 600, 700},
        {255, 30, 50, 50},    {50, 30, 50, 30},     {225, 225, 225, 225},
    };
    for (const Case& c : cases) {
        Ini ini;
        ini.size = c.clockSize;
        start(ini);
        // A clock out of square shows whether the slider's handler ran.
        clock().SetWidth(c.clockSize + 1);
        // Comes after the load, so that it decides what the opening finds.
        leaveSliderAt(c.sliderBefore);
        opening();
        const bool moved = c.slider != c.sliderBefore;
        EXPECT_EQ(form2->TrackBar1->value(), c.slider);
        EXPECT_EQ(clock().Height(), c.clockAfter);
        // The handler makes the clock square again. If it did not run, the extra pixel of width
        // set above is still there.
        EXPECT_EQ(clock().Width(), moved ? c.clockAfter : c.clockSize + 1);
        EXPECT_EQ(Form1->size(), QSize(clock().Width(), clock().Height()));
    }
    EXPECT_TRUE(services.Texts.empty());
}

// Each setting differs from the default, so a control that the opening forgot to fill would keep
// its initial value and be noticed.
TEST_F(SettingsDialogTest, OpeningShowsTheStateWithoutChangingIt) {
    Ini ini;
    ini.hour = "clMaroon";
    ini.minute = "clNavy";
    ini.second = "clBtnFace";
    ini.showSeconds = "0";
    ini.locked = "-1";
    ini.onTop = "-1";
    ini.skin = "Gamma.bmp";
    start(ini);
    opening();

    EXPECT_EQ(listed(), (std::vector<QString>{"Alpha.bmp", "beta.bmp", "Gamma.bmp"}));
    EXPECT_EQ(form2->SelectedSkin(), "Gamma.bmp");
    EXPECT_EQ(preview(), gammaColour);
    EXPECT_EQ(form2->ColorBox1->currentText(), "clMaroon");
    EXPECT_EQ(form2->ColorBox2->currentText(), "clNavy");
    EXPECT_EQ(form2->ColorBox3->currentText(), "clBtnFace");
    EXPECT_FALSE(form2->CheckBox1->isChecked());
    // This box is unchecked while the clock is locked, unlike CheckBox3, which is checked together
    // with StayOnTop. Its state must not be read as ClockLocked.
    EXPECT_FALSE(form2->CheckBox2->isChecked());
    EXPECT_TRUE(form2->CheckBox3->isChecked());
    EXPECT_FALSE(hands().ShowSecondHand());
    EXPECT_TRUE(running.ClockLocked);
    EXPECT_TRUE(running.StayOnTop);
    EXPECT_EQ(Form1->FormStyle(), fsStayOnTop);
    // Filling the controls may fire their handlers, but none of that may reach the file.
    EXPECT_EQ(settingsFile(), ini.Text());
    EXPECT_TRUE(services.Texts.empty());
}

// A colour given as a number has no entry in the box, so no row is selected. The dialog must not
// take the empty selection for a choice, and the hand's own colour is what accepting writes.
TEST_F(SettingsDialogTest, AnUnlistedColourShowsEmptyAndIsWrittenBackByAccept) {
    Ini ini;
    ini.hour = "$00336699";
    start(ini);
    form2->show();
    opening();
    EXPECT_EQ(form2->ColorBox1->currentIndex(), -1);
    EXPECT_EQ(form2->ColorBox1->currentText(), "");
    EXPECT_EQ(hands().HourHandColor(), TColor(0x00336699));

    // A choice by the user in another box acts at once; the unlisted colour stays.
    form2->ColorBox2->setFocus();
    // One step down from clBlack reaches clMaroon, the next entry in the box.
    QTest::keyClick(form2->ColorBox2, Qt::Key_Down);
    EXPECT_EQ(hands().MinuteHandColor(), clMaroon);
    form2->SpeedButton1->click();

    const std::vector<std::string> written = lines(settingsFile());
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(written[3], "$00336699");
    EXPECT_EQ(written[4], "clMaroon");
    EXPECT_EQ(hands().HourHandColor(), TColor(0x00336699));
    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(services.Texts.empty());
}

TEST_F(SettingsDialogTest, CancelThrowsEveryLiveChangeAway) {
    const Ini ini;
    start(ini);
    form2->show();
    opening();

    // The user drags the clock, then changes everything in the dialog.
    Form1->VpClock1MouseDown(Form1->VpClock1, TMouseButton::mbLeft, ssLeft, 40, 10);
    // The clock was pressed at (40, 10), so a cursor at (500, 400) puts the window at (460, 390).
    // This move is one of the changes that cancelling has to undo.
    QCursor::setPos(500, 400);
    Form1->VpClock1MouseMove(Form1->VpClock1, ssLeft, 0, 0);
    Form1->VpClock1MouseUp(Form1->VpClock1, TMouseButton::mbLeft, 0, 0, 0);
    ASSERT_EQ(Form1->pos(), QPoint(460, 390));
    // From here on every change must show on the clock at once, before anything is accepted.
    form2->TrackBar1->setValue(400);
    form2->ColorBox1->setCurrentIndex(form2->ColorBox1->findText("clYellow"));
    form2->CheckBox1->click();
    form2->CheckBox2->click();
    form2->CheckBox3->click();
    choose("beta.bmp");

    EXPECT_EQ(clock().Width(), 400);
    EXPECT_EQ(clock().Height(), 400);
    EXPECT_EQ(hands().HourHandColor(), clYellow);
    EXPECT_FALSE(hands().ShowSecondHand());
    EXPECT_TRUE(running.ClockLocked);
    EXPECT_TRUE(running.StayOnTop);
    EXPECT_EQ(Form1->FormStyle(), fsStayOnTop);
    EXPECT_EQ(running.CurrentSkin, "beta.bmp");
    EXPECT_EQ(face(), betaColour);
    EXPECT_EQ(preview(), betaColour);

    // Cancelling restores everything the file holds, the window's place included, although the
    // clock was dragged outside the dialog.
    form2->SpeedButton2->click();
    EXPECT_EQ(Form1->pos(), QPoint(100, 120));
    EXPECT_EQ(clock().Width(), 225);
    EXPECT_EQ(clock().Height(), 225);
    EXPECT_EQ(hands().HourHandColor(), clBlack);
    EXPECT_TRUE(hands().ShowSecondHand());
    EXPECT_FALSE(running.ClockLocked);
    EXPECT_FALSE(running.StayOnTop);
    EXPECT_EQ(Form1->FormStyle(), fsNormal);
    EXPECT_EQ(running.CurrentSkin, "Alpha.bmp");
    EXPECT_EQ(face(), alphaColour);
    EXPECT_EQ(settingsFile(), ini.Text());
    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(services.Texts.empty());
}

// Every value in the file differs from the defaults except the lock, so the checks can tell what
// the button resets from what it leaves alone: position, lock, staying on top and skin are kept.
TEST_F(SettingsDialogTest, DefaultsResetSizeAndHandsOnlyAndAreWrittenAtOnce) {
    Ini ini;
    ini.left = 300;
    ini.top = 200;
    ini.size = 400;
    ini.hour = "clLime";
    ini.minute = "$00336699";
    ini.second = "clBlue";
    ini.showSeconds = "0";
    ini.locked = "0";
    ini.onTop = "-1";
    ini.skin = "beta.bmp";
    start(ini);
    form2->show();
    opening();

    form2->SpeedButton3->click();
    EXPECT_EQ(clock().Width(), 225);
    EXPECT_EQ(clock().Height(), 225);
    EXPECT_EQ(hands().HourHandColor(), clBlack);
    EXPECT_EQ(hands().MinuteHandColor(), clBlack);
    EXPECT_EQ(hands().SecondHandColor(), clRed);
    EXPECT_TRUE(hands().ShowSecondHand());
    // The controls have to follow the reset too, or they would go on showing the values from
    // before it.
    EXPECT_EQ(form2->TrackBar1->value(), 225);
    EXPECT_EQ(form2->ColorBox1->currentText(), "clBlack");
    EXPECT_EQ(form2->ColorBox2->currentText(), "clBlack");
    EXPECT_EQ(form2->ColorBox3->currentText(), "clRed");
    EXPECT_TRUE(form2->CheckBox1->isChecked());
    EXPECT_FALSE(running.ClockLocked);
    EXPECT_TRUE(running.StayOnTop);
    EXPECT_EQ(running.CurrentSkin, "beta.bmp");
    EXPECT_EQ(Form1->pos(), QPoint(300, 200));
    EXPECT_TRUE(form2->isVisible());

    // The expected file is the original with just the five reset values replaced. It is compared
    // while the dialog is still open, which shows that the button writes without waiting for an
    // accept.
    Ini defaults = ini;
    defaults.size = 225;
    defaults.hour = "clBlack";
    defaults.minute = "clBlack";
    defaults.second = "clRed";
    defaults.showSeconds = "-1";
    EXPECT_EQ(settingsFile(), defaults.Text());

    // The file already holds the defaults, so cancelling keeps them.
    form2->SpeedButton2->click();
    EXPECT_EQ(clock().Height(), 225);
    EXPECT_EQ(hands().MinuteHandColor(), clBlack);
    EXPECT_TRUE(hands().ShowSecondHand());
    EXPECT_EQ(settingsFile(), defaults.Text());
    EXPECT_TRUE(services.Texts.empty());
}

// A control that is set to the value it already has sends no change signal. Here the failed
// opening leaves the slider at 225 and the box checked while the clock has neither, so the
// defaults must reach the clock without relying on those signals.
TEST_F(SettingsDialogTest, DefaultsHoldAfterAFailedOpeningLeftTheControlsAtThem) {
    Ini ini;
    ini.size = 300;
    ini.showSeconds = "0";
    ini.skin = "Removed.bmp";
    start(ini);
    leaveSliderAt(225);
    opening();
    // Loading has already reported an error of its own, so the opening's is the last one.
    ASSERT_EQ(services.Texts.back(), "Unknown picture file extension (.)");
    ASSERT_EQ(form2->TrackBar1->value(), 225);
    ASSERT_TRUE(form2->CheckBox1->isChecked());
    services.Texts.clear();

    form2->SpeedButton3->click();
    EXPECT_EQ(clock().Width(), 225);
    EXPECT_EQ(clock().Height(), 225);
    EXPECT_TRUE(hands().ShowSecondHand());
    Ini defaults = ini;
    defaults.size = 225;
    defaults.showSeconds = "-1";
    EXPECT_EQ(settingsFile(), defaults.Text());
}

// The dialog can put off making its controls until it is first opened. Until then its control
// pointers are null, so code that may run earlier must not use them.
TEST_F(SettingsDialogTest, ADialogBuiltAtItsFirstOpeningOpensLikeOneBuiltAtOnce) {
    Ini ini;
    ini.size = 300;
    ini.onTop = "-1";
    start(ini);
    TForm2 later(running, Form1, TControlsCreation::AtFirstOpening);
    EXPECT_EQ(later.TrackBar1, nullptr) << "built before it was opened";
    bool wasOpen = false;
    // A timer of zero fires once the event loop runs, which is inside Execute; without it Execute
    // would wait for a user. The button is looked up only then because it does not exist before.
    QTimer::singleShot(0, &later, [&] {
        wasOpen = later.isVisible();
        later.SpeedButton2->click();
    });
    later.Execute();
    EXPECT_TRUE(wasOpen);
    ASSERT_NE(later.TrackBar1, nullptr);
    EXPECT_EQ(later.TrackBar1->value(), 300);
    EXPECT_TRUE(later.CheckBox3->isChecked());
    EXPECT_EQ(later.ListBox1->count(), 3);
    EXPECT_TRUE(services.Texts.empty());
}

// The opening lists the skins and loads the preview before it fills the other controls, so a skin
// that cannot be found leaves those controls as they were built.
TEST_F(SettingsDialogTest, AMissingSkinStopsTheOpeningBeforeTheControls) {
    Ini ini;
    ini.size = 300;
    ini.hour = "clMaroon";
    ini.showSeconds = "0";
    ini.onTop = "-1";
    ini.skin = "Removed.bmp";
    start(ini);
    // The file name in this message is empty: a skin that is not in the catalogue has no path. The
    // same empty name gives the complaint about the extension below.
    ASSERT_EQ(services.Texts, std::vector<std::string>{"Cannot open file "});
    services.Texts.clear();

    opening();
    EXPECT_EQ(services.Texts, std::vector<std::string>{"Unknown picture file extension (.)"});
    EXPECT_EQ(listed().size(), 3u);
    EXPECT_EQ(form2->SelectedSkin(), "");
    // 255 is the slider's value from its construction, not the clock's size of 300.
    EXPECT_EQ(form2->TrackBar1->value(), 255);
    EXPECT_EQ(clock().Height(), 300);
    EXPECT_EQ(form2->ColorBox1->currentText(), "clBlack");
    EXPECT_EQ(form2->ColorBox2->currentText(), "clBlack");
    EXPECT_EQ(form2->ColorBox3->currentText(), "clRed");
    EXPECT_TRUE(form2->CheckBox1->isChecked());
    EXPECT_FALSE(form2->CheckBox2->isChecked());
    EXPECT_FALSE(form2->CheckBox3->isChecked());
    // Nothing the controls show has been written back.
    EXPECT_EQ(hands().HourHandColor(), clMaroon);
    EXPECT_FALSE(hands().ShowSecondHand());
    EXPECT_TRUE(running.StayOnTop);

    // Choosing a skin then loads it into the preview and the clock.
    form2->show();
    choose("Gamma.bmp");
    EXPECT_EQ(running.CurrentSkin, "Gamma.bmp");
    EXPECT_EQ(preview(), gammaColour);
    EXPECT_EQ(face(), gammaColour);
    // Still the one error from the opening, so choosing a skin reported none.
    EXPECT_EQ(services.Texts.size(), 1u);
}

// Two lookups with different rules meet here. The list selects its entry whatever the letter case,
// but the path is looked up by the exact name, so alpha.BMP finds none and the preview stays
// empty. The name in the settings is not corrected.
TEST_F(SettingsDialogTest, ASkinDifferingOnlyInCaseIsSelectedButNotPreviewed) {
    Ini ini;
    ini.skin = "alpha.BMP";
    start(ini);
    services.Texts.clear();
    opening();
    EXPECT_EQ(form2->SelectedSkin(), "Alpha.bmp");
    EXPECT_EQ(services.Texts, std::vector<std::string>{"Unknown picture file extension (.)"});
    EXPECT_TRUE(form2->Image2->Shown().isNull());
    EXPECT_EQ(running.CurrentSkin, "alpha.BMP");
}

TEST_F(SettingsDialogTest, ArrowKeysInTheListChangePreviewAndFaceAtEveryStep) {
    start(Ini{});
    form2->show();
    opening();
    form2->ListBox1->setFocus();
    struct Step {
        Qt::Key key;
        const char* skin;
        QRgb colour;
    };
    // Starting from Alpha.bmp, the keys walk to the end of the list and back, so each skin loaded
    // differs from the one before it.
    const Step steps[] = {{Qt::Key_Down, "beta.bmp", betaColour},
                          {Qt::Key_Down, "Gamma.bmp", gammaColour},
                          {Qt::Key_Up, "beta.bmp", betaColour},
                          {Qt::Key_Up, "Alpha.bmp", alphaColour}};
    for (const Step& step : steps) {
        QTest::keyClick(form2->ListBox1, step.key);
        EXPECT_EQ(running.CurrentSkin, step.skin);
        EXPECT_EQ(preview(), step.colour) << step.skin;
        EXPECT_EQ(face(), step.colour) << step.skin;
    }
    EXPECT_TRUE(services.Texts.empty());

    // A skin removed since the opening: the name is taken, the pictures stay.
    const std::string gamma = folder.Path() + "Skins/Gamma.bmp";
    // The list still has the entry, as it was filled at the opening.
    ASSERT_EQ(::unlink(gamma.c_str()), 0);
    choose("Gamma.bmp");
    EXPECT_EQ(services.Texts, std::vector<std::string>{"Cannot open file " + gamma + "."});
    // The name changes before the picture is loaded, so a failed load leaves the new name beside
    // the old pictures, here those of Alpha.bmp from the last step.
    EXPECT_EQ(running.CurrentSkin, "Gamma.bmp");
    EXPECT_EQ(preview(), alphaColour);
    EXPECT_EQ(face(), alphaColour);
}

// The group boxes and the preview start a drag with either button tried here, whereas a label and
// the other picture do not.
TEST_F(SettingsDialogTest, DraggingFollowsThePointerFromTheFreeAreasAndThePreview) {
    start(Ini{});
    form2->move(100, 100);
    form2->show();
    struct Case {
        QWidget* surface;
        QPoint at;
        Qt::MouseButton button;
        bool drags;
    };
    const Case cases[] = {
        {form2->GroupBox2, {140, 100}, Qt::LeftButton, true},
        {form2->GroupBox1, {200, 300}, Qt::RightButton, true},
        {form2->Image2, {20, 30}, Qt::LeftButton, true},
        {form2->Label1, {3, 3}, Qt::LeftButton, false},
        {form2->Image1, {10, 10}, Qt::LeftButton, false},
    };
    for (const Case& c : cases) {
        const QPoint start = form2->pos();
        // The grabbed point in the dialog's own coordinates. Placing the cursor at start + grab +
        // (57, 31) must therefore move the dialog by exactly (57, 31).
        const QPoint grab = c.surface->mapTo(form2.get(), c.at);
        QCursor::setPos(c.surface->mapToGlobal(c.at));
        sendMouse(c.surface, QEvent::MouseButtonPress, c.at, c.button);
        EXPECT_EQ(form2->Dragging(), c.drags);
        QCursor::setPos(start + grab + QPoint(57, 31));
        // The event still carries the position of the press, so the dialog can learn the new place
        // only from the screen cursor.
        sendMouse(c.surface, QEvent::MouseMove, c.at, c.button);
        const QPoint moved = c.drags ? start + QPoint(57, 31) : start;
        EXPECT_EQ(form2->pos(), moved);
        sendMouse(c.surface, QEvent::MouseButtonRelease, c.at, c.button);
        EXPECT_FALSE(form2->Dragging());
        // The release clears the offset as well as the drag flag.
        EXPECT_EQ(form2->GrabOffset(), QPoint(0, 0));
        // After the release the dialog no longer follows.
        QCursor::setPos(QCursor::pos() + QPoint(15, 15));
        sendMouse(c.surface, QEvent::MouseMove, c.at, Qt::NoButton);
        EXPECT_EQ(form2->pos(), moved);
    }
}

// The first opening centres the dialog and focuses the slider; later ones keep the place and the
// focus that the user left.
TEST_F(SettingsDialogTest, OpensCentredWithTheSliderFocusedThenWhereItWasLeft) {
    start(Ini{});
    QPoint shownAt;
    QWidget* focused = nullptr;
    auto closeLater = [&](std::function<void()> whileOpen) {
        // The action is captured by value because closeLater has returned, and its parameter is
        // gone, by the time the timer fires. The other captures are locals of the test, which are
        // still alive then.
        QTimer::singleShot(0, form2.get(), [&, whileOpen] {
            // Place and focus are recorded before the action changes them, so each opening reports
            // what it found.
            shownAt = form2->pos();
            focused = form2->focusWidget();
            whileOpen();
            form2->SpeedButton2->click();
        });
    };
    closeLater([&] {
        form2->ColorBox2->setFocus();
        form2->move(10, 20);
    });
    form2->Execute();
    // Centred on the whole virtual desktop, which spans all screens, and not on the primary screen
    // alone.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_EQ(shownAt, QPoint(desktop.left() + (desktop.width() - form2->width()) / 2,
                              desktop.top() + (desktop.height() - form2->height()) / 2));
    EXPECT_EQ(focused, form2->TrackBar1);
    EXPECT_FALSE(form2->isVisible());

    closeLater([] {});
    form2->Execute();
    EXPECT_EQ(shownAt, QPoint(10, 20));
    EXPECT_EQ(focused, form2->ColorBox2);
    EXPECT_TRUE(services.Texts.empty());
}

// One try at leaving the dialog.
struct WayOut {
    const char* name;
    // Makes one attempt and does not tell whether the dialog closed; the caller looks at
    // isVisible() for that.
    std::function<void(TForm2&)> take;
};

// Escape and the close request are picked by their positions 2 and 3 in a later test, so the order
// matters.
const WayOut waysOut[] = {
    {"Принять", [](TForm2& f) { f.SpeedButton1->click(); }},
    {"Отмена", [](TForm2& f) { f.SpeedButton2->click(); }},
    {"Escape", [](TForm2& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
    {"close request", [](TForm2& f) { f.close(); }},
};

// Leaving fails when the settings cannot be read. The first failure keeps the dialog open so that
// its error can be seen, and the next attempt closes it in spite of the error. A failure of the
// defaults button counts as the first one.
TEST_F(SettingsDialogTest, EveryWayOutLeavesOnceItsErrorHasBeenShown) {
    // The file names a skin that is gone: every reading of the settings fails at its end.
    Ini ini;
    ini.skin = "Removed.bmp";
    start(ini);
    const auto defaults = [](TForm2& f) { f.SpeedButton3->click(); };
    for (const WayOut& way : waysOut) {
        // The way out alone, and after a failed «По умолчанию», whose error counts as shown.
        for (const bool afterDefaults : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (afterDefaults ? " after the defaults" : ""));
            services.Texts.clear();
            std::vector<bool> visibleAtError;
            // Records whether the dialog was on screen at the moment of each error. The handler
            // refers to a local of this loop pass, so it is removed after Execute.
            services.OnError = [&] { visibleAtError.push_back(form2->isVisible()); };
            std::vector<bool> openAfter;
            QTimer::singleShot(0, form2.get(), [&] {
                if (afterDefaults)
                    defaults(*form2);
                // Two attempts are the most that any way out may need; the loop stops early once
                // the dialog has closed.
                for (int i = 0; i < 2 && form2->isVisible(); ++i) {
                    way.take(*form2);
                    openAfter.push_back(form2->isVisible());
                }
                // A dialog that could not be left must not hang the test.
                if (form2->isVisible())
                    form2->done(0);
            });
            form2->Execute();
            services.OnError = nullptr;
            EXPECT_EQ(openAfter,
                      afterDefaults ? std::vector<bool>{false} : (std::vector<bool>{true, false}));
            // Each try shows its error, the last one too, before the dialog closes.
            EXPECT_EQ(services.Texts.size(), 3u);
            EXPECT_EQ(services.Texts.front(), "Unknown picture file extension (.)");
            for (std::size_t i = 1; i < services.Texts.size(); ++i)
                EXPECT_EQ(services.Texts[i], "Cannot open file ");
            // The opening fails before the dialog is on screen. The other two errors appear while
            // it is still visible, so even the last is not lost with the closing window.
            EXPECT_EQ(visibleAtError, (std::vector<bool>{false, true, true}));
        }
    }
}

TEST_F(SettingsDialogTest, EscapeAndACloseRequestUndoTheLiveChangesAsCancelDoes) {
    start(Ini{});
    for (const WayOut& way : {waysOut[2], waysOut[3]}) {
        SCOPED_TRACE(way.name);
        // The changes are made inside the event loop of Execute, as a user would make them, and
        // the way out follows directly.
        QTimer::singleShot(0, form2.get(), [&] {
            form2->TrackBar1->setValue(300);
            form2->CheckBox2->click();
            way.take(*form2);
            // Closes the dialog by force if the way out did not, as Execute would otherwise never
            // return.
            if (form2->isVisible())
                form2->done(0);
        });
        form2->Execute();
        EXPECT_EQ(clock().Height(), 225);
        EXPECT_FALSE(running.ClockLocked);
        EXPECT_TRUE(services.Texts.empty());
    }
}

} // namespace

namespace {

// Adds the zone's search box to the dialog tests and reuses their folder, windows and helpers.
class SettingsZoneTest : public SettingsDialogTest {
protected:
    // Chooses an entry as the user does: typing part of its name, then taking the first
    // match that the search offers.
    void search(const QString& part) const {
        QLineEdit* edit = form2->ComboBox1->lineEdit();
        edit->setFocus();
        // Typing replaces the selected text, so the name of the current zone does not become part
        // of the search.
        edit->selectAll();
        QTest::keyClicks(edit, part);
        QCompleter* completer = form2->ComboBox1->completer();
        ASSERT_GT(completer->completionModel()->rowCount(), 0) << part.toStdString();
        QAbstractItemView* popup = completer->popup();
        ASSERT_TRUE(popup->isVisible());
        // The first press of Down moves onto the first match, and Return takes it.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    }
    QString title() const { return Form1->windowTitle(); }
};

TEST_F(SettingsZoneTest, TheZoneRowGrowsTheDialogBelowTheControlsThatKeepTheirPlaces) {
    start(Ini{});
    form2->show();
    opening();
    EXPECT_EQ(form2->GroupBox1->geometry(), QRect(0, 0, 209, 313));
    EXPECT_EQ(form2->GroupBox2->geometry(), QRect(208, 0, 145, 313));
    const QRect row = form2->ComboBox1->geometry();
    // The group boxes start at 0 and are 313 high, so a row from 313 on lies wholly below them.
    EXPECT_GE(row.top(), 313);
    EXPECT_TRUE(form2->rect().contains(row));
    EXPECT_TRUE(form2->rect().contains(form2->Label7->geometry()));
    EXPECT_EQ(form2->Label7->text(), QStringLiteral("Часовой пояс"));
    EXPECT_EQ(form2->ComboBox1->currentText(), QStringLiteral("Местное время"));
    // The extra entry is the one for local time, which comes before the zones.
    EXPECT_EQ(form2->ComboBox1->count(), QTimeZone::availableTimeZoneIds().size() + 1);
}

TEST_F(SettingsZoneTest, AChosenZoneShowsAtOnceCancelUndoesItAndAcceptWritesIt) {
    const std::string berlinFile = Ini{}.Text() + "Europe/Berlin\r\n";
    folder.Write("clock.ini", berlinFile);
    platform::Guarded([] { LoadSettings(); });
    EXPECT_EQ(clock().TimeZone(), "Europe/Berlin");
    // The title shows only the city, the last part of the zone's name, with underscores as spaces:
    // America/New_York becomes New York. The hint keeps the full name.
    EXPECT_EQ(title(), QStringLiteral("Velmora v1.1 — Berlin"));
    EXPECT_EQ(clock().Hint(), QStringLiteral("Europe/Berlin"));
    form2->show();
    opening();
    EXPECT_EQ(form2->SelectedTimeZone(), "Europe/Berlin");

    // Any part of the name, in any letter case, finds it.
    search(QStringLiteral("new_y"));
    EXPECT_EQ(form2->SelectedTimeZone(), "America/New_York");
    EXPECT_EQ(clock().TimeZone(), "America/New_York");
    EXPECT_EQ(title(), QStringLiteral("Velmora v1.1 — New York"));
    EXPECT_EQ(clock().Hint(), QStringLiteral("America/New_York"));
    form2->SpeedButton2->click();
    EXPECT_EQ(clock().TimeZone(), "Europe/Berlin");
    EXPECT_EQ(title(), QStringLiteral("Velmora v1.1 — Berlin"));
    EXPECT_EQ(settingsFile(), berlinFile);

    // Local time again: the ten lines of a clock without a zone, and the program's own title.
    form2->show();
    opening();
    // Entry 0 is local time, which the clock holds as an empty zone name.
    form2->ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(clock().TimeZone(), "");
    form2->SpeedButton1->click();
    // Without a zone the eleventh line is left out altogether instead of being written empty.
    EXPECT_EQ(settingsFile(), Ini{}.Text());
    EXPECT_EQ(title(), QStringLiteral("Velmora v1.1"));
    EXPECT_EQ(clock().Hint(), QString());

    form2->show();
    opening();
    search(QStringLiteral("TOKYO"));
    form2->SpeedButton1->click();
    EXPECT_EQ(lines(settingsFile()).size(), 11u);
    EXPECT_EQ(lines(settingsFile()).back(), "Asia/Tokyo");
    EXPECT_TRUE(services.Texts.empty());
}

// The zone's wall time shows from the choice on, not from the next tick, and from the load.
TEST_F(SettingsZoneTest, TheClockShowsAChosenZonesTimeBeforeItsNextTick) {
    // Local time comes from this clock and zone time from the real time below. They are set to
    // unrelated values, so a reading shows which source it used.
    services.SetNow([] { return 46000 + platform::EncodeTime(12, 34, 56, 0); });
    // 03:04:05 UTC: 05:04:05 in Berlin, 23:04:05 the evening before in New York.
    services.SetRealTime(
        [] { return QDateTime(QDate(2026, 7, 1), QTime(3, 4, 5), Qt::UTC).toMSecsSinceEpoch(); });
    // Packs a time into one number for comparison: 05:04:05 becomes 5 * 10000 + 4 * 100 + 5 =
    // 50405.
    const auto shown = [this] {
        const platform::TimeParts p = platform::DecodeTime(clock().DisplayTime());
        return p.Hour * 10000 + p.Minute * 100 + p.Second;
    };
    ASSERT_TRUE(clock().Active());
    folder.Write("clock.ini", Ini{}.Text() + "Europe/Berlin\r\n");
    platform::Guarded([] { LoadSettings(); });
    EXPECT_EQ(shown(), 50405);
    form2->show();
    opening();
    search(QStringLiteral("new_y"));
    EXPECT_EQ(shown(), 230405);
    form2->ComboBox1->setCurrentIndex(0);
    // Without a zone the display returns to the local clock's 12:34:56.
    EXPECT_EQ(shown(), 123456);
    // Cancelling loads the file again, and the zone's time must show at once there too.
    form2->SpeedButton2->click();
    EXPECT_EQ(shown(), 50405);
}

// A named clock keeps its own file; the default clock's is never read nor written.
TEST_F(SettingsZoneTest, ANamedClockKeepsItsOwnFileAndSaysItsNameInTitleAndHint) {
    // The windows from SetUp were built without a name, so they are built again after it is set,
    // with the old dialog removed before the main window it works on.
    running.Name = "Work";
    form2.reset();
    form1 = std::make_unique<TForm1>(running);
    Form1 = form1.get();
    form2 = std::make_unique<TForm2>(running);
    Form2 = form2.get();
    EXPECT_EQ(title(), QStringLiteral("Velmora v1.1 — Work"));
    EXPECT_EQ(clock().Hint(), QStringLiteral("Work"));
    Ini defaultClock;
    // A left edge of 7 differs from the named clock's 300, so reading the wrong file would show in
    // the window's place.
    defaultClock.left = 7;
    folder.Write("clock.ini", defaultClock.Text());
    Ini work;
    work.left = 300;
    folder.Write("clock-Work.ini", work.Text() + "America/New_York\r\n");
    platform::Guarded([] { LoadSettings(); });
    EXPECT_EQ(Form1->Left(), 300);
    // The clock's name takes the place of the city in the title, while the hint gives both the
    // name and the zone.
    EXPECT_EQ(title(), QStringLiteral("Velmora v1.1 — Work"));
    EXPECT_EQ(clock().Hint(), QStringLiteral("Work — America/New_York"));

    form2->show();
    opening();
    form2->TrackBar1->setValue(300);
    form2->SpeedButton1->click();
    EXPECT_EQ(lines(folder.Read("clock-Work.ini"))[2], "300");
    EXPECT_EQ(lines(folder.Read("clock-Work.ini"))[10], "America/New_York");
    EXPECT_EQ(folder.Read("clock.ini"), defaultClock.Text());
    EXPECT_TRUE(services.Texts.empty());
}

} // namespace
