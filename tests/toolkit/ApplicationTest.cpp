// The application object's guard and error box text, inside a real TApplication.
#include "platform/toolkit/Application.h"
#include "platform/core/ErrorBox.h"
#include "platform/qt/QtWindowSystem.h"
#include "platform/window/Desktop.h"
#include "platform/x11/X11WindowSystem.h"
#include "tests/support/TestServices.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Throws from its own event handler, as any handler of the program might.
class Throwing : public QObject {
protected:
    // Only QEvent::User throws. Other events keep QObject's normal handling, so the object behaves
    // as usual until the test posts that one event.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Cannot open file /skins/Wood.bmp");
        return QObject::event(e);
    }
};

// The rule compares the last character with '.', which is 0x2E. A space (0x20), a quote (0x27),
// ')' (0x29) and '-' (0x2D) sort before it and get nothing added, and neither does a full stop
// itself. '/' (0x2F), digits and letters sort after it and do. The Cyrillic row checks that the
// last character is judged as a character, not as a byte of its UTF-8 form, and the empty row that
// there may be no last character at all.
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
    // Records the box's caption and text, so the handler's error ends up in lists the test can
    // read and no modal box opens.
    TestServices errors;
    Throwing target;
    bool ranAfter = false;
    // The event is queued, not sent, so the throw happens inside exec() below and not in the test
    // body. The queue owns the event from here on.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // This quit is what ends exec(). ranAfter can only become true if the loop is still serving
    // timers.
    QTimer::singleShot(0, app, [&] {
        ranAfter = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    // A fatal check, because the next lines index element 0.
    ASSERT_EQ(errors.Texts.size(), 1u);
    EXPECT_EQ(errors.Captions[0], "Velmora v1.0");
    // The full stop is not part of the thrown message; it is added because 'p' sorts after '.'.
    EXPECT_EQ(errors.Texts[0], "Cannot open file /skins/Wood.bmp.");
    EXPECT_TRUE(ranAfter);
}

// A test that forgets its recorder fails instead of waiting on a modal box nobody closes.
// What the box shows while its event loop runs, gathered from inside that loop.
struct ShownBox {
    QString text, accessibleValue, copied;
    QString copiedSelection;  // what Ctrl+C copies after a drag over the start of the text
    QStringList visibleTexts; // the accessible names of the box's visible static texts
    QRect box, screen, textRect;
    int inkRight = -1;  // the rightmost pixel that is not background
    int textHeight = 0; // the height the text needs at the label's width
};

// ShowErrorBox does not return until the box closes, so the inspection is queued first as a zero
// timer and runs in the box's own event loop. Capturing the local result by reference works
// because this function is still waiting in that call when the timer fires.
ShownBox showErrorBox(const QString& message) {
    ShownBox shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Lets pending layout and paint events run before any geometry is read.
        QApplication::processEvents();
        shown.text = box->text();
        shown.box = box->frameGeometry();
        shown.screen = box->screen()->availableGeometry();
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(box);
        shown.accessibleValue = access->text(QAccessible::Value);
        for (int i = 0; i < access->childCount(); ++i) {
            QAccessibleInterface* child = access->child(i);
            if (child->role() == QAccessible::StaticText && !child->state().invisible)
                shown.visibleTexts.append(child->text(QAccessible::Name));
        }
        QLabel* shownText = nullptr;
        // Labels without text, such as one holding only an icon, are skipped. If several labels
        // qualify, the last one found supplies the measurements and takes the mouse drag.
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            shown.textRect = QRect(label->mapTo(box, QPoint(0, 0)), label->size());
            // Ink is any pixel that differs from the top left one, so that corner must be free of
            // text. The scan keeps the largest x over all rows, which is the right end of the
            // longest drawn line.
            const QImage image = label->grab().toImage();
            const QRgb background = image.pixel(0, 0);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != background)
                        shown.inkRight = std::max(shown.inkRight, x);
            shown.textHeight = label->heightForWidth(label->width());
            shownText = label;
        }
        // Emptied so that text found afterwards comes from this box and not from the message of an
        // earlier case.
        QApplication::clipboard()->clear();
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : box;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
        // sendEvent delivers at once, so the clipboard can be read on the next line.
        QApplication::sendEvent(focus, &press);
        shown.copied = QApplication::clipboard()->text();
        if (shownText) {
            // The drag stays at y = 2, within the first line, and goes from the left edge to a
            // third of the width, so the selection should be a beginning of the message.
            const QPointF from(1, 2), to(shownText->width() / 3, 2);
            QMouseEvent down(QEvent::MouseButtonPress, from, shownText->mapToGlobal(from),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent move(QEvent::MouseMove, to, shownText->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QMouseEvent up(QEvent::MouseButtonRelease, to, shownText->mapToGlobal(to),
                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            // Press, move and release must arrive in this order, with the left button held during
            // the move, to count as a drag.
            for (QMouseEvent* event : {&down, &move, &up})
                QApplication::sendEvent(shownText, event);
            // The clipboard still holds the whole message here. If this second copy did nothing,
            // copiedSelection would equal the message and the caller's check for a shorter text
            // would fail.
            QApplication::sendEvent(focus, &press);
            shown.copiedSelection = QApplication::clipboard()->text();
        }
        // Closes the box, which lets the ShowErrorBox call below return.
        box->accept();
    });
    Application()->ShowErrorBox(QStringLiteral("Velmora v1.0"), message);
    return shown;
}

