#include "app/Unit2.h"
#include "platform/core/Exceptions.h"
#include "tests/support/DialogFixtures.h"
#include "tests/support/FileFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(FitProportionallyTest, KeepsProportionsAndTruncates) {
    struct Case {
        QSize picture;
        QSize fitted;
    };
    const QSize box(129, 129);
    const Case cases[] = {
        {{258, 258}, {129, 129}}, {{10, 10}, {129, 129}}, {{300, 200}, {129, 86}},
        {{200, 300}, {86, 129}},  {{40, 20}, {129, 64}},  {{20, 40}, {64, 129}},
        {{3, 1}, {129, 43}},      {{1000, 1}, {129, 0}},  {{0, 10}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitProportionally(c.picture, box), c.fitted)
            << c.picture.width() << "x" << c.picture.height();
}

class SkinPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(background));
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        parent.resize(200, 200);
        preview.setGeometry(0, 0, 129, 129);
    }
    std::string save(const std::string& name, const QImage& image) const {
        const std::string path = folder.Path() + name;
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        return path;
    }
    QImage shown() { return parent.grab(QRect(0, 0, 129, 129)).toImage(); }

    static constexpr QRgb background = 0xFF406080;
    static constexpr QRgb blue = 0xFF0000FF;
    static constexpr QRgb green = 0xFF00FF00;
    static constexpr QRgb red = 0xFFFF0000;
    TempFolder folder;
    QWidget parent;
    TSkinPreview preview{&parent};
};

TEST_F(SkinPreviewTest, DrawsScaledAtTheTopLeftWithoutTheBottomLeftColour) {
    // 40 x 20: a green band on the left, whose colour the bottom-left pixel carries, and a red
    // top-left corner that is not keyed.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixel(x, y, green);
    picture.setPixel(0, 0, red);
    preview.LoadFromFile(save("wide.bmp", picture));

    const QImage image = shown();
    EXPECT_EQ(image.pixel(0, 0), red);
    EXPECT_EQ(image.pixel(10, 30), background); // keyed out
    EXPECT_EQ(image.pixel(31, 63), background);
    EXPECT_EQ(image.pixel(40, 30), blue);
    EXPECT_EQ(image.pixel(128, 63), blue);
    EXPECT_EQ(image.pixel(128, 64), background); // below the picture's 64 rows
    EXPECT_EQ(image.pixel(60, 120), background);
}

TEST_F(SkinPreviewTest, EnlargesASmallPictureToTheBox) {
    preview.LoadFromFile(save("small.bmp", KeyedPicture(10, 10, blue, green)));
    const QImage image = shown();
    EXPECT_EQ(image.pixel(128, 128), blue);
    EXPECT_EQ(image.pixel(128, 0), blue);
    // The bottom-left source pixel covers about 13 x 13 target pixels there.
    EXPECT_EQ(image.pixel(5, 123), background);
    EXPECT_EQ(image.pixel(20, 123), blue);
}

// Ring's open middle is the key colour, as are the corners of every shipped skin, so the group
// box shows through both and no magenta is left.
TEST_F(SkinPreviewTest, TheShippedRingShowsThroughItsMiddle) {
    preview.LoadFromFile(VELMORA_SKINS_DIR "/Ring.bmp");
    const QImage image = shown();
    EXPECT_EQ(image.pixel(64, 64), background);
    EXPECT_EQ(image.pixel(0, 128), background);
    EXPECT_NE(image.pixel(64, 3), background); // the ring itself
    int magenta = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            magenta += (image.pixel(x, y) | 0xFF000000u) == 0xFFFF00FFu;
    EXPECT_EQ(magenta, 0);
}

// Of a large skin the preview keeps only its own picture, of the preview's size; a new size
// reads the file again. A bitmap that holds the file's picture as read serves instead of the
// file, and gives the same picture; one that holds another picture does not.
TEST_F(SkinPreviewTest, KeepsOnlyAPictureOfItsOwnSize) {
    const std::string path = save("large.bmp", KeyedPicture(600, 600, blue, green));
    const qreal ratio = preview.devicePixelRatio();
    preview.LoadFromFile(path);
    EXPECT_EQ(preview.Shown().size(), QSize(129, 129) * ratio);
    EXPECT_EQ(preview.Shown().pixel(64, 64), blue);
    const QImage read = preview.Shown();
    preview.resize(64, 64);
    shown(); // a hidden widget's resize arrives at its next paint
    EXPECT_EQ(preview.Shown().size(), QSize(64, 64) * ratio);
    preview.resize(129, 129);
    shown();

    TBitmap face;
    face.LoadFromFile(path);
    preview.LoadFromFile(path, &face);
    EXPECT_EQ(preview.Shown(), read);

    face.Canvas().FillRect({0, 0, 600, 600}); // white: no longer the file's picture
    preview.LoadFromFile(path, &face);
    EXPECT_EQ(preview.Shown(), read);
    EXPECT_THROW(preview.LoadFromFile(folder.Path() + "large.png", &face), Exception);
}

TEST_F(SkinPreviewTest, AFailedLoadKeepsThePreviousPicture) {
    const std::string good = save("good.bmp", KeyedPicture(16, 16, blue, green));
    preview.LoadFromFile(good);
    const QImage before = shown();

    struct Case {
        std::string path;
        std::string message;
    };
    const std::string missing = folder.Path() + "missing.bmp";
    folder.Write("broken.bmp", "BM not really");
    const Case cases[] = {
        {"", "Unknown picture file extension (.)"},
        {folder.Path() + "picture.png", "Unknown picture file extension (.png)"},
        {missing, "Cannot open file " + missing},
        {folder.Path() + "broken.bmp", "Bitmap image is not valid"},
    };
    for (const Case& c : cases) {
        try {
            preview.LoadFromFile(c.path);
            ADD_FAILURE() << "loaded " << c.path;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
        EXPECT_EQ(shown(), before) << c.path;
    }
}

} // namespace
