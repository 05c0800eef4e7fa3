/*
 * The dialog's two autostart buttons are pressed, and the desktop entry they write or remove is
 * checked in a temporary configuration folder. The entry is decoded by a small reader here in the
 * order a desktop does it: keyValue finds the line, unescapeString undoes the key file's escapes,
 * and execArguments splits the command. The result must be the exact path that went in. Failures
 * have to reach the user as one message and leave what was on disk alone.
 */
#include "app/AutoRun.h"
#include "app/Clocks.h"
#include "app/Unit2.h"
#include "tests/support/DialogFixtures.h"
#include "tests/support/FileFixtures.h"

#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The desktop entry rules, read independently of the code that writes the entry: the group
// and key, the string escapes of the key file, then the Exec argument quoting and "%%".
std::optional<std::string> keyValue(const std::string& text, const std::string& key) {
    // Keys count only inside [Desktop Entry]; a group header with another name switches this off
    // again.
    bool inGroup = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The last line may lack a newline. Moving past its end then finishes the loop.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line[0] == '[')
            inGroup = line == "[Desktop Entry]";
        else if (inGroup && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return std::nullopt;
}

// Undoes the first layer of escaping. An unknown escape or a lone backslash at the end gives
// nullopt, so a badly written entry fails the test instead of being read leniently.
std::optional<std::string> unescapeString(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Splits a command into arguments and gives nullopt for anything a desktop could read differently.
// It expects text that has already been through unescapeString.
std::optional<std::vector<std::string>> execArguments(const std::string& exec) {
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    // Tells an empty quoted argument from no argument at all, which current alone cannot do.
    bool started = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        // Checked before the quote state, because a percent sign is special inside quotes too:
        // 100%% is read as 100%.
        if (c == '%') {
            if (i + 1 == exec.size() || exec[i + 1] != '%')
                return std::nullopt; // a field code: none may appear here
            current += '%';
            started = true;
            ++i;
        } else if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                // Only a double quote, backtick, dollar sign or backslash may follow a backslash
                // inside quotes.
                if (i + 1 == exec.size() ||
                    std::string_view("\"`$\\").find(exec[i + 1]) == std::string_view::npos)
                    return std::nullopt;
                current += exec[++i];
            } else if (c == '`' || c == '$') {
                return std::nullopt; // must be escaped inside quotes
            } else {
                current += c;
            }
        } else if (c == '"') {
            quoted = true;
            started = true;
        } else if (c == ' ') {
            // A space ends an argument only if one has begun, so a run of spaces adds no empty
            // ones.
            if (started)
                arguments.push_back(current);
            current.clear();
            started = false;
        } else {
            return std::nullopt; // the entry always quotes its one argument
        }
    }
    // A quote left open makes the whole command invalid.
    if (quoted)
        return std::nullopt;
    if (started)
        arguments.push_back(current);
    return arguments;
}

class AutoRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is read from executable at the time of the call, so a test can move the program
        // just by assigning to it.
        services.SetExecutablePath([this] { return executable; });
    }

    std::string entryPath() const { return config.Path() + "autostart/Velmora.desktop"; }
    std::string entry() const { return config.Read("autostart/Velmora.desktop"); }
    bool entryExists() const {
        struct stat info {};
        // lstat does not follow links, so even a dangling link in the entry's place counts as
        // existing.
        return ::lstat(entryPath().c_str(), &info) == 0;
    }
    std::optional<std::vector<std::string>> parsedArguments() const {
        const auto exec = keyValue(entry(), "Exec");
        if (!exec)
            return std::nullopt;
        // The order matters, as the layers are undone from the outside in. A backslash in the path
        // stands as four in the file: this step leaves two, and execArguments leaves one.
        const auto unescaped = unescapeString(*exec);
        if (!unescaped)
            return std::nullopt;
        return execArguments(*unescaped);
    }
    void pressOn() { form.SpeedButton4->click(); }
    void pressOff() { form.SpeedButton5->click(); }

    TempFolder config;
    // Declared after config, whose path it needs. It sends the entries to the temporary folder, so
    // the user's own autostart folder is not touched.
    EnvironmentScope configHome{"XDG_CONFIG_HOME", config.Path().c_str()};
    TestServices services;
    RunningClock running;
    TForm2 form{running};
    std::string executable = "/opt/velmora/velmora";
};

