/*
 * Checks how the clock's settings are loaded, applied and saved, using real files in a temporary
 * folder. A recording target stores each value it is given and, for the ten main settings and the
 * window fit, appends to a log, so a test can see the order of a load and how far it got before an
 * error. The fixture's load helper turns an exception into its message, and tests compare that,
 * the target's fields and the bytes left in clock.ini. Later tests swap in file systems that
 * count, refuse or fail calls, to check that handles are closed and that a failed save leaves the
 * old file. Zone names are also tested directly, without a settings file.
 */
#include "app/SettingsFile.h"
#include "app/SkinCatalogue.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "platform/core/TextForms.h"
#include "platform/toolkit/Graphics.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/StoredSettingsTarget.h"

#include "platform/core/SystemClock.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Logs every call of a load, loading the face for real.
class RecordingTarget final : public StoredSettingsTarget {
public:
    // The assignment inside the argument stores the value and passes it on to the log, so field
    // and log entry cannot differ.
    void SetLeft(int value) override { log("Left", left = value); }
    void SetTop(int value) override { log("Top", top = value); }
    void SetClockSize(int value) override { log("Size", size = value); }
    // Colours are logged as signed ints: clRed gives "Hour 255", and 0xFFFFFFFF would give "Hour
    // -1".
    void SetHourHandColor(TColor value) override { log("Hour", int(hour = value)); }
    void SetMinuteHandColor(TColor value) override { log("Minute", int(minute = value)); }
    void SetSecondHandColor(TColor value) override { log("Second", int(second = value)); }
    // The bool becomes an int in the log, so true reads "Show 1" although the file writes it as
    // -1.
    void SetShowSecondHand(bool value) override { log("Show", showSecond = value); }
    void SetClockLocked(bool value) override { log("Locked", locked = value); }
    void SetStayOnTop(bool value) override { log("OnTop", onTop = value); }
    // Name and log entry are set before the picture is loaded, so both remain when LoadFromFile
    // throws. Tests of failing skins count on that extra entry.
    void SetCurrentSkin(const std::string& name, const std::string& path) override {
        skin = name;
        calls.push_back("Face " + path);
        face.LoadFromFile(path);
    }
    void FitWindow() override { calls.push_back("Fit"); }

    TBitmap face;
    // Holds one entry per overridden call, in call order. The zone has no logging override here,
    // so tests read it from the zone field instead.
    std::vector<std::string> calls;

private:
    void log(const char* what, int value) {
        calls.push_back(std::string(what) + " " + std::to_string(value));
    }
};

// The ten lines in file order: left, top, size, the hour, minute and second hand colours, show
// second hand, locked, stay on top, skin. True is written as -1 and false as 0.
const std::string defaultFile = CrlfLines(
    {"100", "100", "225", "clBlack", "clBlack", "clRed", "-1", "-1", "0", DefaultSkinName});

class SettingsFileTest : public ::testing::Test {
protected:
    // The Skins folder must exist before addSkin can write into it. No clock.ini is made, so a
    // test that writes none starts as on a first run.
    void SetUp() override {
        ASSERT_EQ(mkdir((folder.Path() + "Skins").c_str(), 0755), 0);
        addSkin(DefaultSkinName);
        addSkin("Sea.BMP");
    }
    // The picture is 2 by 2 pixels, which is why tests take a face width of 2 as proof that a skin
    // was really loaded.
    void addSkin(const std::string& name) {
        folder.Write("Skins/" + name, SolidBmp(2, 2, 0xFF336699));
    }
    std::string skinPath(const std::string& name) { return folder.Path() + "Skins/" + name; }
    std::string file() { return folder.Read("clock.ini"); }

    // Loads and gives the error's message, or "" for none.
    std::string load(RecordingTarget& target) {
        try {
            LoadSettingsInto(target, folders);
            return "";
        } catch (const Exception& error) {
            return error.Message();
        }
    }

