/*
 * Decides, before Qt starts, whether the clock will find a display, so that a missing one ends in
 * one clear line instead of an abort inside Qt. CheckDisplay drives it: ReadDisplayFacts gathers
 * the environment and probes the servers, and ChooseDisplay turns those facts into a platform, a
 * problem or neither. ChooseDisplay touches nothing outside its argument, so any session can be
 * tried on it by filling in a DisplayFacts. The outcome reaches Qt only through QT_QPA_PLATFORM,
 * which must therefore be set before the application object is made.
 */
#include "app/DisplayCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A prefix test, so variants such as "wayland-egl" count too.
bool isWayland(const QByteArray& platform) {
    return platform.startsWith("wayland");
}

// Whether something accepts connections on the compositor's socket, as libwayland finds it.
bool compositorAnswers(const QByteArray& display) {
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true; // a connection the compositor handed over
    QByteArray path = display;
    // An absolute name is the socket's path as it stands; any other is looked up in the runtime
    // folder: "wayland-0" under /run/user/1000 becomes /run/user/1000/wayland-0.
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + display;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the final zero byte, which the zeroed address already supplies:
    // with Linux's 108-byte sun_path, 107 bytes fit and 108 are refused.
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting, rather than looking for the file, tells a live compositor from a socket file
    // that an ended one left behind.
    const bool answers =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// The override folder is searched as given, while Qt's library paths hold their platform plugins
// in a "platforms" subfolder. A folder that does not exist lists no files and is passed over.
bool waylandPluginInstalled() {
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        folders << own;
    for (const QString& path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    for (const QString& folder : folders)
        if (!QDir(folder).entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty())
            return true;
    return false;
}

} // namespace

DisplayChoice ChooseDisplay(const DisplayFacts& facts) {
    // The names without their options: "wayland;xcb:nomitshm" gives wayland and xcb. Empty entries
    // are dropped, so an unset variable leaves the list empty, which below means that Qt chooses.
    QList<QByteArray> platforms;
    // Each entry may carry options after a colon ("xcb:nomitshm").
    for (const QByteArray& entry : facts.requestedPlatform.split(';')) {
        const qsizetype colon = entry.indexOf(':');
        if (const QByteArray name = colon < 0 ? entry : entry.left(colon); !name.isEmpty())
            platforms << name;
    }
    // Offscreen, VNC and the other platforms need no display server: Qt's own matter.
    for (const QByteArray& name : platforms)
        if (name != "xcb" && !isWayland(name))
            return {};
    const bool tryX = platforms.isEmpty() || platforms.contains("xcb");
    // With no request, Wayland is tried only in a Wayland session; a request that names it is
    // enough by itself.
    const bool tryWayland = platforms.isEmpty()
                                ? facts.waylandSession
                                : std::any_of(platforms.begin(), platforms.end(), isWayland);
    if (tryX && !facts.xDisplay.isEmpty() && facts.xDisplayOpens)
        return {};
    if (tryWayland && facts.compositorAnswers && facts.waylandPluginInstalled) {
        // Left to itself, Qt would try X first and end the program when it fails.
        if (platforms.isEmpty())
            return {"wayland", {}};
        return {};
    }

    QStringList missing;
    if (tryX)
        missing << (facts.xDisplay.isEmpty() ? QStringLiteral("DISPLAY is not set")
                                             : QStringLiteral("no X server answers at DISPLAY=%1")
                                                   .arg(QString::fromLocal8Bit(facts.xDisplay)));
    // The case with both a compositor and the plugin has returned above, so an answering
    // compositor here means that the plugin is what is missing.
    const bool pluginMissing = tryWayland && facts.compositorAnswers;
    if (pluginMissing)
        missing << QStringLiteral("Qt's Wayland platform is not installed");
    else if (tryWayland)
        missing << QStringLiteral("no Wayland compositor answers at WAYLAND_DISPLAY=%1")
                       .arg(QString::fromLocal8Bit(facts.waylandDisplay));
    const QString advice =
        pluginMissing
            ? QStringLiteral("install the qt6-wayland package (sudo apt-get install qt6-wayland)")
            : QStringLiteral("start it in a desktop session, or set DISPLAY to a running X server");
    // Both texts go in with one arg call, so a "%2" inside the DISPLAY value is not taken for a
    // place to fill.
    return {{},
            QStringLiteral("velmora: no display to show the clock on: %1; %2.")
                .arg(missing.join(QStringLiteral(" and ")), advice)};
}

DisplayFacts ReadDisplayFacts(bool (*xDisplayOpens)()) {
    DisplayFacts facts;
    facts.requestedPlatform = qgetenv("QT_QPA_PLATFORM");
    facts.xDisplay = qgetenv("DISPLAY");
    const bool qtChooses = facts.requestedPlatform.isEmpty();
    // The order of the conditions matters: the X server is contacted only when DISPLAY names one
    // and Qt may use xcb.
    facts.xDisplayOpens = !facts.xDisplay.isEmpty() &&
                          (qtChooses || facts.requestedPlatform.contains("xcb")) && xDisplayOpens();
    facts.waylandSession =
        qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    facts.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    if (facts.waylandDisplay.isEmpty())
        facts.waylandDisplay = "wayland-0";
    // When Wayland is out of the question the compositor is not contacted, and both facts stay
    // false.
    if ((qtChooses && facts.waylandSession) || facts.requestedPlatform.contains("wayland")) {
        facts.compositorAnswers = compositorAnswers(facts.waylandDisplay);
        facts.waylandPluginInstalled = waylandPluginInstalled();
    }
    return facts;
}

std::optional<int> CheckDisplay(bool (*xDisplayOpens)()) {
    const DisplayFacts facts = ReadDisplayFacts(xDisplayOpens);
    const DisplayChoice choice = ChooseDisplay(facts);
    if (!choice.problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(choice.problem));
        return 1;
    }
    if (!choice.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.platform);
    return std::nullopt;
}