TEST_F(AutoRunTest, EntryStartsExactlyTheExecutable) {
    // Each path holds characters that some layer treats as special: spaces, quotes, dollar signs,
    // backticks, backslashes and percent signs. They must all come back unchanged, so %f stays
    // text and is not taken as a field code.
    const std::vector<std::string> paths = {
        "/opt/velmora/velmora",
        "/home/user/My Programs/Velmora Clock/velmora",
        "/home/user/say \"hi\"/velmora",
        "/home/user/$HOME/velmora",
        "/home/user/`reboot`/velmora",
        "/home/user/back\\slash/\\n/velmora",
        "/home/user/100%/%f %u %%/velmora",
        "/home/user/it's; a=b #c/velmora",
        "/home/user/Часы/velmora",
        "/home/user/a \"b\" $c `d` \\e %f/velmora",
    };
    for (const std::string& path : paths) {
        executable = path;
        pressOn();
        ASSERT_TRUE(entryExists()) << path;
        EXPECT_EQ(keyValue(entry(), "Type"), "Application");
        EXPECT_EQ(keyValue(entry(), "Name"), "Velmora");
        EXPECT_EQ(parsedArguments(), std::vector<std::string>{path}) << entry();
        // Session managers skip the entry once that file is gone.
        const auto tryExec = keyValue(entry(), "TryExec");
        ASSERT_TRUE(tryExec) << entry();
        // TryExec is a plain string and not a command, so only the key file's escapes are undone
        // here. Quotes or doubled percent signs would become part of the file name.
        EXPECT_EQ(unescapeString(*tryExec), path) << entry();
    }
    EXPECT_TRUE(services.Texts.empty());
    // No temporary file is left beside the entry.
    std::set<std::string> names;
    // The earlier presses rewrote one entry many times, so a leftover from any of them would show
    // up as a second name.
    for (const auto& file : std::filesystem::directory_iterator(config.Path() + "autostart"))
        names.insert(file.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"Velmora.desktop"});
}

TEST_F(AutoRunTest, PressingTwiceWritesTheSameEntryAndAMovedProgramReplacesIt) {
    pressOn();
    const std::string first = entry();
    pressOn();
    // Compared as whole text, so a repeated or appended line would be noticed.
    EXPECT_EQ(entry(), first);

    executable = "/usr/local/bin/velmora";
    pressOn();
    EXPECT_EQ(parsedArguments(), std::vector<std::string>{"/usr/local/bin/velmora"});
    EXPECT_TRUE(services.Texts.empty());
}

TEST_F(AutoRunTest, OffRemovesTheEntryAndASecondOffIsSilent) {
    pressOn();
    ASSERT_TRUE(entryExists());
    pressOff();
    EXPECT_FALSE(entryExists());
    // Removing an entry that is already gone counts as success and gives no message.
    pressOff();
    EXPECT_FALSE(entryExists());
    EXPECT_TRUE(services.Texts.empty());
}

TEST_F(AutoRunTest, PathsThatCannotBeQuotedFailAndLeaveTheEntryAlone) {
    pressOn();
    const std::string before = entry();
    // Control characters, bytes that are not UTF-8 and an empty path cannot be written as a valid
    // command, so no entry may be made from them.
    for (const std::string& path :
         {std::string("/home/user/new\nline/velmora"), std::string("/home/user/tab\tbed/velmora"),
          std::string("/home/user/escape\x1b/velmora"), std::string("/home/user/del\x7f/velmora"),
          // Entries are UTF-8 text; desktops skip one that is not.
          std::string("/home/user/\xd7\xe0\xf1\xfb/velmora"), std::string()}) {
        executable = path;
        // Cleared in each round, so that exactly one message per press is required.
        services.Texts.clear();
        pressOn();
        EXPECT_EQ(services.Texts, std::vector<std::string>{"Failed to set data for 'Velmora'"});
        // The entry from the earlier good press must survive, so the path has to be refused before
        // the file is replaced.
        EXPECT_EQ(entry(), before);
    }
}