// A long run without a space (a quoted value of escapes, a path) wraps on the screen, while
// the text the box holds, shows to a screen reader and copies stays the message.
TEST(Application, TheErrorBoxWrapsALongRunAndKeepsItsTextExact) {
    // The first case has 1 + 64 * 4 + 2 = 259 characters before its first space, and the folder
    // name in the second repeats 17 characters 20 times, 340 in all. The third is short and needs
    // no such break.
    const QString cases[] = {
        QStringLiteral("'") + QStringLiteral("\\x00").repeated(64) +
            QStringLiteral("\u2026' is not a valid integer value."),
        QStringLiteral("Cannot open file /home/user/") +
            QStringLiteral("Wide-skins-folder").repeated(20) + QStringLiteral("/Wide.bmp."),
        QStringLiteral("File access denied."),
    };
    for (const QString& message : cases) {
        SCOPED_TRACE(message.toStdString());
        const ShownBox shown = showErrorBox(message);
        EXPECT_EQ(shown.text, message);
        EXPECT_EQ(shown.accessibleValue, message);
        // Comparing whole lists also shows that no second visible static text exists, such as a
        // wrapped copy beside the exact one.
        EXPECT_EQ(shown.visibleTexts, QStringList{message});
        EXPECT_EQ(shown.copied, message);
        // A part picked out with the mouse copies as that part.
        EXPECT_FALSE(shown.copiedSelection.isEmpty());
        EXPECT_LT(shown.copiedSelection.size(), message.size());
        EXPECT_TRUE(message.startsWith(shown.copiedSelection))
            << shown.copiedSelection.toStdString();
        EXPECT_TRUE(shown.screen.contains(shown.box)) << "box beyond the screen";
        // All of the text is drawn inside the label: nothing runs past its edge.
        ASSERT_GE(shown.inkRight, 0);
        // The last pixel column must stay blank, since clipped text would reach it. In a label 300
        // pixels wide the columns are 0 to 299 and ink may go up to 298.
        EXPECT_LT(shown.inkRight, shown.textRect.width() - 1);
        EXPECT_GE(shown.textRect.height(), shown.textHeight) << "lines cut off at the bottom";
    }
}

// Passes only if the statement produces exactly one non-fatal failure containing this text. No
// TestServices object is created here, so the default services installed in main receive the
// error.
TEST(TestServices, AnErrorBoxWithoutARecorderFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        platform::ShowException(std::runtime_error("Bitmap image is not valid")),
        "an error box was shown with no recorder: Bitmap image is not valid.");
}

