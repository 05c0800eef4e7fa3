/*
 * Builds a throwaway installation and home folder on disk, points the environment at them and
 * checks where the program then keeps its settings and looks for skins. ChooseFileLayout decides
 * between a portable and an installed layout from what it finds around the executable's folder,
 * and Folders() gives the resulting paths to the settings, lock and skin functions under test. The
 * environment has to be set before ChooseFileLayout is called. The skin tests read their results
 * from the catalogue's global arrays, which ScanSkins fills.
 */
#include "app/FileLayout.h"
#include "app/Clocks.h"
#include "app/RunningClock.h"
#include "app/SettingsFile.h"
#include "app/SkinCatalogue.h"
#include "platform/core/Exceptions.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/StoredSettingsTarget.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

// Sets environment variables for one scope (nullopt: unset) and puts the old values back.
class EnvironmentScope {
public:
    // Names must not repeat within one list: a second entry would save the value that the first
    // had just set, and the destructor would restore that one.
    EnvironmentScope(
        std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            // The value is copied into a string because the pointer from getenv may be invalidated
            // by the setenv call that follows. A variable that was unset is remembered as nullopt,
            // which is different from one that was empty.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~EnvironmentScope() {
        for (const auto& [name, value] : saved_)
            set(name.c_str(), value);
    }
    // A copy would restore the old values a second time, possibly in the middle of another scope.
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    // The last argument of setenv makes it replace a value that is already there.
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// A prefix with the program installed in bin/ and its skins in share/velmora/Skins/, and a
// home folder; the layout goes back to portable afterwards.
class InstalledTree : public ::testing::Test {
protected:
    // Parents come before their children in the list, since mkdir makes one level at a time.
    void SetUp() override {
        for (const char* dir : {"prefix", "prefix/bin", "prefix/share", "prefix/share/velmora",
                                "prefix/share/velmora/Skins", "home"})
            ASSERT_EQ(mkdir((root.Path() + dir).c_str(), 0755), 0) << dir;
    }

    // Paths of folders that get a file name appended end in a slash; home() has none, so its users
    // add their own.
    std::string bin() const { return root.Path() + "prefix/bin/"; }
    std::string home() const { return root.Path() + "home"; }
    std::string installedSkins() const { return root.Path() + "prefix/share/velmora/Skins/"; }

