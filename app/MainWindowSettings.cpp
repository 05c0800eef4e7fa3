/*
 * Carries the settings between the main window and clock.ini through one table, whose rows each
 * pair a reader with a writer for one line of the file. A save runs every row's take to fill a
 * SettingsValues; a load hands the read to ApplySettings, which calls back through
 * MainWindowTarget to run the give of one line at a time. LoadSettings and SaveSettings work on
 * the global Form1, which must exist by then.
 */
#include "app/MainWindowSettings.h"

#include "app/RunningClock.h"
#include "app/Unit1.h"

#include <array>

namespace {

// One setting's two ways between the main window and clock.ini's values: taken from the
// window for a save, given to it by a load. A new setting is one more row.
struct MainWindowSetting {
    void (*take)(const TForm1& form, SettingsValues& values);
    void (*give)(TForm1& form, const SettingsRead& read);
};

TVpHandOptions& hands(const TForm1& form) {
    return form.VpClock1->AnalogOptions();
}

// In the order of the lines (TSettingsLine).
const std::array<MainWindowSetting, SettingsLineCount> settings{{
    {[](const TForm1& f, SettingsValues& v) { v.Left = f.Left(); },
     [](TForm1& f, const SettingsRead& r) { f.SetLeft(r.Values.Left); }},
    {[](const TForm1& f, SettingsValues& v) { v.Top = f.Top(); },
     [](TForm1& f, const SettingsRead& r) { f.SetTop(r.Values.Top); }},
    {[](const TForm1& f, SettingsValues& v) { v.ClockSize = f.VpClock1->Height(); },
     [](TForm1& f, const SettingsRead& r) {
         // One number sets both sides, so 225 asks for a clock of 225 by 225; a save reads back
         // only the height.
         f.VpClock1->SetHeight(r.Values.ClockSize);
         f.VpClock1->SetWidth(r.Values.ClockSize);
     }},
    {[](const TForm1& f, SettingsValues& v) { v.HourHandColor = hands(f).HourHandColor(); },
     [](TForm1& f, const SettingsRead& r) { hands(f).SetHourHandColor(r.Values.HourHandColor); }},
    {[](const TForm1& f, SettingsValues& v) { v.MinuteHandColor = hands(f).MinuteHandColor(); },
     [](TForm1& f, const SettingsRead& r) {
         hands(f).SetMinuteHandColor(r.Values.MinuteHandColor);
     }},
    {[](const TForm1& f, SettingsValues& v) { v.SecondHandColor = hands(f).SecondHandColor(); },
     [](TForm1& f, const SettingsRead& r) {
         hands(f).SetSecondHandColor(r.Values.SecondHandColor);
     }},
    {[](const TForm1& f, SettingsValues& v) { v.ShowSecondHand = hands(f).ShowSecondHand(); },
     [](TForm1& f, const SettingsRead& r) { hands(f).SetShowSecondHand(r.Values.ShowSecondHand); }},
    {[](const TForm1& f, SettingsValues& v) { v.ClockLocked = f.Clock().ClockLocked; },
     [](TForm1& f, const SettingsRead& r) { f.Clock().ClockLocked = r.Values.ClockLocked; }},
    {[](const TForm1& f, SettingsValues& v) { v.StayOnTop = f.Clock().StayOnTop; },
     [](TForm1& f, const SettingsRead& r) {
         // The state and the window style are set together, because a save reads the state and not
         // the window.
         f.Clock().StayOnTop = r.Values.StayOnTop;
         f.SetFormStyle(r.Values.StayOnTop ? fsStayOnTop : fsNormal);
     }},
    {[](const TForm1& f, SettingsValues& v) { v.CurrentSkin = f.Clock().CurrentSkin; },
     [](TForm1& f, const SettingsRead& r) {
         // The name is stored before the picture is read, so when loading raises, the next save
         // still writes the name the file had.
         f.Clock().CurrentSkin = r.Values.CurrentSkin;
         hands(f).ClockFace().LoadFromFile(r.SkinPath);
     }},
    {[](const TForm1& f, SettingsValues& v) { v.TimeZone = f.VpClock1->TimeZone().toStdString(); },
     [](TForm1& f, const SettingsRead& r) {
         f.SetTimeZone(QByteArray::fromStdString(r.Values.TimeZone));
     }},
}};

class MainWindowTarget final : public SettingsTarget {
public:
    explicit MainWindowTarget(TForm1& form) : form_(form) {}

    void Apply(TSettingsLine line, const SettingsRead& read) override {
        // The line's number is the row's index, from slLeft at 0 to slTimeZone at 10. A row left
        // out would shift those after it and leave null pointers at the end of the table.
        settings[std::size_t(line)].give(form_, read);
    }
    void FitWindow() override {
        // Switching off first makes the switch on a real change, even when the window was sizing
        // itself already.
        form_.SetAutoSize(false);
        form_.SetAutoSize(true);
    }

private:
    TForm1& form_;
};

} // namespace

SettingsValues MainWindowValues(const TForm1& form) {
    SettingsValues values;
    for (const MainWindowSetting& setting : settings)
        setting.take(form, values);
    return values;
}

void ApplyToMainWindow(TForm1& form, const SettingsRead& read) {
    MainWindowTarget target(form);
    ApplySettings(read, target);
}

// The read is complete before the window is touched, so a file that cannot be opened changes
// nothing there. A bad line is raised only while applying, after the lines before it have taken
// effect.
void LoadSettings() {
    ApplyToMainWindow(*Form1, ReadSettings(Form1->Clock().Folders()));
}

void SaveSettings() {
    WriteSettingsValues(MainWindowValues(*Form1), Form1->Clock().Folders());
}
