#include "app/SettingsFile.h"

#include "app/SkinCatalogue.h"
#include "platform/core/DirList.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SystemClock.h"
#include "platform/core/TextFile.h"
#include "platform/core/TextForms.h"

#include <QByteArray>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace {

// The settings files whose last load stopped before all their lines were taken in: the first
// save that replaces one keeps it beside as NAME.bad, since the save writes back only what the
// load took in.
std::set<std::string>& failedLoads() {
    static std::set<std::string> paths;
    return paths;
}

void writeValues(const SettingsValues& values, const SettingsFolders& folders) {
    MakeSettingsFolder(folders);
    const std::string path = SettingsFilePath(folders);
    const bool keepBad = failedLoads().contains(path);
    if (keepBad)
        platform::KeepCopy(path, path + ".bad");
    platform::FileReplacement file(path);
    for (const std::string& line : {
             IntToStr(values.Left),
             IntToStr(values.Top),
             IntToStr(values.ClockSize),
             ColorToString(values.HourHandColor),
             ColorToString(values.MinuteHandColor),
             ColorToString(values.SecondHandColor),
             BoolToStr(values.ShowSecondHand),
             BoolToStr(values.ClockLocked),
             BoolToStr(values.StayOnTop),
             values.CurrentSkin,
         }) {
        file.Write(line);
        file.Write("\r\n");
    }
    if (!values.TimeZone.empty()) {
        file.Write(values.TimeZone);
        file.Write("\r\n");
    }
    file.Commit();
    if (keepBad)
        failedLoads().erase(path);
}

} // namespace

void MakeSettingsFolder(const SettingsFolders& folders) {
    if (!folders.CreateSettingsFolder)
        return;
    RequireSettingsBase(folders);
    CreateFolder(folders.SettingsFolder);
}

void RequireSettingsBase(const SettingsFolders& folders) {
    if (!folders.CreateSettingsFolder)
        return;
    std::string base = folders.CreateBelow;
    if (base.empty()) {
        const std::string folder =
            folders.SettingsFolder.substr(0, folders.SettingsFolder.size() - 1);
        base = folder.substr(0, folder.rfind('/') + 1);
    }
    struct stat info {};
    // A relative folder would put the settings under whatever folder the program started in.
    if (base.starts_with('/') && folders.SettingsFolder.starts_with(base) &&
        ::stat(base.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    if (base.size() > 1 && base.ends_with('/'))
        base.pop_back();
    throw EInOutError("Cannot find folder " + base, ENOENT);
}

int ClockSizeFromText(std::string_view text) {
    const int size = StrToInt(text);
    // A clock of no pixels would leave a window that is never shown, with nothing to click.
    if (size < 1)
        throw EConvertError(QuotedText(text) + " is not a valid clock size");
    return size;
}

std::string TimeZoneFromText(std::string_view text) {
    if (text.empty())
        return {};
    // Besides the zones Qt lists, the old names that the tz database keeps for them (US/Eastern,
    // Europe/Kiev), so a file stays good when the zone is renamed. Qt would also read a bare
    // word as a rule for a zone at UTC, which names no place. Nothing but a zone file is ever
    // opened for the line.
    const QByteArray id(text.data(), qsizetype(text.size()));
    if (!platform::IsZoneFileId(text) ||
        (!QTimeZone::isTimeZoneIdAvailable(id) && !(id.contains('/') && QTimeZone(id).isValid())))
        throw EConvertError(QuotedText(text) + " is not a valid time zone");
    return std::string(text);
}

std::string SettingsFilePath(const SettingsFolders& folders) {
    return folders.SettingsFolder + folders.SettingsFileName;
}

SettingsRead ReadSettings(const SettingsFolders& folders) {
    RequireSettingsBase(folders);
    SettingsRead read;
    read.Path = SettingsFilePath(folders);
    std::optional<platform::TextReader> file;
    try {
        file.emplace(read.Path);
    } catch (const EInOutError& error) {
        // Only a missing file is replaced: one that exists but cannot be read still holds
        // the user's settings, and the defaults would overwrite them.
        if (error.ErrorCode != ENOENT)
            throw;
        WriteDefaultSettings(folders);
        file.emplace(read.Path);
    }
    ScanSkins(folders.SkinFolders);

    // Until every line's text has reached the target, the file holds what a save would lose.
    failedLoads().insert(read.Path);
    SettingsValues& values = read.Values;
    const auto take = [&](auto& value, auto fromText) {
        const std::string line = file->ReadLine();
        read.FailedLineWasRead = true;
        value = fromText(line);
        read.FailedLineWasRead = false;
        ++read.LinesRead;
    };
    const auto flag = [](std::string_view line) { return StrToBool(line); };
    const auto text = [](std::string line) { return line; };
    try {
        take(values.Left, StrToInt);
        take(values.Top, StrToInt);
        take(values.ClockSize, ClockSizeFromText);
        take(values.HourHandColor, StringToColor);
        take(values.MinuteHandColor, StringToColor);
        take(values.SecondHandColor, StringToColor);
        take(values.ShowSecondHand, flag);
        take(values.ClockLocked, flag);
        take(values.StayOnTop, flag);
        take(values.CurrentSkin, text);
        read.SkinPath = SkinPaths[std::size_t(FindSkin(values.CurrentSkin))];
        take(values.TimeZone, TimeZoneFromText);
    } catch (...) {
        read.Error = std::current_exception();
    }
    return read;
}

void ApplySettings(const SettingsRead& read, SettingsTarget& target) {
    const auto apply = [&](TSettingsLine line) { target.Apply(line, read); };
    constexpr int skinLine = int(TSettingsLine::slCurrentSkin);
    for (int line = 0; line < std::min(read.LinesRead, skinLine); ++line)
        apply(TSettingsLine(line));
    if (read.LinesRead <= skinLine)
        std::rethrow_exception(read.Error);
    const bool whole = read.LinesRead == SettingsLineCount;
    // A zone line that names no zone leaves the clock on local time; one that could not be
    // read at all leaves the zone as it was.
    const bool zoneRead = whole || read.FailedLineWasRead;
    try {
        apply(TSettingsLine::slCurrentSkin);
    } catch (const Exception&) {
        // A skin that no longer opens must not cost the clock its zone at the next save; the
        // skin's error is the one reported.
        try {
            if (zoneRead)
                apply(TSettingsLine::slTimeZone);
            if (whole)
                failedLoads().erase(read.Path);
        } catch (const Exception&) {
        }
        throw;
    }
    target.FitWindow();
    // The eleventh line is the program's own, applied after the ten lines have had their
    // whole effect: a bad one costs them nothing.
    if (zoneRead)
        apply(TSettingsLine::slTimeZone);
    if (!whole)
        std::rethrow_exception(read.Error);
    failedLoads().erase(read.Path);
}

void WriteDefaultSettings(const SettingsFolders& folders) {
    writeValues(DefaultSettings, folders);
}

void WriteSettingsValues(const SettingsValues& values, const SettingsFolders& folders) {
    writeValues(values, folders);
}
