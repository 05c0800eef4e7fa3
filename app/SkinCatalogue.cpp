#include "app/SkinCatalogue.h"

#include "platform/core/DirList.h"

#include <unordered_set>

int SkinCount = 0;
std::array<std::string, MaxSkins + 1> SkinNames;
std::array<std::string, MaxSkins + 1> SkinPaths;

void ScanSkins(const std::vector<std::string>& folders) {
    SkinCount = 0;
    // The names that earlier folders listed, which win; one folder's listing holds no name
    // twice.
    std::unordered_set<std::string> taken;
    for (const std::string& folder : folders) {
        const int before = SkinCount;
        // Beyond the catalogue's capacity the first skins the listings give are kept.
        for (std::string& name : ListFiles(folder, ".bmp", MaxSkins)) {
            if (SkinCount == MaxSkins)
                return;
            // The settings file stores the chosen name as one line of text.
            if (taken.contains(name) || name.find_first_of("\n\r") != std::string::npos)
                continue;
            ++SkinCount;
            SkinPaths[std::size_t(SkinCount)] = folder + name;
            SkinNames[std::size_t(SkinCount)] = std::move(name);
        }
        if (&folder != &folders.back())
            for (int k = before + 1; k <= SkinCount; ++k)
                taken.insert(SkinNames[std::size_t(k)]);
    }
}

int FindSkin(const std::string& name) {
    int result = 0;
    for (int k = 1; k <= SkinCount; ++k)
        if (SkinNames[std::size_t(k)] == name)
            result = k;
    return result;
}
