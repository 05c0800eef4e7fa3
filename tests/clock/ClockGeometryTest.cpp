// The face geometry, coordinate by coordinate, without a display.
#include "clock/VpClockGeometry.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <ostream>

namespace cg = clockgeometry;
using cg::THandKind;

void PrintTo(const TPoint& p, std::ostream* os) {
    *os << "(" << p.X << ", " << p.Y << ")";
}
void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

// The application's hand settings: lengths 50, 75, 80 per cent, widths 5, 3, 1.
struct AppHand {
    THandKind Kind;
    int Length;
    int Width;
};
constexpr AppHand appHands[] = {{cg::hkHour, 50, 5}, {cg::hkMinute, 75, 3}, {cg::hkSecond, 80, 1}};

platform::TimeParts At(int hour, int minute, int second) {
    return {hour, minute, second, 0};
}

cg::THandOutline OutlineAt(int width, int height, const AppHand& hand,
                           const platform::TimeParts& time) {
    const cg::TFaceFrame frame = cg::FaceFrame(width, height);
    const int length = cg::HandLength(hand.Length, frame.R);
    return cg::HandOutline(frame, cg::HandTurnOf(hand.Kind, time), length, hand.Width);
}

TEST(ClockGeometry, DerivedSizesOfTheApplicationsHands) {
    struct Row {
        int Size;
        int Radius;
        int Lengths[3];
        int Shoulders[3];
        int Cap;
        TRect CapBox;
    };
    const Row rows[] = {
        {50, 25, {12, 18, 20}, {3, 4, 0}, 2, {23, 23, 27, 27}},
        {225, 112, {56, 84, 89}, {14, 21, 0}, 5, {107, 107, 117, 117}},
        {600, 300, {150, 225, 240}, {37, 56, 0}, 13, {287, 287, 313, 313}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Size);
        const cg::TFaceFrame frame = cg::FaceFrame(row.Size, row.Size);
        EXPECT_EQ(frame, (cg::TFaceFrame{row.Radius, row.Radius, row.Radius}));
        for (int i = 0; i < 3; ++i) {
            const int length = cg::HandLength(appHands[i].Length, frame.R);
            EXPECT_EQ(length, row.Lengths[i]);
            EXPECT_EQ(cg::ShoulderOffset(length, appHands[i].Width), row.Shoulders[i]);
        }
        EXPECT_EQ(cg::CapHalfSize(frame.R), row.Cap);
        EXPECT_EQ(cg::CapBox(frame), row.CapBox);
    }
}

// The default 225 x 225 clock at 10:25:42. The minute hand's Q1 = (122, 130) depends on the
// double alpha lying slightly above 240 degrees: 21 sin 150 degrees then falls just below 10.5.
TEST(ClockGeometry, WorkedExampleOutlines) {
    const cg::THandOutline expected[] = {
        {{{112, 112}, {102, 103}, {70, 75}, {98, 106}, {112, 112}, {105, 99}, {70, 75}}},
        {{{112, 112}, {122, 130}, {154, 185}, {125, 129}, {112, 112}, {120, 132}, {154, 185}}},
        {{{112, 112}, {112, 112}, {27, 140}, {112, 113}, {112, 112}, {112, 111}, {27, 140}}},
    };
    const auto time = At(10, 25, 42);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(OutlineAt(225, 225, appHands[i], time), expected[i]);
    }
}

// Offsets that land within 1e-14 of a half: which way they round depends on alpha being
// rounded to double before theta is formed, and on the marks taking cos and sin of alpha.
// Checked against a separate 64-bit-significand model of the arithmetic.
TEST(ClockGeometry, AlphaRoundedToDoubleDecidesNearHalves) {
    const auto time = At(0, 5, 5);
    const auto minute = OutlineAt(225, 225, appHands[1], time);
    EXPECT_EQ(minute[1], (TPoint{123, 94}));
    EXPECT_EQ(minute[3], (TPoint{120, 92}));
    const auto second = OutlineAt(225, 225, appHands[2], time);
    EXPECT_EQ(second[2], (TPoint{157, 35}));
    EXPECT_EQ(second[3], (TPoint{111, 111}));
    EXPECT_EQ(second[5], (TPoint{113, 113}));
    EXPECT_EQ(cg::MarkCentre(cg::FaceFrame(100, 100), 5), (TPoint{75, 8}));
}

