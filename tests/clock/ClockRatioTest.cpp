// The analog face composed at a device pixel ratio: the physical size, the scaled lengths of
// the hands, the cap, the face inset and the marks, and the stretched skin without a seam.
#include "clock/VpClock.h"
#include "clock/VpClockGeometry.h"
#include "tests/support/FaceSkins.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace cg = clockgeometry;

using namespace faceskins;

namespace {

constexpr TColor hourColor = 0x008000;

// The application's hands (50/75/80 per cent, 5/3/1 wide), each in a colour of its own.
void Configure(TVpClock& clock, int size, double ratio) {
    clock.SetBounds(0, 0, size, size);
    clock.SetPixelRatio(ratio);
    clock.SetColor(clFuchsia);
    TVpHandOptions& o = clock.AnalogOptions();
    o.SetDrawMarks(false);
    o.SetHourHandColor(hourColor);
    o.SetHourHandLength(50);
    o.SetHourHandWidth(5);
    o.SetMinuteHandColor(clBlue);
    o.SetMinuteHandLength(75);
    o.SetMinuteHandWidth(3);
    o.SetSecondHandColor(clRed);
    o.SetSecondHandLength(80);
    o.SetSecondHandWidth(1);
    o.SetShowSecondHand(true);
    o.SetSolidHands(true);
}

QImage FullPaint(TVpClock& clock) {
    const TRect picture = clock.PictureRect();
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    image.fill(0xFF010203);
    QPainter painter(&image);
    clock.RenderAnalogTo(painter);
    return image;
}

QRgb At(const QImage& image, TPoint p) {
    return image.pixel(p.X, p.Y) | 0xFF000000u;
}

struct Direction {
    int X;
    int Y;
};
constexpr Direction up{0, -1}, right{1, 0}, down{0, 1}, left{-1, 0};

TPoint Offset(TPoint from, Direction d, int steps) {
    return {from.X + d.X * steps, from.Y + d.Y * steps};
}

// Every length worked out by hand from the rule for one size and ratio. The times put each
// hand on an axis, where a kite's tip and shoulders are single pixels; the free direction is
// the one in which no hand points.
struct RatioSetup {
    int Size;
    double Ratio;
    int Skin;
    int Hour;
    int Minute;
    int Second;
};
struct Pointing {
    Direction Hands[3];
    Direction Free;
};
struct RatioSizes {
    int Physical;
    int Cap;
    int Inset;
    // The mark pattern's first pixel from the mark's centre, and the cell of each pixel.
    int MarkFirst;
    const char* MarkCells;
};
struct RatioCase {
    RatioSetup In;
    Pointing To;
    RatioSizes Out;
    int Lengths[3];
    int HalfWidths[3];
    int Shoulders[3];
};

// 225 at 2: r = 225, L = 112, 168, 180, W = 10, 6, 2, q = 28, 42, 0, c = round(9 + 2).
// 225 at 1.5: 337.5 rounds up to 338, r = 169, L = 84, 126, 135, W = 7.5, 4.5, 1.5 to even:
// 8, 4, 2, q = 21, 31, 0, c = round(6.76 + 1.5), inset 4.5 to even: 4.
const RatioCase ratioCases[] = {
    {{225, 2.0, 600, 3, 0, 45},
     {{right, up, left}, down},
     {450, 11, 6, -2, "001122"},
     {112, 168, 180},
     {10, 6, 2},
     {28, 42, 0}},
    {{225, 1.5, 225, 9, 0, 30},
     {{left, up, down}, right},
     {338, 8, 4, -1, "0112"},
     {84, 126, 135},
     {8, 4, 2},
     {21, 31, 0}},
    {{225, 1.5, 338, 6, 0, 15},
     {{down, up, right}, left},
     {338, 8, 4, -1, "0112"},
     {84, 126, 135},
     {8, 4, 2},
     {21, 31, 0}},
    {{137, 1.5, 64, 3, 0, 45},
     {{right, up, left}, down},
     {206, 6, 4, -1, "0112"},
     {51, 77, 82},
     {8, 4, 2},
     {12, 19, 0}},
    {{50, 2.0, 50, 6, 0, 15},
     {{down, up, right}, left},
     {100, 4, 6, -2, "001122"},
     {25, 37, 40},
     {10, 6, 2},
     {6, 9, 0}},
    {{600, 2.0, 600, 9, 0, 30},
     {{left, up, down}, right},
     {1200, 26, 6, -2, "001122"},
     {300, 450, 480},
     {10, 6, 2},
     {75, 112, 0}},
};

TEST(ClockRatioTest, HandsCapInsetAndMarksFollowTheScaledLengths) {
    const QRgb skin = rgb(skinColor);
    const QRgb colours[3] = {rgb(hourColor), rgb(clBlue), rgb(clRed)};
    const char* names[3] = {"hour", "minute", "second"};
    for (const RatioCase& c : ratioCases) {
        SCOPED_TRACE(testing::Message()
                     << c.In.Size << " at " << c.In.Ratio << ", skin " << c.In.Skin);
        TVpClock clock(nullptr);
        Configure(clock, c.In.Size, c.In.Ratio);
        clock.AnalogOptions().SetDrawMarks(true);
        SetPlainSkin(clock.AnalogOptions().ClockFace(), c.In.Skin);
        clock.UpdateDisplayTime(platform::EncodeTime(c.In.Hour, c.In.Minute, c.In.Second, 0));
        const QImage image = FullPaint(clock);
        ASSERT_EQ(image.size(), QSize(c.Out.Physical, c.Out.Physical));
        ASSERT_EQ(clock.FaceBuffer().Image(), image);
        EXPECT_EQ(clock.Width(), c.In.Size) << "the size stays logical";

        const int n = c.Out.Physical;
        const TPoint centre{n / 2, n / 2};
        for (int h = 0; h < 3; ++h) {
            SCOPED_TRACE(names[h]);
            const Direction d = c.To.Hands[h];
            const Direction across{-d.Y, d.X};
            EXPECT_EQ(At(image, Offset(centre, d, c.Lengths[h])), colours[h]) << "tip";
            EXPECT_EQ(At(image, Offset(centre, d, c.Lengths[h] + 1)), skin) << "beyond the tip";
            // The second hand's shoulders lie under the cap.
            if (c.Shoulders[h] == 0)
                continue;
            const TPoint axis = Offset(centre, d, c.Shoulders[h]);
            for (const int side : {1, -1}) {
                const Direction out{across.X * side, across.Y * side};
                EXPECT_EQ(At(image, Offset(axis, out, c.HalfWidths[h])), colours[h]) << "shoulder";
                EXPECT_EQ(At(image, Offset(axis, out, c.HalfWidths[h] + 1)), skin)
                    << "beyond the shoulder";
            }
        }

        // The cap's box excludes its right and bottom edges, as every box here does.
        const int edge = c.To.Free.X + c.To.Free.Y > 0 ? c.Out.Cap - 1 : c.Out.Cap;
        EXPECT_EQ(At(image, centre), colours[2]) << "cap centre";
        EXPECT_EQ(At(image, Offset(centre, c.To.Free, edge)), rgb(clBlack)) << "cap outline";
        EXPECT_EQ(At(image, Offset(centre, c.To.Free, edge + 1)), skin) << "beyond the cap";

        // The face's edge, on the row between marks 45 and 44 (left) and on the column
        // between marks 0 and 1 (top), where the circle is almost straight.
        const cg::TFaceFrame frame = cg::FaceFrame(n, n);
        const int side = static_cast<int>(std::string(c.Out.MarkCells).size());
        const int between = (cg::MarkCentre(frame, 45).Y + cg::MarkCentre(frame, 44).Y) / 2;
        if (c.In.Size >= 137) {
            ASSERT_GT(cg::MarkCentre(frame, 44).Y - cg::MarkCentre(frame, 45).Y, side + 1)
                << "the marks leave a gap";
            const int column = n - 1 - between;
            EXPECT_EQ(At(image, {c.Out.Inset - 1, between}), key) << "left of the inset face";
            EXPECT_EQ(At(image, {c.Out.Inset + 1, between}), skin) << "inside the inset face";
            EXPECT_EQ(At(image, {column, c.Out.Inset - 1}), key) << "above the inset face";
            EXPECT_EQ(At(image, {column, c.Out.Inset + 1}), skin) << "inside the inset face";
            EXPECT_EQ(At(image, {n - c.Out.Inset, n - 1 - between}), key) << "right of the face";
            EXPECT_EQ(At(image, {n - c.Out.Inset - 2, n - 1 - between}), skin) << "inside";

            // Mark 15, a fifth mark: each of its 3 x 3 cells a block of pixels.
            const QRgb blue = rgb(clBlue), black = rgb(clBlack), gray = rgb(clGray);
            const QRgb fifth[3][3] = {
                {blue, blue, black}, {blue, gray, black}, {blue, black, black}};
            const TPoint mark = cg::MarkCentre(frame, 15);
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i) {
                    const int cellColumn = c.Out.MarkCells[i] - '0';
                    const int cellRow = c.Out.MarkCells[j] - '0';
                    const TPoint p{mark.X + c.Out.MarkFirst + i, mark.Y + c.Out.MarkFirst + j};
                    if (p.X < n) {
                        EXPECT_EQ(At(image, p), fifth[cellRow][cellColumn])
                            << "mark 15 at " << p.X << ", " << p.Y;
                    }
                }
            const QRgb beside = At(image, {mark.X + c.Out.MarkFirst - 1, mark.Y});
            EXPECT_TRUE(beside == skin || beside == key) << "left of mark 15";
        }
    }
}

