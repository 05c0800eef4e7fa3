#include "platform/core/Exceptions.h"
#include "platform/toolkit/Graphics.h"
#include "tests/support/FileFixtures.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A 3 x 2 picture with a distinct colour in every pixel.
QImage sample() {
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFFFF00FF};
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

// A BMP file header and info header declaring a picture, with a few bytes of pixels.
std::string declaredBmp(std::int32_t width, std::int32_t height, int bits, int compression) {
    std::string bytes(54 + 16, '\0');
    auto put = [&](int at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[std::size_t(at + i)] = char((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, std::uint32_t(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, std::uint32_t(width), 4);
    put(22, std::uint32_t(height), 4);
    put(26, 1, 2);
    put(28, std::uint32_t(bits), 2);
    put(30, std::uint32_t(compression), 4);
    return bytes;
}

// A whole BMP file: headers, a grey palette for 8 bits or fewer, then the pixel data as given.
std::string bmpFile(std::int32_t width, std::int32_t height, int bits, int compression,
                    const std::string& pixels) {
    const std::uint32_t colours = bits <= 8 ? 1u << bits : 0;
    const std::uint32_t offset = 54 + 4 * colours;
    std::string bytes(offset, '\0');
    auto put = [&](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, std::uint32_t(offset + pixels.size()), 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, std::uint32_t(width), 4);
    put(22, std::uint32_t(height), 4);
    put(26, 1, 2);
    put(28, std::uint32_t(bits), 2);
    put(30, std::uint32_t(compression), 4);
    put(34, std::uint32_t(pixels.size()), 4);
    put(46, colours, 4);
    for (std::uint32_t i = 0; i < colours; ++i)
        put(54 + 4 * i, (i * 255 / std::max(colours - 1, 1u)) * 0x010101u, 4);
    return bytes + pixels;
}

// Run-length data that sets every pixel of every row, in runs of up to 255 pixels.
std::string everyPixelInRuns(int width, int height) {
    std::string data;
    for (int y = 0; y < height; ++y) {
        for (int left = width; left > 0; left -= 255) {
            data += char(std::min(left, 255));
            data += char(y % 7 + 1);
        }
        data += std::string("\0\0", 2); // end of row
    }
    return data + std::string("\0\1", 2); // end of picture
}

class BitmapFileTest : public ::testing::Test {
protected:
    void SetUp() override { face.SetImage(sample()); }

    // Loads and gives the message of the failure, or "" when it loaded.
    std::string failureOf(const std::string& path) {
        try {
            face.LoadFromFile(path);
            return "";
        } catch (const EFOpenError& error) {
            return "open: " + error.Message();
        } catch (const EInvalidGraphic& error) {
            return "graphic: " + error.Message();
        }
    }
    // The pixels as 32-bit colours, whatever layout the bitmap keeps them in.
    QImage pixels() const { return face.Image().convertToFormat(QImage::Format_RGB32); }
    void expectUnchanged() { EXPECT_EQ(pixels(), sample()); }

    TempFolder folder;
    TBitmap face;
};

TEST_F(BitmapFileTest, LoadsEveryPixelOfABmp) {
    QImage flipped = sample().mirrored(true, false);
    folder.Write("Sea.BMP", EncodedImage(flipped, "BMP"));
    EXPECT_EQ(failureOf(folder.Path() + "Sea.BMP"), "");
    EXPECT_EQ(pixels(), flipped);
    // A read picture keeps 3 bytes a pixel: a 600-pixel skin is held in 1 MiB, not 1.4.
    EXPECT_EQ(face.Image().depth(), 24);
}

// A picture of few colours is read into an indexed or one-bit image and widened a strip of rows
// at a time; every row of every strip keeps its pixels.
TEST_F(BitmapFileTest, LoadsEveryPixelOfAPictureOfFewColours) {
    for (const QImage::Format format : {QImage::Format_Indexed8, QImage::Format_Mono}) {
        QImage few(300, 700, format);
        few.setColorTable({0xFF102030, 0xFFF0E0D0});
        for (int y = 0; y < few.height(); ++y)
            for (int x = 0; x < few.width(); ++x)
                few.setPixel(x, y, (x * 7 + y * 3) % 5 == 0 ? 0 : 1);
        folder.Write("few.bmp", EncodedImage(few, "BMP"));
        EXPECT_EQ(failureOf(folder.Path() + "few.bmp"), "") << format;
        EXPECT_EQ(pixels(), few.convertToFormat(QImage::Format_RGB32)) << format;
    }
}

// A picture read from a file answers for that file only while neither changed: a rewrite, a
// replacement, a drawing or another picture ends it.
TEST_F(BitmapFileTest, APictureKnowsTheFileItWasReadFrom) {
    const std::string path = folder.Path() + "Sea.bmp";
    const std::string other = folder.Path() + "Other.bmp";
    folder.Write("Sea.bmp", EncodedImage(sample(), "BMP"));
    folder.Write("Other.bmp", EncodedImage(sample(), "BMP"));
    ASSERT_EQ(failureOf(path), "");
    EXPECT_TRUE(face.HoldsFile(path));
    EXPECT_FALSE(face.HoldsFile(other));
    EXPECT_FALSE(face.HoldsFile(""));
    face.Image();
    face.Release();
    EXPECT_TRUE(face.HoldsFile(path)) << "reading the pixels changed nothing";

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        // Written again in place, at a time of its own: file times are as coarse as the
        // kernel's tick, which a test outruns.
        {"rewritten",
         [&] {
             folder.Write("Sea.bmp", EncodedImage(sample(), "BMP"));
             const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
        {"replaced", [&] { ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0); }},
        {"drawn on", [&] { face.Canvas().SetPixel(0, 0, clRed); }},
        {"another picture", [&] { face.SetImage(sample()); }},
    };
    for (const auto& c : changes) {
        folder.Write("Sea.bmp", EncodedImage(sample(), "BMP"));
        folder.Write("Other.bmp", EncodedImage(sample(), "BMP"));
        ASSERT_EQ(failureOf(path), "");
        ASSERT_TRUE(face.HoldsFile(path));
        c.change();
        EXPECT_FALSE(face.HoldsFile(path)) << c.name;
    }
}

TEST_F(BitmapFileTest, NameThatIsNotUtf8Loads) {
    const std::string name = "\xe7\xe5\xeb\xe5\xed\xfb\xe9.bmp"; // cp1251 bytes
    folder.Write(name, EncodedImage(sample().mirrored(), "BMP"));
    EXPECT_EQ(failureOf(folder.Path() + name), "");
    EXPECT_EQ(pixels(), sample().mirrored());
}

TEST_F(BitmapFileTest, UnopenableFilesNameThePath) {
    const std::string missing = folder.Path() + "missing.bmp";
    EXPECT_EQ(failureOf(missing), "open: Cannot open file " + missing);
    EXPECT_EQ(failureOf(""), "open: Cannot open file ");
    ASSERT_EQ(mkdir((folder.Path() + "dir.bmp").c_str(), 0755), 0);
    EXPECT_EQ(failureOf(folder.Path() + "dir.bmp"),
              "open: Cannot open file " + folder.Path() + "dir.bmp");
    expectUnchanged();
}

TEST_F(BitmapFileTest, FilesThatAreNoValidBmpAreRejectedAndChangeNothing) {
    const std::string bmp = EncodedImage(QImage(64, 64, QImage::Format_RGB32), "BMP");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"png named bmp", EncodedImage(sample(), "PNG")},
        {"empty", ""},
        {"text", "100\r\n100\r\n"},
        {"header only", bmp.substr(0, 54)},
        {"truncated pixels", bmp.substr(0, bmp.size() / 2)},
        {"huge declared size", declaredBmp(100000, 100000, 24, 0)},
        {"huge top-down size", declaredBmp(60000, -60000, 32, 0)},
        {"huge compressed", declaredBmp(40000, 40000, 8, 1)},
        {"within limit, no pixels", declaredBmp(5000, 5000, 24, 0)},
        {"zero width", declaredBmp(0, 10, 24, 0)},
        {"negative width", declaredBmp(-10, 10, 24, 0)},
        {"most negative height", declaredBmp(10, INT32_MIN, 24, 0)},
    };
    for (const auto& c : cases) {
        folder.Write("face.bmp", c.bytes);
        EXPECT_EQ(failureOf(folder.Path() + "face.bmp"), "graphic: Bitmap image is not valid")
            << c.name;
        expectUnchanged();
    }
}

// Peak resident memory, in KiB, that loading the file adds: measured in a child process, which
// starts from the parent's present size and lives only for the load. -1 when it fails.
long peakGrowthOfLoading(const std::string& path) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        const auto status = [](const char* field) {
            std::ifstream in("/proc/self/status");
            std::string line;
            while (std::getline(in, line))
                if (line.starts_with(field))
                    return std::atol(line.c_str() + std::strlen(field));
            return -1L;
        };
        const long before = status("VmRSS:");
        long growth = -1;
        try {
            TBitmap bitmap;
            bitmap.LoadFromFile(path);
            growth = status("VmHWM:") - before;
        } catch (...) {
        }
        (void)!write(pipeEnds[1], &growth, sizeof growth);
        _exit(0);
    }
    close(pipeEnds[1]);
    long growth = -1;
    if (child < 0 || read(pipeEnds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return growth;
}

// The costliest files there are: 4096 x 4096 pixels, a picture of 64 MiB at 4 bytes a pixel, in
// a file of a few kilobytes or stored plainly. Each loads, within a bounded peak; one more row
// or column is refused, as is a 1 KiB file of 5792 x 5792 pixels (128 MiB at 4 bytes a pixel).
TEST_F(BitmapFileTest, APictureCostsAtMost64MiBDecoded) {
    constexpr int side = 4096;
    // The decoded picture, its copy at 3 bytes a pixel, and room for the reader's own buffers.
    constexpr long peakBoundKiB = 128 * 1024;
    // The address sanitizer's allocator keeps freed blocks in quarantine, so under it the peak
    // is its own, not the program's.
#ifdef __SANITIZE_ADDRESS__
    constexpr bool peakIsTheProgramsOwn = false;
#else
    constexpr bool peakIsTheProgramsOwn = true;
#endif
    const struct {
        const char* name;
        std::string bytes;
    } largest[] = {
        {"RLE8", bmpFile(side, side, 8, 1, everyPixelInRuns(side, side))},
        {"RLE8, end of picture at once", bmpFile(side, side, 8, 1, std::string("\0\1", 2))},
        {"RLE4", bmpFile(side, side, 4, 2, everyPixelInRuns(side, side))},
        {"1 bit", bmpFile(side, side, 1, 0, std::string(side / 8 * side, '\x5A'))},
        {"24 bits", bmpFile(side, side, 24, 0, std::string(side * 3 * side, '\x77'))},
        {"32 bits", bmpFile(side, side, 32, 0, std::string(side * 4 * side, '\x33'))},
    };
    for (const auto& c : largest) {
        folder.Write("large.bmp", c.bytes);
        const long growth = peakGrowthOfLoading(folder.Path() + "large.bmp");
        std::printf("%s, %zu bytes: peak resident memory +%ld KiB\n", c.name, c.bytes.size(),
                    growth);
        EXPECT_GT(growth, 0) << c.name;
        if (peakIsTheProgramsOwn) {
            EXPECT_LE(growth, peakBoundKiB) << c.name;
        }
    }
    for (const std::string& bytes : {bmpFile(side, side + 1, 8, 1, std::string("\0\1", 2)),
                                     bmpFile(side * side + 1, 1, 8, 1, std::string("\0\1", 2)),
                                     bmpFile(5792, 5792, 8, 1, std::string("\0\1", 2))}) {
        folder.Write("large.bmp", bytes);
        EXPECT_EQ(failureOf(folder.Path() + "large.bmp"), "graphic: Bitmap image is not valid");
        expectUnchanged();
    }
}

TEST(LoadPictureFromFile, ChoosesByExtension) {
    TempFolder folder;
    folder.Write("a.Bmp", EncodedImage(sample(), "BMP"));
    TBitmap picture;
    LoadPictureFromFile(picture, folder.Path() + "a.Bmp");
    EXPECT_EQ(picture.Width(), 3);
    try {
        LoadPictureFromFile(picture, folder.Path() + "a.png");
        ADD_FAILURE() << "loaded a .png";
    } catch (const EInvalidGraphic& error) {
        EXPECT_EQ(error.Message(), "Unknown picture file extension (.png)");
    }
}

} // namespace
