#pragma once

#include "SettingsFile.h"

#include <string>

// Keeps what a settings load applies, as the window and the clock would; no face, no window.
class StoredSettingsTarget : public SettingsTarget {
public:
    int Left() const override { return left; }
    int Top() const override { return top; }
    int ClockSize() const override { return size; }
    TColor HourHandColor() const override { return hour; }
    TColor MinuteHandColor() const override { return minute; }
    TColor SecondHandColor() const override { return second; }
    bool ShowSecondHand() const override { return showSecond; }

    void SetLeft(int value) override { left = value; }
    void SetTop(int value) override { top = value; }
    void SetClockSize(int value) override { size = value; }
    void SetHourHandColor(TColor value) override { hour = value; }
    void SetMinuteHandColor(TColor value) override { minute = value; }
    void SetSecondHandColor(TColor value) override { second = value; }
    void SetShowSecondHand(bool value) override { showSecond = value; }
    void SetFormStyle(TFormStyle value) override { style = value; }
    void LoadClockFace(const std::string&) override {}
    void FitWindow() override {}

    int left = 504, top = 99, size = 225;
    TColor hour = clBlack, minute = clBlack, second = clRed;
    bool showSecond = true;
    TFormStyle style = fsNormal;
};
