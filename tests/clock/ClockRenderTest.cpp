// The analog face as painted: clip, skin, marks, hands, cap and the copy, pixel by pixel.
#include "clock/VpClock.h"
#include "clock/VpClockGeometry.h"
#include "tests/support/FaceSkins.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace cg = clockgeometry;

using namespace faceskins;

namespace {

// Exposes the drawing steps that the paint calls.
class ExposedClock : public TVpClock {
public:
    using TVpClock::DrawMarkPattern;
    using TVpClock::TVpClock;
};

// The application's clock: clFuchsia, no marks, solid hands 50/75/80 per cent, 5/3/1 wide.
class FaceTest : public ::testing::Test {
protected:
    ExposedClock clock{nullptr};
    QImage target;

    void Configure(int width, int height) {
        clock.SetBounds(0, 0, width, height);
        clock.SetColor(clFuchsia);
        TVpHandOptions& o = clock.AnalogOptions();
        o.SetDrawMarks(false);
        o.SetHourHandColor(clBlack);
        o.SetHourHandLength(50);
        o.SetHourHandWidth(5);
        o.SetMinuteHandColor(clBlack);
        o.SetMinuteHandLength(75);
        o.SetMinuteHandWidth(3);
        o.SetSecondHandColor(clRed);
        o.SetSecondHandLength(80);
        o.SetSecondHandWidth(1);
        o.SetShowSecondHand(true);
        o.SetSolidHands(true);
    }
    void At(int hour, int minute, int second) {
        clock.UpdateDisplayTime(platform::EncodeTime(hour, minute, second, 0));
    }
    void Paint() {
        target = QImage(clock.Width(), clock.Height(), QImage::Format_RGB32);
        target.fill(0xFF010203);
        QPainter painter(&target);
        clock.RenderAnalogTo(painter);
    }
    QRgb Pixel(int x, int y) const { return target.pixel(x, y) | 0xFF000000u; }
    bool Keyed(int x, int y) const { return Pixel(x, y) == key; }
};

struct PixelCase {
    int X;
    int Y;
    QRgb Colour;
    const char* What;
};

void ExpectPixels(const QImage& image, std::initializer_list<PixelCase> cases) {
    for (const PixelCase& c : cases)
        EXPECT_EQ(image.pixel(c.X, c.Y) | 0xFF000000u, c.Colour)
            << c.What << " at (" << c.X << ", " << c.Y << ")";
}

TEST_F(FaceTest, SkinIsCutToTheInscribedCircle) {
    Configure(225, 225);
    SetPlainSkin(clock.AnalogOptions().ClockFace(), 64);
    At(10, 25, 42);
    Paint();
    const QRgb skin = rgb(skinColor);
    ExpectPixels(target, {{0, 0, key, "corner"},
                          {224, 0, key, "corner"},
                          {0, 224, key, "corner"},
                          {224, 224, key, "corner"},
                          {32, 32, key, "just outside the circle"},
                          {33, 33, skin, "just inside the circle"},
                          {112, 0, skin, "top of the circle"},
                          {0, 112, skin, "left of the circle"},
                          {224, 112, skin, "right of the circle"},
                          {112, 224, skin, "bottom of the circle"},
                          {40, 40, skin, "inside the circle"}});
    // Away from the hands the cut is symmetric, and each row is one run of skin between keys.
    for (int y = 0; y < 30; ++y) {
        const int mirrorY = 224 - y;
        int runs = 0;
        for (int x = 0; x < 225; ++x) {
            ASSERT_EQ(Keyed(x, y), Keyed(224 - x, y)) << x << ", " << y;
            ASSERT_EQ(Keyed(x, y), Keyed(x, mirrorY)) << x << ", " << y;
            if (!Keyed(x, y)) {
                ASSERT_EQ(Pixel(x, y), skin);
                if (x == 0 || Keyed(x - 1, y))
                    ++runs;
            }
        }
        EXPECT_EQ(runs, 1) << "row " << y;
    }
}

// Every face pixel is the source pixel under its centre: the nearest, with no blending.
TEST_F(FaceTest, SkinIsStretchedPixelForPixel) {
    Configure(225, 225);
    clock.AnalogOptions().SetShowSecondHand(false);
    clock.AnalogOptions().SetHourHandLength(0);
    clock.AnalogOptions().SetMinuteHandLength(0);
    SetCoordinateSkin(clock.AnalogOptions().ClockFace(), 100, 90);
    Paint();
    int skinPixels = 0;
    for (int y = 0; y < 225; ++y) {
        for (int x = 0; x < 225; ++x) {
            const QRgb p = Pixel(x, y);
            if (p == key || (std::abs(x - 112) < 8 && std::abs(y - 112) < 8))
                continue;
            ASSERT_EQ(qBlue(p), 0x5A) << "not a skin pixel at " << x << ", " << y;
            ++skinPixels;
            EXPECT_LE(std::abs((x + 0.5) * 100 / 225 - (qRed(p) + 0.5)), 0.5) << x << ", " << y;
            EXPECT_LE(std::abs((y + 0.5) * 90 / 225 - (qGreen(p) + 0.5)), 0.5) << x << ", " << y;
        }
    }
    EXPECT_GT(skinPixels, 225 * 225 * 3 / 4);
}

// 10:25:42 on the default clock: the vertices and insides of the kites and the cap's box.
TEST_F(FaceTest, HandsAndCapLieWhereTheGeometrySays) {
    Configure(225, 225);
    SetPlainSkin(clock.AnalogOptions().ClockFace(), 225);
    At(10, 25, 42);
    Paint();
    const QRgb black = rgb(clBlack);
    const QRgb red = rgb(clRed);
    const QRgb skin = rgb(skinColor);
    ExpectPixels(target, {{70, 75, black, "hour tip"},
                          {98, 106, black, "hour counter-clockwise shoulder"},
                          {105, 99, black, "hour clockwise shoulder"},
                          {91, 93, black, "inside the hour kite"},
                          {154, 185, black, "minute tip"},
                          {125, 129, black, "minute counter-clockwise shoulder"},
                          {133, 149, black, "inside the minute kite"},
                          {27, 140, red, "second tip"},
                          {70, 126, red, "second hand's axis"},
                          {26, 140, skin, "beyond the second tip"},
                          {112, 112, red, "cap centre"},
                          {107, 112, black, "cap outline, left column"},
                          {116, 112, black, "cap outline, right column"},
                          {112, 116, black, "cap outline, bottom row"},
                          {110, 107, black, "cap outline, top row"},
                          {117, 112, skin, "right of the cap box"},
                          {112, 117, skin, "below the cap box"},
                          {116, 108, skin, "in the cap box, outside its circle"}});
}

// 300 x 200 at twelve: horizontal offsets grow by 1.5, halves going to the even side.
TEST_F(FaceTest, WideControlStretchesHandsAcross) {
    Configure(300, 200);
    clock.AnalogOptions().SetMinuteHandColor(clBlue);
    SetPlainSkin(clock.AnalogOptions().ClockFace(), 50);
    At(12, 0, 0);
    Paint();
    const QRgb black = rgb(clBlack);
    const QRgb blue = rgb(clBlue);
    const QRgb red = rgb(clRed);
    const QRgb skin = rgb(skinColor);
    ExpectPixels(target, {{150, 20, red, "second tip"},
                          {150, 19, skin, "above the second tip"},
                          {146, 82, blue, "minute shoulder"},
                          {154, 82, blue, "minute shoulder"},
                          {142, 88, black, "hour shoulder"},
                          {158, 88, black, "hour shoulder"},
                          {141, 88, skin, "left of the hour shoulder"},
                          {159, 88, skin, "right of the hour shoulder"},
                          {145, 100, black, "cap outline"},
                          {154, 100, black, "cap outline"},
                          {150, 100, red, "cap centre"},
                          {155, 100, skin, "right of the cap box"},
                          {0, 0, key, "corner"},
                          {150, 0, skin, "top of the ellipse"},
                          {0, 100, skin, "left of the ellipse"},
                          {299, 100, skin, "right of the ellipse"}});
}

TEST_F(FaceTest, WithoutSecondHandTheCapTakesTheMinuteColour) {
    Configure(225, 225);
    clock.AnalogOptions().SetMinuteHandColor(clBlue);
    clock.AnalogOptions().SetShowSecondHand(false);
    SetPlainSkin(clock.AnalogOptions().ClockFace(), 225);
    At(10, 25, 42);
    Paint();
    EXPECT_EQ(Pixel(112, 112), rgb(clBlue));
    EXPECT_EQ(Pixel(107, 112), rgb(clBlack));
    EXPECT_EQ(Pixel(27, 140), rgb(skinColor)) << "no second hand";
    for (int y = 0; y < 225; ++y)
        for (int x = 0; x < 225; ++x)
            ASSERT_NE(Pixel(x, y), rgb(clRed)) << x << ", " << y;
}

// Without a picture only the control colour, the hands and the cap show.
TEST_F(FaceTest, WithoutPictureTheControlColourShows) {
    Configure(225, 225);
    SetPlainSkin(clock.AnalogOptions().ClockFace(), 225);
    clock.AnalogOptions().SetClockFace(nullptr);
    At(10, 25, 42);
    Paint();
    EXPECT_EQ(Pixel(112, 0), key);
    EXPECT_EQ(Pixel(40, 40), key);
    EXPECT_EQ(Pixel(112, 112), rgb(clRed));
    for (int y = 0; y < 225; ++y)
        for (int x = 0; x < 225; ++x) {
            const QRgb p = Pixel(x, y);
            ASSERT_TRUE(p == key || p == rgb(clBlack) || p == rgb(clRed)) << x << ", " << y;
        }
}

// Outlined hands are filled with the control colour and whiten two triangles each, chosen by
// the hour (10), the minute (25) and the second (42). Each hand is painted alone, wide, so
// that its triangles are roomy and no other hand covers them.
TEST_F(FaceTest, OutlinedHandsWhitenTheirTriangles) {
    using enum cg::THandTriangle;
    struct Row {
        cg::THandKind Kind;
        int Width;
        TColor Colour;
        std::array<bool, 4> White; // outer ccw, inner ccw, inner cw, outer cw
    };
    const Row rows[] = {
        {cg::hkHour, 24, clBlack, {true, false, false, true}},
        {cg::hkMinute, 18, clBlue, {false, true, true, false}},
        {cg::hkSecond, 16, clRed, {false, false, true, true}},
    };
    const auto time = platform::TimeParts{10, 25, 42, 0};
    const cg::TFaceFrame frame = cg::FaceFrame(225, 225);
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.Kind));
        Configure(225, 225);
        TVpHandOptions& o = clock.AnalogOptions();
        o.SetSolidHands(false);
        o.SetMinuteHandColor(clBlue);
        o.SetHourHandLength(0);
        o.SetHourHandWidth(1);
        o.SetMinuteHandLength(0);
        o.SetMinuteHandWidth(1);
        o.SetShowSecondHand(row.Kind == cg::hkSecond);
        int length = 0;
        switch (row.Kind) {
        case cg::hkHour:
            o.SetHourHandLength(50);
            o.SetHourHandWidth(row.Width);
            length = 56;
            break;
        case cg::hkMinute:
            o.SetMinuteHandLength(75);
            o.SetMinuteHandWidth(row.Width);
            length = 84;
            break;
        case cg::hkSecond:
            o.SetSecondHandWidth(row.Width);
            length = 89;
            break;
        }
        SetPlainSkin(o.ClockFace(), 225);
        At(10, 25, 42);
        Paint();
        const auto q = cg::HandOutline(frame, cg::HandTurnOf(row.Kind, time), length, row.Width);
        EXPECT_EQ(Pixel(q[2].X, q[2].Y), rgb(row.Colour)) << "tip";
        EXPECT_EQ(Pixel(q[3].X, q[3].Y), rgb(row.Colour)) << "shoulder";
        const cg::THandTriangle triangles[] = {htOuterCounterClockwise, htInnerCounterClockwise,
                                               htInnerClockwise, htOuterClockwise};
        for (int t = 0; t < 4; ++t) {
            const auto v = cg::TrianglePoints(q, triangles[t]);
            const int x = static_cast<int>(std::lround((v[0].X + v[1].X + v[2].X) / 3.0));
            const int y = static_cast<int>(std::lround((v[0].Y + v[1].Y + v[2].Y) / 3.0));
            EXPECT_EQ(Pixel(x, y), row.White[t] ? rgb(clWhite) : key)
                << "triangle " << t << " at " << x << ", " << y;
        }
    }
}

