/*
 * Tests line reading, the wording of I/O errors, and the replacing and copying of files against
 * real files in a temporary folder. To make a call fail, count bytes or stop a save midway, a test
 * builds a FileSystem subclass and puts it in force with a FileSystemScope over a TestServices,
 * which must happen before the reader or replacement under test is made. A save opens a
 * FileReplacement, writes its text in one or more pieces and calls Commit; the tests then compare
 * the file's bytes and the names left in the folder. The tests of kills and of competing saves
 * fork, and their children leave by _exit so that they never run the parent's cleanup of the
 * shared folder.
 */
#include "platform/core/TextFile.h"
#include "platform/core/Exceptions.h"
#include "tests/support/FileFixtures.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <map>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::FileAccess;
using platform::FileReplacement;
using platform::TextReader;

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines; // followed by empty texts at the end
};

TEST(TextReader, SplitsLinesAsTheSettingsFileNeeds) {
    // A line ends at LF alone, and a CR is dropped wherever it stands, so "a\rb\r\nc\r" reads as
    // "ab" and "c". The case with a NUL byte gives its lengths, 5 and 4, since a plain literal
    // would end at the NUL.
    const LineCase cases[] = {
        {"CR LF", "a\r\nbc\r\n", {"a", "bc"}},
        {"LF only", "a\nbc\n", {"a", "bc"}},
        {"no final line end", "a\r\nbc", {"a", "bc"}},
        {"lone CR dropped", "a\rb\r\nc\r", {"ab", "c"}},
        {"CR CR LF", "a\r\r\nb", {"a", "b"}},
        {"blank lines kept", "\r\n\nx", {"", "", "x"}},
        {"blanks kept", " 150 \r\n", {" 150 "}},
        {"bytes kept", std::string("\xff\xfe\0z\n", 5), {std::string("\xff\xfe\0z", 4)}},
        {"empty file", "", {}},
    };
    TempFolder folder;
    for (const LineCase& c : cases) {
        folder.Write("t.txt", c.bytes);
        TextReader reader(folder.Path() + "t.txt");
        for (const std::string& line : c.lines)
            EXPECT_EQ(reader.ReadLine(), line) << c.name;
        // Reading on after the end is no error and keeps giving empty texts. A caller that wants a
        // fixed number of lines can therefore read a short file without checking for its end.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(reader.ReadLine(), "") << c.name << ": past the end";
    }
}

TEST(TextReader, KeepsLinesUpToTheLimitAndCutsLongerOnes) {
    TempFolder folder;
    const std::size_t limit = TextReader::MaxLineLength;
    const std::string full(limit, 'x');
    // The first two lines hold exactly the limit: CR bytes, one or two, do not count towards it.
    // The third loses its "yz" but the next read still starts at "after". The last is cut too, and
    // its rest, "\rend" included, does not come back as a line of its own.
    folder.Write("t.txt", full + "\r\n" + full + "\r\r\n" + full + "yz\r\n" + "after\n" +
                              std::string(3 * limit, 'w') + "\rend");
    TextReader reader(folder.Path() + "t.txt");
    EXPECT_EQ(reader.ReadLine(), full);
    EXPECT_EQ(reader.ReadLine(), full);
    EXPECT_EQ(reader.ReadLine(), full);
    EXPECT_EQ(reader.ReadLine(), "after");
    EXPECT_EQ(reader.ReadLine(), std::string(limit, 'w'));
    EXPECT_EQ(reader.ReadLine(), "");
}

// Counts the bytes that reads bring in.
class CountingFileSystem : public platform::FileSystem {
public:
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        const ssize_t got = FileSystem::Read(fd, buffer, size);
        // A failed read gives -1, which would turn into a huge number as a size_t, so only
        // positive results are added.
        if (got > 0)
            bytes += std::size_t(got);
        return got;
    }
    std::size_t bytes = 0;
};

TEST(TextReader, AHugeFileWithoutLineEndsIsReadNoFurtherThanTheLimit) {
    TempFolder folder;
    const std::string path = folder.Path() + "clock.ini";
    folder.Write("clock.ini", "");
    // Lengthening the empty file to 1 << 30 bytes leaves a hole that reads as NUL bytes, so the
    // test gets a file of 1 GiB without writing one. The cast comes first so that the shift is
    // done in off_t.
    ASSERT_EQ(truncate(path.c_str(), off_t(1) << 30), 0);
    CountingFileSystem fs;
    TestServices services;
    // The scope is declared after the objects it refers to and so ends before them, and before the
    // reader so that the reader's calls are counted.
    FileSystemScope scope(services, fs);
    TextReader reader(path);
    EXPECT_EQ(reader.ReadLine(), std::string(TextReader::MaxLineLength, '\0'));
    // The 4096 bytes are leeway for reading ahead past the cut. Without a bound, a search for the
    // line end would run through the whole file.
    EXPECT_LE(fs.bytes, TextReader::MaxLineLength + 4096);
}

