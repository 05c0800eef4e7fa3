#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// The POSIX calls that text files go through; tests replace them to inject failures.
// Each answers as the system call does: -1 with errno set on failure.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual int Open(const std::string& path, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void* buffer, std::size_t size);
    virtual ssize_t Write(int fd, const void* buffer, std::size_t size);
    // Flushes the file's data to the disk.
    virtual int Sync(int fd);
    virtual int Stat(int fd, struct stat* info);
    virtual int Chmod(int fd, mode_t mode);
    virtual int Chown(int fd, uid_t owner, gid_t group);
    virtual int Truncate(int fd, off_t length);
    virtual int Rename(const std::string& from, const std::string& to);
    virtual int Unlink(const std::string& path);
    virtual int Close(int fd);
};

// The installed services' file system.
FileSystem& CurrentFileSystem();
// The system's own.
FileSystem& SystemFileSystem();

// What a failed call was doing, which decides how a missing file is reported.
enum class FileAccess { Opening, Creating };

// The I/O message for an errno value: "File not found" (opening) or "Invalid filename"
// (creating) for ENOENT, "File access denied", "Too many open files", else "I/O error %d".
std::string IoErrorMessage(int error, FileAccess access);
// Raises EInOutError with that message.
[[noreturn]] void RaiseIoError(int error, FileAccess access);

// Reads a text file line by line. The file stays open for the reader's life.
class TextReader {
public:
    // Raises EInOutError when the file cannot be opened.
    explicit TextReader(const std::string& path);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // The text up to the next LF or CR LF, without the line end; a CR not followed by LF is
    // dropped. Of a longer line only the first MaxLineLength bytes are kept, and the rest up
    // to its end is passed over. At the end of the file: the empty text. Raises EInOutError
    // on a read error.
    std::string ReadLine();

    // Far beyond any line a settings file holds, and small enough that a huge file without
    // line ends costs neither memory nor time.
    static constexpr std::size_t MaxLineLength = 64 * 1024;

private:
    bool fill();
    void skipRestOfLine();

    int fd_ = -1;
    std::string buffer_;
    std::size_t position_ = 0;
    bool atEnd_ = false;
    bool overlong_ = false;
};

// Writes a new content for a file and puts it in place only when all of it is on the disk:
// a temporary file in the same folder is written, flushed and renamed over the old file,
// which keeps its permission bits. An unwritable old file fails with "File access denied"
// and is left alone; where the folder refuses a temporary file but the old file is
// writable, the old file is rewritten in place, the whole new text first and then cut to
// its length. A symbolic link keeps pointing at the new content; a link that belongs to
// neither this user nor root fails with "File access denied", its target left alone. Only a regular
// file is replaced: a directory fails with "I/O error 21", a device, FIFO or socket with "File
// access denied". Saves of one folder take turns: each holds a lock on it from its start to its
// rename or final truncate. Without Commit nothing is replaced. A commit also removes the
// temporary files that killed saves of the same file left behind.
class FileReplacement {
public:
    // Raises EInOutError when neither a temporary file nor the file itself can be written, or
    // when another save has held the lock for seconds.
    explicit FileReplacement(const std::string& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Adds to the new content; nothing reaches the file before Commit.
    void Write(std::string_view text);
    // Writes, flushes, closes and puts the new content in place. Raises EInOutError on
    // failure.
    void Commit();

private:
    void discard() noexcept;
    void lock();
    // Whether the lock was taken; false where the file system has none. Raises after a long
    // wait.
    bool waitForLock(int fd);
    void refuseUnlessRegularFile(const std::string& path);
    void writeAll();
    static void removeLeftovers(const std::string& folder, const std::string& name);

    std::string path_;
    std::string temporaryPath_;
    int fd_ = -1;
    int targetFd_ = -1;
    int lockFd_ = -1;
    bool inPlace_ = false;
    bool committed_ = false;
    std::string text_;
};

// Puts a copy of a file's bytes at copyPath, replacing an older one; a link at copyPath is
// replaced, not followed. A missing file, or one that is not a regular file, is not copied.
// A link at path is followed as FileReplacement follows it. Raises EInOutError.
void KeepCopy(const std::string& path, const std::string& copyPath);

} // namespace platform
