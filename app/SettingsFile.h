#pragma once

#include "platform/toolkit/Colors.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

// Where clock.ini and the skins are; each folder ends in "/".
struct SettingsFolders {
    std::string SettingsFolder;
    // Scanned in order, sharing the capacity; a skin whose name an earlier folder listed is
    // passed over, so the earlier folder's wins.
    std::vector<std::string> SkinFolders;
    // Whether a missing settings folder is made on the first write, rather than failing it.
    bool CreateSettingsFolder = false;
    // The clock's own file in the settings folder.
    std::string SettingsFileName = "clock.ini";
    // The existing folder (ending in "/") below which a missing settings folder is made: the
    // user's home or XDG base folder. Nothing above it is ever made. Empty: the settings
    // folder's parent.
    std::string CreateBelow = {};
};

// The skin that a fresh default file names.
inline constexpr const char* DefaultSkinName = "Classic.bmp";

// The values of clock.ini, in the order of its lines. The eleventh line, the IANA id of the
// clock's time zone, is written only when it is set: a clock in local time keeps ten lines.
struct SettingsValues {
    int Left = 0, Top = 0, ClockSize = 0;
    TColor HourHandColor = 0, MinuteHandColor = 0, SecondHandColor = 0;
    bool ShowSecondHand = false, ClockLocked = false, StayOnTop = false;
    std::string CurrentSkin;
    std::string TimeZone;
};

// A fresh clock.ini's values; the dialog's defaults and the main window's first clock too.
inline const SettingsValues DefaultSettings{
    .Left = 100,
    .Top = 100,
    .ClockSize = 225,
    .HourHandColor = clBlack,
    .MinuteHandColor = clBlack,
    .SecondHandColor = clRed,
    .ShowSecondHand = true,
    .ClockLocked = true,
    .StayOnTop = false,
    .CurrentSkin = DefaultSkinName,
    .TimeZone = {},
};

// The lines of clock.ini, in their order.
enum class TSettingsLine {
    slLeft,
    slTop,
    slClockSize,
    slHourHandColor,
    slMinuteHandColor,
    slSecondHandColor,
    slShowSecondHand,
    slClockLocked,
    slStayOnTop,
    slCurrentSkin,
    slTimeZone,
};
inline constexpr int SettingsLineCount = int(TSettingsLine::slTimeZone) + 1;

// What a read of clock.ini took in: the values of its lines, in order, as far as they read.
struct SettingsRead {
    std::string Path;
    // The lines that read and converted; a zone line that failed leaves the zone empty.
    SettingsValues Values;
    // How many lines, from the first, read and converted: SettingsLineCount for the whole file.
    int LinesRead = 0;
    // The error of the line after them; null when every line read.
    std::exception_ptr Error;
    // Whether that line's text was read, and only its conversion failed.
    bool FailedLineWasRead = false;
    // The catalogue's path for the skin line; empty when it lists none.
    std::string SkinPath;
};

// What a settings load applies the lines of a read to; the program's is the main window with
// its clock and the running clock, tests give their own.
class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;

    // Applies one line's value. The skin's line also reads the picture at the read's SkinPath
    // into the clock's face, without any change notification; a zone line that named no zone
    // applies the local time.
    virtual void Apply(TSettingsLine line, const SettingsRead& read) = 0;
    // Makes the window take the clock's size at once.
    virtual void FitWindow() = 0;
};

// Line 3's text as a clock size: an integer text of 1 or more. Raises EConvertError.
int ClockSizeFromText(std::string_view text);

// Line 11's text as a zone: empty for none, else an id that Qt knows as a time zone. Raises
// EConvertError.
std::string TimeZoneFromText(std::string_view text);

// The clock's settings file in the settings folder.
std::string SettingsFilePath(const SettingsFolders& folders);

// Makes a missing settings folder where the folders allow it, and only below CreateBelow.
// Raises EInOutError, naming the folder, when that is missing or not absolute.
void MakeSettingsFolder(const SettingsFolders& folders);
// Raises as MakeSettingsFolder does, making nothing.
void RequireSettingsBase(const SettingsFolders& folders);

// Reads clock.ini (writing the default file first when there is none), rescans the skins, and
// takes in the lines in order up to the first that fails. Raises when the file cannot be read
// at all.
SettingsRead ReadSettings(const SettingsFolders& folders);
// Applies a read's lines in order, each with one call; then fits the window and applies the
// zone. Raises the first failing step's error, leaving what came before it applied.
void ApplySettings(const SettingsRead& read, SettingsTarget& target);
// Replaces clock.ini with the default file; changes nothing in memory. Raises on failure.
void WriteDefaultSettings(const SettingsFolders& folders);
// Replaces clock.ini with these values. Raises on failure. The first save after a load that
// stopped at a line keeps the file it replaces beside it as NAME.bad.
void WriteSettingsValues(const SettingsValues& values, const SettingsFolders& folders);