TEST(TextReader, ReportsOpenAndReadFailures) {
    TempFolder folder;
    try {
        // A missing file is reported by the constructor, not by the first ReadLine.
        TextReader reader(folder.Path() + "missing.txt");
        ADD_FAILURE() << "opened a missing file";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "File not found");
        EXPECT_EQ(error.ErrorCode, ENOENT);
    }
    folder.Write("t.txt", "a\n");
    FailingFileSystem fs("read", 1, EIO);
    TestServices services;
    FileSystemScope scope(services, fs);
    // Only reading is made to fail here, so opening must still succeed. An exception from this
    // line would lie outside the EXPECT_THROW below and fail the test.
    TextReader reader(folder.Path() + "t.txt");
    EXPECT_THROW(reader.ReadLine(), EInOutError);
}

TEST(IoErrorMessage, MapsErrnoOntoTheIoTexts) {
    // The same error can need two texts: ENOENT while opening means the file is missing, while
    // creating it means that the path leads nowhere. An error without a text of its own shows its
    // number, as ENOSPC does with 28.
    const struct {
        int error;
        FileAccess access;
        const char* message;
    } cases[] = {
        {ENOENT, FileAccess::Opening, "File not found"},
        {ENOENT, FileAccess::Creating, "Invalid filename"},
        {EACCES, FileAccess::Creating, "File access denied"},
        {EPERM, FileAccess::Opening, "File access denied"},
        {EROFS, FileAccess::Creating, "File access denied"},
        {EMFILE, FileAccess::Opening, "Too many open files"},
        {ENFILE, FileAccess::Creating, "Too many open files"},
        {ENOSPC, FileAccess::Creating, "I/O error 28"},
        {EBUSY, FileAccess::Opening, "I/O error 16"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IoErrorMessage(c.error, c.access), c.message) << c.error;
}

// A whole save in one call. If a step throws, the replacement is destroyed without its commit and
// the exception reaches the test.
void replace(const std::string& path, const std::string& text) {
    FileReplacement file(path);
    file.Write(text);
    file.Commit();
}

TEST(FileReplacement, CreatesReplacesAndKeepsPermissionBits) {
    TempFolder folder;
    const std::string path = folder.Path() + "clock.ini";
    replace(path, "first\r\n");
    EXPECT_EQ(folder.Read("clock.ini"), "first\r\n");

    // A mode that a newly made file would not usually get, so finding it again after the second
    // save shows that it was carried over from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    replace(path, "second");
    EXPECT_EQ(folder.Read("clock.ini"), "second");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask takes away the file type, which st_mode holds beside the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The name alone in the folder shows that no temporary file was left behind.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"clock.ini"});
}

TEST(FileReplacement, LinkedFileIsReplacedWhereItLies) {
    TempFolder folder;
    ASSERT_EQ(mkdir((folder.Path() + "kept").c_str(), 0755), 0);
    folder.Write("kept/clock.ini", "old");
    const std::string link = folder.Path() + "clock.ini";
    // The target is relative, so it counts from the folder that holds the link and not from the
    // working directory of the test.
    ASSERT_EQ(symlink("kept/clock.ini", link.c_str()), 0);
    replace(link, "new");
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and could not tell a kept link from a
    // file put in its place.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file of its own";
    EXPECT_EQ(folder.Read("kept/clock.ini"), "new");
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"clock.ini", "kept"}));
}