// The 3 x 3 pattern of a mark, written straight into FaceBuffer; outside pixels are skipped.
TEST_F(FaceTest, MarkPatternPixels) {
    Configure(20, 20);
    constexpr QRgb u = 0; // unchanged
    const QRgb blue = rgb(clBlue), black = rgb(clBlack), gray = rgb(clGray);
    const QRgb silver = rgb(clSilver), white = rgb(clWhite);
    const QRgb fifth[3][3] = {{blue, blue, black}, {blue, gray, black}, {blue, black, black}};
    const QRgb other[3][3] = {{gray, gray, u}, {gray, silver, white}, {u, white, white}};
    struct Row {
        int X;
        int Y;
        bool Fifth;
    };
    const Row rows[] = {{5, 5, true},   {12, 7, false},  {0, 0, true},   {19, 19, false},
                        {20, 10, true}, {-1, 10, false}, {-2, -2, true}, {30, 30, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.X << ", " << row.Y);
        TBitmap& buffer = const_cast<TBitmap&>(clock.FaceBuffer());
        buffer.Canvas().BrushColor = clFuchsia;
        buffer.Canvas().FillRect({0, 0, 20, 20});
        if (row.Fifth)
            clock.DrawMarkPattern(row.X, row.Y, clBlue, true, clBlack, clGray);
        else
            clock.DrawMarkPattern(row.X, row.Y, clGray, false, clWhite, clSilver);
        const QImage& image = clock.FaceBuffer().Image();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int dx = x - row.X + 1;
                const int dy = y - row.Y + 1;
                QRgb expected = key;
                if (dx >= 0 && dx < 3 && dy >= 0 && dy < 3) {
                    const QRgb cell = row.Fifth ? fifth[dy][dx] : other[dy][dx];
                    expected = cell == u ? key : cell;
                }
                ASSERT_EQ(image.pixel(x, y) | 0xFF000000u, expected) << x << ", " << y;
            }
    }
}

