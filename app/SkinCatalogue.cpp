#include "SkinCatalogue.h"

#include "DirList.h"

int SkinCount = 0;
std::array<std::string, MaxSkins + 1> SkinNames;
std::array<std::string, MaxSkins + 1> SkinPaths;

void ScanSkins(const std::vector<std::string>& folders) {
    SkinCount = 0;
    for (const std::string& folder : folders) {
        // Beyond the catalogue's capacity the first skins the listings give are kept.
        const std::size_t room = std::size_t(MaxSkins - SkinCount);
        for (std::string& name : ListFiles(folder, ".bmp", room)) {
            ++SkinCount;
            SkinPaths[std::size_t(SkinCount)] = folder + name;
            SkinNames[std::size_t(SkinCount)] = std::move(name);
        }
    }
}

int FindSkin(const std::string& name) {
    int result = 0;
    for (int k = 1; k <= SkinCount; ++k)
        if (SkinNames[std::size_t(k)] == name)
            result = k;
    return result;
}