TEST(ClockGeometry, WorkedExampleAngles) {
    const auto time = At(10, 25, 42);
    EXPECT_EQ(cg::HandPosition(cg::hkHour, time), 52);
    EXPECT_EQ(cg::HandPosition(cg::hkMinute, time), 25);
    EXPECT_EQ(cg::HandPosition(cg::hkSecond, time), 42);
    EXPECT_EQ(cg::HandDegrees(52), 42);
    EXPECT_EQ(cg::HandDegrees(25), 240);
    EXPECT_EQ(cg::HandDegrees(42), 342);
}

// Which triangles an outlined hand whitens at 10:25:42, as vertex lists of the worked example.
TEST(ClockGeometry, WorkedExampleHighlightTriangles) {
    using Tri = std::array<TPoint, 3>;
    struct Row {
        int Hand;
        int Value;
        Tri First;
        Tri Second;
    };
    const Row rows[] = {
        {0, 10, {{{102, 103}, {70, 75}, {98, 106}}}, {{{102, 103}, {70, 75}, {105, 99}}}},
        {1, 25, {{{112, 112}, {122, 130}, {125, 129}}}, {{{112, 112}, {122, 130}, {120, 132}}}},
        {2, 42, {{{112, 112}, {112, 112}, {112, 111}}}, {{{112, 112}, {27, 140}, {112, 111}}}},
    };
    const auto time = At(10, 25, 42);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Hand);
        const AppHand& hand = appHands[row.Hand];
        const auto outline = OutlineAt(225, 225, hand, time);
        const auto triangles = cg::HighlightTriangles(hand.Kind, row.Value);
        EXPECT_EQ(cg::TrianglePoints(outline, triangles[0]), row.First);
        EXPECT_EQ(cg::TrianglePoints(outline, triangles[1]), row.Second);
    }
}

TEST(ClockGeometry, FaceRectangleAndMarkCentres) {
    EXPECT_EQ(cg::FaceRect(225, 225, true), (TRect{3, 3, 222, 222}));
    EXPECT_EQ(cg::FaceRect(225, 225, false), (TRect{0, 0, 225, 225}));
    EXPECT_EQ(cg::FaceRect(300, 200, true), (TRect{3, 3, 297, 197}));

    // 50 x 50: 0.02 x 25 comes out just below a half (0.98 is stored slightly above 0.98), and
    // 1.98 x 25 exactly 49.5, which goes to the even 50.
    struct Row {
        int Size;
        int Mark;
        TPoint Centre;
    };
    const Row rows[] = {
        {225, 0, {112, 2}},    {225, 5, {167, 17}}, {225, 15, {222, 112}},
        {225, 30, {112, 222}}, {225, 45, {2, 112}}, {50, 0, {25, 0}},
        {50, 15, {50, 25}},    {50, 30, {25, 50}},  {50, 45, {0, 25}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.Size << " mark " << row.Mark);
        EXPECT_EQ(cg::MarkCentre(cg::FaceFrame(row.Size, row.Size), row.Mark), row.Centre);
    }
}

// A wide control stretches only horizontal offsets; cx 150, cy 100, r 100 at twelve o'clock.
TEST(ClockGeometry, WideControlAtTwelve) {
    struct Row {
        int Hand;
        TPoint Tip;
        TPoint CounterClockwiseShoulder;
        TPoint ClockwiseShoulder;
    };
    const Row rows[] = {
        {0, {150, 50}, {142, 88}, {158, 88}},   // 5 stretched to 7.5, rounded to 8
        {1, {150, 25}, {146, 82}, {154, 82}},   // 3 stretched to 4.5, rounded to 4
        {2, {150, 20}, {148, 100}, {152, 100}}, // 1 stretched to 1.5, rounded to 2
    };
    const auto time = At(12, 0, 0);
    const cg::TFaceFrame frame = cg::FaceFrame(300, 200);
    EXPECT_EQ(frame, (cg::TFaceFrame{150, 100, 100}));
    EXPECT_EQ(cg::CapBox(frame), (TRect{145, 95, 155, 105}));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Hand);
        const auto q = OutlineAt(300, 200, appHands[row.Hand], time);
        EXPECT_EQ(q[0], (TPoint{150, 100}));
        EXPECT_EQ(q[2], row.Tip);
        EXPECT_EQ(q[6], row.Tip);
        EXPECT_EQ(q[3], row.CounterClockwiseShoulder);
        EXPECT_EQ(q[5], row.ClockwiseShoulder);
    }
}