// The level goes 1, 2 on the way in and 1, 0 on the way out, and the flag comes back only at 0.
// The third release has nothing to undo and must leave the level at 0.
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

// Sets environment variables for its lifetime (null: unset), then puts the old values back.
class EnvironmentScope {
public:
    // Each name should be listed once: a repeat would save the temporary value, and the
    // destructor, which restores in list order, would put that back last.
    EnvironmentScope(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied because setenv may invalidate the pointer from getenv. The
            // optional keeps an unset variable apart from one set to an empty string.
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~EnvironmentScope() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// An Xvfb of its own on a free display, stopped at the end; Display() is empty when none
// could be started.
class XServer {
public:
    // Xvfb picks a free display and writes its number and a newline to the pipe once it is ready,
    // so waiting for that line also waits for the server. If pipe fails, pid_ stays -1 and the
    // destructor has nothing to stop.
    XServer() {
        int report[2];
        if (pipe(report) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(report[0]);
            const std::string fd = std::to_string(report[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr);
            // Reached only when execlp fails. _exit leaves without running the exit handlers and
            // stream flushes inherited from the test process.
            _exit(127);
        }
        // With the parent's write end closed, read reports end of file if the child exits without
        // answering; otherwise it would block forever.
        close(report[1]);
        char number[16] = {};
        std::size_t got = 0;
        // The number may arrive in pieces, so reading goes on until the newline, end of file or 15
        // bytes. A failed fork skips the loop.
        while (pid_ > 0 && got < sizeof number - 1) {
            const ssize_t n = read(report[0], number + got, sizeof number - 1 - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
            if (number[got - 1] == '\n')
                break;
        }
        close(report[0]);
        // Needs at least one character before the newline. "99\n" gives got = 3 and the display
        // ":99".
        if (got > 1 && number[got - 1] == '\n')
            display_ = std::string(":").append(number, got - 1);
    }
    ~XServer() {
        if (pid_ > 0) {
            // The wait after the signal reaps the child, including one that already exited because
            // Xvfb could not be run.
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(PreferX11Platform, AWaylandSessionUsesX11OnlyWhereTheDisplayOpens) {
    // A display number that no server holds: neither a socket nor a lock file.
    int stale = 800;
    while (access(("/tmp/.X11-unix/X" + std::to_string(stale)).c_str(), F_OK) == 0 ||
           access(("/tmp/.X" + std::to_string(stale) + "-lock").c_str(), F_OK) == 0)
        ++stale;
    const std::string staleDisplay = std::string(":").append(std::to_string(stale));
    {
        // The inner block ends this scope before the next one starts, so the second saves the real
        // environment and not these values.
        EnvironmentScope env{{"QT_QPA_PLATFORM", nullptr},
                             {"DISPLAY", staleDisplay.c_str()},
                             {"WAYLAND_DISPLAY", "wayland-0"},
                             {"XDG_SESSION_TYPE", "wayland"}};
        PreferX11Platform();
        EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr) << "chose X11 for a stale DISPLAY";
    }

    XServer server;
    ASSERT_FALSE(server.Display().empty()) << "no Xvfb to connect to";
    // QT_QPA_PLATFORM is listed although it is only unset, so the value PreferX11Platform writes
    // is undone when the test ends. The scope is declared after the server and so is destroyed
    // before the server stops.
    EnvironmentScope env{{"QT_QPA_PLATFORM", nullptr},
                         {"DISPLAY", server.Display().c_str()},
                         {"WAYLAND_DISPLAY", "wayland-0"},
                         {"XDG_SESSION_TYPE", "wayland"}};
    PreferX11Platform();
    ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb");
}

int main(int argc, char** argv) {
    // Must come before TApplication is built, because Qt chooses its platform plugin then. It lets
    // the widget tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    // Installed once for the whole run, before any test; tests that expect an error box put their
    // own TestServices in place.
    platform::InstallServices(DefaultTestServices());
    platform::InstallWindowSystem(std::make_unique<platform::QtWindowSystem>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