    TempFolder root;
    RunningClock running;
};

using FileLayoutChoice = InstalledTree;

// A Skins folder beside the executable wins over the shared one. Without it, the shared folder
// makes the layout installed, and with neither of them the layout stays portable. A plain file
// named Skins does not count as a folder.
TEST_F(FileLayoutChoice, SkinsBesideTheExecutableKeepEverythingThere) {
    const EnvironmentScope env{{"HOME", home()}, {"XDG_CONFIG_HOME", std::nullopt}};
    const struct {
        const char* beside; // what is called Skins beside the executable
        bool shared;        // whether share/velmora/Skins is there
        TFileLayout layout;
    } cases[] = {
        {"folder", true, TFileLayout::flPortable}, {"folder", false, TFileLayout::flPortable},
        {"none", false, TFileLayout::flPortable},  {"none", true, TFileLayout::flInstalled},
        {"file", true, TFileLayout::flInstalled},
    };
    for (const auto& c : cases) {
        const std::string beside = bin() + "Skins";
        // The cases share one tree, so what the previous case put beside the executable has to go
        // first.
        std::filesystem::remove_all(beside);
        if (std::string(c.beside) == "folder")
            mkdir(beside.c_str(), 0755);
        else if (std::string(c.beside) == "file")
            root.Write("prefix/bin/Skins", "");
        // The results are not checked because the folder may already be in the wanted state: SetUp
        // made it for the first case, and the third case finds it removed by the second. rmdir
        // succeeds only while the folder is empty, so this test puts no skins there.
        if (c.shared)
            mkdir(installedSkins().c_str(), 0755);
        else
            rmdir(installedSkins().c_str());

        running.ChooseFileLayout(bin());
        const std::string what = std::string(c.beside) + (c.shared ? " + shared" : "");
        EXPECT_EQ(running.FileLayout(), c.layout) << what;
        if (c.layout == TFileLayout::flPortable) {
            EXPECT_EQ(running.Folders().SettingsFolder, bin()) << what;
            EXPECT_EQ(SettingsFilePath(running.Folders()), bin() + "clock.ini") << what;
            EXPECT_EQ(running.Folders().SkinFolders, std::vector<std::string>{bin() + "Skins/"})
                << what;
        } else {
            // With XDG_CONFIG_HOME unset the settings go below .config in the home folder. The
            // user's skin folder comes before the installed one in the list, and that order
            // decides which skin wins on an equal name.
            EXPECT_EQ(running.Folders().SettingsFolder, home() + "/.config/velmora/") << what;
            EXPECT_EQ(running.Folders().SkinFolders,
                      (std::vector<std::string>{home() + "/.local/share/velmora/Skins/",
                                                installedSkins()}))
                << what;
        }
    }
}

TEST_F(FileLayoutChoice, InstalledFoldersFollowTheXdgRules) {
    const struct {
        std::optional<std::string> config, data;
        std::string settings, userSkins;
    } cases[] = {
        {"/cfg", "/dat", "/cfg/velmora/", "/dat/velmora/Skins/"},
        {std::nullopt, std::nullopt, home() + "/.config/velmora/",
         home() + "/.local/share/velmora/Skins/"},
        // Relative and empty values are ignored.
        {"cfg", "", home() + "/.config/velmora/", home() + "/.local/share/velmora/Skins/"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that each case's variables are put back before the next case
        // sets its own.
        const EnvironmentScope env{
            {"HOME", home()}, {"XDG_CONFIG_HOME", c.config}, {"XDG_DATA_HOME", c.data}};
        running.ChooseFileLayout(bin());
        ASSERT_EQ(running.FileLayout(), TFileLayout::flInstalled);
        const SettingsFolders folders = running.Folders();
        EXPECT_EQ(folders.SettingsFolder, c.settings);
        EXPECT_EQ(folders.SkinFolders, (std::vector<std::string>{c.userSkins, installedSkins()}));
    }
    // The autostart entry shares the configuration folder's rules.
    const EnvironmentScope env{{"HOME", home()}, {"XDG_CONFIG_HOME", "/cfg"}};
    // The base folder comes back without a trailing slash and without the program's own subfolder.
    EXPECT_EQ(XdgBaseFolder("XDG_CONFIG_HOME", ".config"), "/cfg");
}

// The two folders are made with different permissions, which the umask of 027 makes visible: a
// mode of 0777 becomes 0777 & ~027 = 0750, while 0700 passes through unchanged.
TEST_F(FileLayoutChoice, TheFirstWriteCreatesTheSettingsFolders) {
    const EnvironmentScope env{{"HOME", home()}, {"XDG_CONFIG_HOME", std::nullopt}};
    const mode_t umaskBefore = umask(027);
    running.ChooseFileLayout(bin());
    WriteDefaultSettings(running.Folders());
    // Put back before the first assertion, since a failing ASSERT returns from the test and would
    // leave the changed umask to the tests after it.
    umask(umaskBefore);

    struct stat base {
    }, own{};
    ASSERT_EQ(stat((home() + "/.config").c_str(), &base), 0);
    ASSERT_EQ(stat((home() + "/.config/velmora").c_str(), &own), 0);
    // The base folder is private to the user, as the XDG rules ask, whereas the program's own
    // folder follows the umask. The mask 07777 drops the file type bits from st_mode.
    EXPECT_EQ(base.st_mode & 07777, 0700u);
    EXPECT_EQ(own.st_mode & 07777, 0750u);
    EXPECT_EQ(root.Read("home/.config/velmora/clock.ini").substr(0, 5), "100\r\n");
    // An installed program must write nothing beside its executable.
    EXPECT_TRUE(std::filesystem::is_empty(bin()));
}

TEST_F(FileLayoutChoice, AConfigurationFolderThatCannotBeMadeIsTheWritesError) {
    // A file where the folder should be: the base folder rules leave the user to mend it.
    root.Write("home/.config", "");
    const EnvironmentScope env{{"HOME", home()}, {"XDG_CONFIG_HOME", std::nullopt}};
    running.ChooseFileLayout(bin());
    try {
        WriteDefaultSettings(running.Folders());
        FAIL() << "the write succeeded";
    } catch (const EInOutError& error) {
        // ENOTDIR is the system's answer to making a folder below something that is a file, so the
        // original cause reaches the caller.
        EXPECT_EQ(error.ErrorCode, ENOTDIR);
    }
}

// The home folder is the user's, not the program's: one that is missing is never made (not even
// by root, whom no permission stops), and a relative one never puts the settings under the
// folder the program started in. Every settings operation then names the folder.
TEST_F(FileLayoutChoice, AMissingOrRelativeHomeIsReportedAndNothingIsMade) {
    // Neither ghost nor ghost/home exists, so a recursive creation would show up as a new ghost
    // folder.
    const std::string ghost = root.Path() + "ghost/home";
    const std::string working = std::filesystem::current_path();
    // A relative home would resolve against the working folder. Moving that to the temporary root
    // lets the checks below see anything made there.
    std::filesystem::current_path(root.Path());
    const struct {
        std::optional<std::string> home, config;
        // The folder that the error must name. In the third case that is the parent of the
        // configuration folder, because the configuration folder itself may be created but its
        // parent may not.
        std::string missing;
    } cases[] = {
        {ghost, std::nullopt, ghost},
        {"relative/home", std::nullopt, "relative/home"},
        {home(), root.Path() + "ghost/config", root.Path() + "ghost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        const EnvironmentScope env{{"HOME", c.home}, {"XDG_CONFIG_HOME", c.config}};
        running.ChooseFileLayout(bin());
        ASSERT_EQ(running.FileLayout(), TFileLayout::flInstalled);
        const SettingsFolders folders = running.Folders();
        const std::string message = "Cannot find folder " + c.missing;
        StoredSettingsTarget target;
        // Loading, saving and writing the defaults each have to fail with the same message; none
        // may fall back to another folder or carry on.
        for (const auto& step : std::vector<std::function<void()>>{
                 [&] { LoadSettingsInto(target, folders); },
                 [&] { SaveSettingsFrom(target, folders); },
                 [&] { WriteDefaultSettings(folders); },
             }) {
            try {
                step();
                // Unlike FAIL, this does not return, so the remaining operations and cases still
                // run.
                ADD_FAILURE() << "a settings operation went on";
            } catch (const EInOutError& error) {
                EXPECT_EQ(error.Message(), message);
            }
        }
        // The lock needs the settings folder as well, so a claim reports that it is unavailable
        // and makes nothing.
        TClockLock lock;
        EXPECT_EQ(lock.Claim(folders), TClockLock::TClaim::clUnavailable);
        EXPECT_FALSE(std::filesystem::exists(root.Path() + "ghost"));
        EXPECT_FALSE(std::filesystem::exists(root.Path() + "relative"));
        EXPECT_TRUE(std::filesystem::is_empty(home()));
        // Nor are skins looked for in the working folder.
        for (const std::string& skins : folders.SkinFolders)
            EXPECT_TRUE(skins.starts_with('/')) << skins;
    }
    // The working folder belongs to the whole process, so it is put back for the rest of this test
    // and for later ones.
    std::filesystem::current_path(working);

    // A configuration folder of the XDG variable's own is made, as the XDG rules ask.
    const EnvironmentScope env{{"HOME", home()}, {"XDG_CONFIG_HOME", home() + "/cfg"}};
    running.ChooseFileLayout(bin());
    WriteDefaultSettings(running.Folders());
    EXPECT_EQ(root.Read("home/cfg/velmora/clock.ini").substr(0, 5), "100\r\n");
}

using InstalledSkinCatalogue = InstalledTree;

// Names are compared with their letter case: Classic.bmp is in both folders and is listed once,
// from the user's, while ring.bmp and Ring.bmp are two skins. The extension matches in any case,
// as Roman.BMP shows. Hidden files, other extensions and folders are left out, which gives 3 user
// skins and 2 installed ones.
TEST_F(InstalledSkinCatalogue, ListsTheUnionAndTheUsersSkinWinsOnAnEqualName) {
    const EnvironmentScope env{{"HOME", home()}, {"XDG_DATA_HOME", std::nullopt}};
    const std::string user = home() + "/.local/share/velmora/Skins/";
    std::filesystem::create_directories(user);
    for (const char* name : {"Classic.bmp", "Ring.bmp", "Roman.BMP", ".hidden.bmp", "a.txt"})
        root.Write("prefix/share/velmora/Skins/" + std::string(name), "BM");
    for (const char* name : {"Classic.bmp", "ring.bmp", "Mine.bmp", ".Mine.bmp", "b.png"})
        root.Write("home/.local/share/velmora/Skins/" + std::string(name), "BM");
    // A folder with a skin's extension must not be taken for a skin.
    mkdir((user + "Folder.bmp").c_str(), 0755);
    running.ChooseFileLayout(bin());

    ScanSkins(running.Folders().SkinFolders);
    std::map<std::string, std::string> listed;
    // Catalogue entries are numbered from 1 to SkinCount inclusive.
    for (int k = 1; k <= SkinCount; ++k)
        listed[SkinNames[std::size_t(k)]] = SkinPaths[std::size_t(k)];
    EXPECT_EQ(SkinCount, 5);
    EXPECT_EQ(listed, (std::map<std::string, std::string>{
                          {"Classic.bmp", user + "Classic.bmp"},
                          {"Mine.bmp", user + "Mine.bmp"},
                          {"ring.bmp", user + "ring.bmp"},
                          {"Ring.bmp", installedSkins() + "Ring.bmp"},
                          {"Roman.BMP", installedSkins() + "Roman.BMP"},
                      }));
    EXPECT_EQ(SkinPaths[std::size_t(FindSkin("Classic.bmp"))], user + "Classic.bmp");
}

TEST_F(InstalledSkinCatalogue, AUserSkinFolderThatIsAFileOrMissingLeavesTheInstalledOnes) {
    const EnvironmentScope env{{"HOME", home()}, {"XDG_DATA_HOME", root.Path() + "data"}};
    root.Write("prefix/share/velmora/Skins/Classic.bmp", "BM");
    running.ChooseFileLayout(bin());
    // The second step turns the missing user folder into a file of the same name. Each scan
    // replaces the previous result, so the count stays at 1.
    for (const char* step : {"missing", "file"}) {
        if (std::string(step) == "file") {
            mkdir((root.Path() + "data").c_str(), 0755);
            mkdir((root.Path() + "data/velmora").c_str(), 0755);
            root.Write("data/velmora/Skins", "BM");
        }
        ScanSkins(running.Folders().SkinFolders);
        ASSERT_EQ(SkinCount, 1) << step;
        EXPECT_EQ(SkinPaths[1], installedSkins() + "Classic.bmp") << step;
    }
}

// The 1400 files exceed the limit. Installed names start with i and the user's with u, so a cut
// made in alphabetical order would keep the installed skins first and lose some of the user's; all
// 700 of those must survive.
TEST_F(InstalledSkinCatalogue, TheLimitHoldsOverTheUnionAndKeepsTheUsersSkins) {
    const EnvironmentScope env{{"HOME", home()}, {"XDG_DATA_HOME", std::nullopt}};
    std::filesystem::create_directories(home() + "/.local/share/velmora/Skins");
    for (int i = 0; i < 700; ++i) {
        root.Write("prefix/share/velmora/Skins/i" + std::to_string(i) + ".bmp", "BM");
        root.Write("home/.local/share/velmora/Skins/u" + std::to_string(i) + ".bmp", "BM");
    }
    running.ChooseFileLayout(bin());
    ScanSkins(running.Folders().SkinFolders);
    EXPECT_EQ(SkinCount, MaxSkins);
    int users = 0;
    for (int k = 1; k <= SkinCount; ++k)
        users += SkinNames[std::size_t(k)][0] == 'u';
    EXPECT_EQ(users, 700);
}

} // namespace