    TestServices services;
    TempFolder folder;
    // Must stay declared after folder: members are initialised in declaration order, and this
    // initialiser reads folder.Path().
    SettingsFolders folders{folder.Path(), {folder.Path() + "Skins/"}};
};

TEST_F(SettingsFileTest, FirstStartWritesAndAppliesTheDefaults) {
    RecordingTarget target;
    EXPECT_EQ(load(target), "");
    EXPECT_EQ(file(), defaultFile);
    // The calls follow the line order of the file, and the window is fitted last, once size and
    // face are known. "Second 255" is clRed, whose red is in the lowest byte, and the flags -1,
    // -1, 0 arrive as 1, 1, 0.
    const std::vector<std::string> expected = {
        "Left 100",   "Top 100", "Size 225", "Hour 0",  "Minute 0",
        "Second 255", "Show 1",  "Locked 1", "OnTop 0", "Face " + skinPath(DefaultSkinName),
        "Fit"};
    EXPECT_EQ(target.calls, expected);
    EXPECT_TRUE(target.locked);
    EXPECT_FALSE(target.onTop);
    EXPECT_EQ(target.skin, DefaultSkinName);
    EXPECT_EQ(target.face.Width(), 2);
}

TEST_F(SettingsFileTest, SaveAndLoadRoundTripToTheSameBytes) {
    // The skin name must pass through load and save as raw bytes; any conversion to or from UTF-8
    // would change it and the file would not be found.
    const std::string name = "\xcc\xee\xf0\xe5.bmp"; // not valid UTF-8
    addSkin(name);
    RecordingTarget source;
    // The values differ from the defaults and cover the edge forms: a negative position, a colour
    // without a name (0x336699, saved as eight hex digits), a named system colour and a colour
    // with all bits set.
    source.left = -40;
    source.top = 2000;
    source.size = 50;
    source.hour = 0x336699;
    source.minute = clBtnFace;
    source.second = 0xFFFFFFFF;
    source.showSecond = false;
    source.locked = false;
    source.onTop = true;
    source.skin = name;
    SaveSettingsFrom(source, folders);
    const std::string saved = file();
    EXPECT_EQ(saved, CrlfLines({"-40", "2000", "50", "$00336699", "clBtnFace", "$FFFFFFFF", "0",
                                "0", "-1", name}));

    RecordingTarget loaded;
    // Starts as the opposite of the saved value, so the later check for false passes only if the
    // load really set it.
    loaded.locked = true;
    EXPECT_EQ(load(loaded), "");
    EXPECT_EQ(loaded.left, -40);
    EXPECT_EQ(loaded.top, 2000);
    EXPECT_EQ(loaded.size, 50);
    EXPECT_EQ(loaded.hour, 0x336699u);
    EXPECT_EQ(loaded.minute, clBtnFace);
    EXPECT_EQ(loaded.second, 0xFFFFFFFFu);
    EXPECT_FALSE(loaded.showSecond);
    EXPECT_FALSE(loaded.locked);
    EXPECT_TRUE(loaded.onTop);
    EXPECT_EQ(loaded.skin, name);
    // The last call is "Fit", so the face call is the one before it.
    EXPECT_EQ(loaded.calls.at(loaded.calls.size() - 2), "Face " + skinPath(name));
    // Saving what was just loaded must give the same bytes, or the file would drift with each
    // start and exit.
    SaveSettingsFrom(loaded, folders);
    EXPECT_EQ(file(), saved);
}