// At whole and fractional ratios the skin is stretched onto the physical pixels themselves, one
// source pixel for each (not a smaller face scaled up: at 2 a 256-pixel skin gives no 2 x 2
// blocks), and it reaches the circle's edge all round: no key colour inside the dial, none
// between the dial and its edge pixels.
TEST(ClockRatioTest, TheSkinFillsTheDialWithoutASeam) {
    struct Case {
        int Size;
        double Ratio;
        int Physical;
        int SkinWidth;
        int SkinHeight;
    };
    const Case cases[] = {{225, 1.25, 281, 256, 240},  {225, 1.5, 338, 225, 225},
                          {225, 1.75, 394, 200, 256},  {137, 1.5, 206, 64, 64},
                          {50, 1.25, 63, 50, 50},      {301, 1.5, 452, 256, 256},
                          {600, 1.75, 1050, 256, 256}, {225, 2, 450, 256, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Size << " at " << c.Ratio);
        TVpClock clock(nullptr);
        Configure(clock, c.Size, c.Ratio);
        clock.AnalogOptions().SetShowSecondHand(false);
        clock.AnalogOptions().SetHourHandLength(0);
        clock.AnalogOptions().SetMinuteHandLength(0);
        // Red and green give the source column and row, blue marks a skin pixel.
        QImage skin(c.SkinWidth, c.SkinHeight, QImage::Format_RGB32);
        for (int y = 0; y < c.SkinHeight; ++y)
            for (int x = 0; x < c.SkinWidth; ++x)
                skin.setPixel(x, y, qRgb(x, y, 0x5A));
        clock.AnalogOptions().ClockFace().SetImage(skin);
        clock.UpdateDisplayTime(platform::EncodeTime(4, 50, 0, 0));
        const QImage image = FullPaint(clock);
        const int n = c.Physical;
        ASSERT_EQ(image.size(), QSize(n, n));
        const double middle = n / 2.0;
        // The hands of length 0 still spread their shoulders across the centre, under the cap.
        const int hub = std::max(cg::CapHalfSize(n / 2, c.Ratio), cg::ScaledLength(5, c.Ratio)) + 1;
        for (int y = 0; y < n; ++y) {
            int runs = 0;
            for (int x = 0; x < n; ++x) {
                const QRgb p = image.pixel(x, y) | 0xFF000000u;
                const bool keyed = p == key;
                if (!keyed && (x == 0 || (image.pixel(x - 1, y) | 0xFF000000u) == key))
                    ++runs;
                const double dx = x + 0.5 - middle;
                const double dy = y + 0.5 - middle;
                if (dx * dx + dy * dy < (middle - 1) * (middle - 1)) {
                    ASSERT_FALSE(keyed) << "key inside the dial at " << x << ", " << y;
                }
                if (keyed || (std::abs(x - n / 2) <= hub && std::abs(y - n / 2) <= hub))
                    continue;
                ASSERT_EQ(qBlue(p), 0x5A) << x << ", " << y;
                ASSERT_EQ(qRed(p), (2 * x + 1) * c.SkinWidth / (2 * n)) << x << ", " << y;
                ASSERT_EQ(qGreen(p), (2 * y + 1) * c.SkinHeight / (2 * n)) << x << ", " << y;
            }
            ASSERT_LE(runs, 1) << "a hole in row " << y;
        }
        const int m = n / 2;
        for (const TPoint p : {TPoint{0, m}, TPoint{n - 1, m}, TPoint{m, 0}, TPoint{m, n - 1}})
            EXPECT_NE(At(image, p), key) << "the dial's edge at " << p.X << ", " << p.Y;
        for (const TPoint p :
             {TPoint{0, 0}, TPoint{n - 1, 0}, TPoint{0, n - 1}, TPoint{n - 1, n - 1}})
            EXPECT_EQ(At(image, p), key) << "corner " << p.X << ", " << p.Y;
    }
}

