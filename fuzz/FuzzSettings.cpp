// Arbitrary bytes as clock.ini, read the way the program reads it. A load that succeeds must
// save a file that loads to the same state and saves to the same bytes.
#include "Exceptions.h"
#include "SettingsFile.h"
#include "StoredSettingsTarget.h"
#include "SystemServices.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string& folder() {
    static const std::string path = [] {
        // Under TMPDIR, which scripts/fuzz.sh points at a folder it removes afterwards.
        const char* tmp = std::getenv("TMPDIR");
        std::string name =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-fuzz-settings-XXXXXX";
        if (!mkdtemp(name.data()))
            std::abort();
        return name + "/";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = (platform::InstallServices(platform::SystemServices()), true);
    (void)installed;
    const SettingsFolders folders{folder(), {folder() + "Skins/"}};
    const std::string path = SettingsFilePath(folders);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    StoredSettingsTarget first;
    try {
        LoadSettingsInto(first, folders);
    } catch (const Exception&) {
        return 0;
    }
    SaveSettingsFrom(first, folders);
    const std::string saved = fileBytes(path);
    StoredSettingsTarget again;
    LoadSettingsInto(again, folders);
    if (again.left != first.left || again.top != first.top || again.size != first.size ||
        again.hour != first.hour || again.minute != first.minute || again.second != first.second ||
        again.showSecond != first.showSecond || again.locked != first.locked ||
        again.onTop != first.onTop || again.skin != first.skin)
        __builtin_trap();
    SaveSettingsFrom(again, folders);
    if (fileBytes(path) != saved)
        __builtin_trap();
    return 0;
}