TEST_F(SettingsFileTest, OtherTextFormsAreSavedInTheWrittenForm) {
    // Each case pairs accepted spellings with the one form they are saved in. A leading space, a
    // plus sign and the prefixes $, 0x and x are read: 0x12C is 300 and x10 is 16. $FFFFFFFF wraps
    // to -1 as a position. 3368601 is 0x336699 in decimal, so three spellings end as $00336699.
    // Colour names match in any case and are saved in their standard case, and a flag of 1 or 2 is
    // saved as -1.
    const struct {
        std::vector<std::string> lines;
        std::string saved;
    } cases[] = {
        {{" 150", "$FFFFFFFF", "0x12C", "$00336699", "0x336699", "3368601", "True", "1", "2",
          "Sea.BMP"},
         CrlfLines({"150", "-1", "300", "$00336699", "$00336699", "$00336699", "-1", "-1", "-1",
                    "Sea.BMP"})},
        {{"+7", "-0", "x10", "cLrEd", "CLBLACK", "clfuchsia", "FALSE", "0", "false", "Sea.BMP"},
         CrlfLines({"7", "0", "16", "clRed", "clBlack", "clFuchsia", "0", "0", "0", "Sea.BMP"})},
    };
    for (const auto& c : cases) {
        folder.Write("clock.ini", CrlfLines(c.lines));
        RecordingTarget target;
        ASSERT_EQ(load(target), "");
        SaveSettingsFrom(target, folders);
        EXPECT_EQ(file(), c.saved);
    }
}

TEST_F(SettingsFileTest, LineFeedOnlyFileLoadsAndIsSavedWithCrLf) {
    std::string text = defaultFile;
    // Removes the CR of one CRLF pair per round and searches again from the start, until no pair
    // is left and the lines end in LF alone.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
    folder.Write("clock.ini", text);
    RecordingTarget target;
    EXPECT_EQ(load(target), "");
    EXPECT_EQ(target.calls.back(), "Fit");
    SaveSettingsFrom(target, folders);
    EXPECT_EQ(file(), defaultFile);
}

TEST_F(SettingsFileTest, SecondHandFlagForms) {
    const struct {
        const char* text;
        bool shown;
    } cases[] = {{"True", true}, {"true", true},   {"1", true},      {"-1", true},
                 {"2", true},    {"False", false}, {"FALSE", false}, {"0", false}};
    for (const auto& c : cases) {
        folder.Write("clock.ini", CrlfLines({"1", "2", "225", "clBlack", "clBlack", "clRed", c.text,
                                             "0", "0", "Sea.BMP"}));
        RecordingTarget target;
        // Starts as the opposite of the expected result, so a load that skipped the flag would
        // fail the check.
        target.showSecond = !c.shown;
        EXPECT_EQ(load(target), "") << c.text;
        EXPECT_EQ(target.showSecond, c.shown) << c.text;
    }
}

TEST_F(SettingsFileTest, AFailingLineStopsTheLoadThere) {
    const std::vector<std::string> good = {"150",    "160", "300", "clRed", "clLime",
                                           "clBlue", "0",   "-1",  "-1",    "Sea.BMP"};
    // Each row spoils one line of an otherwise good file. $1FFFFFFFF needs 33 bits and so does not
    // fit an integer. The NUL row splits its literal because \000 would be read as one octal
    // escape; its four bytes are 1, NUL, 0, 0, and the NUL is quoted as \x00. The skin "sea.bmp"
    // fails because only "Sea.BMP" exists and case counts.
    const struct {
        int line; // 1-based
        std::string text;
        std::string message;
        std::size_t applied; // calls made before the failure
    } cases[] = {
        {1, "150 ", "'150 ' is not a valid integer value", 0},
        {1, "", "'' is not a valid integer value", 0},
        {2, "1e3", "'1e3' is not a valid integer value", 1},
        {3, "$1FFFFFFFF", "'$1FFFFFFFF' is not a valid integer value", 2},
        // A clock of no pixels would be a window that never shows.
        {3, "0", "'0' is not a valid clock size", 2},
        {3, " -5", "' -5' is not a valid clock size", 2},
        {4, "red", "'red' is not a valid integer value", 3},
        // A huge line fails where it stands, quoted short.
        {5, std::string(100000, 'x'),
         "'" + std::string(64, 'x') + "\u2026' is not a valid integer value", 4},
        {6, "clRed ", "'clRed ' is not a valid integer value", 5},
        {7, "yes", "'yes' is not a valid boolean value", 6},
        {8, "on", "'on' is not a valid boolean value", 7},
        {9, "Truth", "'Truth' is not a valid boolean value", 8},
        {9,
         std::string("1\0"
                     "00",
                     4),
         "'1\\x0000' is not a valid boolean value", 8},
        {10, "sea.bmp", "Cannot open file ", 9},
        {10, "1", "Cannot open file ", 9},
        {10, "", "Cannot open file ", 9},
        {10, std::string(70000, 's') + ".bmp", "Cannot open file ", 9},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = good;
        lines[std::size_t(c.line - 1)] = c.text;
        folder.Write("clock.ini", CrlfLines(lines));
        RecordingTarget target;
        target.skin = "before";
        EXPECT_EQ(load(target), c.message) << "line " << c.line << " '" << c.text << "'";
        // Face calls are logged before the load is tried.
        const std::size_t logged = c.line == 10 ? c.applied + 1 : c.applied;
        ASSERT_EQ(target.calls.size(), logged) << "line " << c.line;
        EXPECT_EQ(target.locked, c.line > 8);
        EXPECT_EQ(target.onTop, c.line > 9);
        // A failing skin line has already set the name. An overlong one is cut to MaxLineLength,
        // so the 70000-byte name arrives shortened.
        EXPECT_EQ(target.skin,
                  c.line == 10 ? c.text.substr(0, platform::TextReader::MaxLineLength) : "before");
        EXPECT_TRUE(target.face.Empty());
    }
}

