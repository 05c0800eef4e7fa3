#include "app/AutoRun.h"

#include "app/Clocks.h"
#include "app/FileLayout.h"
#include "app/FileName.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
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

// The value of KEY= in a file of launcher texts: data/launcher/LANG.ini, or the launcher
// itself for the English.
QString launcherText(const QString& file, const QString& key) {
    QFile texts(file);
    if (!texts.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = key.toUtf8() + '=';
    while (!texts.atEnd()) {
        const QByteArray line = texts.readLine().trimmed();
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    return {};
}

// The entry's Name and Comment in every language the launcher speaks: a session manager's
// list of start-up programs shows them in the user's.
std::string translatedTexts(const std::string& clockName) {
    const QString name = QString::fromStdString(clockName.empty() ? "" : " — " + clockName);
    std::string text =
        "Comment=" +
        launcherText(QStringLiteral(":/org.velmora.velmora.desktop"), QStringLiteral("Comment"))
            .toStdString() +
        "\n";
    const QDir folder(QStringLiteral(":/launcher"));
    for (const QString& file : folder.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        const std::string language = file.chopped(4).toStdString();
        const QString path = folder.filePath(file);
        text += "Name[" + language + "]=" +
                keyFileString((launcherText(path, QStringLiteral("Name")) + name).toStdString()) +
                "\nComment[" + language +
                "]=" + launcherText(path, QStringLiteral("Comment")).toStdString() + "\n";
    }
    return text;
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
        file.Write(text + translatedTexts(clockName));
        file.Commit();
    } catch (const EInOutError&) {
        failSetData(clockName);
    }
}
