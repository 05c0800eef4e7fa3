#include "platform/core/SystemServices.h"

#include "platform/core/SystemClock.h"
#include "platform/core/TextFile.h"
#include "platform/core/WindowTimer.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace platform {
namespace {

ErrorHandler& errorBox() {
    static ErrorHandler box;
    return box;
}

void showError(const QString& caption, const QString& text) {
    if (const ErrorHandler& box = errorBox()) {
        box(caption, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
}

std::string executablePath() {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
        if (length < 0)
            break;
        if (std::size_t(length) < target.size()) {
            target.resize(std::size_t(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
    // Without /proc, Qt knows the path from the arguments.
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

// The system's own window timer: a phased timer on the event loop's alarm, counting the
// installed tick counter, on the grid of the installed real-time clock.
std::unique_ptr<WindowTimer> eventLoopTimer() {
    return CreatePhasedTimer(CreateEventLoopAlarm(), GetTickCount, RealTime);
}

} // namespace

void SetErrorBox(ErrorHandler box) {
    errorBox() = std::move(box);
}

Services SystemServices() {
    return {SystemTickCount, SystemNow,      eventLoopTimer, &SystemFileSystem(),
            showError,       executablePath, SystemRealTime};
}

} // namespace platform