// With marks the face shrinks by 3, and the marks land where the clip has been lifted.
TEST_F(FaceTest, MarksAroundAnInsetFace) {
    Configure(225, 225);
    clock.AnalogOptions().SetDrawMarks(true);
    SetPlainSkin(clock.AnalogOptions().ClockFace(), 225);
    Paint();
    const QRgb skin = rgb(skinColor);
    ExpectPixels(target, {{112, 2, rgb(clGray), "mark 0 centre"},
                          {111, 1, rgb(clBlue), "mark 0, outside the face"},
                          {113, 1, rgb(clBlack), "mark 0, outside the face"},
                          {111, 3, rgb(clBlue), "mark 0 corner"},
                          {222, 112, rgb(clGray), "mark 15 centre"},
                          {223, 113, rgb(clBlack), "mark 15 shade"},
                          {2, 112, rgb(clGray), "mark 45 centre"},
                          {112, 4, skin, "face below mark 0"},
                          {112, 0, key, "above the inset face"},
                          {0, 112, key, "left of the inset face"}});
    // 50 x 50: marks 0 and 15 sit on the edge; their outside pixels are skipped.
    Configure(50, 50);
    clock.AnalogOptions().SetDrawMarks(true);
    Paint();
    ExpectPixels(target, {{25, 0, rgb(clGray), "mark 0 centre"},
                          {24, 0, rgb(clBlue), "mark 0 edge"},
                          {26, 0, rgb(clBlack), "mark 0 shade"},
                          {24, 1, rgb(clBlue), "mark 0 corner"},
                          {49, 24, rgb(clBlue), "mark 15 edge"},
                          {49, 25, rgb(clBlue), "mark 15 edge"},
                          {49, 26, rgb(clBlue), "mark 15 corner"}});
}

