#include "AutoRun.h"

#include "Clocks.h"
#include "Exceptions.h"
#include "FileLayout.h"
#include "FileName.h"
#include "TextFile.h"

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace {

// The entry's name: the program's for the default clock, with the clock's name for another.
std::string autoRunName(const std::string& clockName) {
    return clockName.empty() ? std::string("Velmora") : "Velmora-" + clockName;
}

[[noreturn]] void failSetData(const std::string& clockName) {
    throw ERegistryException("Failed to set data for '" + autoRunName(clockName) + "'");
}

// The key file's escaping of a string value. The path is absolute, so it never begins with
// the space that would need "\s".
std::string keyFileString(const std::string& text) {
    std::string value;
    for (const char c : text) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

} // namespace

std::string DesktopEntryExec(const std::string& path, const std::string& clockName) {
    std::string exec = DesktopEntryArgument(path, clockName);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of " " + a temporary string.
    if (!clockName.empty()) {
        exec += ' ';
        exec += DesktopEntryArgument("--clock", clockName);
        exec += ' ';
        exec += DesktopEntryArgument(clockName, clockName);
    }
    return exec;
}

std::string DesktopEntryArgument(const std::string& path, const std::string& clockName) {
    if (path.empty())
        failSetData(clockName);
    // A desktop entry is UTF-8 text: desktops skip one that is not, so the program would
    // silently never start.
    const QByteArray bytes(path.data(), qsizetype(path.size()));
    if (QString::fromUtf8(bytes).toUtf8() != bytes)
        failSetData(clockName);
    // The argument quoted by the Exec rules first, then the key file's escaping of "\".
    std::string argument = "\"";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            failSetData(clockName);
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            argument += '\\';
        if (c == '%')
            argument += '%';
        argument += c;
    }
    argument += '"';
    return keyFileString(argument);
}

std::string AutoRunEntryPath(const std::string& clockName) {
    return XdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/autostart/" + autoRunName(clockName) +
           ".desktop";
}

void SetAutoRun(int mode, const std::string& clockName) {
    const std::string entry = AutoRunEntryPath(clockName);
    if (mode == 0) {
        if (::unlink(entry.c_str()) != 0 && errno != ENOENT)
            throw ERegistryException("Failed to delete data for '" + autoRunName(clockName) + "'");
        return;
    }
    if (mode != 1)
        return;
    const std::string executable = ExecutablePath();
    const std::string exec = DesktopEntryExec(executable, clockName);
    // TryExec lets session managers pass over the entry once the program is removed, instead
    // of failing to start it at every log-in.
    const std::string name = clockName.empty() ? autoRunName(clockName) : "Velmora — " + clockName;
    const std::string text = "[Desktop Entry]\nType=Application\nName=" + keyFileString(name) +
                             "\nExec=" + exec + "\nTryExec=" + keyFileString(executable) + "\n";
    // Only folders below an existing, absolute home are made: never the home itself.
    std::error_code error;
    const std::filesystem::path anchor = XdgBaseOf("XDG_CONFIG_HOME", ".config").Anchor;
    if (!anchor.is_absolute() || !std::filesystem::is_directory(anchor, error))
        failSetData(clockName);
    std::filesystem::create_directories(std::filesystem::path(entry).parent_path(), error);
    if (error)
        failSetData(clockName);
    // Replaced as the settings file is, so that a failure leaves the old entry whole.
    try {
        platform::FileReplacement file(entry);
        file.Write(text);
        file.Commit();
    } catch (const EInOutError&) {
        failSetData(clockName);
    }
}