// A portable clock run by root from a folder that others may write: a link that another user
// put in the file's place must not lead root's save to a file of root's.
TEST(FileReplacement, ALinkThatAnotherUserPlantedIsNotFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    TempFolder folder;
    ASSERT_EQ(mkdir((folder.Path() + "kept").c_str(), 0700), 0);
    folder.Write("kept/shadow", "root's own");
    const std::string link = folder.Path() + "clock.ini";
    // Through a second link of root's too: each link on the way counts.
    const std::string inner = folder.Path() + "inner";
    ASSERT_EQ(symlink("kept/shadow", inner.c_str()), 0);
    for (const std::string& target : {std::string("kept/shadow"), std::string("inner")}) {
        SCOPED_TRACE(target);
        // Clears the link of the round before. In the first round there is none, and the failure
        // of this call does not matter.
        unlink(link.c_str());
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        // lchown changes the owner of the link and leaves the file it leads to with root. Any id
        // but root's would do.
        ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
        try {
            replace(link, "clock");
            ADD_FAILURE() << "the save followed another user's link";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), "File access denied");
        }
        EXPECT_EQ(folder.Read("kept/shadow"), "root's own");
        EXPECT_EQ(folder.Names(), (std::set<std::string>{"clock.ini", "inner", "kept"}));
        // Root's own link, and one at the end of root's chain, lead on.
        ASSERT_EQ(lchown(link.c_str(), 0, 0), 0);
        replace(link, "clock " + target);
        EXPECT_EQ(folder.Read("kept/shadow"), "clock " + target);
        // Puts the text back, since the next round checks again that a refused save left it alone.
        folder.Write("kept/shadow", "root's own");
    }
    // The last round left root's own link leading to inner, which leads to kept/shadow. Now only
    // the middle link belongs to another user, so looking at the first link's owner alone would
    // let this save through.
    ASSERT_EQ(lchown(inner.c_str(), 65534, 65534), 0);
    EXPECT_THROW(replace(link, "clock"), EInOutError);
    EXPECT_EQ(folder.Read("kept/shadow"), "root's own");
}

TEST(KeepCopy, KeepsTheBytesBesideAndReplacesAnOlderCopy) {
    TempFolder folder;
    const std::string path = folder.Path() + "clock.ini";
    // The literal is split because a hex escape takes in the digits after it, as would "\xBF1",
    // and "\00" would be read as one octal escape. The length is given because of the NUL inside.
    const std::string bytes("\xEF\xBB\xBF"
                            "1\0"
                            "0\r",
                            6);
    folder.Write("clock.ini", bytes);
    folder.Write("clock.ini.bad", "older");
    platform::KeepCopy(path, path + ".bad");
    EXPECT_EQ(folder.Read("clock.ini.bad"), bytes);
    // The copy outlives the file's replacement.
    replace(path, "new");
    // A copy made as a hard link shares its bytes with the file. It keeps them only because the
    // save puts a new file under the name; rewriting the shared file in place would change the
    // copy too.
    EXPECT_EQ(folder.Read("clock.ini.bad"), bytes);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"clock.ini", "clock.ini.bad"}));

    // A link in the copy's place is replaced, not followed.
    TempFolder elsewhere;
    elsewhere.Write("other", "other");
    unlink((path + ".bad").c_str());
    ASSERT_EQ(symlink((elsewhere.Path() + "other").c_str(), (path + ".bad").c_str()), 0);
    platform::KeepCopy(path, path + ".bad");
    // Had the link been followed, the text of the file in the other folder would have been
    // overwritten.
    EXPECT_EQ(elsewhere.Read("other"), "other");
    EXPECT_EQ(folder.Read("clock.ini.bad"), "new");

    // Nothing to keep: no copy.
    platform::KeepCopy(folder.Path() + "missing", folder.Path() + "missing.bad");
    // A missing source is no error either: the call above has to return without throwing.
    EXPECT_FALSE(folder.Names().contains("missing.bad"));
}

// Where no hard link can be made (the file on another file system), the bytes are copied.
TEST(KeepCopy, CopiesTheBytesAcrossFileSystems) {
    TempFolder folder;
    // A writable array, because mkstemp puts the name it picks in the place of the X's.
    char shm[] = "/dev/shm/velmora-XXXXXX";
    const int fd = mkstemp(shm);
    ASSERT_GE(fd, 0);
    const std::string bytes = "100\r\n" + std::string(100000, 'x');
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    struct stat a {
    }, b{};
    stat(shm, &a);
    stat(folder.Path().c_str(), &b);
    // With equal device numbers a hard link could be made, and the copying of bytes would not be
    // tested.
    if (a.st_dev == b.st_dev) {
        unlink(shm);
        GTEST_SKIP() << "/dev/shm and the temporary folder share a file system";
    }
    const std::string link = folder.Path() + "clock.ini";
    ASSERT_EQ(symlink(shm, link.c_str()), 0);
    platform::KeepCopy(link, link + ".bad");
    // Removed before the check, so that the copy has to hold bytes of its own: a link to this file
    // would now lead nowhere. clock.ini itself is such a link by now, but its name still stands in
    // the folder.
    unlink(shm);
    EXPECT_EQ(folder.Read("clock.ini.bad"), bytes);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"clock.ini", "clock.ini.bad"}));
}