// Tiny controls paint without touching anything outside; a face inset by 3 on a control
// narrower than 6 pixels has no area and shows no skin.
TEST_F(FaceTest, TinyControlsPaint) {
    struct Row {
        int Width;
        int Height;
        bool Marks;
        bool SkinShows;
    };
    // 1 x 1: the cap's box (0, 0, 2, 2) covers the one face pixel.
    const Row rows[] = {{0, 0, false, false}, {1, 1, false, false}, {1, 300, false, true},
                        {5, 5, true, false},  {12, 12, true, true}, {0, 40, true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.Width << " x " << row.Height);
        Configure(row.Width, row.Height);
        clock.AnalogOptions().SetDrawMarks(row.Marks);
        clock.AnalogOptions().SetSolidHands(row.Marks);
        SetPlainSkin(clock.AnalogOptions().ClockFace(), 16);
        At(7, 40, 20);
        int frames = 0;
        clock.OnFramePainted = [&](const QImage&) { ++frames; };
        Paint();
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(clock.FaceBuffer().Width(), row.Width);
        EXPECT_EQ(clock.FaceBuffer().Height(), row.Height);
        bool skinSeen = false;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                skinSeen = skinSeen || Pixel(x, y) == rgb(skinColor);
        EXPECT_EQ(skinSeen, row.SkinShows);
    }
}

