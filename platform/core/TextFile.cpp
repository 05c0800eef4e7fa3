#include "platform/core/TextFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Services.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

int FileSystem::Open(const std::string& path, int flags, mode_t mode) {
    return ::open(path.c_str(), flags, mode);
}
ssize_t FileSystem::Read(int fd, void* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}
ssize_t FileSystem::Write(int fd, const void* buffer, std::size_t size) {
    return ::write(fd, buffer, size);
}
int FileSystem::Sync(int fd) {
    return ::fsync(fd);
}
int FileSystem::Stat(int fd, struct stat* info) {
    return ::fstat(fd, info);
}
int FileSystem::Chmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
int FileSystem::Chown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}
int FileSystem::Truncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}
int FileSystem::Rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str());
}
int FileSystem::Unlink(const std::string& path) {
    return ::unlink(path.c_str());
}
int FileSystem::Close(int fd) {
    return ::close(fd);
}

namespace {

// O_NONBLOCK keeps a FIFO or device named like the file from hanging the program; regular
// files ignore it.
constexpr int readFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
constexpr int writeFlags = O_WRONLY | O_CLOEXEC | O_NONBLOCK;

std::string temporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                              (static_cast<unsigned long>(getpid()) << 20) ^
                              counter.fetch_add(1) * 2654435761ul;
    return folder + "." + name + "." + std::to_string(mix % 1000000000ul) + ".tmp";
}

// A file kept elsewhere through a symbolic link is replaced where it lies: renaming over the
// link would cut it, and the file it points to would never be written again. Only a link of
// this user's own or of root's is followed, as the kernel's rule for links in shared folders
// has it: one that another user planted could make a privileged save overwrite any file.
// Anything else is refused.
std::string linkTarget(const std::string& path) {
    std::string current = path;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        // A link that leads nowhere is replaced by the file, as it always was.
        if (::lstat(current.c_str(), &info) != 0)
            return path;
        if (!S_ISLNK(info.st_mode))
            return current;
        if (info.st_uid != ::geteuid() && info.st_uid != 0)
            RaiseIoError(EACCES, FileAccess::Creating);
        if (followed == 40)
            RaiseIoError(ELOOP, FileAccess::Creating);
        std::string text(std::size_t(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
        if (length < 0 || std::size_t(length) >= text.size())
            return path;
        text.resize(std::size_t(length));
        if (text.starts_with('/')) {
            current = text;
        } else {
            const auto slash = current.rfind('/');
            current = (slash == std::string::npos ? "" : current.substr(0, slash + 1)) + text;
        }
    }
}

} // namespace

FileSystem& CurrentFileSystem() {
    FileSystem* files = CurrentServices().Files;
    if (!files) {
        std::fprintf(stderr, "velmora: the file system used before any services were installed\n");
        std::abort();
    }
    return *files;
}

FileSystem& SystemFileSystem() {
    static FileSystem system;
    return system;
}

std::string IoErrorMessage(int error, FileAccess access) {
    switch (error) {
    case ENOENT:
        return access == FileAccess::Opening ? "File not found" : "Invalid filename";
    case EACCES:
    case EPERM:
    case EROFS:
        return "File access denied";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    default:
        return "I/O error " + std::to_string(error);
    }
}

void RaiseIoError(int error, FileAccess access) {
    throw EInOutError(IoErrorMessage(error, access), error);
}

TextReader::TextReader(const std::string& path) {
    fd_ = CurrentFileSystem().Open(path, readFlags, 0);
    if (fd_ < 0)
        RaiseIoError(errno, FileAccess::Opening);
}

TextReader::~TextReader() {
    if (fd_ >= 0)
        CurrentFileSystem().Close(fd_);
}

bool TextReader::fill() {
    if (atEnd_)
        return false;
    constexpr std::size_t chunk = 4096;
    buffer_.resize(chunk);
    position_ = 0;
    for (;;) {
        const ssize_t got = CurrentFileSystem().Read(fd_, buffer_.data(), chunk);
        if (got > 0) {
            buffer_.resize(std::size_t(got));
            return true;
        }
        if (got == 0) {
            buffer_.clear();
            atEnd_ = true;
            return false;
        }
        if (errno != EINTR) {
            const int error = errno;
            buffer_.clear();
            RaiseIoError(error, FileAccess::Opening);
        }
    }
}

std::string TextReader::ReadLine() {
    if (overlong_)
        skipRestOfLine();
    std::string line;
    for (;;) {
        if (position_ >= buffer_.size() && !fill())
            return line;
        const char* begin = buffer_.data() + position_;
        const std::size_t available = buffer_.size() - position_;
        const void* newline = std::memchr(begin, '\n', available);
        const std::size_t take =
            newline ? std::size_t(static_cast<const char*>(newline) - begin) : available;
        for (std::size_t i = 0; i < take; ++i) {
            if (begin[i] == '\r')
                continue;
            if (line.size() == MaxLineLength) {
                // The rest of the line is passed over only when the next line is asked for.
                position_ += i;
                overlong_ = true;
                return line;
            }
            line += begin[i];
        }
        position_ += take;
        if (newline) {
            ++position_;
            return line;
        }
    }
}

