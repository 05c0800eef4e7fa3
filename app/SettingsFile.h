#pragma once

#include "Colors.h"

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

// What a settings load applies its ten values to and a save reads them from; the program's
// is the main window with its clock and the settings state, tests give their own.
class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;

    virtual int Left() const = 0;
    virtual int Top() const = 0;
    // The clock's height, which is also its width.
    virtual int ClockSize() const = 0;
    virtual TColor HourHandColor() const = 0;
    virtual TColor MinuteHandColor() const = 0;
    virtual TColor SecondHandColor() const = 0;
    virtual bool ShowSecondHand() const = 0;
    virtual bool ClockLocked() const = 0;
    virtual bool StayOnTop() const = 0;
    virtual std::string CurrentSkin() const = 0;
    // The IANA id of the clock's zone; empty for the local time.
    virtual std::string TimeZone() const = 0;

    virtual void SetLeft(int value) = 0;
    virtual void SetTop(int value) = 0;
    // Sets the clock's height, then its width.
    virtual void SetClockSize(int value) = 0;
    virtual void SetHourHandColor(TColor value) = 0;
    virtual void SetMinuteHandColor(TColor value) = 0;
    virtual void SetSecondHandColor(TColor value) = 0;
    virtual void SetShowSecondHand(bool value) = 0;
    virtual void SetClockLocked(bool value) = 0;
    // Also puts the window in the matching form style.
    virtual void SetStayOnTop(bool value) = 0;
    // Takes the skin's name, then reads the picture at the path that the catalogue gave for it
    // (empty when it lists none) into the clock's face, without any change notification.
    virtual void SetCurrentSkin(const std::string& name, const std::string& path) = 0;
    // Takes a zone id that TimeZoneFromText accepted, or empty for the local time.
    virtual void SetTimeZone(const std::string& zone) = 0;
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
// applies the lines in order, each with one call; then fits the window. Raises the first
// failing step's error, leaving what came before it applied.
void LoadSettingsInto(SettingsTarget& target, const SettingsFolders& folders);
// Replaces clock.ini with the target's values. Raises on failure. The first save after a load
// that stopped at a line keeps the file it replaces beside it as NAME.bad.
void SaveSettingsFrom(const SettingsTarget& target, const SettingsFolders& folders);
// Replaces clock.ini with the default file; changes nothing in memory. Raises on failure.
void WriteDefaultSettings(const SettingsFolders& folders);
// Replaces clock.ini with these values. Raises on failure.
void WriteSettingsValues(const SettingsValues& values, const SettingsFolders& folders);
