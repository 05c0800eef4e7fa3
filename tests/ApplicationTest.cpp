// The application object's guard and error box text, inside a real TApplication.
#include "Application.h"
#include "ErrorBox.h"
#include "TestServices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// Throws from its own event handler, as any handler of the program might.
class Throwing : public QObject {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Cannot open file /skins/Wood.bmp");
        return QObject::event(e);
    }
};

// The last character is compared with the full stop (0x2E). A slash (0x2F), digits, Latin and
// Cyrillic letters sort after it and gain one; a space (0x20), apostrophe (0x27), closing bracket
// (0x29) and dash (0x2D) sort before it and do not. A text already ending in a full stop, or an
// empty one, stays as it is.
TEST(ErrorBoxText, AddsAFullStopOnlyAfterACharacterThatSortsAfterIt) {
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"File access denied", "File access denied."},
        {"I/O error 21", "I/O error 21."},
        {"Cannot open file ", "Cannot open file "},
        {"Unknown picture file extension (.)", "Unknown picture file extension (.)"},
        {"Failed to set data for 'Velmora'", "Failed to set data for 'Velmora'"},
        {"No Window's timers are available.", "No Window's timers are available."},
        {"ends in a dash -", "ends in a dash -"},
        {"ends in a slash /", "ends in a slash /."},
        {"Файл", "Файл."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ErrorBoxText(c.message), QString::fromUtf8(c.text)) << c.message;
}

TEST(Application, AnErrorInAHandlerIsShownWithTheTitleAndTheLoopGoesOn) {
    auto* app = Application();
    ASSERT_NE(app, nullptr);
    app->SetTitle(QStringLiteral("Velmora v1.0"));
    TestServices errors;
    Throwing target;
    bool ranAfter = false;
    // The event is only queued here, and Qt owns it from now on; the throw happens inside exec().
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // Ends the loop, and shows that it was still dispatching after the error.
    QTimer::singleShot(0, app, [&] {
        ranAfter = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    // Fatal on a mismatch, since the lines below index the first entry.
    ASSERT_EQ(errors.Texts.size(), 1u);
    EXPECT_EQ(errors.Captions[0], "Velmora v1.0");
    // The message ends in "p", which sorts after the full stop, so the box text gains one.
    EXPECT_EQ(errors.Texts[0], "Cannot open file /skins/Wood.bmp.");
    EXPECT_TRUE(ranAfter);
}

// A test that forgets its recorder fails instead of waiting on a modal box nobody closes.
TEST(TestServices, AnErrorBoxWithoutARecorderFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        platform::ShowException(std::runtime_error("Bitmap image is not valid")),
        "an error box was shown with no recorder: Bitmap image is not valid.");
}

// The level goes 0, 1, 2 with the two suspensions, then 1, 0 with the releases; the hint returns
// only at 0. A third, unmatched release must leave the level at 0 rather than -1.
TEST(Application, TopmostSuspensionCountsLevelsAndOnlyTheLastReleaseRestores) {
    auto* app = Application();
    ASSERT_NE(app, nullptr);
    QWidget window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    window.show();
    app->NormalizeTopMosts();
    app->NormalizeTopMosts();
    EXPECT_EQ(app->TopMostLevel(), 2);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    app->RestoreTopMosts();
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint) << "restored a level early";
    app->RestoreTopMosts();
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    app->RestoreTopMosts();
    EXPECT_EQ(app->TopMostLevel(), 0) << "released below zero";
}

} // namespace

int main(int argc, char** argv) {
    // Set before the application is constructed, because Qt picks its platform then; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    platform::InstallServices(DefaultTestServices());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