void TextReader::skipRestOfLine() {
    for (;;) {
        if (position_ >= buffer_.size() && !fill())
            break;
        const char* begin = buffer_.data() + position_;
        const std::size_t available = buffer_.size() - position_;
        if (const void* newline = std::memchr(begin, '\n', available)) {
            position_ += std::size_t(static_cast<const char*>(newline) - begin) + 1;
            break;
        }
        position_ += available;
    }
    overlong_ = false;
}

FileReplacement::FileReplacement(const std::string& path) : path_(linkTarget(path)) {
    FileSystem& fs = CurrentFileSystem();
    // Taken before the old file is looked at, so that this save sees what the one before it
    // left in place.
    lock();
    // Opening the old file for writing asks the system itself whether it may be changed,
    // which also covers ACLs, immutable files and read-only mounts. Anything but a regular
    // file is refused before it is opened: opening a device may act on it, and renaming over
    // one would break the machine.
    refuseUnlessRegularFile(path_);
    targetFd_ = fs.Open(path_, writeFlags, 0);
    if (targetFd_ < 0 && errno != ENOENT) {
        const int error = errno;
        discard();
        RaiseIoError(error, FileAccess::Creating);
    }

    struct stat old {};
    const bool haveOld = targetFd_ >= 0 && fs.Stat(targetFd_, &old) == 0;
    if (haveOld && !S_ISREG(old.st_mode)) {
        discard();
        RaiseIoError(S_ISDIR(old.st_mode) ? EISDIR : EACCES, FileAccess::Creating);
    }
    // Without a folder to lock, the old file itself serialises the saves that rewrite it.
    if (lockFd_ < 0 && targetFd_ >= 0)
        waitForLock(targetFd_);

    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath_ = temporaryName(path_);
        fd_ = fs.Open(temporaryPath_, writeFlags | O_CREAT | O_EXCL, haveOld ? 0600 : 0666);
        if (fd_ >= 0 || errno != EEXIST)
            break;
    }
    // Held until the file is renamed or removed: a temporary file that nobody holds is left
    // over from a save that was killed.
    if (fd_ >= 0)
        ::flock(fd_, LOCK_EX | LOCK_NB);
    if (fd_ < 0) {
        error = errno;
        temporaryPath_.clear();
        if (targetFd_ >= 0 && (error == EACCES || error == EPERM)) {
            inPlace_ = true;
            fd_ = std::exchange(targetFd_, -1);
            return;
        }
        discard();
        RaiseIoError(error, FileAccess::Creating);
    }
    if (haveOld) {
        // Owner first: a change of owner may clear the set-id bits that the mode restores.
        // Only a privileged process may give the file away; anyone else keeps its own.
        fs.Chown(fd_, old.st_uid, old.st_gid);
        if (fs.Chmod(fd_, old.st_mode & 07777) != 0) {
            error = errno;
            discard();
            RaiseIoError(error, FileAccess::Creating);
        }
    }
}

void FileReplacement::refuseUnlessRegularFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return;
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
    discard();
    RaiseIoError(error, FileAccess::Creating);
}

void FileReplacement::lock() {
    const auto slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    // The folder, not the file: the file is replaced by every save, the folder stays, and a
    // first save that creates the file is serialised too.
    lockFd_ = CurrentFileSystem().Open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (lockFd_ >= 0 && !waitForLock(lockFd_))
        CurrentFileSystem().Close(std::exchange(lockFd_, -1));
}

bool FileReplacement::waitForLock(int fd) {
    // Far longer than any save takes; a copy that hangs while holding the lock must not hang
    // this one, whose close at a logout has to end.
    constexpr int waitMilliseconds = 5000;
    constexpr int stepMilliseconds = 5;
    for (int waited = 0;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        // A file system without locks: the save goes on unserialised, as it would have to.
        if (errno != EWOULDBLOCK)
            return false;
        if (waited >= waitMilliseconds) {
            discard();
            RaiseIoError(EWOULDBLOCK, FileAccess::Creating);
        }
        const timespec step{0, stepMilliseconds * 1000000L};
        ::nanosleep(&step, nullptr);
        waited += stepMilliseconds;
    }
}

FileReplacement::~FileReplacement() {
    discard();
}

void FileReplacement::discard() noexcept {
    FileSystem& fs = CurrentFileSystem();
    if (fd_ >= 0)
        fs.Close(std::exchange(fd_, -1));
    if (targetFd_ >= 0)
        fs.Close(std::exchange(targetFd_, -1));
    if (!committed_ && !temporaryPath_.empty())
        fs.Unlink(temporaryPath_);
    temporaryPath_.clear();
    // Last: the temporary file is gone before another save may look for leftovers.
    if (lockFd_ >= 0)
        fs.Close(std::exchange(lockFd_, -1));
}

void FileReplacement::Write(std::string_view text) {
    text_ += text;
}