TEST_F(AutoRunTest, AFailedWriteIsReported) {
    // A file where the autostart folder belongs cannot take the entry, even for root.
    config.Write("autostart", "not a folder");
    pressOn();
    EXPECT_EQ(services.Texts, std::vector<std::string>{"Failed to set data for 'Velmora'"});
    EXPECT_EQ(config.Read("autostart"), "not a folder");
}

// The home is the user's own: a missing one is not made (not even by root), nor is a relative
// one taken from the folder the program started in.
TEST_F(AutoRunTest, AMissingOrRelativeHomeIsReportedAndNothingIsMade) {
    const std::string ghost = config.Path() + "ghost";
    const std::string working = std::filesystem::current_path();
    // A relative home would be resolved from here, so a folder made by mistake would appear inside
    // config, where the check below looks for it.
    std::filesystem::current_path(config.Path());
    for (const std::string& home : {ghost + "/home", std::string("relative")}) {
        SCOPED_TRACE(home);
        // With no XDG_CONFIG_HOME the path falls back to HOME, which is the variable under test.
        EnvironmentScope noConfig{"XDG_CONFIG_HOME", nullptr};
        EnvironmentScope homeScope{"HOME", home.c_str()};
        services.Texts.clear();
        pressOn();
        EXPECT_EQ(services.Texts, std::vector<std::string>{"Failed to set data for 'Velmora'"});
        EXPECT_FALSE(std::filesystem::exists(ghost));
        EXPECT_FALSE(std::filesystem::exists(config.Path() + "relative"));
    }
    std::filesystem::current_path(working);
}

