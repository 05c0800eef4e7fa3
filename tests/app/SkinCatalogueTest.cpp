/*
 * Fills folders with files of many kinds, scans them with ScanSkins and checks the catalogue it
 * leaves in the globals SkinCount, SkinNames and SkinPaths. Entries run from 1 to SkinCount; index
 * 0 has an empty path and is FindSkin's answer for an unknown name. The globals outlive a test, so
 * a test has to scan, or set them by hand, before it reads them.
 */
#include "app/SkinCatalogue.h"
#include "tests/support/FileFixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "s<i>.bmp", appended piece by piece: GCC 12 takes the inlined "s" + std::string of an
// optimised build for an overlapping copy (-Wrestrict), wrongly.
std::string NumberedSkin(int i) {
    std::string name = "s";
    name += std::to_string(i);
    name += ".bmp";
    return name;
}

class SkinCatalogueTest : public ::testing::Test {
protected:
    // The folder must exist before a scan can find anything in it. A failed assertion here keeps
    // the test body from running.
    void SetUp() override { ASSERT_EQ(mkdir(skins().c_str(), 0755), 0); }
    // The closing slash is part of the folder's name, since paths are made by appending the file
    // name directly.
    std::string skins() const { return folder.Path() + "Skins/"; }
    // Two bytes are no loadable bitmap, yet such files are listed: a scan goes by the name and
    // kind of a file, not by its contents.
    void addSkin(const std::string& name) const { folder.Write("Skins/" + name, "BM"); }

    // The catalogue as a set of names, checking that each path belongs to its name.
    std::set<std::string> listed() const {
        // A set, because the order of the entries is not promised. It would also hide a name
        // listed twice, which a comparison with SkinCount brings out.
        std::set<std::string> names;
        for (int k = 1; k <= SkinCount; ++k) {
            EXPECT_EQ(SkinPaths[std::size_t(k)], skins() + SkinNames[std::size_t(k)]);
            names.insert(SkinNames[std::size_t(k)]);
        }
        return names;
    }

    TempFolder folder;
};

// The extension matches in either letter case but must end the name, so Sea.BMP is listed and
// Wood.bmp.bak is not.
TEST_F(SkinCatalogueTest, ListsBitmapsWithTheirOwnLetterCase) {
    addSkin("Wood.bmp");
    addSkin("Sea.BMP");
    addSkin("notes.txt");
    addSkin("Wood.bmp.bak");
    ScanSkins({skins()});
    EXPECT_EQ(SkinCount, 2);
    EXPECT_EQ(listed(), (std::set<std::string>{"Wood.bmp", "Sea.BMP"}));
    EXPECT_EQ(SkinPaths[0], "");
}

TEST_F(SkinCatalogueTest, LookupIsExact) {
    addSkin("Wood.bmp");
    addSkin("Sea.BMP");
    ScanSkins({skins()});
    const int wood = FindSkin("Wood.bmp");
    // Only the lower bound is checked, since either file may come first in the catalogue.
    ASSERT_GE(wood, 1);
    EXPECT_EQ(SkinNames[std::size_t(wood)], "Wood.bmp");
    for (const char* name :
         {"wood.bmp", "Wood.BMP", "Wood", "1", "", " Wood.bmp", "Skins/Wood.bmp"})
        EXPECT_EQ(FindSkin(name), 0) << name;
}

TEST_F(SkinCatalogueTest, PassesOverHiddenFilesFoldersAndOtherKinds) {
    addSkin("Shown.bmp");
    addSkin(".Hidden.bmp");
    addSkin(".bmp");
    // No line of the settings file could hold these names.
    addSkin("Line\nFeed.bmp");
    addSkin("Carriage\rReturn.bmp");
    addSkin("\r\n.bmp");
    ASSERT_EQ(mkdir((skins() + "Folder.bmp").c_str(), 0755), 0);
    // A pipe has a fitting name but is no regular file; opening one for reading could block until
    // something writes to it.
    ASSERT_EQ(mkfifo((skins() + "Pipe.bmp").c_str(), 0644), 0);
    addSkin("target");
    // A link is judged by its own name and its target's kind: Link.bmp is listed although "target"
    // has no extension, while links to a folder or to nothing are passed over.
    ASSERT_EQ(symlink("target", (skins() + "Link.bmp").c_str()), 0);
    ASSERT_EQ(symlink("gone", (skins() + "Dangling.bmp").c_str()), 0);
    ASSERT_EQ(symlink("Folder.bmp", (skins() + "FolderLink.bmp").c_str()), 0);
    ScanSkins({skins()});
    EXPECT_EQ(listed(), (std::set<std::string>{"Shown.bmp", "Link.bmp"}));
}