TEST(FileReplacement, WithoutCommitLeavesTheOldFile) {
    TempFolder folder;
    folder.Write("clock.ini", "old");
    {
        // The block ends the replacement's life without a commit; its destructor must drop the new
        // text and anything it put into the folder.
        FileReplacement file(folder.Path() + "clock.ini");
        file.Write("new");
    }
    EXPECT_EQ(folder.Read("clock.ini"), "old");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"clock.ini"});
}

TEST(FileReplacement, MissingFolderIsAnInvalidFilename) {
    TempFolder folder;
    try {
        // The file is being created here, so ENOENT takes its other text, not "File not found".
        replace(folder.Path() + "no/clock.ini", "x");
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Invalid filename");
    }
}

TEST(FileReplacement, ReadOnlyFileIsDeniedAndUntouched) {
    TempFolder folder;
    folder.Write("clock.ini", "old\r\n");
    const std::string path = folder.Path() + "clock.ini";
    // The three errors share one text, and the old file must come through each of them with no
    // temporary file beside it.
    for (int error : {EACCES, EPERM, EROFS}) {
        ReadOnlyFileSystem fs(path, error);
        TestServices services;
        FileSystemScope scope(services, fs);
        try {
            replace(path, "new");
            ADD_FAILURE() << "replaced a read-only file";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), "File access denied");
        }
        EXPECT_EQ(folder.Read("clock.ini"), "old\r\n");
        EXPECT_EQ(folder.Names(), std::set<std::string>{"clock.ini"});
    }
}

// Makes a file unwritable for real: by its mode bits, or for root, which they do not stop,
// by the immutable attribute where the file system has it.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : path_(path) {
        // Root passes over mode bits, so chmod would prove nothing for it. If neither way works,
        // Active() stays false and the test is skipped instead of failing.
        if (geteuid() != 0) {
            active_ = chmod(path.c_str(), 0444) == 0;
            return;
        }
        active_ = setImmutable(true);
    }
    // The immutable attribute would also keep the temporary folder from being deleted. The object
    // is declared after the folder in the test, so it is destroyed first and lifts the attribute
    // in time. Mode 0444 needs no undoing, since deleting a file asks for rights on its folder.
    ~ReadOnlyFile() {
        if (active_ && geteuid() == 0)
            setImmutable(false);
    }
    bool Active() const { return active_; }

private:
    bool setImmutable(bool on) {
        // Opened for reading only, because an immutable file cannot be opened for writing and this
        // must also work when the attribute is taken away.
        const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // The other attributes are read first and written back unchanged; only the one bit is set
        // or cleared.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }

    std::string path_;
    bool active_ = false;
};

TEST(FileReplacement, RealReadOnlyFileIsDenied) {
    TempFolder folder;
    folder.Write("clock.ini", "old");
    const std::string path = folder.Path() + "clock.ini";
    ReadOnlyFile readOnly(path);
    if (!readOnly.Active())
        GTEST_SKIP() << "no way to make a file read-only for this user here";
    try {
        replace(path, "new");
        ADD_FAILURE() << "replaced a read-only file";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File access denied");
    }
    EXPECT_EQ(folder.Read("clock.ini"), "old");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"clock.ini"});
}

// A folder that refuses new files but holds a writable file.
class NoNewFilesFileSystem : public platform::FileSystem {
public:
    int Open(const std::string& path, int flags, mode_t mode) override {
        // Refused even where the file exists already. Opening without O_CREAT goes through, which
        // is what leaves the way to rewrite a file in place.
        if (flags & O_CREAT) {
            errno = EACCES;
            return -1;
        }
        return FileSystem::Open(path, flags, mode);
    }
};

TEST(FileReplacement, FolderRefusingNewFilesRewritesInPlace) {
    TempFolder folder;
    // Longer than the new text, so that a rewrite which forgot to shorten the file would leave a
    // tail of old bytes.
    folder.Write("clock.ini", "a much longer old content\r\n");
    const std::string path = folder.Path() + "clock.ini";
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    NoNewFilesFileSystem fs;
    TestServices services;
    FileSystemScope scope(services, fs);
    replace(path, "short");
    EXPECT_EQ(folder.Read("clock.ini"), "short");
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The same inode means the file was rewritten and not replaced by a rename, which would have
    // brought in another one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // With no file to rewrite, the refusal is the error.
    try {
        replace(folder.Path() + "other.ini", "x");
        ADD_FAILURE() << "created a file in a refusing folder";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File access denied");
    }
}

