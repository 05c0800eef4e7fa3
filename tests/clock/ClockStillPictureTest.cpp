// The still picture and the moving area that a window keeps its static shapes from: every
// frame equals the still picture outside the moving area, and the still picture has no hand.
#include "clock/VpClock.h"
#include "clock/VpClockGeometry.h"
#include "tests/support/FaceSkins.h"

#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>

namespace cg = clockgeometry;

using namespace faceskins;

namespace {

TEST(ClockStillPictureTest, FramesDifferFromTheStillPictureOnlyInsideTheMovingArea) {
    struct Case {
        int W;
        int H;
        bool Marks;
        bool Solid;
        int Length;
        int Width;
        double Ratio;
    };
    // Square, and wide and tall, whose hands are stretched.
    for (const Case c :
         {Case{225, 225, false, true, 80, 1, 1}, Case{225, 225, true, false, 100, 9, 1},
          Case{137, 137, true, true, 100, 4, 1.75}, Case{60, 60, false, true, 90, 12, 1},
          Case{300, 200, true, true, 100, 9, 1}, Case{120, 300, false, false, 100, 4, 1},
          Case{150, 90, true, true, 90, 3, 1.5}}) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H << ", ratio " << c.Ratio);
        TVpClock clock{nullptr};
        clock.SetBounds(0, 0, c.W, c.H);
        clock.SetPixelRatio(c.Ratio);
        clock.SetColor(clFuchsia);
        TVpHandOptions& o = clock.AnalogOptions();
        o.SetDrawMarks(c.Marks);
        o.SetSolidHands(c.Solid);
        o.SetShowSecondHand(true);
        o.SetHourHandLength(c.Length);
        o.SetHourHandWidth(c.Width);
        o.SetSecondHandLength(c.Length);
        o.SetSecondHandColor(clRed);
        SetCoordinateSkin(o.ClockFace(), c.W, c.H);
        const int w = cg::PhysicalSide(c.W, c.Ratio);
        const int h = cg::PhysicalSide(c.H, c.Ratio);
        const QRegion moving = clock.MovingArea();
        int handPixels = 0;
        // Every hand through a whole turn, at steps that miss no position for long.
        for (int t = 0; t < 12 * 3600; t += 12 * 60 + 7) {
            clock.UpdateDisplayTime(platform::EncodeTime(t / 3600, t / 60 % 60, t % 60, 0));
            clock.ComposePicture();
            const QImage still = clock.StillPicture();
            const QImage frame = *clock.Picture();
            ASSERT_EQ(still.size(), QSize(w, h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (frame.pixel(x, y) == still.pixel(x, y))
                        continue;
                    ++handPixels;
                    ASSERT_TRUE(moving.contains(QPoint(x, y)))
                        << "a hand's pixel at (" << x << ", " << y << ") at " << t << " s";
                }
        }
        // The still picture has no hand: frames differ from it wherever the hands are.
        EXPECT_GT(handPixels, 100);
        // The area is what the hands sweep, not the whole picture.
        EXPECT_FALSE(moving.contains(QPoint(0, 0)));
        EXPECT_FALSE(moving.contains(QPoint(w - 1, h - 1)));
    }
}

TEST(ClockStillPictureTest, TheStillPictureFollowsTheSkinAndLeavesTheFrameAsItWas) {
    TVpClock clock{nullptr};
    clock.SetBounds(0, 0, 80, 80);
    clock.SetColor(clFuchsia);
    clock.AnalogOptions().SetDrawMarks(true);
    SetPlainSkin(clock.AnalogOptions().ClockFace(), 80);
    clock.UpdateDisplayTime(platform::EncodeTime(3, 40, 15, 0));
    clock.ComposePicture();
    const QImage before = *clock.Picture();
    const QImage plain = clock.StillPicture();
    // Asking for the still picture composes neither into the frame nor needs a new frame.
    EXPECT_EQ(*clock.Picture(), before);
    EXPECT_EQ(plain.pixel(40, 20) | 0xFF000000u, rgb(skinColor));
    SetPlainSkin(clock.AnalogOptions().ClockFace(), 80, 0x00AA00);
    EXPECT_EQ(clock.StillPicture().pixel(40, 20) | 0xFF000000u, rgb(0x00AA00));
}

} // namespace
