/*
 * Judges from the Qt platform name, the session and the X window manager's name whether the
 * desktop lets the clock place itself, and words the warning if not. The tests take these facts as
 * arguments and ask the system nothing; WarnWhereDesktopCannotPlaceClock gathers them and passes
 * them on.
 */
#include "platform/window/SessionRoute.h"

#include "platform/core/ErrorBox.h"
#include "platform/window/Desktop.h"

#include <QGuiApplication>
#include <QTimer>
#include <stdexcept>

namespace platform {

bool DesktopPlacesClock(const QString& platformName, bool waylandSession,
                        const QString& xWindowManager) {
    if (platformName == QLatin1String("wayland"))
        return false;
    if (!waylandSession)
        return true;
    // Only these two names are refused: another name, even an empty one, counts as a desktop that
    // places the clock.
    return xWindowManager != QLatin1String("wlroots wm") &&
           xWindowManager != QLatin1String("Weston WM");
}

bool CompositorMovesClock(const QString& platformName, bool waylandSession,
                          const QString& xWindowManager) {
    // Where this holds, DesktopPlacesClock is false, so a clock that can be dragged still gets the
    // warning.
    return platformName == QLatin1String("xcb") && waylandSession &&
           xWindowManager == QLatin1String("Weston WM");
}

QString CannotPlaceClockMessage(const QString& xWindowManager) {
    if (xWindowManager == QLatin1String("Weston WM"))
        return QStringLiteral("This Wayland compositor (Weston WM) places the clock where it "
                              "was and lets it be dragged, but cannot keep it on top; the clock "
                              "works as it should on X11, on sway, in GNOME and in KDE Plasma");
    // An unknown name drops the brackets instead of leaving them empty.
    const QString who = xWindowManager.isEmpty()
                            ? QStringLiteral("This Wayland compositor")
                            : QStringLiteral("This Wayland compositor (%1)").arg(xWindowManager);
    return who + QStringLiteral(" cannot place the clock or keep it on top: it frames or tiles "
                                "it; the clock works as it should on X11, in GNOME and in KDE "
                                "Plasma");
}

bool WaylandSession() {
    // Either sign is enough, and WAYLAND_DISPLAY counts as soon as it is set, even to an empty
    // value.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

void WarnWhereDesktopCannotPlaceClock() {
    if (!qGuiApp)
        return;
    // With qGuiApp as the context, the call is dropped if the application object goes first.
    QTimer::singleShot(0, qGuiApp, [] {
        const bool waylandSession = WaylandSession();
        const QString manager = Desktop().WindowManagerName();
        if (DesktopPlacesClock(QGuiApplication::platformName(), waylandSession, manager))
            return;
        ShowException(std::runtime_error(CannotPlaceClockMessage(manager).toStdString()));
    });
}

} // namespace platform
