/*
 * Stands in for the running clock as the receiver of a settings load and the source of a save,
 * with plain fields where a window would be. Apply gets one settings line per call and hands its
 * value to the matching setter, which stores it in a field; Values gathers the fields again into
 * the record that a save writes. The setters are virtual, so a test can derive from the target and
 * watch or change a single step. Two helpers at the end run a whole load or a whole save through
 * it.
 */
#pragma once

#include "app/SettingsFile.h"

#include <string>

// Keeps what a settings load applies, as the window, the clock and the settings state would;
// no face, no window.
class StoredSettingsTarget : public SettingsTarget {
public:
    // The read holds all values, but one call applies only the line it names; a field whose line
    // never comes keeps its start value.
    void Apply(TSettingsLine line, const SettingsRead& read) override {
        const SettingsValues& v = read.Values;
        switch (line) {
        case TSettingsLine::slLeft:
            return SetLeft(v.Left);
        case TSettingsLine::slTop:
            return SetTop(v.Top);
        case TSettingsLine::slClockSize:
            return SetClockSize(v.ClockSize);
        case TSettingsLine::slHourHandColor:
            return SetHourHandColor(v.HourHandColor);
        case TSettingsLine::slMinuteHandColor:
            return SetMinuteHandColor(v.MinuteHandColor);
        case TSettingsLine::slSecondHandColor:
            return SetSecondHandColor(v.SecondHandColor);
        case TSettingsLine::slShowSecondHand:
            return SetShowSecondHand(v.ShowSecondHand);
        case TSettingsLine::slClockLocked:
            return SetClockLocked(v.ClockLocked);
        case TSettingsLine::slStayOnTop:
            return SetStayOnTop(v.StayOnTop);
        case TSettingsLine::slCurrentSkin:
            // The one line that passes more than its value: the path from the read goes along for
            // overriding classes, while the setter here keeps just the name.
            return SetCurrentSkin(v.CurrentSkin, read.SkinPath);
        case TSettingsLine::slTimeZone:
            return SetTimeZone(v.TimeZone);
        }
    }
    void FitWindow() override {}

    // What a save writes.
    SettingsValues Values() const {
        // Filled by position, so the order must follow the members of SettingsValues; two swapped
        // colours or two swapped flags would still compile.
        return {left, top, size, hour, minute, second, showSecond, locked, onTop, skin, zone};
    }

    virtual void SetLeft(int value) { left = value; }
    virtual void SetTop(int value) { top = value; }
    virtual void SetClockSize(int value) { size = value; }
    virtual void SetHourHandColor(TColor value) { hour = value; }
    virtual void SetMinuteHandColor(TColor value) { minute = value; }
    virtual void SetSecondHandColor(TColor value) { second = value; }
    virtual void SetShowSecondHand(bool value) { showSecond = value; }
    virtual void SetClockLocked(bool value) { locked = value; }
    virtual void SetStayOnTop(bool value) { onTop = value; }
    virtual void SetCurrentSkin(const std::string& name, const std::string&) { skin = name; }
    virtual void SetTimeZone(const std::string& value) { zone = value; }

    int left = 504, top = 99, size = 225;
    TColor hour = clBlack, minute = clBlack, second = clRed;
    bool showSecond = true;
    bool locked = false;
    bool onTop = false;
    std::string skin;
    std::string zone;
};

// A load and a save as the program makes them, through this target.
inline void LoadSettingsInto(StoredSettingsTarget& target, const SettingsFolders& folders) {
    ApplySettings(ReadSettings(folders), target);
}
inline void SaveSettingsFrom(const StoredSettingsTarget& target, const SettingsFolders& folders) {
    WriteSettingsValues(target.Values(), folders);
}
