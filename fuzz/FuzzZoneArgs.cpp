// Two inputs from outside the program: clock.ini's zone line, and the command line. The
// bytes up to the first line feed are the zone line; the rest are the arguments after the
// program's name, each ended by a NUL. A zone is either refused with EConvertError or kept
// as it stands and names a zone; the command line either ends the program with status 0 or
// 2, or chooses a clock whose name is valid and gives a plain file name.
#include "app/Clocks.h"
#include "app/CommandLine.h"
#include "app/RunningClock.h"
#include "app/SettingsFile.h"
#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The zone the line gives, empty for none or a refused one.
QByteArray checkZone(std::string_view line) {
    std::string zone;
    try {
        zone = TimeZoneFromText(line);
    } catch (const EConvertError&) {
        return {};
    }
    if (zone != line)
        __builtin_trap();
    if (zone.empty())
        return {};
    const QByteArray id = QByteArray::fromStdString(zone);
    if (!QTimeZone(id).isValid())
        __builtin_trap();
    // The hint a clock in that zone shows. (Its title's city may be empty: TimeZoneFromText
    // still takes ids such as "GMT\0/".)
    if (ClockHint({}, id) != QString::fromLatin1(id) || ClockLabel({}, id) != ZoneCity(id))
        __builtin_trap();
    return id;
}

// The clock name that the command line chose, empty for none.
std::string checkCommandLine(std::string_view rest) {
    std::vector<std::string> arguments{"velmora"};
    while (!rest.empty()) {
        const auto end = rest.find('\0');
        arguments.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    RunningClock clock;
    const std::optional<int> status = HandleCommandLine(int(arguments.size()), argv.data(), clock);
    if (status) {
        if ((*status != 0 && *status != 2) || !clock.Name.empty() || clock.StartNewClock)
            __builtin_trap();
        return {};
    }
    if (clock.Name.empty())
        return {};
    if (clock.StartNewClock || !IsValidClockName(QString::fromStdString(clock.Name)))
        __builtin_trap();
    // The name becomes part of a file name in the settings folder, and nothing more.
    const std::string file = ClockSettingsFileName(clock.Name);
    if (file.find_first_of(std::string_view("/\0", 2)) != std::string::npos ||
        !file.starts_with("clock-") || !file.ends_with(".ini"))
        __builtin_trap();
    const QString name = QString::fromStdString(clock.Name);
    if (ClockLabel(clock.Name, {}) != name || ClockHint(clock.Name, {}) != name)
        __builtin_trap();
    return clock.Name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto lineEnd = input.find('\n');
    const QByteArray zone = checkZone(input.substr(0, lineEnd));
    const std::string clockName = checkCommandLine(
        lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1));
    // A named clock in a zone: its title gives the name, its hint both.
    if (!clockName.empty() && !zone.isEmpty()) {
        const QString name = QString::fromStdString(clockName);
        const QString hint = ClockHint(clockName, zone);
        if (ClockLabel(clockName, zone) != name || !hint.startsWith(name) ||
            !hint.endsWith(QString::fromLatin1(zone)))
            __builtin_trap();
    }
    return 0;
}
