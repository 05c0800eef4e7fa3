// Arbitrary bytes as clock.ini, read the way the program reads it. A load that succeeds must
// save a file that loads to the same state and saves to the same bytes.
#include "Exceptions.h"
#include "Settings.h"
#include "SettingsFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Keeps what a load applies, as the window and the clock would.
class RecordingTarget final : public SettingsTarget {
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

    int left = 0, top = 0, size = 0;
    TColor hour = 0, minute = 0, second = 0;
    bool showSecond = false;
    TFormStyle style = fsNormal;
};

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string& folder() {
    static const std::string path = [] {
        char name[] = "/tmp/velmora-fuzz-settings-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        return std::string(name) + "/";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InstallDir = folder();
    {
        std::ofstream out(SettingsFilePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    RecordingTarget first;
    try {
        LoadSettingsInto(first);
    } catch (const Exception&) {
        return 0;
    }
    SaveSettingsFrom(first);
    const std::string saved = fileBytes(SettingsFilePath());
    RecordingTarget again;
    LoadSettingsInto(again);
    if (again.left != first.left || again.top != first.top || again.size != first.size ||
        again.hour != first.hour || again.minute != first.minute || again.second != first.second ||
        again.showSecond != first.showSecond || again.style != first.style)
        __builtin_trap();
    SaveSettingsFrom(again);
    if (fileBytes(SettingsFilePath()) != saved)
        __builtin_trap();
    return 0;
}