TEST_F(SkinCatalogueTest, RescanForgetsFilesThatAreGone) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"})
        addSkin(name);
    ScanSkins({skins()});
    ASSERT_EQ(SkinCount, 5);
    // Two files from among the five go, so the second scan must rebuild the list and not merely
    // add to it.
    unlink((skins() + "b.bmp").c_str());
    unlink((skins() + "d.bmp").c_str());
    ScanSkins({skins()});
    EXPECT_EQ(SkinCount, 3);
    EXPECT_EQ(listed(), (std::set<std::string>{"a.bmp", "c.bmp", "e.bmp"}));
    EXPECT_EQ(FindSkin("b.bmp"), 0);
    EXPECT_EQ(FindSkin("d.bmp"), 0);
}

TEST_F(SkinCatalogueTest, MissingOrEmptyFolderGivesNoSkins) {
    addSkin("a.bmp");
    ScanSkins({skins()});
    ASSERT_EQ(SkinCount, 1);
    unlink((skins() + "a.bmp").c_str());
    ScanSkins({skins()});
    EXPECT_EQ(SkinCount, 0);
    EXPECT_EQ(FindSkin("a.bmp"), 0);
    // rmdir works on an empty folder only, so a.bmp had to be removed first. Scanning the missing
    // folder then gives an empty catalogue, not an error.
    rmdir(skins().c_str());
    ScanSkins({skins()});
    EXPECT_EQ(SkinCount, 0);
}

TEST_F(SkinCatalogueTest, NamesAreBytes) {
    const std::string name = "\xd7\xe0\xf1\xfb.bmp"; // not valid UTF-8
    addSkin(name);
    ScanSkins({skins()});
    ASSERT_EQ(SkinCount, 1);
    // The name must come back byte for byte; a conversion through Unicode could change it, and
    // neither the lookup nor the path would then match.
    EXPECT_EQ(SkinNames[1], name);
    EXPECT_EQ(FindSkin(name), 1);
}

TEST_F(SkinCatalogueTest, HoldsAtMostItsCapacity) {
    for (int i = 0; i < MaxSkins + 5; ++i)
        addSkin(NumberedSkin(i));
    ScanSkins({skins()});
    // Five files too many are dropped without an error. As entries start at 1, index MaxSkins is
    // itself in use.
    EXPECT_EQ(SkinCount, MaxSkins);
    EXPECT_EQ(listed().size(), std::size_t(MaxSkins));
}

// Folders are listed in order, sharing the capacity; on equal names the earlier one is listed.
TEST_F(SkinCatalogueTest, EarlierFolderWinsOnEqualNames) {
    const std::string second = folder.Path() + "More/";
    ASSERT_EQ(mkdir(second.c_str(), 0755), 0);
    addSkin("Wood.bmp");
    addSkin("Sea.bmp");
    folder.Write("More/Wood.bmp", "BM");
    ScanSkins({skins(), second});
    // Three files lie in the two folders, but Wood.bmp takes one entry only.
    EXPECT_EQ(SkinCount, 2);
    EXPECT_EQ(SkinPaths[std::size_t(FindSkin("Wood.bmp"))], skins() + "Wood.bmp");
    EXPECT_EQ(SkinPaths[std::size_t(FindSkin("Sea.bmp"))], skins() + "Sea.bmp");
    // With Wood.bmp and Sea.bmp the first folder now holds MaxSkins + 2 bitmaps, more than the
    // catalogue can take.
    for (int i = 0; i < MaxSkins; ++i)
        addSkin(NumberedSkin(i));
    // A full first folder leaves no room for the second.
    ScanSkins({skins(), second});
    EXPECT_EQ(SkinCount, MaxSkins);
    for (int k = 1; k <= SkinCount; ++k)
        EXPECT_TRUE(SkinPaths[std::size_t(k)].starts_with(skins())) << SkinPaths[std::size_t(k)];
}

// Sets the globals by hand, because a scan lists equal names just once. With "a.bmp" at 1 and 3
// the answer is 3, and "z.bmp" at 4 lies beyond SkinCount and must not be found.
TEST(FindSkin, LastEqualEntryWins) {
    SkinCount = 3;
    SkinNames[1] = "a.bmp";
    SkinNames[2] = "b.bmp";
    SkinNames[3] = "a.bmp";
    SkinNames[4] = "z.bmp"; // left over from a larger scan
    EXPECT_EQ(FindSkin("a.bmp"), 3);
    EXPECT_EQ(FindSkin("b.bmp"), 2);
    EXPECT_EQ(FindSkin("z.bmp"), 0);
    SkinCount = 0;
    EXPECT_EQ(FindSkin("a.bmp"), 0);
}

} // namespace