TEST_F(FaceTest, OneCopyReachesTheTargetAndTheFrameEvent) {
    Configure(120, 90);
    SetCoordinateSkin(clock.AnalogOptions().ClockFace(), 40, 40);
    At(3, 40, 15);
    int frames = 0;
    QImage seen;
    clock.OnFramePainted = [&](const QImage& frame) {
        ++frames;
        seen = frame.copy();
    };
    Paint();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(target, clock.FaceBuffer().Image());
    EXPECT_EQ(seen, clock.FaceBuffer().Image());
}

// What a paint recomposes is only what changed, and the picture is every time that of a full
// paint of a new clock in the same state: at each size, with a face of another size (kept
// stretched) and of the face's own size, with and without marks, with outlined hands, from
// second to second across minute and hour boundaries, and after an option changes; also at
// device pixel ratios, whole and fractional.
TEST_F(FaceTest, APaintOfAChangeEqualsAFullPaint) {
    struct Case {
        int Size;
        int Skin;
        bool Marks;
        bool Solid;
        double Ratio = 1;
    };
    for (const Case c :
         {Case{50, 64, false, true}, Case{225, 600, false, true}, Case{225, 0, true, false},
          Case{600, 600, false, true}, Case{137, 50, true, true}, Case{225, 600, false, true, 2},
          Case{225, 0, true, false, 1.5}, Case{137, 50, true, true, 1.75},
          Case{50, 64, true, false, 1.25}, Case{300, 338, false, true, 1.5}}) {
        SCOPED_TRACE(testing::Message()
                     << "size " << c.Size << ", skin " << c.Skin << ", ratio " << c.Ratio);
        const int n = cg::PhysicalSide(c.Size, c.Ratio);
        TBitmap skin;
        if (c.Skin)
            SetCoordinateSkin(skin, c.Skin, c.Skin);
        TColor secondColor = clRed;
        const auto configure = [&](ExposedClock& k) {
            k.SetBounds(0, 0, c.Size, c.Size);
            k.SetPixelRatio(c.Ratio);
            k.SetColor(clFuchsia);
            k.AnalogOptions().SetDrawMarks(c.Marks);
            k.AnalogOptions().SetSolidHands(c.Solid);
            k.AnalogOptions().SetSecondHandColor(secondColor);
            if (c.Skin)
                k.AnalogOptions().ClockFace().Assign(&skin);
        };
        ExposedClock shown(nullptr);
        configure(shown);
        // The screen: a surface that keeps what the paints put there.
        QImage screen(n, n, QImage::Format_RGB32);
        screen.fill(0xFF010203);
        const auto paint = [&](ExposedClock& k, QImage& on, bool retained) {
            QPainter painter(&on);
            k.RenderAnalogTo(painter, retained);
        };
        // A new clock's first paint: the whole picture.
        const auto full = [&](TDateTime t) {
            ExposedClock fresh(nullptr);
            configure(fresh);
            fresh.UpdateDisplayTime(t);
            QImage image(n, n, QImage::Format_RGB32);
            paint(fresh, image, false);
            return image;
        };
        int seconds = 10 * 3600 + 58 * 60 + 57;
        for (int step = 0; step < 70; ++step, ++seconds) {
            const TDateTime t =
                platform::EncodeTime(seconds / 3600 % 24, seconds / 60 % 60, seconds % 60, 0);
            if (step == 40) { // An option's change repaints the whole face.
                secondColor = clBlue;
                shown.AnalogOptions().SetSecondHandColor(secondColor);
            }
            shown.UpdateDisplayTime(t);
            paint(shown, screen, step > 0);
            const QImage expected = full(t);
            ASSERT_EQ(shown.FaceBuffer().Image(), expected) << "step " << step;
            ASSERT_EQ(screen, expected) << "step " << step;
            long area = 0;
            for (const TRect& r : shown.LastPaintedRects())
                area += long{r.Width()} * r.Height();
            if (step == 0 || step == 40) {
                EXPECT_EQ(area, long{n} * n) << "step " << step;
            } else if (seconds % 60 != 0 && c.Size >= 225) {
                EXPECT_LT(area, long{n} * n / 4) << "step " << step;
            }
        }
        // A paint with nothing changed composes nothing.
        paint(shown, screen, true);
        EXPECT_TRUE(shown.LastPaintedRects().empty());
    }
}

