// Several clocks: their names, files, titles and hints, and the lock of one process per clock.
#include "app/Clocks.h"
#include "tests/support/FileFixtures.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ClockNames, LettersDigitsBlanksDashesAndUnderscoresUpToForty) {
    const struct {
        QString name;
        bool valid;
    } cases[] = {
        {QStringLiteral("Tokyo"), true},
        {QStringLiteral("Clock 2"), true},
        {QStringLiteral("work-NY_2"), true},
        {QStringLiteral("Токио"), true},
        {QStringLiteral("東京"), true},
        {QString(40, u'x'), true},
        {QString(41, u'x'), false},
        {QString(), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a.ini"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("quote\""), false},
        {QStringLiteral("100%"), false},
        {QString(QChar::ReplacementCharacter), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidClockName(c.name), c.valid) << c.name.toStdString();
}

TEST(ClockNames, FileTitleAndHint) {
    EXPECT_EQ(ClockSettingsFileName(""), "clock.ini");
    EXPECT_EQ(ClockSettingsFileName("Clock 2"), "clock-Clock 2.ini");

    const struct {
        std::string name;
        QByteArray zone;
        QString label, hint;
    } cases[] = {
        {"", "", "", ""},
        {"", "Asia/Tokyo", "Tokyo", "Asia/Tokyo"},
        {"", "America/Argentina/Buenos_Aires", "Buenos Aires", "America/Argentina/Buenos_Aires"},
        {"", "UTC", "UTC", "UTC"},
        {"Work", "", "Work", "Work"},
        {"Work", "America/New_York", "Work", QStringLiteral("Work — America/New_York")},
        {"Токио", "Asia/Tokyo", QStringLiteral("Токио"), QStringLiteral("Токио — Asia/Tokyo")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.zone.toStdString());
        EXPECT_EQ(ClockLabel(c.name, c.zone), c.label);
        EXPECT_EQ(ClockHint(c.name, c.zone), c.hint);
    }
}

class ClockLockTest : public ::testing::Test {
protected:
    SettingsFolders named(const std::string& name) {
        SettingsFolders folders{folder.Path(), {}};
        folders.SettingsFileName = ClockSettingsFileName(name);
        return folders;
    }

    TestServices services;
    TempFolder folder;
};

TEST_F(ClockLockTest, OneHolderPerClockUntilItLetsGo) {
    using enum TClockLock::TClaim;
    TClockLock first, second, other;
    EXPECT_EQ(first.Claim(named("Tokyo")), clClaimed);
    EXPECT_EQ(second.Claim(named("Tokyo")), clRunning);
    EXPECT_FALSE(second.Held());
    // Another clock in the same folder, and the default clock, are apart.
    EXPECT_EQ(other.Claim(named("Berlin")), clClaimed);
    TClockLock defaultClock;
    EXPECT_EQ(defaultClock.Claim(named("")), clClaimed);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + ".clock.ini.lock"));

    first.Release();
    EXPECT_EQ(second.Claim(named("Tokyo")), clClaimed);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + ".clock-Tokyo.ini.lock"));
}

TEST_F(ClockLockTest, AKilledHolderLeavesTheClockFree) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TClockLock lock;
        if (lock.Claim(named("Tokyo")) != TClockLock::TClaim::clClaimed)
            _exit(1);
        // Holds it until killed, as a crashed clock would.
        for (;;)
            pause();
    }
    TClockLock lock;
    TClockLock::TClaim claim = TClockLock::TClaim::clClaimed;
    for (int i = 0;
         i < 2000 && (claim = lock.Claim(named("Tokyo"))) == TClockLock::TClaim::clClaimed; ++i) {
        lock.Release();
        usleep(1000);
    }
    EXPECT_EQ(claim, TClockLock::TClaim::clRunning);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(lock.Claim(named("Tokyo")), TClockLock::TClaim::clClaimed);
}

