// Loading and saving clock.ini on a real file, and scanning skin folders of 10 and 1000 files.
#include "app/RunningClock.h"
#include "app/SkinCatalogue.h"
#include "app/Unit1.h"
#include "platform/core/SystemServices.h"
#include "platform/qt/QtWindowSystem.h"
#include "platform/window/Desktop.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

// An install folder with clock.ini naming a shipped 600-pixel skin.
class InstallFolder {
public:
    // Builds the folder in full before the clock learns of it, and the destructor removes it
    // again. A caller that makes it ahead of TForm1 gives the form a clock whose InstallDir is
    // already set.
    explicit InstallFolder(RunningClock& clock, int extraSkins = 0) {
        std::string name = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so the string has to be writable.
        if (!mkdtemp(name.data()))
            std::abort();
        path_ = name + "/";
        fs::create_directories(path_ + "Skins");
        fs::copy_file(std::string(VELMORA_SKINS_DIR "/") + DefaultSkinName,
                      path_ + "Skins/" + DefaultSkinName);
        for (int i = 0; i < extraSkins; ++i)
            std::ofstream(path_ + "Skins/skin" + std::to_string(i) + ".bmp") << "BM";
        // Ten lines, ending with the skin's name. The temporary stream is closed at the end of the
        // statement, so the file is complete on disk before InstallDir names its folder.
        std::ofstream(path_ + "clock.ini", std::ios::binary)
            << "100\r\n100\r\n225\r\nclBlack\r\nclBlack\r\nclRed\r\n-1\r\n-1\r\n0\r\n"
            << DefaultSkinName << "\r\n";
        clock.InstallDir = path_;
    }
    ~InstallFolder() { fs::remove_all(path_); }

private:
    std::string path_;
};

void BM_LoadSettings(benchmark::State& state) {
    RunningClock clock;
    InstallFolder folder(clock);
    TForm1 form(clock);
    // The global points at a local form, so it is cleared after the loop, before that form is
    // destroyed.
    Form1 = &form;
    for (auto _ : state)
        LoadSettings();
    Form1 = nullptr;
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);

void BM_SaveSettings(benchmark::State& state) {
    RunningClock clock;
    InstallFolder folder(clock);
    TForm1 form(clock);
    Form1 = &form;
    // One load first, so that what the loop saves comes from the folder's clock.ini.
    LoadSettings();
    for (auto _ : state)
        SaveSettings();
    Form1 = nullptr;
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

void BM_ScanSkins(benchmark::State& state) {
    // The shipped skin is one of the files.
    RunningClock clock;
    // For an argument of 10 this adds nine files, skin0.bmp to skin8.bmp, beside the shipped one.
    InstallFolder folder(clock, int(state.range(0)) - 1);
    for (auto _ : state) {
        ScanSkins(clock.Folders().SkinFolders);
        benchmark::DoNotOptimize(SkinCount);
    }
    // SkinCount is compared after repeated scans, so a scan that added to the previous count would
    // fail here too.
    if (SkinCount != state.range(0))
        state.SkipWithError("the scan missed skins");
}
BENCHMARK(BM_ScanSkins)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallServices(platform::SystemServices());
    platform::InstallWindowSystem(std::make_unique<platform::QtWindowSystem>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
