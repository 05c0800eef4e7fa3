#pragma once

#include "platform/core/TextFile.h"
#include "tests/support/TestServices.h"

#include <QBuffer>
#include <QImage>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// The lines as the program writes a text file: each one ends in CR LF, the last one too.
inline std::string CrlfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The bytes of a file holding the picture in that format.
inline std::string EncodedImage(const QImage& image, const char* format = "BMP") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// A BMP file of one colour.
inline std::string SolidBmp(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return EncodedImage(image);
}

// A fresh folder for one test, removed afterwards; Path() ends in "/".
class TempFolder {
public:
    TempFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "velmora-XXXXXX").string();
        if (mkdtemp(name.data()))
            path_ = name + "/";
    }
    // Byte-wise, since names that are not valid text must go too.
    ~TempFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return path_; }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Path() + name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path() + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in the folder, dot-files included.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        if (DIR* dir = opendir(Path().c_str())) {
            while (const dirent* entry = readdir(dir))
                if (std::string_view(entry->d_name) != "." &&
                    std::string_view(entry->d_name) != "..")
                    names.insert(entry->d_name);
            closedir(dir);
        }
        return names;
    }

private:
    std::string path_;
};

// The real file system, except that the n-th call of one operation fails with an errno.
class FailingFileSystem : public platform::FileSystem {
public:
    FailingFileSystem(std::string operation, int failAt, int error)
        : operation_(std::move(operation)), failAt_(failAt), error_(error) {}

    // Whether the failure was injected.
    bool Failed() const { return failed_; }

    int Open(const std::string& path, int flags, mode_t mode) override {
        return hit("open") ? -1 : FileSystem::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        return hit("write") ? -1 : FileSystem::Write(fd, buffer, size);
    }
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        return hit("read") ? -1 : FileSystem::Read(fd, buffer, size);
    }
    int Sync(int fd) override { return hit("sync") ? -1 : FileSystem::Sync(fd); }
    int Chmod(int fd, mode_t mode) override {
        return hit("chmod") ? -1 : FileSystem::Chmod(fd, mode);
    }
    int Truncate(int fd, off_t length) override {
        return hit("truncate") ? -1 : FileSystem::Truncate(fd, length);
    }
    int Rename(const std::string& from, const std::string& to) override {
        return hit("rename") ? -1 : FileSystem::Rename(from, to);
    }
    int Close(int fd) override {
        // The descriptor is gone even when close reports an error, as on Linux.
        if (hit("close")) {
            FileSystem::Close(fd);
            errno = error_;
            return -1;
        }
        return FileSystem::Close(fd);
    }

private:
    bool hit(const char* operation) {
        if (operation_ != operation || ++calls_ != failAt_)
            return false;
        failed_ = true;
        errno = error_;
        return true;
    }

    std::string operation_;
    int failAt_;
    int error_;
    int calls_ = 0;
    bool failed_ = false;
};

// Puts a file system in place of the test's for one scope.
class FileSystemScope {
public:
    FileSystemScope(TestServices& services, platform::FileSystem& fs)
        : services_(services), previous_(services.FileSystem()) {
        services_.SetFileSystem(&fs);
    }
    ~FileSystemScope() { services_.SetFileSystem(previous_); }
    FileSystemScope(const FileSystemScope&) = delete;
    FileSystemScope& operator=(const FileSystemScope&) = delete;

private:
    TestServices& services_;
    platform::FileSystem* previous_;
};

// Fails every open of a path for writing with the errno, as a read-only file does.
class ReadOnlyFileSystem : public platform::FileSystem {
public:
    ReadOnlyFileSystem(std::string path, int error) : path_(std::move(path)), error_(error) {}
    int Open(const std::string& path, int flags, mode_t mode) override {
        if (path == path_ && (flags & O_ACCMODE) != O_RDONLY) {
            errno = error_;
            return -1;
        }
        return FileSystem::Open(path, flags, mode);
    }

private:
    std::string path_;
    int error_;
};