TEST_F(AutoRunTest, AnEntryThatCannotBeRemovedIsReported) {
    ASSERT_EQ(::mkdir((config.Path() + "autostart").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(entryPath().c_str(), 0755), 0);
    // A folder with a file in it stands where the entry belongs. Removing it as a single file or
    // an empty folder fails, even for root.
    config.Write("autostart/Velmora.desktop/keep", "x");
    pressOff();
    EXPECT_EQ(services.Texts, std::vector<std::string>{"Failed to delete data for 'Velmora'"});
}

// Each clock has its own entry, which starts that clock; the default clock's stays as it is.
TEST_F(AutoRunTest, ANamedClockHasAnEntryOfItsOwnThatStartsIt) {
    pressOn();
    const std::string defaultEntry = entry();
    // Gives the running clock a name for one block and clears it at the end, also when an ASSERT
    // leaves early. It does not restore an earlier name, so these scopes must not be nested. It
    // holds a reference, so the string has to outlive it.
    struct NameScope {
        NameScope(std::string& clockName, std::string name) : clockName_(clockName) {
            clockName_ = std::move(name);
        }
        ~NameScope() { clockName_.clear(); }
        std::string& clockName_;
    };
    executable = "/home/user/My Programs/velmora";
    // The names cover a space, a hyphen with an underscore, and Cyrillic letters; all go into the
    // file name unchanged.
    for (const std::string name : {"Tokyo", "Clock 2", "work-NY_2", "Токио"}) {
        SCOPED_TRACE(name);
        const NameScope scope(running.Name, name);
        const std::string file = "autostart/Velmora-" + name + ".desktop";
        EXPECT_TRUE(AutoRunEntryPath(running.Name).ends_with("/" + file));
        pressOn();
        const std::string text = config.Read(file);
        EXPECT_EQ(keyValue(text, "Name"), "Velmora — " + name);
        const auto exec = keyValue(text, "Exec");
        ASSERT_TRUE(exec);
        const auto unescaped = unescapeString(*exec);
        ASSERT_TRUE(unescaped);
        // The name must arrive as one argument after --clock, so Clock 2 may not split at its
        // space.
        EXPECT_EQ(execArguments(*unescaped),
                  (std::vector<std::string>{executable, "--clock", name}));
        EXPECT_EQ(unescapeString(keyValue(text, "TryExec").value_or("")), executable);
        pressOff();
        EXPECT_FALSE(std::filesystem::exists(config.Path() + file));
    }
    EXPECT_TRUE(services.Texts.empty());
    // Adding and removing the named entries must not have touched the default clock's.
    EXPECT_EQ(entry(), defaultEntry);

    const NameScope scope(running.Name, "Tokyo");
    executable = "/home/user/new\nline/velmora";
    pressOn();
    // The message names the entry and not just the program, so the user can tell which clock
    // failed.
    EXPECT_EQ(services.Texts, std::vector<std::string>{"Failed to set data for 'Velmora-Tokyo'"});
}

TEST_F(AutoRunTest, TheEntrySpeaksEveryLanguageOfTheLauncher) {
    for (const std::string name : {"", "Tokyo"}) {
        SCOPED_TRACE(name);
        // The empty name is the default clock, so both forms of the entry are covered. No scope is
        // needed, because each test gets a new RunningClock.
        running.Name = name;
        pressOn();
        const std::string file =
            name.empty() ? "autostart/Velmora.desktop" : "autostart/Velmora-" + name + ".desktop";
        const std::string text = config.Read(file);
        const std::string suffix = name.empty() ? "" : " — " + name;
        EXPECT_EQ(keyValue(text, "Comment"),
                  "An analog clock that floats on the desktop, with skins");
        const std::vector<std::pair<std::string, std::string>> comments = {
            {"ru", "Стрелочные часы поверх рабочего стола, со сменными циферблатами"},
            {"fr", "Une horloge à aiguilles qui flotte sur le bureau, avec des cadrans au choix"},
            {"ja", "文字盤を着せ替えられる、デスクトップに浮かぶアナログ時計"},
            {"zh_CN", "浮在桌面上的指针式时钟，可更换表盘"},
        };
        for (const auto& [language, comment] : comments) {
            EXPECT_EQ(keyValue(text, "Comment[" + language + "]"), comment) << text;
            EXPECT_EQ(keyValue(text, "Name[" + language + "]"), "Velmora" + suffix);
        }
        // For these languages a Comment line must exist, but its wording is not fixed here.
        for (const char* language : {"de", "es", "it", "pt_BR", "pl", "uk", "nl", "cs"})
            EXPECT_TRUE(keyValue(text, "Comment[" + std::string(language) + "]")) << language;
        // As desktops read it.
        const std::string check = "desktop-file-validate '" + config.Path() + file + "'";
        // The tool has to be installed: if the shell cannot find it, the result is not 0 and the
        // test fails. The single quotes around the path keep it one argument.
        EXPECT_EQ(std::system(check.c_str()), 0) << text;
    }
}

TEST(AutoRunEntryPathTest, FollowsTheBaseDirectoryRules) {
    EnvironmentScope home("HOME", "/home/someone");
    {
        EnvironmentScope configHome("XDG_CONFIG_HOME", "/srv/config");
        EXPECT_EQ(AutoRunEntryPath(""), "/srv/config/autostart/Velmora.desktop");
    }
    // The cast gives the list a single element type, which a bare nullptr next to strings would
    // not. Unset, empty and relative values are all passed over in favour of .config under HOME.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        EnvironmentScope configHome("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(AutoRunEntryPath(""), "/home/someone/.config/autostart/Velmora.desktop");
    }
}

} // namespace
