/*
 * Turns the arguments into a status to exit with or into the choice of a clock. Errors are looked
 * for first, then help, version and the clock's name are handled in that order, so a wrong option
 * beside --help still gives the error. Errors go to stderr with status 2, help and version to
 * stdout with 0. An empty result means that the program should start, with the choice left in
 * running.
 */
#include "app/CommandLine.h"

#include "app/Clocks.h"
#include "platform/core/TextForms.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>

namespace {

// The parser's help with the program's own name in its usage line, whatever path started it.
QString usage(const QCommandLineParser& parser) {
    const QString help = parser.helpText();
    // Cuts the parser's first line, which holds the path, and keeps the text from its line break
    // on.
    return QStringLiteral("Usage: velmora [options]") + help.mid(help.indexOf(u'\n'));
}

} // namespace

std::optional<int> HandleCommandLine(int argc, char** argv, RunningClock& running) {
    // The clock takes no arguments: without any, nothing is parsed and nothing changes.
    if (argc <= 1)
        return std::nullopt;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A skinnable analog clock that floats on the desktop."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption clock(
        QStringLiteral("clock"),
        QStringLiteral("Run the clock of that name, with its own settings file (letters, digits, "
                       "blanks, - and _, up to 40 characters)."),
        QStringLiteral("NAME"));
    const QCommandLineOption newClock(
        QStringLiteral("new-clock"),
        QStringLiteral("Run another clock: the first of Clock 2, Clock 3 and so on that is free."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(clock);
    parser.addOption(newClock);

    QStringList arguments;
    // The program's name goes in as well: the parser takes the first element for it and skips it.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // parse, unlike process, neither prints nor exits, which leaves the messages and the status to
    // the code below.
    const bool parsed = parser.parse(arguments);
    QString error = parsed ? QString() : parser.errorText();
    if (parsed && !parser.positionalArguments().isEmpty())
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments()[0]);
    // Each check runs only while no error is set, so the first one found is the one reported.
    if (error.isEmpty() && parser.isSet(clock) && parser.isSet(newClock))
        error = QStringLiteral("--clock and --new-clock cannot be given together.");
    // value() would quietly take the last of several names.
    if (error.isEmpty() && parser.values(clock).size() > 1)
        error = QStringLiteral("--clock can be given only once.");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "velmora: %s\n%s", qUtf8Printable(error),
                     qUtf8Printable(usage(parser)));
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(qUtf8Printable(usage(parser)), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::puts("Velmora " VELMORA_VERSION);
        return 0;
    }
    if (parser.isSet(clock)) {
        const QString name = parser.value(clock);
        // An empty name, as from --clock "", fails here too, so it cannot pass for the default
        // clock.
        if (!IsValidClockName(name)) {
            std::fprintf(stderr,
                         "velmora: %s is not a valid clock name: letters, digits, blanks, - "
                         "and _, 1 to 40 characters\n",
                         QuotedText(name.toStdString()).c_str());
            return 2;
        }
        // Set only once the name has passed; without --clock the field keeps what the caller put
        // there.
        running.Name = name.toStdString();
    }
    running.StartNewClock = parser.isSet(newClock);
    // Only "--" was given.
    return std::nullopt;
}
