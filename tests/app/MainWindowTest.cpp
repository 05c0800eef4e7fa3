// The main window as it is built: its stored layout, its menu, and the drag algorithm.
#include "app/Unit1.h"
#include "tests/support/TestServices.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Builds a real main window for each test and calls its mouse handlers directly, so a drag can be
// played step by step without a window system delivering the events.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The drag flag is global, so a test that ended in the middle of a drag would otherwise
        // pass it on to the next one.
        Dragging = false;
        form = std::make_unique<TForm1>(running);
        Form1 = form.get();
    }
    // Runs before the fixture's members are destroyed, so the global pointer never outlives the
    // window.
    void TearDown() override { Form1 = nullptr; }

    // The coordinates are relative to the clock and become the point that the drag keeps under the
    // cursor.
    void press(TMouseButton button, int x, int y) {
        form->VpClock1MouseDown(form->VpClock1, button, 0, x, y);
    }
    void moveCursor(int x, int y) {
        QCursor::setPos(x, y);
        // The window follows the screen cursor, not the coordinates the move carries.
        form->VpClock1MouseMove(form->VpClock1, 0, -999, -999);
    }
    void release(TMouseButton button) { form->VpClock1MouseUp(form->VpClock1, button, 0, 0, 0); }
    QPoint place() const { return {form->Left(), form->Top()}; }

    RunningClock running;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowTest, StoredLayoutBeforeTheSettingsAreRead) {
    EXPECT_EQ(place(), QPoint(504, 99));
    EXPECT_EQ(form->size(), QSize(225, 225));
    EXPECT_EQ(form->windowTitle(), "Velmora v1.1");
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(form->AutoSize());
    EXPECT_EQ(form->FormStyle(), fsNormal);
    TVpClock* clock = form->VpClock1;
    EXPECT_EQ(clock->geometry(), QRect(0, 0, 225, 225));
    EXPECT_EQ(clock->Color(), clFuchsia);
    EXPECT_TRUE(clock->Active());
    EXPECT_EQ(clock->TickTriggerHandle(), 0) << "the clock starts once loading has finished";
    const TVpHandOptions& o = clock->AnalogOptions();
    EXPECT_FALSE(o.DrawMarks());
    EXPECT_EQ(o.HourHandLength(), 50);
    EXPECT_EQ(o.MinuteHandLength(), 75);
    EXPECT_EQ(o.SecondHandLength(), 80);
    EXPECT_EQ(o.HourHandWidth(), 5);
    EXPECT_EQ(o.MinuteHandWidth(), 3);
    EXPECT_EQ(o.SecondHandWidth(), 1);
    EXPECT_EQ(o.SecondHandColor(), clRed);
    EXPECT_TRUE(o.SolidHands());

    EXPECT_EQ(clock->PopupMenu, form->PopupMenu1.get());
    // Built when it first opens, with the items in their order.
    EXPECT_FALSE(form->PopupMenu1->Built());
    // Asking for Menu() is what builds it; the second call at the end must return the same
    // actions, not a new set.
    const QList<QAction*> items = form->PopupMenu1->Menu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "Настройки");
    EXPECT_EQ(items[1]->text(), "О программе");
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), "Exit");
    EXPECT_EQ(form->N1->Action, items[0]);
    EXPECT_EQ(form->Exit1->Action, items[3]);
    EXPECT_EQ(form->PopupMenu1->Menu()->actions(), items) << "built once";
}

TEST_F(MainWindowTest, MenuItemsRunTheirCommands) {
    // Collects the texts of reported errors, so the failing command can be checked through Texts.
    TestServices services;
    std::string opened;
    form->ShowSettingsDialog = [&] { opened += "settings "; };
    form->ShowAboutBox = [&] {
        opened += "about ";
        throw std::runtime_error("a failing command");
    };
    // Fetched before any trigger, because the items have no Action until the menu is built.
    QMenu* menu = form->PopupMenu1->Menu();
    form->N1->Action->trigger();
    // A command that fails reports the error and the menu stays usable.
    form->N2->Action->trigger();
    form->N1->Action->trigger();
    EXPECT_EQ(opened, "settings about settings ");
    ASSERT_EQ(services.Texts.size(), 1u);
    EXPECT_NE(services.Texts[0].find("a failing command"), std::string::npos);
    form->show();
    // Exit is triggered last as it closes the window, which was shown just before so that its
    // disappearing can be seen.
    form->Exit1->Action->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(menu->parent(), form.get()) << "the menu belongs to the window";
}

TEST_F(MainWindowTest, DragKeepsThePressedPointUnderTheCursor) {
    const struct {
        const char* name;
        TMouseButton button;
        bool locked;
        // With the clock pressed at (40, 10) and the cursor at (300, 200), the window's corner
        // must land at (260, 190). A locked clock keeps its starting place.
        QPoint after;
    } cases[] = {
        {"left button", TMouseButton::mbLeft, false, {300 - 40, 200 - 10}},
        {"right button also drags", TMouseButton::mbRight, false, {300 - 40, 200 - 10}},
        {"locked clock stays", TMouseButton::mbLeft, true, {504, 99}},
    };
    for (const auto& c : cases) {
        // Each case starts from the stored place, since the case before it has moved the window.
        form->SetLeft(504);
        form->SetTop(99);
        running.ClockLocked = c.locked;
        press(c.button, 40, 10);
        moveCursor(300, 200);
        EXPECT_EQ(place(), c.after) << c.name;
        release(c.button);
        EXPECT_FALSE(Dragging) << c.name;
        // A move after the release must leave the window alone, which shows that the drag has
        // really ended.
        moveCursor(500, 500);
        EXPECT_EQ(place(), c.after) << c.name << ": moved after the release";
    }
}

// The lock is looked at when the button goes down, not during the drag: a drag that has begun
// still follows the cursor and still ends at the release. The cursor at (-100, -50) less the
// grabbed point (5, 5) gives (-105, -55).
TEST_F(MainWindowTest, ReleaseEndsADragEvenOnceTheClockIsLocked) {
    press(TMouseButton::mbLeft, 5, 5);
    running.ClockLocked = true;
    moveCursor(-100, -50);
    EXPECT_EQ(place(), QPoint(-105, -55)) << "no limits: the window may leave the screen";
    release(TMouseButton::mbLeft);
    EXPECT_FALSE(Dragging);
}

TEST_F(MainWindowTest, AutoSizeFollowsTheClockOnceOn) {
    form->VpClock1->SetBounds(0, 0, 300, 300);
    EXPECT_EQ(form->size(), QSize(225, 225)) << "fit-to-content is off until the first load";
    form->SetAutoSize(true);
    EXPECT_EQ(form->size(), QSize(300, 300));
    // Width and height are set one after the other, and the window has to follow both changes.
    form->VpClock1->SetWidth(120);
    form->VpClock1->SetHeight(120);
    EXPECT_EQ(form->size(), QSize(120, 120));
}

} // namespace