TEST(FileReplacement, FailureAtAnyPointLeavesTheOldFileWhole) {
    const std::string old = "100\r\n100\r\n225\r\n";
    const std::string fresh = "-5\r\n7\r\n600\r\nmuch longer than before\r\n";
    for (const char* operation : {"open", "write", "sync", "chmod", "close", "rename"}) {
        // Fails the first call of the operation, then the second, and so on, each in a fresh
        // folder. When the save makes fewer than n such calls nothing fails, and that round checks
        // a normal save and ends the loop. The number of calls need not be known here.
        for (int n = 1;; ++n) {
            TempFolder folder;
            folder.Write("clock.ini", old);
            const std::string path = folder.Path() + "clock.ini";
            FailingFileSystem fs(operation, n, ENOSPC);
            bool raised = false;
            {
                // The block puts the usual file system back before the results are looked at.
                TestServices services;
                FileSystemScope scope(services, fs);
                try {
                    FileReplacement file(path);
                    // Several writes, as a save writes line by line.
                    for (std::size_t at = 0; at < fresh.size(); at += 5)
                        file.Write(std::string_view(fresh).substr(at, 5));
                    file.Commit();
                } catch (const EInOutError& e) {
                    raised = true;
                    EXPECT_EQ(e.Message(), "I/O error 28") << operation << " #" << n;
                }
            }
            if (!fs.Failed()) {
                EXPECT_FALSE(raised);
                EXPECT_EQ(folder.Read("clock.ini"), fresh) << operation;
                break;
            }
            // The folder flush after the rename may fail without harm; all else must raise.
            if (raised)
                EXPECT_EQ(folder.Read("clock.ini"), old) << operation << " #" << n;
            else
                EXPECT_EQ(folder.Read("clock.ini"), fresh) << operation << " #" << n;
            EXPECT_EQ(folder.Names(), std::set<std::string>{"clock.ini"}) << operation << " #" << n;
        }
    }
}

// The real file system, in a folder that refuses new files or not, except that the process
// is killed at its n-th call, the moment a kill would stop the save between two steps.
class KillingFileSystem : public NoNewFilesFileSystem {
public:
    KillingFileSystem(int killAt, bool refuseNewFiles)
        : killAt_(killAt), refuseNewFiles_(refuseNewFiles) {}

    int Open(const std::string& path, int flags, mode_t mode) override {
        // The step comes before the real call, so a kill at call n leaves exactly n - 1 counted
        // calls done. The same holds in the other overrides.
        step();
        return refuseNewFiles_ ? NoNewFilesFileSystem::Open(path, flags, mode)
                               : FileSystem::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        step();
        return FileSystem::Write(fd, buffer, size);
    }
    int Sync(int fd) override {
        step();
        return FileSystem::Sync(fd);
    }
    int Chmod(int fd, mode_t mode) override {
        step();
        return FileSystem::Chmod(fd, mode);
    }
    int Chown(int fd, uid_t owner, gid_t group) override {
        step();
        return FileSystem::Chown(fd, owner, group);
    }
    int Truncate(int fd, off_t length) override {
        step();
        return FileSystem::Truncate(fd, length);
    }
    int Rename(const std::string& from, const std::string& to) override {
        step();
        return FileSystem::Rename(from, to);
    }
    int Unlink(const std::string& path) override {
        step();
        return FileSystem::Unlink(path);
    }
    int Close(int fd) override {
        step();
        return FileSystem::Close(fd);
    }

private:
    void step() {
        // SIGKILL cannot be caught, so no destructor or handler runs and nothing is tidied up, as
        // in a real kill. Only the calls overridden above are counted; a read, for one, is not a
        // place to stop at.
        if (++calls_ == killAt_)
            ::kill(::getpid(), SIGKILL);
    }

    int killAt_;
    bool refuseNewFiles_;
    int calls_ = 0;
};

// The ten lines that a settings load would take in.
std::vector<std::string> TenLines(const std::string& path) {
    // A file with fewer than ten lines gives empty texts for the rest, so a file cut short shows
    // up as a difference when the lists are compared.
    TextReader reader(path);
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(reader.ReadLine());
    return lines;
}