void FileReplacement::writeAll() {
    FileSystem& fs = CurrentFileSystem();
    // One write from the start of the file: a save killed in place before the truncate
    // leaves the whole new text, followed at most by the old one's tail, which no reader
    // takes in, since the new text is complete.
    std::string_view text = text_;
    while (!text.empty()) {
        const ssize_t done = fs.Write(fd_, text.data(), text.size());
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            RaiseIoError(done < 0 ? errno : EIO, FileAccess::Creating);
        text.remove_prefix(std::size_t(done));
    }
}

void FileReplacement::Commit() {
    FileSystem& fs = CurrentFileSystem();
    writeAll();
    if (inPlace_ && fs.Truncate(fd_, off_t(text_.size())) != 0)
        RaiseIoError(errno, FileAccess::Creating);
    if (fs.Sync(fd_) != 0)
        RaiseIoError(errno, FileAccess::Creating);
    const auto slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
    if (inPlace_) {
        // A failed close may have lost data that was still on its way, so it fails the save.
        if (fs.Close(std::exchange(fd_, -1)) != 0)
            RaiseIoError(errno, FileAccess::Creating);
    } else {
        // What the lock was taken for may have changed into a device or a folder since.
        struct stat now {};
        if (::lstat(path_.c_str(), &now) == 0 && !S_ISREG(now.st_mode))
            RaiseIoError(S_ISDIR(now.st_mode) ? EISDIR : EACCES, FileAccess::Creating);
        // Renamed while still open and locked, so that no clean-up takes it for a leftover;
        // the flush above has put the data on the disk, so the close cannot lose any.
        if (fs.Rename(temporaryPath_, path_) != 0)
            RaiseIoError(errno, FileAccess::Creating);
        committed_ = true;
        fs.Close(std::exchange(fd_, -1));
        // The rename itself is on the disk only once the folder is flushed; the new content
        // is complete either way, so a folder that cannot be flushed does not fail the save.
        const int dirFd =
            fs.Open(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (dirFd >= 0) {
            fs.Sync(dirFd);
            fs.Close(dirFd);
        }
    }
    committed_ = true;
    // Still under the lock: no other save of this file is between its first write and its
    // rename now.
    removeLeftovers(folder, path_.substr(folder.size()));
    discard();
}

void FileReplacement::removeLeftovers(const std::string& folder, const std::string& name) {
    FileSystem& fs = CurrentFileSystem();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const std::string prefix = "." + name + ".";
    const std::string_view suffix = ".tmp";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view found = entry->d_name;
        if (found.size() <= prefix.size() + suffix.size() || !found.starts_with(prefix) ||
            !found.ends_with(suffix))
            continue;
        const std::string_view number =
            found.substr(prefix.size(), found.size() - prefix.size() - suffix.size());
        if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // Only a regular file that no save holds: a link is not followed, and another
        // program's save that is still running keeps its lock.
        const std::string leftover = folder + std::string(found);
        const int fd = fs.Open(leftover, readFlags | O_NOFOLLOW, 0);
        if (fd < 0)
            continue;
        struct stat info {};
        if (fs.Stat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            fs.Unlink(leftover);
        fs.Close(fd);
    }
    ::closedir(dir);
}

void KeepCopy(const std::string& path, const std::string& copyPath) {
    const std::string source = linkTarget(path);
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return;
        RaiseIoError(errno, FileAccess::Creating);
    }
    if (!S_ISREG(info.st_mode))
        return;
    // A second name for the same bytes costs nothing, however large the file; renamed into
    // place, so an older copy is replaced whole and a link there is not followed.
    const std::string temporary = temporaryName(copyPath);
    if (::link(source.c_str(), temporary.c_str()) == 0) {
        if (CurrentFileSystem().Rename(temporary, copyPath) != 0) {
            const int error = errno;
            CurrentFileSystem().Unlink(temporary);
            RaiseIoError(error, FileAccess::Creating);
        }
        return;
    }
    // Another file system, or one without hard links: a copy of the bytes, a piece at a time,
    // since a file that failed to load may be huge.
    FileSystem& fs = CurrentFileSystem();
    const int from = fs.Open(source, readFlags, 0);
    if (from < 0)
        RaiseIoError(errno, FileAccess::Opening);
    const int to = fs.Open(temporary, writeFlags | O_CREAT | O_EXCL, 0600);
    if (to < 0) {
        const int error = errno;
        fs.Close(from);
        RaiseIoError(error, FileAccess::Creating);
    }
    const auto fail = [&](int error, FileAccess access) {
        fs.Close(from);
        fs.Close(to);
        fs.Unlink(temporary);
        RaiseIoError(error, access);
    };
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = fs.Read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(errno, FileAccess::Opening);
        if (got == 0)
            break;
        for (std::size_t done = 0; done < std::size_t(got);) {
            const ssize_t put = fs.Write(to, buffer.data() + done, std::size_t(got) - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                fail(put < 0 ? errno : EIO, FileAccess::Creating);
            done += std::size_t(put);
        }
    }
    if (fs.Sync(to) != 0)
        fail(errno, FileAccess::Creating);
    fs.Close(from);
    if (fs.Close(to) != 0 || fs.Rename(temporary, copyPath) != 0) {
        const int error = errno;
        fs.Unlink(temporary);
        RaiseIoError(error, FileAccess::Creating);
    }
}

} // namespace platform
