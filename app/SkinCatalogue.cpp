#include "SkinCatalogue.h"

#include "DirList.h"
#include "Settings.h"

int SkinCount = 0;
std::array<std::string, MaxSkins + 1> SkinNames;
std::array<std::string, MaxSkins + 1> SkinPaths;

void ScanSkins() {
    SkinCount = 0;
    const std::string folder = InstallDir + "Skins/";
    // Beyond the catalogue's capacity the first skins the listing gives are kept.
    for (std::string& name : ListFiles(folder, ".bmp", MaxSkins)) {
        ++SkinCount;
        SkinPaths[std::size_t(SkinCount)] = folder + name;
        SkinNames[std::size_t(SkinCount)] = std::move(name);
    }
}

int FindSkin(const std::string& name) {
    int result = 0;
    for (int k = 1; k <= SkinCount; ++k)
        if (SkinNames[std::size_t(k)] == name)
            result = k;
    return result;
}