TEST_F(ClockLockTest, ANewClockTakesTheFirstNameWithNoFileAndNoHolder) {
    folder.Write("clock-Clock 2.ini", "");
    TClockLock running;
    ASSERT_EQ(running.Claim(named("Clock 3")), TClockLock::TClaim::clClaimed);
    TClockLock lock;
    EXPECT_EQ(ClaimNextFreeClock(named(""), lock), "Clock 4");
    EXPECT_TRUE(lock.Held());
    // Its lock is held now, so the next new clock goes on.
    TClockLock next;
    EXPECT_EQ(ClaimNextFreeClock(named(""), next), "Clock 5");
    // A closed clock's name is free again once its file is gone.
    running.Release();
    TClockLock again;
    EXPECT_EQ(ClaimNextFreeClock(named(""), again), "Clock 3");
}

TEST_F(ClockLockTest, AFolderWithoutALockFileRunsTheClockUnlocked) {
    SettingsFolders missing = named("Tokyo");
    missing.SettingsFolder = folder.Path() + "nowhere/";
    TClockLock lock;
    EXPECT_EQ(lock.Claim(missing), TClockLock::TClaim::clUnavailable);
    EXPECT_FALSE(lock.Held());
    // The installed layout makes its settings folder for the lock, as for the first save.
    missing.CreateSettingsFolder = true;
    EXPECT_EQ(lock.Claim(missing), TClockLock::TClaim::clClaimed);
}

// A new clock's first file puts it beside the running clocks, whose places come from their
// files; clocks that do not run take no room.
TEST_F(ClockLockTest, ANewClockWritesItsFirstFileAtAFreePlaceBesideTheRunningClocks) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    // The default clock runs and has not yet written its first file; Tokyo runs at 400, 40;
    // Old, whose file lies at the default place, does not run.
    TClockLock defaultClock, tokyo, self;
    ASSERT_EQ(defaultClock.Claim(named("")), TClockLock::TClaim::clClaimed);
    ASSERT_EQ(tokyo.Claim(named("Tokyo")), TClockLock::TClaim::clClaimed);
    folder.Write("clock-Tokyo.ini", "400\r\n40\r\n150\r\nclBlack\r\n");
    folder.Write("clock-Old.ini", "100\r\n100\r\n225\r\n");
    folder.Write("clock-Broken.ini", "left\r\n");
    TClockLock broken;
    ASSERT_EQ(broken.Claim(named("Broken")), TClockLock::TClaim::clClaimed);
    ASSERT_EQ(self.Claim(named("New")), TClockLock::TClaim::clClaimed);
    // Another user's clock in a shared folder is not this user's (the lock file says whose).
    TClockLock theirs;
    if (::geteuid() == 0) {
        ASSERT_EQ(theirs.Claim(named("Theirs")), TClockLock::TClaim::clClaimed);
        folder.Write("clock-Theirs.ini", "566\r\n40\r\n225\r\n");
        ASSERT_EQ(::chown((folder.Path() + ".clock-Theirs.ini.lock").c_str(), 65534, 65534), 0);
    }
    std::vector<QRect> places = RunningClockPlaces(named("New"));
    std::sort(places.begin(), places.end(),
              [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    EXPECT_EQ(places, (std::vector<QRect>{{100, 100, 225, 225}, {400, 40, 150, 150}}));

    PlaceNewClock(named("New"), "New");
    // Right of Tokyo: the first place in reading order that overlaps neither.
    EXPECT_EQ(folder.Read("clock-New.ini"), "566\r\n40\r\n225\r\nclBlack\r\nclBlack\r\nclRed\r\n"
                                            "-1\r\n-1\r\n0\r\nClassic.bmp\r\n");
    // A file that is there already is the clock's own: nothing moves it.
    folder.Write("clock-New.ini", "7\r\n8\r\n50\r\n");
    PlaceNewClock(named("New"), "New");
    EXPECT_EQ(folder.Read("clock-New.ini"), "7\r\n8\r\n50\r\n");
    // The default clock's first start stays at the default place: it writes nothing here.
    PlaceNewClock(named(""), "");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "clock.ini"));
}

} // namespace
