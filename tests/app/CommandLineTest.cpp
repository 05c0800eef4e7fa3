/*
 * Starts the built program as a child process and checks what a shell would see: exit code,
 * standard output and standard error. The function run strips the display variables from the
 * inherited environment, adds back those a test names, and returns the result as an Answer. The
 * expected codes are 0 for version and help, 2 for a bad command line and 1 when no display can be
 * opened. The display tests go through expectNoDisplay, with a stale X display number, an empty
 * runtime folder or a SilentCompositor as the surroundings.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct Answer {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built program with no display at all, or with only the variables given: the options
// must answer without one.
Answer run(const QStringList& arguments, const QStringList& variables = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Inserted after the removals, so a variable given here wins. "DISPLAY=:801" splits into
    // DISPLAY and ":801"; the second section runs to the end, so a value may itself contain an
    // equals sign.
    for (const QString& variable : variables)
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMORA_EXECUTABLE), arguments);
    EXPECT_TRUE(process.waitForFinished(20000)) << "velmora did not end";
    // A child ended by a signal, as abort() does, reports CrashExit and fails here, whatever exit
    // code the caller expects.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// Text without a newline comes back whole, because find then gives npos and substr takes
// everything.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

} // namespace

TEST(CommandLine, VersionAndHelpAnswerOnStandardOutput) {
    for (const char* option : {"--version", "-v"}) {
        const Answer answer = run({QString::fromLatin1(option)});
        EXPECT_EQ(answer.exitCode, 0) << option;
        EXPECT_EQ(answer.out, "Velmora 1.1\n") << option;
        EXPECT_EQ(answer.err, "") << option;
    }
    for (const char* option : {"--help", "-h"}) {
        const Answer answer = run({QString::fromLatin1(option)});
        EXPECT_EQ(answer.exitCode, 0) << option;
        EXPECT_EQ(firstLine(answer.out), "Usage: velmora [options]") << option;
        EXPECT_NE(answer.out.find("--version"), std::string::npos) << option;
        EXPECT_EQ(answer.err, "") << option;
    }
}

TEST(CommandLine, UnknownOptionsAndArgumentsFailWithOneLineAndTheUsage) {
    // In the third case a valid --version comes before the bad option: the error still wins, and
    // the version is not printed.
    const struct {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "velmora: Unknown option 'bogus'."},
        {{"-x"}, "velmora: Unknown option 'x'."},
        {{"--version", "--bogus"}, "velmora: Unknown option 'bogus'."},
        {{"clock.ini"}, "velmora: Unexpected argument 'clock.ini'."},
        {{"--version=2"}, "velmora: Unexpected value after '--version'."},
    };
    for (const auto& c : cases) {
        const Answer answer = run(c.arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(answer.exitCode, 2) << what;
        EXPECT_EQ(answer.out, "") << what;
        EXPECT_EQ(firstLine(answer.err), c.error) << what;
        // The usage must start on the second line. Were there no newline, npos + 1 wraps to 0 and
        // rest would be the error line again, which fails the next check.
        const std::string rest = answer.err.substr(answer.err.find('\n') + 1);
        EXPECT_EQ(firstLine(rest), "Usage: velmora [options]") << what;
    }
}

// A name that is not a clock's is refused before anything starts, in one line naming it.
TEST(CommandLine, ClockNamesThatAreNotValidFailWithOneLine) {
    // QProcess starts the program without a shell, so "$HOME" arrives unexpanded and QString() as
    // an empty argument. The name of 41 characters is one over the limit.
    for (const QString& name :
         {QStringLiteral("a/b"), QStringLiteral("../x"), QStringLiteral("a.ini"), QString(),
          QStringLiteral("new\nline"), QString(41, u'x'), QStringLiteral("$HOME")}) {
        const Answer answer = run({QStringLiteral("--clock"), name});
        const std::string what = name.toStdString();
        EXPECT_EQ(answer.exitCode, 2) << what;
        EXPECT_EQ(answer.out, "") << what;
        // With position 0, rfind can match only at the very start, so this is a prefix test.
        EXPECT_EQ(answer.err.rfind("velmora: '", 0), 0u) << answer.err;
        EXPECT_NE(answer.err.find("' is not a valid clock name"), std::string::npos) << answer.err;
        // The first newline must also be the last character. The name "new\nline" would break this
        // if the message repeated it raw.
        EXPECT_EQ(answer.err.find('\n'), answer.err.size() - 1) << what << ": not one line";
    }
    const struct {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{"--clock", "A", "--new-clock"},
         "velmora: --clock and --new-clock cannot be given together."},
        {{"--clock", "A", "--clock", "B"}, "velmora: --clock can be given only once."},
        {{"--clock"}, "velmora: Missing value after '--clock'."},
    };
    for (const auto& c : cases) {
        const Answer answer = run(c.arguments);
        EXPECT_EQ(answer.exitCode, 2) << c.error;
        EXPECT_EQ(firstLine(answer.err), c.error);
    }
}

namespace {

// A socket where a Wayland compositor's would be, which accepts connections and says nothing.
class SilentCompositor {
public:
    // Creates the socket file wayland-7 in a temporary folder of its own. The address starts
    // zeroed, which supplies the zero byte after the copied path.
    SilentCompositor() {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(runtime_.path() + QStringLiteral("/wayland-7"));
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        // The chain stops at the first step that fails and leaves Listening() false. No accept()
        // is needed: the kernel completes connections into the backlog, so a client connects and
        // then hears nothing.
        listening_ =
            fd_ >= 0 &&
            ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd_, 4) == 0;
    }
    ~SilentCompositor() { ::close(fd_); }
    bool Listening() const { return listening_; }
    QString RuntimeDir() const { return runtime_.path(); }

private:
    // Removed together with the socket file in it, after the destructor's body has closed the
    // socket.
    QTemporaryDir runtime_;
    int fd_ = -1;
    bool listening_ = false;
};

// Looks for the plugin files in the platforms folder of each Qt library path of this test process;
// one match in any of them is enough.
bool qtWaylandInstalled() {
    for (const QString& path : QCoreApplication::libraryPaths())
        if (!QDir(path + QStringLiteral("/platforms"))
                 .entryList({QStringLiteral("libqwayland-*.so")})
                 .isEmpty())
            return true;
    return false;
}

// The one line that the program ends with where it has no display to open.
void expectNoDisplay(const QStringList& variables, const std::string& problem) {
    // No arguments are given, so the program goes past its options and on to opening a display.
    const Answer answer = run({}, variables);
    const std::string what = variables.join(u' ').toStdString();
    EXPECT_EQ(answer.exitCode, 1) << what;
    EXPECT_EQ(answer.out, "") << what;
    EXPECT_EQ(answer.err.rfind("velmora: no display to show the clock on: ", 0), 0u)
        << what << ": " << answer.err;
    // The problem is a fragment that may stand anywhere in the line, so callers can pass just the
    // part that matters to their case.
    EXPECT_NE(answer.err.find(problem), std::string::npos) << what << ": " << answer.err;
    EXPECT_EQ(answer.err.find('\n'), answer.err.size() - 1) << what << ": not one line";
}

} // namespace

// Without a display Qt would abort (status 134) with advice to reinstall; the clock says what
// is missing in one line instead.
TEST(CommandLine, NoDisplayToOpenEndsWithOneLineSayingWhatIsMissing) {
    // An empty runtime folder, in which no compositor's socket exists. Without it the child would
    // inherit the real XDG_RUNTIME_DIR and might find the compositor of the desktop running the
    // tests.
    const QTemporaryDir runtime;
    const QString runtimeDir = QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path();
    // A display number that no server holds: neither a socket nor a lock file.
    int stale = 801;
    // Either file alone rules a number out: if only X801 exists, the search still moves on to 802.
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(stale)) ||
           QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(stale)))
        ++stale;
    const QString staleDisplay = QStringLiteral("DISPLAY=:%1").arg(stale);
    expectNoDisplay({}, "DISPLAY is not set; start it in a desktop session");
    expectNoDisplay({staleDisplay}, "no X server answers at DISPLAY=:" + std::to_string(stale) +
                                        "; start it in a desktop session");
    // The session type alone makes the program look for a compositor; with WAYLAND_DISPLAY unset,
    // the name it reports is wayland-0.
    expectNoDisplay({QStringLiteral("XDG_SESSION_TYPE=wayland"), runtimeDir},
                    "DISPLAY is not set and no Wayland compositor answers at "
                    "WAYLAND_DISPLAY=wayland-0;");
    // Both displays are named and neither answers, so the message must cover both and offer both
    // remedies.
    expectNoDisplay({staleDisplay, QStringLiteral("WAYLAND_DISPLAY=wayland-8"), runtimeDir},
                    " and no Wayland compositor answers at WAYLAND_DISPLAY=wayland-8; start it in "
                    "a desktop session, or set DISPLAY to a running X server.");
}

TEST(CommandLine, AWaylandCompositorWithoutQtsWaylandPlatformNamesThePackage) {
    if (qtWaylandInstalled())
        GTEST_SKIP() << "qt6-wayland is installed here: Qt would wait on the silent compositor";
    // Must stay alive through both runs below, since its destructor closes the socket they connect
    // to.
    SilentCompositor compositor;
    ASSERT_TRUE(compositor.Listening());
    const QString runtimeDir = QStringLiteral("XDG_RUNTIME_DIR=") + compositor.RuntimeDir();
    const QString display = QStringLiteral("WAYLAND_DISPLAY=wayland-7");
    expectNoDisplay({display, runtimeDir},
                    "DISPLAY is not set and Qt's Wayland platform is not installed; install the "
                    "qt6-wayland package (sudo apt-get install qt6-wayland).");
    // Here Wayland is asked for by name. The expected text starts with the tail of the fixed
    // prefix, which proves that nothing about DISPLAY comes before the missing platform.
    expectNoDisplay({QStringLiteral("QT_QPA_PLATFORM=wayland"), display, runtimeDir},
                    "clock on: Qt's Wayland platform is not installed; install the qt6-wayland");
}