// How many pixels of two pictures of one size differ.
long DifferingPixels(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    long count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            count += (a.pixel(x, y) | 0xFF000000u) != (b.pixel(x, y) | 0xFF000000u);
    return count;
}

// Whatever changes between two paints, the second shows the whole picture of the new inputs:
// each input of the kept picture, and a size changed and set back, which clears the buffer
// while the inputs end as they were.
TEST_F(FaceTest, EveryChangeBetweenTwoPaintsShowsTheWholeNewPicture) {
    const struct {
        const char* What;
        std::function<void(ExposedClock&)> Change;
    } changes[] = {
        {"colour", [](ExposedClock& k) { k.SetColor(clBlue); }},
        {"outlined hands", [](ExposedClock& k) { k.AnalogOptions().SetSolidHands(false); }},
        {"marks", [](ExposedClock& k) { k.AnalogOptions().SetDrawMarks(true); }},
        {"no second hand", [](ExposedClock& k) { k.AnalogOptions().SetShowSecondHand(false); }},
        {"hour hand colour", [](ExposedClock& k) { k.AnalogOptions().SetHourHandColor(clGray); }},
        {"minute hand width", [](ExposedClock& k) { k.AnalogOptions().SetMinuteHandWidth(6); }},
        {"second hand length", [](ExposedClock& k) { k.AnalogOptions().SetSecondHandLength(40); }},
        {"another face", [](ExposedClock& k) { SetPlainSkin(k.AnalogOptions().ClockFace(), 30); }},
        {"size changed and set back",
         [](ExposedClock& k) {
             k.SetBounds(0, 0, 300, 300);
             k.SetBounds(0, 0, 225, 225);
         }},
        {"pixel ratio changed and set back",
         [](ExposedClock& k) {
             k.SetPixelRatio(2);
             k.SetPixelRatio(1);
         }},
    };
    const auto configure = [](ExposedClock& k) {
        k.SetBounds(0, 0, 225, 225);
        k.SetColor(clFuchsia);
        k.AnalogOptions().SetDrawMarks(false);
        SetCoordinateSkin(k.AnalogOptions().ClockFace(), 64, 64);
        k.UpdateDisplayTime(platform::EncodeTime(10, 25, 42, 0));
    };
    const auto paint = [](ExposedClock& k, QImage& on, bool retained) {
        QPainter painter(&on);
        k.RenderAnalogTo(painter, retained);
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.What);
        ExposedClock shown(nullptr);
        configure(shown);
        QImage screen(225, 225, QImage::Format_RGB32);
        paint(shown, screen, false);
        c.Change(shown);
        paint(shown, screen, true);

        ExposedClock fresh(nullptr);
        configure(fresh);
        c.Change(fresh);
        QImage expected(225, 225, QImage::Format_RGB32);
        paint(fresh, expected, false);
        EXPECT_EQ(DifferingPixels(shown.FaceBuffer().Image(), expected), 0);
        EXPECT_EQ(DifferingPixels(screen, expected), 0);
    }
}

