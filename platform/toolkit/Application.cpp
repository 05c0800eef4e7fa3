/*
 * Turns errors that escape an event handler into reports, passes termination signals to the event
 * loop and takes stay-on-top windows down while an error box is up. The constructor installs
 * ShowErrorBox as the error box, so a report made elsewhere arrives here, raises the suspension
 * level, runs the box and queues the matching release. Signals take another path: the handler
 * writes one byte to a socket pair, whose other end wakes a notifier on the event loop.
 */
#include "platform/toolkit/Application.h"

#include "platform/core/ErrorBox.h"
#include "platform/core/SystemServices.h"
#include "platform/toolkit/ErrorMessageBox.h"
#include "platform/window/Desktop.h"

#include <QEvent>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TApplication* current = nullptr;
// End 0 is written by the signal handler, end 1 is read by the notifier; -1 means that no pair
// exists yet.
int signalPipe[2] = {-1, -1};

void forwardSignal(int) {
    const char byte = 1;
    // Only async-signal-safe calls here; the event loop reads the byte.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

TApplication* Application() {
    return current;
}

void TApplication::OnTerminationSignal(std::function<void()> handler) {
    terminationHandler_ = std::move(handler);
    // A later call only swaps the function: the notifier reads terminationHandler_ when it fires.
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
        platform::Guarded([this] {
            if (terminationHandler_)
                terminationHandler_();
        });
    });
    // Installed last, so that forwardSignal finds an open socket to write to.
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    current = this;
    platform::SetErrorBox(
        [this](const QString& caption, const QString& text) { ShowErrorBox(caption, text); });
}

TApplication::~TApplication() {
    // The installed function captures this and must not outlive it.
    platform::SetErrorBox({});
    current = nullptr;
}

void TApplication::SetTitle(const QString& title) {
    platform::SetApplicationTitle(title);
}

void TApplication::NormalizeTopMosts() {
    // Only the outermost level collects windows: with two nested boxes the level goes 1, 2, 1, 0,
    // and the windows return at 0.
    if (topMostLevel_++ > 0)
        return;
    for (QWidget* window : topLevelWidgets()) {
        if (window->isVisible() && (window->windowFlags() & Qt::WindowStaysOnTopHint)) {
            platform::Desktop().SetStaysOnTop(window, false);
            suspended_.emplace_back(window);
        }
    }
}

void TApplication::RestoreTopMosts() {
    if (topMostLevel_ == 0)
        return;
    if (--topMostLevel_ > 0)
        return;
    // A window destroyed meanwhile has become null and is skipped.
    for (auto it = suspended_.rbegin(); it != suspended_.rend(); ++it)
        if (*it)
            platform::Desktop().SetStaysOnTop(*it, true);
    suspended_.clear();
}

void TApplication::ShowErrorBox(const QString& caption, const QString& text) {
    NormalizeTopMosts();
    TErrorMessageBox box(caption, text);
    box.exec();
    // The main window's repaint after the box releases the level. A window that its clock
    // covers whole gets no paint of its own here, so the release is queued for that moment.
    QMetaObject::invokeMethod(
        this, [this] { RestoreTopMosts(); }, Qt::QueuedConnection);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // A box runs its own event loop, which must not start inside a paint, so these errors are
        // reported afterwards.
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) {
            platform::ShowExceptionAfterPaint(this, error);
        } else {
            platform::ShowException(error);
        }
    } catch (...) {
        platform::ShowException(std::runtime_error("Unknown error"));
    }
    return false;
}