TEST(FileReplacement, ASaveKilledAtAnyStepLeavesOneWholeFileAndTheNextSaveCleansUp) {
    const std::vector<std::string> oldLines = {
        "100",   "100", "225", "clBlack", "clBlack",
        "clRed", "-1",  "-1",  "0",       "A rather long name.bmp"};
    const std::vector<std::string> newLines = {"-5",    "7", "300", "clRed", "clRed",
                                               "clRed", "0", "0",   "-1",    "Sea.bmp"};
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "through a temporary file");
        int kills = 0;
        // Moves the kill one call further each time, until a save gets to its end before its turn
        // to be killed.
        for (int killAt = 1;; ++killAt) {
            TempFolder folder;
            const std::string path = folder.Path() + "clock.ini";
            folder.Write("clock.ini", CrlfLines(oldLines));
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                KillingFileSystem fs(killAt, inPlace);
                TestServices services;
                FileSystemScope scope(services, fs);
                try {
                    // Line by line, as a save writes.
                    FileReplacement file(path);
                    for (const std::string& line : newLines) {
                        file.Write(line);
                        file.Write("\r\n");
                    }
                    file.Commit();
                } catch (const std::exception&) {
                    // Separate exit codes for a save that threw and one that ended well; the
                    // parent accepts only 0 from a child that was not killed.
                    _exit(2);
                }
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // killAt now lies beyond the last counted call. The save must have gone through whole,
            // and there are no more steps to try.
            if (!WIFSIGNALED(status)) {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "at " << killAt;
                EXPECT_EQ(folder.Read("clock.ini"), CrlfLines(newLines));
                break;
            }
            ++kills;
            const std::vector<std::string> lines = TenLines(path);
            EXPECT_TRUE(lines == oldLines || lines == newLines) << "killed at step " << killAt;
            // In place, only the ten lines are compared, since a kill may leave older bytes after
            // the tenth. A rename swaps whole files, so there every byte must match.
            if (!inPlace) {
                const std::string bytes = folder.Read("clock.ini");
                EXPECT_TRUE(bytes == CrlfLines(oldLines) || bytes == CrlfLines(newLines))
                    << "killed at step " << killAt;
            }

            NoNewFilesFileSystem refusing;
            platform::FileSystem plain;
            TestServices services;
            // The next save goes the same way as the killed one, with new files refused again if
            // they were refused before.
            FileSystemScope scope(services, inPlace ? refusing : plain);
            FileReplacement next(path);
            next.Write("next");
            next.Commit();
            EXPECT_EQ(folder.Read("clock.ini"), "next");
            // A kill before the rename can leave a temporary file, and this save must have removed
            // it. The replacement is still alive here, so the cleaning cannot be left to its
            // destructor.
            EXPECT_EQ(folder.Names(), std::set<std::string>{"clock.ini"})
                << "killed at step " << killAt;
        }
        // Guards the test itself: if the saves stopped going through the overridden calls, the
        // loop would end at once and prove nothing.
        EXPECT_GE(kills, inPlace ? 4 : 8);
    }
}