// A picture loaded straight into the face shows at the next paint.
TEST_F(FaceTest, AFaceLoadedStraightIntoTheBitmapShowsAtTheNextPaint) {
    Configure(225, 225);
    SetPlainSkin(clock.AnalogOptions().ClockFace(), 100, 0x336699);
    At(10, 25, 42);
    Paint();
    EXPECT_EQ(Pixel(60, 60), rgb(0x336699));
    SetPlainSkin(clock.AnalogOptions().ClockFace(), 100, 0x123456);
    Paint();
    EXPECT_EQ(Pixel(60, 60), rgb(0x123456));
    clock.AnalogOptions().ClockFace().Canvas().BrushColor = 0x00FF00;
    clock.AnalogOptions().ClockFace().Canvas().FillRect({0, 0, 100, 100});
    Paint();
    EXPECT_EQ(Pixel(60, 60), rgb(0x00FF00));
}

// The face keeps no copy of the skin beside its picture: a skin kept compressed is stretched
// from its chunks and stays so through whole paints and ticks, one that was unpacked by a
// reader is given back at the next whole paint, and a tick reads no skin at all.
TEST_F(FaceTest, TheFaceKeepsNoSecondCopyOfTheSkin) {
    Configure(225, 225);
    TBitmap& face = clock.AnalogOptions().ClockFace();
    SetPlainSkin(face, 600, 0x336699);
    ASSERT_TRUE(face.Packed());
    At(10, 25, 42);
    Paint();
    EXPECT_EQ(Pixel(60, 60), rgb(0x336699));
    EXPECT_TRUE(face.Packed());

    EXPECT_EQ(face.Image().pixel(5, 5) | 0xFF000000u, rgb(0x336699));
    EXPECT_FALSE(face.Packed());
    At(10, 25, 43);
    Paint();
    EXPECT_FALSE(face.Packed()) << "a tick read the skin";
    clock.SetBounds(0, 0, 300, 300);
    Paint();
    EXPECT_TRUE(face.Packed()) << "the whole paint kept the unpacked skin";
    EXPECT_EQ(Pixel(60, 60), rgb(0x336699));

    // A skin of the face's own size is no exception.
    clock.SetBounds(0, 0, 600, 600);
    Paint();
    EXPECT_TRUE(face.Packed());
    EXPECT_EQ(Pixel(300, 100), rgb(0x336699));
}

// The widget's own paint copies the same picture onto the screen surface.
TEST_F(FaceTest, WidgetPaintShowsTheFace) {
    Configure(225, 225);
    SetCoordinateSkin(clock.AnalogOptions().ClockFace(), 64, 64);
    At(10, 25, 42);
    const QImage shown = clock.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(225, 225));
    EXPECT_EQ(shown, clock.FaceBuffer().Image());
    EXPECT_EQ(shown.pixel(0, 0) | 0xFF000000u, key);
    EXPECT_EQ(shown.pixel(112, 112) | 0xFF000000u, rgb(clRed));
}

// A clock placed inside a shown window paints into the window's surface at its own place.
TEST(WindowPaintTest, TheFaceLandsAtTheClocksPlaceInTheWindow) {
    QWidget window;
    window.resize(130, 120);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x40, 0x60));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* clock = new TVpClock(&window);
    clock->SetBounds(7, 5, 100, 90);
    clock->SetColor(clFuchsia);
    SetCoordinateSkin(clock->AnalogOptions().ClockFace(), 50, 45);
    clock->UpdateDisplayTime(platform::EncodeTime(10, 25, 42, 0));
    window.show();
    for (int i = 0; i < 100 && !window.windowHandle()->isExposed(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(window.windowHandle()->isExposed());
    window.repaint();
    const auto* surface = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    ASSERT_NE(surface, nullptr);
    const QImage shown = surface->copy(7, 5, 100, 90).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, clock->FaceBuffer().Image());
    EXPECT_EQ(surface->pixel(3, 3) | 0xFF000000u, 0xFF204060u) << "painted outside the clock";
    EXPECT_EQ(surface->pixel(110, 100) | 0xFF000000u, 0xFF204060u) << "painted outside the clock";
}

} // namespace