TEST_F(SettingsFileTest, NineLineFileFailsOnTheMissingSkinAfterSizingTheClock) {
    std::vector<std::string> lines = {"150",    "160", "300", "clRed", "clLime",
                                      "clBlue", "0",   "-1",  "0"};
    // With no tenth line the skin name reads as empty and the path is empty too, so the load fails
    // on opening the face. The nine settings before it stay applied, but the window is not fitted.
    folder.Write("clock.ini", CrlfLines(lines));
    RecordingTarget target;
    EXPECT_EQ(load(target), "Cannot open file ");
    EXPECT_EQ(target.skin, "");
    EXPECT_EQ(target.size, 300);
    EXPECT_EQ(target.calls.back(), "Face ");
}

TEST_F(SettingsFileTest, FaceThatFailsToLoadKeepsThePreviousPicture) {
    folder.Write("clock.ini", defaultFile);
    RecordingTarget target;
    ASSERT_EQ(load(target), "");
    ASSERT_EQ(target.face.Width(), 2);
    // The same target is loaded three times: with a good skin, with one that is no bitmap, and
    // with one that is gone. The width of 2 after each failure shows that the old picture is
    // replaced only by a successful load.
    folder.Write("Skins/" + std::string(DefaultSkinName), "not a bitmap");
    EXPECT_EQ(load(target), "Bitmap image is not valid");
    EXPECT_EQ(target.face.Width(), 2);
    unlink(skinPath(DefaultSkinName).c_str());
    EXPECT_EQ(load(target), "Cannot open file ");
    EXPECT_EQ(target.face.Width(), 2);
}

// The eleventh line is the clock's time zone; what follows it is never read.
TEST_F(SettingsFileTest, TextAfterTheEleventhLineIsIgnored) {
    // The extra line break makes the eleventh line empty, which counts as no zone. "garbage" is
    // then the twelfth line and the long run of x the thirteenth.
    folder.Write("clock.ini", defaultFile + "\r\ngarbage\r\n" + std::string(100000, 'x'));
    RecordingTarget target;
    EXPECT_EQ(load(target), "");
    EXPECT_EQ(target.calls.back(), "Fit");
}

TEST_F(SettingsFileTest, AZoneIsAnEleventhLineWrittenOnlyWhenSet) {
    const std::string tokyoFile = defaultFile + "Asia/Tokyo\r\n";
    folder.Write("clock.ini", tokyoFile);
    RecordingTarget target;
    ASSERT_EQ(load(target), "");
    EXPECT_EQ(target.zone, "Asia/Tokyo");
    SaveSettingsFrom(target, folders);
    EXPECT_EQ(file(), tokyoFile);

    // A file without the line means local time, so a load after a live change undoes it.
    folder.Write("clock.ini", defaultFile);
    // The target still holds Asia/Tokyo from the first load, so the empty zone below shows that a
    // load resets it rather than leaving it alone.
    ASSERT_EQ(load(target), "");
    EXPECT_EQ(target.zone, "");
    SaveSettingsFrom(target, folders);
    EXPECT_EQ(file(), defaultFile);
    WriteDefaultSettings(folders);
    EXPECT_EQ(file(), defaultFile);
}

