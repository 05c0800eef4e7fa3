#include "Settings.h"

#include "SettingsFile.h"
#include "Unit1.h"

namespace {

// The main window and its clock, as the settings file sees them.
class MainWindowTarget final : public SettingsTarget {
public:
    explicit MainWindowTarget(TForm1& form) : form_(form) {}

    int Left() const override { return form_.Left(); }
    int Top() const override { return form_.Top(); }
    int ClockSize() const override { return form_.VpClock1->Height(); }
    TColor HourHandColor() const override { return options().HourHandColor(); }
    TColor MinuteHandColor() const override { return options().MinuteHandColor(); }
    TColor SecondHandColor() const override { return options().SecondHandColor(); }
    bool ShowSecondHand() const override { return options().ShowSecondHand(); }

    void SetLeft(int value) override { form_.SetLeft(value); }
    void SetTop(int value) override { form_.SetTop(value); }
    void SetClockSize(int value) override {
        form_.VpClock1->SetHeight(value);
        form_.VpClock1->SetWidth(value);
    }
    void SetHourHandColor(TColor value) override { options().SetHourHandColor(value); }
    void SetMinuteHandColor(TColor value) override { options().SetMinuteHandColor(value); }
    void SetSecondHandColor(TColor value) override { options().SetSecondHandColor(value); }
    void SetShowSecondHand(bool value) override { options().SetShowSecondHand(value); }
    void SetFormStyle(TFormStyle value) override { form_.SetFormStyle(value); }
    void LoadClockFace(const std::string& path) override {
        options().ClockFace().LoadFromFile(path);
    }
    void FitWindow() override {
        form_.SetAutoSize(false);
        form_.SetAutoSize(true);
    }

private:
    TVpHandOptions& options() const { return form_.VpClock1->AnalogOptions(); }

    TForm1& form_;
};

} // namespace

void LoadSettings() {
    MainWindowTarget target(*Form1);
    LoadSettingsInto(target);
}

void SaveSettings() {
    const MainWindowTarget target(*Form1);
    SaveSettingsFrom(target);
}
