#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the session offers to show the clock on, found out before Qt is asked for a platform.
struct DisplayFacts {
    // QT_QPA_PLATFORM: empty when Qt chooses; may list several, separated by ";".
    QByteArray requestedPlatform;
    // DISPLAY, empty when unset, and whether an X server answers there.
    QByteArray xDisplay;
    bool xDisplayOpens = false;
    // WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is wayland; the compositor's socket.
    bool waylandSession = false;
    QByteArray waylandDisplay;
    bool compositorAnswers = false;
    // Qt's Wayland platform plugin (the qt6-wayland package) is installed.
    bool waylandPluginInstalled = false;
};

// The platform to ask Qt for (empty: leave QT_QPA_PLATFORM as it is), or, where no platform
// that Qt may use can open, the one line that says what is missing and what to do.
struct DisplayChoice {
    QByteArray platform;
    QString problem;
};

DisplayChoice ChooseDisplay(const DisplayFacts& facts);

// The facts of this process's environment: connects to the compositor, and asks the window
// system's backend whether an X server answers.
DisplayFacts ReadDisplayFacts(bool (*xDisplayOpens)());

// Before the application object exists: where Qt would find no display and abort, prints the
// problem on standard error and gives the exit status 1; else may choose Qt's platform.
std::optional<int> CheckDisplay(bool (*xDisplayOpens)());