// The zone line is the program's own: a bad one is reported after the ten lines have had
// their whole effect, the window fitted to a clock of the new size, and the clock keeps local
// time.
TEST_F(SettingsFileTest, ABadZoneLineIsReportedAfterTheTenLinesAreFitted) {
    const std::string tenLines = CrlfLines(
        {"150", "160", "300", "clRed", "clLime", "clBlue", "0", "-1", "-1", DefaultSkinName});
    for (const std::string line :
         {"Asia/Tokio", "Asia/Tokyo ", " Asia/Tokyo", "asia/tokyo", "../../etc/passwd", "Tokyo",
          "/usr/share/zoneinfo/Asia/Tokyo", "Asia/./Tokyo", "Asia//Tokyo", "Asia", "garbage"}) {
        SCOPED_TRACE(line);
        // A valid zone follows on line twelve to show that the load does not go on to a later line
        // when the eleventh is bad.
        folder.Write("clock.ini", tenLines + line + "\r\nEurope/Berlin\r\n");
        RecordingTarget target;
        // Set beforehand so that the empty zone afterwards proves the old one was cleared, not
        // merely never set.
        target.zone = "Europe/Berlin";
        EXPECT_EQ(load(target), "'" + line + "' is not a valid time zone");
        EXPECT_EQ(target.zone, "");
        EXPECT_EQ(target.skin, DefaultSkinName);
        EXPECT_EQ(target.size, 300);
        EXPECT_EQ(target.calls.back(), "Fit");
    }
}

