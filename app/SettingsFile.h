#pragma once

#include "Colors.h"
#include "Types.h"

#include <string>

// The window and clock that a settings load applies its values to and a save reads them
// from; the program's is Form1 with its clock, tests give their own.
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

    virtual void SetLeft(int value) = 0;
    virtual void SetTop(int value) = 0;
    // Sets the clock's height, then its width.
    virtual void SetClockSize(int value) = 0;
    virtual void SetHourHandColor(TColor value) = 0;
    virtual void SetMinuteHandColor(TColor value) = 0;
    virtual void SetSecondHandColor(TColor value) = 0;
    virtual void SetShowSecondHand(bool value) = 0;
    virtual void SetFormStyle(TFormStyle value) = 0;
    // Reads the picture file into the face bitmap that the clock's options hold, without
    // any change notification.
    virtual void LoadClockFace(const std::string& path) = 0;
    // Makes the window take the clock's size at once.
    virtual void FitWindow() = 0;
};

// InstallDir + "clock.ini".
std::string SettingsFilePath();

// LoadSettings and SaveSettings on a given target.
void LoadSettingsInto(SettingsTarget& target);
void SaveSettingsFrom(const SettingsTarget& target);
