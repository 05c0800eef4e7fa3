// The main window on Qt's own backend at the device pixel ratio that QT_SCALE_FACTOR gives
// (the test runs at 2, 1.5, 1.25 and 1.75): the clock composes at the window's ratio, the
// window's pixels are that picture pixel for pixel, and the mask cuts every key pixel out.
// The skin preview is stretched onto the device pixels too, and the about box's picture is
// scaled smoothly rather than its pixels repeated.
#include "app/StoredLayout.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "clock/VpClockGeometry.h"
#include "tests/support/TestServices.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr QRgb key = 0xFFFF00FFu;

void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class HiDpiWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(qApp->devicePixelRatio(), 1.0) << "run with QT_SCALE_FACTOR set";
        form = std::make_unique<TForm1>(running);
        Form1 = form.get();
        // A face with no skin: the dial is the hands on the key colour, keyed around them.
        form->VpClock1->SetActive(false);
        form->VpClock1->UpdateDisplayTime(platform::EncodeTime(10, 25, 42, 0));
        form->show();
        Settle();
    }
    void TearDown() override { Form1 = nullptr; }

    double ratio() const { return form->windowHandle()->devicePixelRatio(); }

    // What Qt's paint of the window puts on a surface of the window's ratio, in device pixels.
    QImage screen() const { return form->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // A full paint of a clock like the window's, composed at the ratio on a picture of its own.
    QImage fullPaint(int size) const {
        TVpClock clock(nullptr);
        clock.SetBounds(0, 0, size, size);
        clock.SetPixelRatio(ratio());
        clock.SetColor(clFuchsia);
        ApplyStoredHandLayout(clock.AnalogOptions());
        clock.UpdateDisplayTime(platform::EncodeTime(10, 25, 42, 0));
        const int side = clockgeometry::PhysicalSide(size, ratio());
        QImage image(side, side, QImage::Format_RGB32);
        QPainter painter(&image);
        clock.RenderAnalogTo(painter);
        return image;
    }

    TestServices services;
    RunningClock running;
    std::unique_ptr<TForm1> form;
};

TEST_F(HiDpiWindowTest, TheWindowShowsThePictureComposedAtItsRatioPixelForPixel) {
    for (const int size : {225, 137}) {
        SCOPED_TRACE(testing::Message() << size << " at " << ratio());
        form->VpClock1->SetBounds(0, 0, size, size);
        form->resize(size, size);
        Settle();
        EXPECT_EQ(form->VpClock1->PixelRatio(), ratio());
        EXPECT_EQ(form->VpClock1->Width(), size) << "the control's size stays logical";
        const int side = static_cast<int>(std::floor(size * ratio() + 0.5));
        const QImage expected = fullPaint(size);
        ASSERT_EQ(expected.size(), QSize(side, side));
        const QImage shown = screen();
        ASSERT_GE(shown.width(), side);
        ASSERT_GE(shown.height(), side);
        int differing = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                differing += (shown.pixel(x, y) | 0xFF000000u) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0) << "device pixels that are not the full paint's";
    }
}

TEST_F(HiDpiWindowTest, TheMaskShowsNoKeyPixelAndEveryWhollyOpaqueOne) {
    const QImage picture = *form->VpClock1->Picture();
    const QRegion mask = form->mask();
    ASSERT_FALSE(mask.isEmpty());
    const double r = ratio();
    int keyShown = 0;
    int opaqueCut = 0;
    int opaque = 0;
    // A logical pixel of the mask covers the device pixels from floor(x r) to ceil((x + 1) r).
    for (int y = 0; y < form->height(); ++y)
        for (int x = 0; x < form->width(); ++x) {
            const int y1 = std::min(static_cast<int>(std::ceil((y + 1) * r)), picture.height());
            const int x1 = std::min(static_cast<int>(std::ceil((x + 1) * r)), picture.width());
            int keys = 0;
            for (int py = static_cast<int>(std::floor(y * r)); py < y1; ++py)
                for (int px = static_cast<int>(std::floor(x * r)); px < x1; ++px)
                    keys += (picture.pixel(px, py) | 0xFF000000u) == key;
            const bool shown = mask.contains(QPoint(x, y));
            keyShown += shown && keys > 0;
            opaque += keys == 0;
            opaqueCut += !shown && keys == 0;
        }
    EXPECT_EQ(keyShown, 0) << "logical pixels shown over key pixels";
    EXPECT_EQ(opaqueCut, 0) << "wholly opaque logical pixels cut out";
    EXPECT_GT(opaque, 200) << "the hands show";
}

TEST(HiDpiSkinPreview, TheSkinIsStretchedOntoTheDevicePixels) {
    TSkinPreview preview(nullptr);
    preview.resize(129, 129);
    preview.LoadFromFile(VELMORA_SKINS_DIR "/Classic.bmp");
    const double r = preview.devicePixelRatio();
    ASSERT_NE(r, 1.0);
    TBitmap source;
    source.LoadFromFile(VELMORA_SKINS_DIR "/Classic.bmp");
    const QSize device = QSize(129, 129) * r;
    // The face's stretch rule: each device pixel takes one pixel of the skin.
    QImage expected(device, QImage::Format_RGB32);
    TCanvas(&expected).StretchDraw({0, 0, device.width(), device.height()}, source);
    const QRgb skinKey = source.Pixel(0, source.Height() - 1) | 0xFF000000u;
    const QImage shown = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), device);
    int differing = 0;
    int compared = 0;
    for (int y = 0; y < device.height(); ++y)
        for (int x = 0; x < device.width(); ++x) {
            const QRgb want = expected.pixel(x, y) | 0xFF000000u;
            if (want == skinKey)
                continue;
            ++compared;
            differing += (shown.pixel(x, y) | 0xFF000000u) != want;
        }
    EXPECT_GT(compared, device.width() * device.height() / 2);
    EXPECT_EQ(differing, 0) << "device pixels of the preview that are not the skin's";
}

TEST(HiDpiAboutBox, ThePictureIsScaledSmoothlyOntoTheDevicePixels) {
    TAboutBox box;
    const double r = box.devicePixelRatio();
    ASSERT_NE(r, 1.0);
    const QImage shown = box.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(140, 193) * r);
    // Repeated pixels make blocks of one colour wherever a block starts on a repeated pair;
    // a smooth scaling leaves hardly any, as the picture is a photograph.
    int plain = 0;
    int blocks = 0;
    for (int y = 0; y + 1 < shown.height(); y += 2)
        for (int x = 0; x + 1 < shown.width(); x += 2) {
            ++blocks;
            const QRgb p = shown.pixel(x, y);
            plain += shown.pixel(x + 1, y) == p && shown.pixel(x, y + 1) == p &&
                     shown.pixel(x + 1, y + 1) == p;
        }
    EXPECT_LT(plain, blocks / 4) << plain << " one-colour blocks of " << blocks;
}

} // namespace
