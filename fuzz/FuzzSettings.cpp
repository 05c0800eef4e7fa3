// Arbitrary bytes as clock.ini (no input: no file), read the way the program reads it, with
// the user's skin folder (a good skin, a truncated one, one that is no picture, one whose name
// holds a line feed) before the installed one (another "Classic.bmp" that is no picture, and
// one more). A load that succeeds must save a file that loads to the same state and saves to
// the same bytes.
#include "app/SettingsFile.h"
#include "platform/core/DirList.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SystemServices.h"
#include "platform/toolkit/Graphics.h"
#include "tests/support/StoredSettingsTarget.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// Reads the skin into a face as the main window does, so that a skin that fails to load
// fails the load.
class SkinLoadingTarget : public StoredSettingsTarget {
public:
    void SetCurrentSkin(const std::string& name, const std::string& path) override {
        skin = name;
        face.LoadFromFile(path);
    }

    TBitmap face;
};

// A 2 x 2 picture at 24 bits, rows padded to 8 bytes.
constexpr std::array<std::uint8_t, 70> validSkin = {
    'B', 'M', 70,  0,   0,   0,   0, 0, 0, 0, 54, 0, 0, 0,                    // file header
    40,  0,   0,   0,   2,   0,   0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0, // info header
    16,  0,   0,   0,   0,   0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, //
    0,   0,   255, 0,   255, 0,   0, 0,                                       // red, green
    255, 0,   0,   255, 255, 255, 0, 0,                                       // blue, white
};

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        std::abort();
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const SettingsFolders& folders() {
    static const SettingsFolders made = [] {
        // Under TMPDIR, which scripts/fuzz.sh points at a folder it removes afterwards.
        const char* tmp = std::getenv("TMPDIR");
        std::string name =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-fuzz-settings-XXXXXX";
        if (!mkdtemp(name.data()))
            std::abort();
        const std::string skins = name + "/Skins/";
        const std::string installed = name + "/Installed/";
        CreateFolder(skins);
        CreateFolder(installed);
        // The names are those of fuzz/make_seeds.py and fuzz/settings.dict.
        const std::string_view valid(reinterpret_cast<const char*>(validSkin.data()),
                                     validSkin.size());
        const std::string_view text = "Not a picture: a skin saved as text.\n";
        writeFile(skins + "Classic.bmp", valid);
        writeFile(skins + "Truncated.bmp", valid.substr(0, valid.size() - 7));
        writeFile(skins + "Text.bmp", text);
        writeFile(skins + "Two\nlines.bmp", valid);
        writeFile(installed + "Classic.bmp", text);
        writeFile(installed + "Installed.bmp", valid);
        return SettingsFolders{name + "/", {skins, installed}};
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = (platform::InstallServices(platform::SystemServices()), true);
    (void)installed;
    const std::string path = SettingsFilePath(folders());
    if (size == 0)
        std::remove(path.c_str());
    else
        writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    SkinLoadingTarget first;
    try {
        LoadSettingsInto(first, folders());
    } catch (const Exception&) {
        return 0;
    }
    SaveSettingsFrom(first, folders());
    const std::string saved = fileBytes(path);
    SkinLoadingTarget again;
    LoadSettingsInto(again, folders());
    if (again.left != first.left || again.top != first.top || again.size != first.size ||
        again.hour != first.hour || again.minute != first.minute || again.second != first.second ||
        again.showSecond != first.showSecond || again.locked != first.locked ||
        again.onTop != first.onTop || again.skin != first.skin || again.zone != first.zone)
        __builtin_trap();
    SaveSettingsFrom(again, folders());
    if (fileBytes(path) != saved)
        __builtin_trap();
    return 0;
}