TEST(FileReplacement, OnlyLeftoversOfTheSameFileAreRemoved) {
    TempFolder folder;
    // Near misses of the pattern, a dot, the file's name, digits and ".tmp": no number, a letter
    // in the number, another file's name, no leading dot, something after the end, and an extra
    // part before it.
    const std::set<std::string> kept = {
        ".clock.ini.tmp",    ".clock.ini.12a.tmp",  ".other.ini.123.tmp",
        "clock.ini.123.tmp", ".clock.ini.123.tmp~", ".clock.ini.7.link.tmp",
    };
    for (const std::string& name : kept)
        folder.Write(name, "x");
    folder.Write(".clock.ini.123.tmp", "left by a killed save");
    // A link named like a leftover, and a folder: neither is a regular file.
    ASSERT_EQ(symlink("clock.ini.123.tmp", (folder.Path() + ".clock.ini.77.tmp").c_str()), 0);
    ASSERT_EQ(mkdir((folder.Path() + ".clock.ini.78.tmp").c_str(), 0755), 0);
    // One that a running save holds.
    folder.Write(".clock.ini.79.tmp", "being written");
    const int held = open((folder.Path() + ".clock.ini.79.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file, not to the process. A save that opens the leftover
    // anew is refused the lock even in this same process, and so can tell that it is in use.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    replace(folder.Path() + "clock.ini", "new");
    close(held);

    std::set<std::string> expected = kept;
    // Only ".clock.ini.123.tmp" is not expected: it fits the pattern, is a regular file, and
    // nobody holds it.
    expected.insert({"clock.ini", ".clock.ini.77.tmp", ".clock.ini.78.tmp", ".clock.ini.79.tmp"});
    EXPECT_EQ(folder.Names(), expected);
}

// What kind of file a name is, without following a link.
mode_t KindOf(const std::string& path) {
    struct stat info {};
    // Gives 0 for a name that is not there, which equals none of the kinds, so a file that
    // vanished also counts as a change.
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

TEST(FileReplacement, ReplacesOnlyARegularFile) {
    TempFolder folder;
    const std::string target = folder.Path() + "clock.ini";
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make; // false: not possible for this user
        const char* message;
    };
    const auto fifo = [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; };
    // A private copy of /dev/null: renaming over the real one would break this machine.
    const auto device = [](const std::string& path) {
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    };
    const Case cases[] = {
        {"directory", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; },
         "I/O error 21"},
        {"FIFO", fifo, "File access denied"},
        {"socket",
         [](const std::string& p) {
             const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // copy adds no NUL at the end. The structure starts zeroed and its last byte is left
             // alone, so the path is always ended, though one too long for it would be cut.
             p.copy(address.sun_path, sizeof address.sun_path - 1);
             const bool bound =
                 bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             // Closing the socket leaves its name in the folder, and that name is what the save
             // has to refuse.
             close(fd);
             return bound;
         },
         "File access denied"},
        {"device", device, "File access denied"},
        {"link to a device",
         [&](const std::string& p) {
             return device(folder.Path() + "null") && symlink("null", p.c_str()) == 0;
         },
         "File access denied"},
        {"link to a FIFO",
         [&](const std::string& p) {
             return fifo(folder.Path() + "pipe") && symlink("pipe", p.c_str()) == 0;
         },
         "File access denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder between cases, since the links to a device and to a FIFO leave a
        // second file beside the target.
        std::filesystem::remove_all(folder.Path());
        std::filesystem::create_directory(folder.Path());
        if (!c.make(target)) {
            std::printf("skipped: no %s for this user here\n", c.name);
            // Passes over this case only; GTEST_SKIP would leave the test and drop the cases after
            // it.
            continue;
        }
        const std::set<std::string> names = folder.Names();
        std::map<std::string, mode_t> kinds;
        for (const std::string& name : names)
            kinds[name] = KindOf(folder.Path() + name);
        try {
            replace(target, "100\r\n");
            ADD_FAILURE() << "replaced a " << c.name;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(folder.Names(), names);
        // The names alone would not show a device or link that a plain file had replaced, so the
        // kinds are compared too, with those of the files behind the links.
        for (const auto& [name, kind] : kinds)
            EXPECT_EQ(KindOf(folder.Path() + name), kind) << name;
    }
}

// The ten lines of save number n: their lengths differ from save to save, so that two saves
// mixed in one file show.
std::vector<std::string> SaveLines(int n) {
    std::vector<std::string> lines = {std::to_string(n), "100", "225", "clBlack", "clBlack",
                                      "clRed",           "-1",  "-1",  "0"};
    // Save 1 has 37 x's, save 6 has 222 % 200 = 22. As 37 and 200 share no factor, a length comes
    // back only after 200 saves, and the test below uses numbers 0 to 90.
    lines.push_back("Skin" + std::string(std::size_t(n * 37 % 200), 'x') + ".bmp");
    return lines;
}

// Writes a few bytes at a time, giving way between them, so that two saves that are not kept
// apart mix their bytes; refuses new files for the in-place path.
class SlowWritingFileSystem : public NoNewFilesFileSystem {
public:
    explicit SlowWritingFileSystem(bool refuseNewFiles) : refuseNewFiles_(refuseNewFiles) {}
    int Open(const std::string& path, int flags, mode_t mode) override {
        return refuseNewFiles_ ? NoNewFilesFileSystem::Open(path, flags, mode)
                               : FileSystem::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        sched_yield();
        // Takes at most 8 bytes and returns that count, so the caller has to go on writing until
        // its text is through. The many short writes give the other processes chances to get in
        // between.
        return FileSystem::Write(fd, buffer, std::min<std::size_t>(size, 8));
    }

private:
    bool refuseNewFiles_;
};

TEST(FileReplacement, SavesOfOneFileByManyProcessesTakeTurns) {
    constexpr int copies = 6;
    constexpr int rounds = 15;
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "through a temporary file");
        TempFolder folder;
        const std::string path = folder.Path() + "clock.ini";
        folder.Write("clock.ini", CrlfLines(SaveLines(0)));
        int failedSaves = 0;
        int tornFiles = 0;
        int tornLoads = 0;
        for (int round = 0; round < rounds; ++round) {
            // All copies start their save at the same moment, when the pipe closes.
            int start[2];
            ASSERT_EQ(pipe(start), 0);
            std::vector<pid_t> children;
            for (int copy = 0; copy < copies; ++copy) {
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    // The read below ends only when no process holds the writing end any more, so
                    // a child that kept its own copy open would wait for ever.
                    close(start[1]);
                    char byte = 0;
                    [[maybe_unused]] const ssize_t got = read(start[0], &byte, 1);
                    SlowWritingFileSystem fs(inPlace);
                    TestServices services;
                    FileSystemScope scope(services, fs);
                    try {
                        // Numbers run on over the rounds: 1 to 6 in round 0, 85 to 90 in round 14.
                        // No two saves share a text, and 0 stands for the first content.
                        replace(path, CrlfLines(SaveLines(1 + round * copies + copy)));
                    } catch (const std::exception& e) {
                        std::fprintf(stderr, "save failed: %s\n", e.what());
                        _exit(1);
                    }
                    _exit(0);
                }
                children.push_back(child);
            }
            close(start[0]);
            // The last writing end closes here; the reads in the children return 0 and the saves
            // begin.
            close(start[1]);
            // A load while the renaming saves run takes in one save's ten lines. One while
            // a file is rewritten in place may see it half done, as it always could.
            for (bool running = true; running && !inPlace;) {
                running = false;
                for (const pid_t child : children) {
                    siginfo_t info{};
                    // WNOWAIT leaves an ended child to be collected by the waitpid further down.
                    // While a child still runs, waitid succeeds without filling in a process, and
                    // si_pid stays 0. Once one is found running, the others are not asked.
                    running = running || (waitid(P_PID, id_t(child), &info,
                                                 WEXITED | WNOHANG | WNOWAIT) == 0 &&
                                          info.si_pid == 0);
                }
                const std::vector<std::string> lines = TenLines(path);
                bool whole = lines == SaveLines(0);
                // Any save so far may be the one in the file, including one of an earlier round,
                // so the lines are compared with the text of each number until one fits.
                for (int n = 1; n <= rounds * copies && !whole; ++n)
                    whole = lines == SaveLines(n);
                tornLoads += whole ? 0 : 1;
            }
            for (const pid_t child : children) {
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                failedSaves += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
            }
            // Once the children have ended, the file must hold one save of this very round, byte
            // for byte. Which of the six came last is left open.
            bool whole = false;
            for (int copy = 0; copy < copies; ++copy)
                whole = whole ||
                        folder.Read("clock.ini") == CrlfLines(SaveLines(1 + round * copies + copy));
            tornFiles += whole ? 0 : 1;
        }
        EXPECT_EQ(failedSaves, 0);
        EXPECT_EQ(tornFiles, 0);
        EXPECT_EQ(tornLoads, 0);
        EXPECT_EQ(folder.Names(), std::set<std::string>{"clock.ini"});
    }
}

TEST(FileReplacement, ASaveWaitsForTheOneHoldingTheFolder) {
    TempFolder folder;
    folder.Write("clock.ini", "old");
    const std::string path = folder.Path() + "clock.ini";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds a save open between its start and its commit, for longer than the parent
        // needs to start its own.
        TestServices services;
        // The byte is sent only after the save is open, so the parent cannot start its own first.
        // If saves did not wait, "second" would be written during the 300 ms pause and then be
        // replaced by the child's "first".
        FileReplacement file(path);
        file.Write("first");
        const char byte = 1;
        [[maybe_unused]] const ssize_t sent = write(ready[1], &byte, 1);
        usleep(300 * 1000);
        file.Commit();
        // Leaves without running destructors, so the commit must have finished the file by itself.
        _exit(0);
    }
    // With the parent's own writing end closed, the read below returns 0 if the child dies early,
    // instead of waiting for ever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // Blocks until the child has renamed its file: it then replaces that, not the old one.
    replace(path, "second");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(folder.Read("clock.ini"), "second");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"clock.ini"});
}

} // namespace