// Tiny clocks and ratios below 1 paint within their picture: a mark, a hand or the cap that
// would reach past it is cut off, and a picture of no pixels paints nothing.
TEST(ClockRatioTest, TinyClocksAndSmallRatiosPaint) {
    for (const int size : {0, 1, 2, 5, 12})
        for (const double ratio : {0.3, 0.5, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << size << " at " << ratio);
            TVpClock clock(nullptr);
            Configure(clock, size, ratio);
            clock.AnalogOptions().SetDrawMarks(true);
            SetPlainSkin(clock.AnalogOptions().ClockFace(), 16);
            clock.UpdateDisplayTime(platform::EncodeTime(7, 40, 20, 0));
            const int n = cg::PhysicalSide(size, ratio);
            const QImage image = FullPaint(clock);
            EXPECT_EQ(clock.FaceBuffer().Width(), n);
            EXPECT_EQ(clock.FaceBuffer().Height(), n);
            if (n > 0) {
                EXPECT_EQ(image, clock.FaceBuffer().Image());
            }
        }
}

// A clock moved to a screen of another ratio composes its whole picture again at that ratio,
// and a retained target is sent all of it; back at 1 it is the picture it was.
TEST(ClockRatioTest, AChangeOfRatioRecomposesTheWholeFace) {
    TVpClock clock(nullptr);
    Configure(clock, 225, 1);
    clock.AnalogOptions().SetDrawMarks(true);
    SetPlainSkin(clock.AnalogOptions().ClockFace(), 600);
    clock.UpdateDisplayTime(platform::EncodeTime(10, 25, 42, 0));
    const QImage before = FullPaint(clock);
    for (const double ratio : {2.0, 1.5, 1.0}) {
        SCOPED_TRACE(ratio);
        clock.SetPixelRatio(ratio);
        const TRect picture = clock.PictureRect();
        QImage screen(picture.Width(), picture.Height(), QImage::Format_RGB32);
        screen.fill(0xFF010203);
        {
            QPainter painter(&screen);
            clock.RenderAnalogTo(painter, true);
        }
        ASSERT_EQ(clock.LastPaintedRects().size(), 1u);
        EXPECT_EQ(clock.LastPaintedRects()[0], picture);
        TVpClock fresh(nullptr);
        Configure(fresh, 225, ratio);
        fresh.AnalogOptions().SetDrawMarks(true);
        SetPlainSkin(fresh.AnalogOptions().ClockFace(), 600);
        fresh.UpdateDisplayTime(platform::EncodeTime(10, 25, 42, 0));
        EXPECT_EQ(screen, FullPaint(fresh));
    }
    EXPECT_EQ(FullPaint(clock), before);
}

} // namespace
