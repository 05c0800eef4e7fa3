/*
 * The built program is started as a child process and judged from outside by its exit code and its
 * two output streams. Answers to options belong on standard output with code 0, while errors
 * belong on standard error with code 2 and leave standard output empty. run does the starting and
 * collecting, and the tests compare the result.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct Answer {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built program with no display at all: the options must answer without one.
Answer run(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMORA_EXECUTABLE), arguments);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // an Answer.
    EXPECT_TRUE(process.waitForFinished(20000)) << "velmora did not end";
    // The exit code means something only after a normal exit; a crash is caught here.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

std::string firstLine(const std::string& text) {
    // Without a newline, find gives npos and substr returns the whole text.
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
    // The case with --version before --bogus shows that a bad option wins over a valid one, whose
    // answer must not be printed.
    for (const auto& c : cases) {
        const Answer answer = run(c.arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(answer.exitCode, 2) << what;
        EXPECT_EQ(answer.out, "") << what;
        EXPECT_EQ(firstLine(answer.err), c.error) << what;
        // If there were no newline, npos + 1 would wrap to 0 and rest would be the error line
        // again, which fails the comparison below.
        const std::string rest = answer.err.substr(answer.err.find('\n') + 1);
        EXPECT_EQ(firstLine(rest), "Usage: velmora [options]") << what;
    }
}
