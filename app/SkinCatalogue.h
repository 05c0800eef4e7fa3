#pragma once

#include <array>
#include <string>
#include <vector>

// The skins found by the last scan of the skin folders; entries 1..SkinCount are valid.
inline constexpr int MaxSkins = 1000;
extern int SkinCount;
extern std::array<std::string, MaxSkins + 1> SkinNames; // entry 0 is unused
extern std::array<std::string, MaxSkins + 1> SkinPaths; // entry 0 is the empty path

// Rebuilds the catalogue from the folders (each ending in "/"), in order; a skin whose name an
// earlier folder listed is passed over, and so is a name holding a line feed or a carriage
// return. A missing or empty folder gives none.
void ScanSkins(const std::vector<std::string>& folders);
// The number of the listed skin of exactly that name (the last equal one), or 0.
int FindSkin(const std::string& name);
