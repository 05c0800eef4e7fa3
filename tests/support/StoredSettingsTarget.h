/*
 * Backs each settings getter and setter with one plain public field, so a value set through the
 * interface is what its getter next returns, and a test can also seed or read the fields directly.
 */
#pragma once

#include "SettingsFile.h"

#include <string>

// Keeps what a settings load applies, as the window, the clock and the settings state would;
// no face, no window.
class StoredSettingsTarget : public SettingsTarget {
public:
    int Left() const override { return left; }
    int Top() const override { return top; }
    int ClockSize() const override { return size; }
    TColor HourHandColor() const override { return hour; }
    TColor MinuteHandColor() const override { return minute; }
    TColor SecondHandColor() const override { return second; }
    bool ShowSecondHand() const override { return showSecond; }
    bool ClockLocked() const override { return locked; }
    bool StayOnTop() const override { return onTop; }
    std::string CurrentSkin() const override { return skin; }
    std::string TimeZone() const override { return zone; }

    // Setters store what they are given, with no range check: after SetClockSize(-5), ClockSize()
    // returns -5.
    void SetLeft(int value) override { left = value; }
    void SetTop(int value) override { top = value; }
    void SetClockSize(int value) override { size = value; }
    void SetHourHandColor(TColor value) override { hour = value; }
    void SetMinuteHandColor(TColor value) override { minute = value; }
    void SetSecondHandColor(TColor value) override { second = value; }
    void SetShowSecondHand(bool value) override { showSecond = value; }
    void SetClockLocked(bool value) override { locked = value; }
    void SetStayOnTop(bool value) override { onTop = value; }
    // The second argument is dropped, so a test can check only the name.
    void SetCurrentSkin(const std::string& name, const std::string&) override { skin = name; }
    void SetTimeZone(const std::string& value) override { zone = value; }
    // Leaves position and size as last set, and keeps no trace of the call.
    void FitWindow() override {}

    // Getters return these until a setter runs, so a load that applies size 225 looks the same as
    // one that applies none.
    int left = 504, top = 99, size = 225;
    TColor hour = clBlack, minute = clBlack, second = clRed;
    bool showSecond = true;
    bool locked = false;
    bool onTop = false;
    std::string skin;
    std::string zone;
};
