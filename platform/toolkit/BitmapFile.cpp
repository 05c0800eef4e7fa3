#include "platform/core/Exceptions.h"
#include "platform/core/TextForms.h"
#include "platform/toolkit/Graphics.h"

#include <QFile>
#include <QImageReader>
#include <cstdint>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A face or preview is drawn at most 600 pixels square; 4096 x 4096 pixels at 4 bytes each
// admits any picture a user might take for a face, while no file, however small, costs more.
constexpr std::uint64_t maxDecodedBytes = 64ull * 1024 * 1024;

std::uint32_t u16(const QByteArray& b, int at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
std::uint32_t u32(const QByteArray& b, int at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// Whether the header's declared picture can be decoded within the limit and, where the
// pixels are stored plainly, whether the file holds all of them.
bool headerAcceptable(const QByteArray& head, std::uint64_t fileSize) {
    if (head.size() < 26 || head[0] != 'B' || head[1] != 'M')
        return false;
    const std::uint32_t pixelOffset = u32(head, 10);
    const std::uint32_t infoSize = u32(head, 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12) {
        width = u16(head, 18);
        height = u16(head, 20);
        bitCount = u16(head, 24);
    } else {
        if (head.size() < 34)
            return false;
        width = std::int32_t(u32(head, 18));
        height = std::int32_t(u32(head, 22));
        bitCount = u16(head, 28);
        compression = u32(head, 30);
    }
    if (height < 0)
        height = -height; // top-down rows
    if (width <= 0 || height <= 0)
        return false;
    if (std::uint64_t(width) * std::uint64_t(height) * 4 > maxDecodedBytes)
        return false;
    constexpr std::uint32_t plain = 0;
    constexpr std::uint32_t bitFields = 3;
    if (compression == plain || compression == bitFields) {
        const std::uint64_t stride = (std::uint64_t(width) * bitCount + 31) / 32 * 4;
        if (std::uint64_t(pixelOffset) + stride * std::uint64_t(height) > fileSize)
            return false;
    }
    return true;
}

} // namespace

// A file written since has a new modification or change time, one replaced another inode.
TBitmap::TFileIdentity TBitmap::identityOf(const struct stat& info) {
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
            std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            std::int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

void TBitmap::LoadFromFile(const std::string& path) {
    // The path goes to the system as the bytes it is; a text conversion could alter a name
    // that is not valid UTF-8.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EFOpenError("Cannot open file " + path);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFOpenError("Cannot open file " + path);
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
        throw EFOpenError("Cannot open file " + path);
    if (!S_ISREG(info.st_mode) || !headerAcceptable(file.peek(64), std::uint64_t(info.st_size)))
        throw EInvalidGraphic("Bitmap image is not valid");

    QImageReader::setAllocationLimit(int(maxDecodedBytes / (1024 * 1024)));
    QImageReader reader(&file, "bmp");
    // Only the BMP reader may look at the data, whatever else it might hold.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic("Bitmap image is not valid");
    // Handed over, so that the decoded picture is the only full copy at any time.
    SetImage(std::move(image));
    source_ = identityOf(info);
    sourceKey_ = Key();
    // The reader's buffers and the picture's decoded form are gone now; the free pages they
    // leave between the heap's live blocks would stay resident for the clock's whole run.
    ::malloc_trim(0);
}

bool TBitmap::HoldsFile(const std::string& path) const {
    struct stat info {};
    return sourceKey_ != 0 && Key() == sourceKey_ && !path.empty() &&
           ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && identityOf(info) == source_;
}

void LoadPictureFromFile(TBitmap& picture, const std::string& path) {
    CheckPictureExtension(path);
    picture.LoadFromFile(path);
}

void CheckPictureExtension(const std::string& path) {
    const auto dot = path.find_last_of("./");
    std::string extension;
    if (dot != std::string::npos && path[dot] == '.')
        extension = path.substr(dot + 1);
    std::string lower = extension;
    for (char& c : lower)
        c = AsciiLower(c);
    if (lower != "bmp")
        throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
}