// Tries a zone line in a thread of its own, so that a line that blocks fails the test instead
// of hanging it; a reader stuck on the FIFO is let go by opening its other end.
std::string zoneLineResult(const std::string& line, const std::string& fifo) {
    // Shared with the detached thread, which may still be running when the wait below times out.
    // The lambda also copies the line, so the thread uses nothing from this stack frame.
    auto result = std::make_shared<std::promise<std::string>>();
    std::future<std::string> answer = result->get_future();
    std::thread([line, result] {
        try {
            result->set_value("accepted " + TimeZoneFromText(line));
        } catch (const Exception& error) {
            // An exception of any other type would leave the thread function and end the whole
            // test program.
            result->set_value(error.Message());
        }
    }).detach();
    if (answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return answer.get();
    // Without O_NONBLOCK this open would itself wait for a reader. With it, the call succeeds at
    // once if a reader is waiting on the FIFO and otherwise fails with a negative result.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    answer.wait();
    if (writer >= 0)
        close(writer);
    return "blocked";
}

TEST_F(SettingsFileTest, AZoneLineOpensNothingButAZoneFile) {
    // Nothing writes to this FIFO, so code that opened it for reading in the usual way would
    // block, and the helper would answer "blocked" instead of the message.
    const std::string fifo = folder.Path() + "tz.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Climbs from the zone folder to the root. Surplus steps do no harm, because ".." at the root
    // stays at the root.
    const std::string up = "../../../../../../../..";
    for (const std::string& line :
         std::vector<std::string>{up + fifo, fifo, up + "/dev/zero", "/dev/zero",
                                  up + folder.Path(), up + "/etc/passwd"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(zoneLineResult(line, fifo), "'" + line + "' is not a valid time zone");
    }
    // Found by fuzzing: POSIX rules with a month out of range sent Qt's zone code into an endless
    // loop, and a NUL let Qt open the file named before it.
    for (const std::string& line :
         std::vector<std::string>{"CET-CES,0,M69.5.0/", "CET-1CEST,M3.5.0,M13.5.0/3",
                                  std::string("GMT\0/", 5), std::string("Europe/Berlin\0junk", 18),
                                  "Europe/../Europe/Berlin", "../zoneinfo/UTC"}) {
        SCOPED_TRACE(line);
        const std::string answer = zoneLineResult(line, fifo);
        // Only the two ends of the message are compared, since a NUL in the line may be quoted in
        // escaped form, as in the flag test above. The lines with a NUL are built with explicit
        // lengths, as a plain literal would stop at it.
        EXPECT_TRUE(answer.starts_with("'") && answer.ends_with("' is not a valid time zone"))
            << answer;
    }
    // Old names the zone data keeps as links, and zones Qt lists, stay good.
    for (const std::string line : {"US/Eastern", "Europe/Kiev", "Asia/Tokyo", "UTC"})
        EXPECT_EQ(zoneLineResult(line, fifo), "accepted " + line);
}

TEST(ZoneFileId, OnlyARegularFileInsideTheZoneFolderIsAZone) {
    TempFolder zones;
    TempFolder outside;
    ASSERT_EQ(mkdir((zones.Path() + "Area").c_str(), 0755), 0);
    zones.Write("Area/City", "TZif");
    zones.Write("Area/Other_City-2+1", "TZif");
    outside.Write("passwd", "root");
    // A link's relative target is resolved from the folder that holds the link, so Alias leads to
    // Area/City.
    ASSERT_EQ(symlink("City", (zones.Path() + "Area/Alias").c_str()), 0);
    ASSERT_EQ(mkfifo((zones.Path() + "Area/Fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (zones.Path() + "Area/Device").c_str()), 0);
    ASSERT_EQ(symlink((outside.Path() + "passwd").c_str(), (zones.Path() + "Area/Out").c_str()), 0);
    // Leads back to Area itself, so Area/Loop/City is the same file as Area/City and is accepted.
    ASSERT_EQ(symlink("../Area", (zones.Path() + "Area/Loop").c_str()), 0);
    // Links are fine as long as they end at a regular file inside the zone folder; a FIFO, a
    // device, a folder or a file outside is not. The id itself must be plain: ".", "..", a
    // doubled, leading or trailing slash, or a space is refused even where the path would reach
    // Area/City.
    const struct {
        std::string id;
        bool zone;
    } cases[] = {
        {"Area/City", true},
        {"Area/Other_City-2+1", true},
        {"Area/Alias", true},
        {"Area/Loop/City", true},
        {"Area/Fifo", false},
        {"Area/Device", false},
        {"Area", false},
        {"Area/Out", false},
        {"Area/Missing", false},
        {"Area/../Area/City", false},
        {"./Area/City", false},
        {"Area//City", false},
        {"Area/City/", false},
        {"/Area/City", false},
        {zones.Path() + "Area/City", false},
        {"Area/Ci ty", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsZoneFileId(c.id, zones.Path()), c.zone) << c.id;
}

// A file that fails at a line still holds the user's later settings, which the next save would
// write over with what the load left: the first save keeps the file beside as NAME.bad.
TEST_F(SettingsFileTest, AFileThatFailedToLoadIsKeptBesideAtTheFirstSave) {
    const std::vector<std::string> mine = {"150",    "160", "300", "clRed", "clLime",
                                           "clBlue", "0",   "-1",  "-1",    "Sea.BMP"};
    std::string crOnly;
    for (const std::string& line : mine)
        crOnly += line + "\r";
    std::vector<std::string> badColour = mine;
    // The literal is split because a hex escape takes every hex digit that follows, and the "d"
    // would become part of it.
    badColour[3] = "clR\xE9"
                   "d";
    // Offset 20 for the NUL is right after "clRed": three lines of 5 bytes take 0 to 14 and the
    // colour 15 to 19. In the last case all ten lines are good, yet a bad zone alone is enough for
    // the file to be kept.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + CrlfLines(mine)},
        {"NUL", CrlfLines(mine).insert(20, 1, '\0')},
        {"invalid UTF-8 in a colour", CrlfLines(badColour)},
        {"CR-only line ends", crOnly},
        {"bad zone line", CrlfLines(mine) + "Mars/Olympus\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, or its clock.ini.bad could be mistaken for this
        // one's.
        for (const std::string& name : folder.Names())
            if (name != "Skins")
                unlink((folder.Path() + name).c_str());
        folder.Write("clock.ini", c.bytes);
        RecordingTarget target;
        EXPECT_NE(load(target), "");
        SaveSettingsFrom(target, folders);
        EXPECT_EQ(folder.Read("clock.ini.bad"), c.bytes);
        // Later saves replace the program's own file, which loaded well.
        folder.Write("clock.ini.bad", "older");
        // The planted "older" text would be overwritten if this second save made a copy again.
        SaveSettingsFrom(target, folders);
        EXPECT_EQ(folder.Read("clock.ini.bad"), "older");
    }

    // A named clock's file, and an older copy replaced.
    SettingsFolders named = folders;
    named.SettingsFileName = "clock-Tokyo.ini";
    folder.Write("clock-Tokyo.ini", "\xEF\xBB\xBF" + CrlfLines(mine));
    folder.Write("clock-Tokyo.ini.bad", "older");
    RecordingTarget target;
    // Called directly because the load helper always uses the fixture's own folders, which name
    // clock.ini.
    EXPECT_THROW(LoadSettingsInto(target, named), EConvertError);
    // Writing the defaults must also keep the unreadable file first. It is given no target, so the
    // copy cannot depend on what a target holds.
    WriteDefaultSettings(named);
    EXPECT_EQ(folder.Read("clock-Tokyo.ini.bad"), "\xEF\xBB\xBF" + CrlfLines(mine));
}

TEST_F(SettingsFileTest, AFileThatLoadedWholeIsNotKept) {
    // A skin gone since the last save costs no line: the save writes back what the file held.
    for (const std::string& file :
         {defaultFile, CrlfLines({"150", "160", "300", "clRed", "clLime", "clBlue", "0", "-1", "-1",
                                  "Gone.bmp", "Asia/Tokyo"})}) {
        folder.Write("clock.ini", file);
        RecordingTarget target;
        // The message is ignored on purpose: the second file does fail, on its skin, and still
        // must not be kept beside.
        load(target);
        SaveSettingsFrom(target, folders);
        // Reads through folder because the loop variable hides the fixture's file() method.
        EXPECT_EQ(file, folder.Read("clock.ini"));
        EXPECT_FALSE(folder.Names().contains("clock.ini.bad"));
    }
}

// A skin removed since the last save must not cost the clock its zone when it closes.
TEST_F(SettingsFileTest, ASkinThatFailsStillLeavesTheZoneApplied) {
    folder.Write("clock.ini", CrlfLines({"100", "100", "225", "clBlack", "clBlack", "clRed", "-1",
                                         "-1", "0", "Gone.bmp", "America/New_York"}));
    RecordingTarget target;
    EXPECT_EQ(load(target), "Cannot open file ");
    EXPECT_EQ(target.zone, "America/New_York");
    // The load stopped at the face, before the window was fitted, yet the zone from the line after
    // it was applied.
    EXPECT_NE(target.calls.back(), "Fit");
}

// Counts the files opened and closed through it.
class CountingFileSystem : public platform::FileSystem {
public:
    int Open(const std::string& path, int flags, mode_t mode) override {
        const int fd = FileSystem::Open(path, flags, mode);
        // Adds 1 for a successful open and 0 for a failed one, which has no handle to close.
        open += fd >= 0;
        return fd;
    }
    int Close(int fd) override {
        --open;
        return FileSystem::Close(fd);
    }
    int open = 0;
};

TEST_F(SettingsFileTest, TheFileIsClosedOnEveryPath) {
    // One file for each way out of a load: complete, then stopped at the first number, at a
    // colour, at a flag and at the skin.
    const std::vector<std::string> files = {
        defaultFile, CrlfLines({"150 "}), CrlfLines({"1", "2", "3", "x"}),
        CrlfLines({"1", "2", "3", "0", "0", "0", "yes"}),
        CrlfLines({"1", "2", "3", "0", "0", "0", "0", "0", "0", "none.bmp"})};
    for (const std::string& text : files) {
        folder.Write("clock.ini", text);
        CountingFileSystem fs;
        // Declared after fs so that it is destroyed first, while the file system it refers to
        // still exists.
        FileSystemScope scope(services, fs);
        RecordingTarget target;
        load(target);
        SaveSettingsFrom(target, folders);
        // The save is counted too, so zero means that load and save together closed as many
        // handles as they opened.
        EXPECT_EQ(fs.open, 0) << text;
    }
}

TEST_F(SettingsFileTest, FileThatExistsButCannotBeOpenedIsKept) {
    const std::string text = CrlfLines({"1", "2", "3"});
    struct Case {
        int error;
        const char* message;
    };
    for (const Case& c : {Case{EBUSY, "I/O error 16"}, Case{EACCES, "File access denied"}}) {
        folder.Write("clock.ini", text);
        // Makes the first open fail with the given error. The file is there but unreadable, which
        // must not be taken for a first start, where the defaults would be written.
        FailingFileSystem fs("open", 1, c.error);
        FileSystemScope scope(services, fs);
        RecordingTarget target;
        EXPECT_EQ(load(target), c.message);
        EXPECT_EQ(file(), text) << "the user's file must not be replaced by the defaults";
        EXPECT_TRUE(target.calls.empty());
    }
}

TEST_F(SettingsFileTest, MissingInstallFolderFailsWithTheIoMessage) {
    // Only the settings folder is moved to a path that does not exist, so clock.ini can be neither
    // read nor created there.
    folders.SettingsFolder = folder.Path() + "gone/";
    RecordingTarget target;
    EXPECT_EQ(load(target), "Invalid filename");
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(SettingsFileTest, ReadOnlyFileLoadsButRefusesTheSave) {
    folder.Write("clock.ini", defaultFile);
    ReadOnlyFileSystem fs(folder.Path() + "clock.ini", EACCES);
    FileSystemScope scope(services, fs);
    RecordingTarget target;
    EXPECT_EQ(load(target), "");
    // Differs from the 100 in the file, so a save that got through would show in the final
    // comparison.
    target.left = 300;
    try {
        SaveSettingsFrom(target, folders);
        ADD_FAILURE() << "saved over a read-only file";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "File access denied");
    }
    EXPECT_EQ(file(), defaultFile);
}

TEST_F(SettingsFileTest, FailureAtAnyPointOfASaveLeavesThePreviousFile) {
    folder.Write("clock.ini", defaultFile);
    RecordingTarget target;
    // These values differ from the defaults, so a file that was replaced, even in part, cannot
    // equal defaultFile.
    target.left = -1;
    target.skin = "Sea.BMP";
    for (const char* operation : {"open", "write", "sync", "chmod", "close", "rename"}) {
        // Fails the first call of the operation, then the second and so on, with a new save each
        // time, until a save meets no failure and the loop ends.
        for (int n = 1;; ++n) {
            FailingFileSystem fs(operation, n, EIO);
            bool raised = false;
            {
                // The inner block ends the scope before the checks, so they do not run with the
                // failing file system in place.
                FileSystemScope scope(services, fs);
                try {
                    SaveSettingsFrom(target, folders);
                } catch (const EInOutError&) {
                    raised = true;
                }
            }
            if (!raised)
                break;
            EXPECT_EQ(file(), defaultFile) << operation << " #" << n;
            // A failed save must also clean up after itself: no half-written or temporary file may
            // stay in the folder.
            EXPECT_EQ(folder.Names(), (std::set<std::string>{"Skins", "clock.ini"}));
        }
        // The save that ended the loop succeeded and replaced the file, so the old content is put
        // back for the next operation.
        folder.Write("clock.ini", defaultFile);
    }
}

} // namespace
