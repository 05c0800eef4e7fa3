#include "SettingsFile.h"

#include "DirList.h"
#include "Exceptions.h"
#include "SkinCatalogue.h"
#include "TextFile.h"
#include "TextForms.h"

#include <QByteArray>
#include <QTimeZone>
#include <cerrno>
#include <optional>

namespace {

void writeValues(const SettingsValues& values, const SettingsFolders& folders) {
    if (folders.CreateSettingsFolder)
        CreateFolder(folders.SettingsFolder);
    platform::FileReplacement file(SettingsFilePath(folders));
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
}

} // namespace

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
    // word as a rule for a zone at UTC, which names no place.
    const QByteArray id(text.data(), qsizetype(text.size()));
    if (!QTimeZone::isTimeZoneIdAvailable(id) && !(id.contains('/') && QTimeZone(id).isValid()))
        throw EConvertError(QuotedText(text) + " is not a valid time zone");
    return std::string(text);
}

std::string SettingsFilePath(const SettingsFolders& folders) {
    return folders.SettingsFolder + folders.SettingsFileName;
}

void LoadSettingsInto(SettingsTarget& target, const SettingsFolders& folders) {
    const std::string path = SettingsFilePath(folders);
    std::optional<platform::TextReader> file;
    try {
        file.emplace(path);
    } catch (const EInOutError& error) {
        // Only a missing file is replaced: one that exists but cannot be read still holds
        // the user's settings, and the defaults would overwrite them.
        if (error.ErrorCode != ENOENT)
            throw;
        WriteDefaultSettings(folders);
        file.emplace(path);
    }
    ScanSkins(folders.SkinFolders);

    target.SetLeft(StrToInt(file->ReadLine()));
    target.SetTop(StrToInt(file->ReadLine()));
    target.SetClockSize(ClockSizeFromText(file->ReadLine()));
    target.SetHourHandColor(StringToColor(file->ReadLine()));
    target.SetMinuteHandColor(StringToColor(file->ReadLine()));
    target.SetSecondHandColor(StringToColor(file->ReadLine()));
    target.SetShowSecondHand(StrToBool(file->ReadLine()));
    target.SetClockLocked(StrToBool(file->ReadLine()));
    target.SetStayOnTop(StrToBool(file->ReadLine()));
    const std::string skin = file->ReadLine();
    try {
        target.SetCurrentSkin(skin, SkinPaths[std::size_t(FindSkin(skin))]);
    } catch (const Exception&) {
        // A skin that no longer opens must not cost the clock its zone at the next save; the
        // skin's error is the one reported.
        try {
            target.SetTimeZone(TimeZoneFromText(file->ReadLine()));
        } catch (const Exception&) {
        }
        throw;
    }
    target.SetTimeZone(TimeZoneFromText(file->ReadLine()));
    target.FitWindow();
}

void SaveSettingsFrom(const SettingsTarget& target, const SettingsFolders& folders) {
    writeValues({target.Left(), target.Top(), target.ClockSize(), target.HourHandColor(),
                 target.MinuteHandColor(), target.SecondHandColor(), target.ShowSecondHand(),
                 target.ClockLocked(), target.StayOnTop(), target.CurrentSkin(), target.TimeZone()},
                folders);
}

void WriteDefaultSettings(const SettingsFolders& folders) {
    writeValues(DefaultSettings, folders);
}

void WriteSettingsValues(const SettingsValues& values, const SettingsFolders& folders) {
    writeValues(values, folders);
}