// A tall control stretches only vertical offsets: at three o'clock the hand lies across.
TEST(ClockGeometry, TallControlStretchesVerticalOffsets) {
    const cg::TFaceFrame frame = cg::FaceFrame(200, 300);
    const cg::THandTurn threeOClock = cg::HandTurnOf(cg::hkMinute, At(0, 15, 0));
    EXPECT_EQ(cg::RotateHandPoint(frame, threeOClock, {100, 50}), (TPoint{200, 150}));
    // The shoulder offset 3 across the hand becomes 4.5, rounded to the even 4.
    EXPECT_EQ(cg::RotateHandPoint(frame, threeOClock, {97, 70}), (TPoint{180, 146}));
}

TEST(ClockGeometry, HoursTwelveToTwentyThreeDrawAsZeroToEleven) {
    EXPECT_EQ(cg::HandPosition(cg::hkHour, At(22, 40, 0)), 113);
    EXPECT_EQ(cg::HandPosition(cg::hkHour, At(10, 40, 0)), 53);
    EXPECT_EQ(cg::HandDegrees(113), 48);
    EXPECT_EQ(cg::HandDegrees(53), 48);
    EXPECT_EQ(OutlineAt(225, 225, appHands[0], At(22, 40, 0)),
              OutlineAt(225, 225, appHands[0], At(10, 40, 0)));
    // The hour hand moves in 6-degree steps every 12 minutes.
    EXPECT_EQ(cg::HandPosition(cg::hkHour, At(23, 59, 0)), 119);
    EXPECT_EQ(cg::HandPosition(cg::hkHour, At(3, 11, 0)), 15);
    EXPECT_EQ(cg::HandPosition(cg::hkHour, At(3, 12, 0)), 16);
}

TEST(ClockGeometry, TinyControlsKeepCentreAtLeastOne) {
    // Tip: the point one pixel above the centre, turned to twelve and stretched; the stretch
    // factors divide by cx and cy.
    struct Row {
        int Width;
        int Height;
        cg::TFaceFrame Frame;
        TPoint Tip;
    };
    const Row rows[] = {
        {0, 0, {1, 1, 1}, {1, 0}},       {1, 1, {1, 1, 1}, {1, 0}},  {0, 300, {1, 150, 1}, {1, 0}},
        {300, 1, {150, 1, 1}, {150, 0}}, {-5, 3, {1, 1, 1}, {1, 0}}, {3, 2, {1, 1, 1}, {1, 0}},
    };
    const cg::THandTurn twelve = cg::HandTurnOf(cg::hkMinute, At(0, 0, 0));
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.Width << " x " << row.Height);
        const cg::TFaceFrame frame = cg::FaceFrame(row.Width, row.Height);
        EXPECT_EQ(frame, row.Frame);
        EXPECT_EQ(cg::RotateHandPoint(frame, twelve, {frame.Cx, frame.Cy - 1}), row.Tip);
    }
}

TEST(ClockGeometry, HighlightTableBoundaries) {
    using enum cg::THandTriangle;
    using Pair = std::array<cg::THandTriangle, 2>;
    const Pair counterClockwise{htOuterCounterClockwise, htInnerCounterClockwise};
    const Pair inner{htInnerCounterClockwise, htInnerClockwise};
    const Pair clockwise{htInnerClockwise, htOuterClockwise};
    const Pair outer{htOuterCounterClockwise, htOuterClockwise};
    struct Row {
        THandKind Kind;
        int Value;
        Pair Triangles;
    };
    const Row rows[] = {
        {cg::hkHour, 0, counterClockwise},
        {cg::hkHour, 3, counterClockwise},
        {cg::hkHour, 4, inner},
        {cg::hkHour, 5, inner},
        {cg::hkHour, 6, clockwise},
        {cg::hkHour, 9, clockwise},
        {cg::hkHour, 10, outer},
        {cg::hkHour, 11, outer},
        {cg::hkHour, 12, counterClockwise},
        {cg::hkHour, 15, counterClockwise},
        {cg::hkHour, 16, inner},
        {cg::hkHour, 17, inner},
        {cg::hkHour, 18, clockwise},
        {cg::hkHour, 21, clockwise},
        {cg::hkHour, 22, outer},
        {cg::hkHour, 23, outer},
        {cg::hkMinute, 0, counterClockwise},
        {cg::hkMinute, 15, counterClockwise},
        {cg::hkMinute, 16, inner},
        {cg::hkMinute, 25, inner},
        {cg::hkMinute, 26, clockwise},
        {cg::hkMinute, 50, clockwise},
        {cg::hkMinute, 51, outer},
        {cg::hkMinute, 59, outer},
        {cg::hkSecond, 15, counterClockwise},
        {cg::hkSecond, 16, inner},
        {cg::hkSecond, 50, clockwise},
        {cg::hkSecond, 51, outer},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(row.Kind) << " at " << row.Value);
        EXPECT_EQ(cg::HighlightTriangles(row.Kind, row.Value), row.Triangles);
    }
}