// The bands of a hand hold every pixel that its fill, its edges and its whitened triangles
// paint, at every angle (the hour hand's 720 places), in square, wide and tall frames, also
// when the last band has to take in the rest; and on a large face a slanted hand's bands cover
// well under its box.
TEST(HandBandsTest, BandsHoldEveryPaintedPixel) {
    struct Case {
        int Width;
        int Height;
        int Step; // Hour-hand places tried: every Step-th of 720.
    };
    constexpr QRgb background = 0xFF000000u;
    for (const Case c : {Case{50, 50, 1}, Case{225, 225, 1}, Case{600, 600, 7}, Case{400, 150, 3},
                         Case{120, 300, 3}}) {
        TBitmap picture;
        picture.SetSize(c.Width, c.Height);
        TCanvas& canvas = picture.Canvas();
        const cg::TFaceFrame frame = cg::FaceFrame(c.Width, c.Height);
        for (const int width : {1, 4, 12}) {
            long bandArea = 0;
            long boxArea = 0;
            for (int place = 0; place < 720; place += c.Step) {
                SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << ", width " << width
                                                << ", place " << place);
                const platform::TimeParts time{place / 60, place % 60, 0, 0};
                const cg::THandOutline outline = cg::HandOutline(
                    frame, cg::HandTurnOf(cg::hkHour, time), cg::HandLength(90, frame.R), width);
                const TRect box = cg::OutlineBox(outline);
                boxArea += long{box.Width()} * box.Height();
                canvas.BrushColor = clBlack;
                canvas.FillRect({0, 0, c.Width, c.Height});
                canvas.PenColor = clWhite;
                canvas.BrushColor = clRed;
                canvas.Polygon(outline);
                canvas.BrushColor = clWhite;
                for (const cg::THandTriangle t : cg::HighlightTriangles(cg::hkHour, time.Hour))
                    canvas.Polygon(cg::TrianglePoints(outline, t));
                std::array<TRect, 10> room;
                // Bands of an eighth of the face with room for all, and bands of 3 rows in
                // room for 4.
                for (const auto& [rows, capacity] :
                     {std::pair{c.Height / 8, 10}, std::pair{3, 4}}) {
                    const std::span<TRect> bands(room.data(), static_cast<std::size_t>(capacity));
                    const int count = cg::OutlineBands(outline, rows, bands);
                    ASSERT_GE(count, 1);
                    long area = 0;
                    for (int i = 0; i < count; ++i) {
                        const TRect& r = bands[static_cast<std::size_t>(i)];
                        EXPECT_TRUE(r.Left >= box.Left && r.Top >= box.Top &&
                                    r.Right <= box.Right && r.Bottom <= box.Bottom);
                        if (i + 1 < count) {
                            EXPECT_TRUE(r.Bottom - r.Top <= rows && r.Bottom % rows == 0);
                        }
                        area += long{r.Width()} * r.Height();
                    }
                    if (capacity == 10)
                        bandArea += area;
                    const auto inBands = [&](int x, int y) {
                        return std::any_of(
                            bands.begin(), bands.begin() + count, [&](const TRect& r) {
                                return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                            });
                    };
                    for (int y = 0; y < c.Height; ++y) {
                        const QRgb* row =
                            reinterpret_cast<const QRgb*>(picture.Image().constScanLine(y));
                        for (int x = 0; x < c.Width; ++x)
                            if (row[x] != background && !inBands(x, y))
                                FAIL() << "pixel " << x << "," << y << " lies outside the bands of "
                                       << rows << " rows";
                    }
                }
            }
            if (c.Width >= 600 && width < 12) {
                EXPECT_LT(bandArea * 2, boxArea)
                    << c.Width << "x" << c.Height << ", width " << width;
            }
        }
    }
}
