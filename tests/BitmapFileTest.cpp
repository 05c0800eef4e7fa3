/*
 * Picture files are written into a temporary folder, loaded through TBitmap, and judged by the
 * pixels or by the exact error text. The fixture puts the six-colour sample into the bitmap before
 * each of its tests, so a failed load can be shown to have kept the old picture. failureOf turns
 * the two expected exceptions into prefixed strings, so one comparison checks both the kind of
 * failure and its message. The last test goes through LoadPictureFromFile, where the file
 * extension decides.
 */
#include "Exceptions.h"
#include "FileFixtures.h"
#include "Graphics.h"

#include <QImage>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A 3 x 2 picture with a distinct colour in every pixel.
QImage sample() {
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFFFF00FF};
    // Fills row by row: i = 4 lands at column 1, row 1 and is black. All six pixels must be set,
    // because a new QImage starts with undefined contents.
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

// A BMP file header and info header declaring a picture, with a few bytes of pixels.
std::string declaredBmp(std::int32_t width, std::int32_t height, int bits, int compression) {
    // 54 header bytes and 16 zero bytes. A declared 5000 x 5000 picture at 24 bits would need
    // about 75 million bytes, so the data falls far short.
    std::string bytes(54 + 16, '\0');
    // Writes the low byte first, as BMP fields are stored: put(10, 54, 4) gives 36 00 00 00 in
    // hex.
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
    // A negative height means rows stored top-down. It goes in as two's complement, so -60000
    // becomes 0xFFFF15A0.
    put(22, std::uint32_t(height), 4);
    put(26, 1, 2);
    put(28, std::uint32_t(bits), 2);
    put(30, std::uint32_t(compression), 4);
    return bytes;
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
    // Mirrored so that it differs from the picture SetUp loaded; otherwise a load that did nothing
    // would pass.
    QImage flipped = sample().mirrored(true, false);
    folder.Write("Sea.BMP", EncodedImage(flipped, "BMP"));
    EXPECT_EQ(failureOf(folder.Path() + "Sea.BMP"), "");
    EXPECT_EQ(pixels(), flipped);
    // A read picture keeps 3 bytes a pixel: a 600-pixel skin is held in 1 MiB, not 1.4.
    EXPECT_EQ(face.Image().depth(), 24);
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
    // A folder exists under this name, so a check for mere existence would not be enough to report
    // it.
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
        // The bitmap is not reset between cases, so damage done by one bad file would show here.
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
        // No a.png was written, yet the error expected is about the extension and not about
        // opening the file.
        LoadPictureFromFile(picture, folder.Path() + "a.png");
        ADD_FAILURE() << "loaded a .png";
    } catch (const EInvalidGraphic& error) {
        EXPECT_EQ(error.Message(), "Unknown picture file extension (.png)");
    }
}

} // namespace