// The time of day only: days drop out, milliseconds round to the nearest, a day wraps to 0.
TEST(ClockGeometry, SplitTimeTakesTheTimeOfDay) {
    const auto parts = cg::SplitTime(45000.0 + platform::EncodeTime(10, 25, 42, 600));
    EXPECT_EQ(parts.Hour, 10);
    EXPECT_EQ(parts.Minute, 25);
    EXPECT_EQ(parts.Second, 42);
    const auto midnight = cg::SplitTime((86400000.0 - 0.4) / 86400000.0);
    EXPECT_EQ(midnight.Hour, 0);
    EXPECT_EQ(midnight.Minute, 0);
    EXPECT_EQ(midnight.Second, 0);

    // The product lies just below 4999.5 ms: in double it rounds onto the half and then to
    // the even 5000, which would show the next second; in extended precision it stays below.
    struct Row {
        TDateTime Value;
        int Second;
        int Millisecond;
    };
    const Row rows[] = {{5.7864583333333332e-05, 4, 999}, {45000.000011568285, 0, 999}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << row.Value);
        const auto split = cg::SplitTime(row.Value);
        EXPECT_EQ(split.Second, row.Second);
        EXPECT_EQ(split.Millisecond, row.Millisecond);
    }
}

// A hand width from a hand-edited file can be absurd; the outline saturates instead of
// overflowing.
TEST(ClockGeometry, AbsurdHandWidthSaturates) {
    const cg::TFaceFrame frame = cg::FaceFrame(225, 225);
    const auto q =
        cg::HandOutline(frame, cg::HandTurnOf(cg::hkMinute, At(0, 0, 0)), 84, 2147483647);
    EXPECT_EQ(q[0], (TPoint{112, 112}));
    EXPECT_EQ(q[3].X, -2147483647 + 112);
    EXPECT_EQ(q[5].X, 2147483647);
}

} // namespace

// At a ratio the pixel lengths round to the nearest pixel, halves to even, and the cap rounds
// r/25 plus the scaled pixel once; at ratio 1 that is still r/25 to the nearest integer plus
// 1 for every radius (r/25 is never a half, so (2r + 25) / 50 rounds it).
TEST(ClockGeometry, LengthsAtAPixelRatio) {
    struct Row {
        int Length;
        double Ratio;
        int Scaled;
    };
    for (const Row row :
         {Row{3, 1.5, 4}, Row{5, 1.5, 8}, Row{1, 1.5, 2}, Row{1, 1.25, 1}, Row{3, 1.25, 4},
          Row{3, 1.75, 5}, Row{5, 1.75, 9}, Row{1, 2.5, 2}, Row{7, 1, 7}})
        EXPECT_EQ(cg::ScaledLength(row.Length, row.Ratio), row.Scaled)
            << row.Length << " at " << row.Ratio;
    for (int r = 1; r <= 100000; ++r)
        ASSERT_EQ(cg::CapHalfSize(r), (2 * r + 25) / 50 + 1) << r;
    EXPECT_EQ(cg::CapHalfSize(225, 2), 11);
    EXPECT_EQ(cg::CapHalfSize(169, 1.5), 8);
    // A hand of width 1 keeps its shoulders at the centre at any ratio, 2 pixels to a side.
    const cg::TFaceFrame frame = cg::FaceFrame(450, 450);
    const cg::THandOutline thin = cg::HandLayout(frame, 180, 1, 2);
    EXPECT_EQ(thin[3], (TPoint{223, 225}));
    EXPECT_EQ(thin[5], (TPoint{227, 225}));
    const cg::THandOutline wide = cg::HandLayout(frame, 112, 5, 2);
    EXPECT_EQ(wide[3], (TPoint{215, 197}));
    EXPECT_EQ(cg::FaceRect(338, 338, true, 1.5), (TRect{4, 4, 334, 334}));
}
