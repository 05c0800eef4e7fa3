#include "SettingsFile.h"

#include "Exceptions.h"
#include "Settings.h"
#include "SkinCatalogue.h"
#include "TextFile.h"
#include "TextForms.h"

#include <array>
#include <cerrno>
#include <optional>

std::string InstallDir;
bool ClockLocked = false;
bool StayOnTop = false;
std::string CurrentSkin;

namespace {

void writeLines(const std::array<std::string, 10>& lines) {
    platform::FileReplacement file(SettingsFilePath());
    for (const std::string& line : lines) {
        file.Write(line);
        file.Write("\r\n");
    }
    file.Commit();
}

} // namespace

std::string SettingsFilePath() {
    return InstallDir + "clock.ini";
}

void LoadSettingsInto(SettingsTarget& target) {
    std::optional<platform::TextReader> file;
    try {
        file.emplace(SettingsFilePath());
    } catch (const EInOutError& error) {
        // Only a missing file is replaced: one that exists but cannot be read still holds
        // the user's settings, and the defaults would overwrite them.
        if (error.ErrorCode != ENOENT)
            throw;
        WriteDefaultSettings();
        file.emplace(SettingsFilePath());
    }
    ScanSkins();

    target.SetLeft(StrToInt(file->ReadLine()));
    target.SetTop(StrToInt(file->ReadLine()));
    target.SetClockSize(StrToInt(file->ReadLine()));
    target.SetHourHandColor(StringToColor(file->ReadLine()));
    target.SetMinuteHandColor(StringToColor(file->ReadLine()));
    target.SetSecondHandColor(StringToColor(file->ReadLine()));
    target.SetShowSecondHand(StrToBool(file->ReadLine()));
    ClockLocked = StrToBool(file->ReadLine());
    StayOnTop = StrToBool(file->ReadLine());
    target.SetFormStyle(StayOnTop ? fsStayOnTop : fsNormal);
    CurrentSkin = file->ReadLine();
    target.LoadClockFace(SkinPaths[std::size_t(FindSkin(CurrentSkin))]);
    target.FitWindow();
}

void SaveSettingsFrom(const SettingsTarget& target) {
    writeLines({
        IntToStr(target.Left()),
        IntToStr(target.Top()),
        IntToStr(target.ClockSize()),
        ColorToString(target.HourHandColor()),
        ColorToString(target.MinuteHandColor()),
        ColorToString(target.SecondHandColor()),
        BoolToStr(target.ShowSecondHand()),
        BoolToStr(ClockLocked),
        BoolToStr(StayOnTop),
        CurrentSkin,
    });
}

void WriteDefaultSettings() {
    writeLines(
        {"100", "100", "225", "clBlack", "clBlack", "clRed", "-1", "-1", "0", DefaultSkinName});
}
