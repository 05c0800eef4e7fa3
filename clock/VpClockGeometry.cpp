/*
 * Turns the face's size, the pixel ratio and the time of day into pixel coordinates for the hands,
 * marks and cap. A hand starts as a time, becomes a position in sixtieths, then whole degrees,
 * then a cosine and sine, which turn an outline laid out pointing at twelve. The turned outline
 * then yields its box, its row bands and the triangles to whiten. The functions share constants
 * but no state, so a result depends on the arguments alone. Where rounding happens is part of the
 * result: merging or moving a rounding step shifts pixels.
 */
#include "clock/VpClockGeometry.h"

#include <QSize>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace clockgeometry {
namespace {

// The extended-precision numbers nearest to the true values; the compiler rounds these decimal
// literals correctly, whereas pi_v<long double> / 180 would round twice.
constexpr long double piOver180 = 0.0174532925199432957692369076848861271344287188854172545609719L;
constexpr long double piOver2 = 1.57079632679489661923132169163975144209858469968755291048747L;
constexpr long double markRadius = 0.98L;
constexpr long double capRatio = 0.04L;

// rintl rounds ties to even in the default rounding mode. Absurd hand widths can carry a
// coordinate past int, where a plain conversion would be undefined.
int roundToInt(long double value) {
    const long double rounded = ::rintl(value);
    // The negated comparison also catches a NaN, which would otherwise reach the cast.
    if (!(rounded >= static_cast<long double>(INT_MIN)))
        return INT_MIN;
    if (rounded > static_cast<long double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(rounded);
}

int saturate(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

// Halves round down: a 200 by 101 control gives Cx 100, Cy 50 and R 50.
TFaceFrame FaceFrame(int width, int height) {
    TFaceFrame frame;
    frame.Cx = std::max(width / 2, 1);
    frame.Cy = std::max(height / 2, 1);
    frame.R = std::min(frame.Cx, frame.Cy);
    return frame;
}

// The range is tested in double first, because the rounded side must fit an int; a NaN ends at
// INT_MAX. A side of 101 at ratio 1.5 is 151.5 and becomes 152, whereas ScaledLength takes 4.5 to
// 4.
int PhysicalSide(int logical, double ratio) {
    const double side = logical * ratio;
    if (!(side < INT_MAX))
        return INT_MAX;
    if (!(side > INT_MIN))
        return INT_MIN;
    return (QSize(logical, logical) * ratio).width();
}

int ScaledLength(int length, double ratio) {
    return roundToInt(static_cast<long double>(length) * ratio);
}

TRect FaceRect(int width, int height, bool drawMarks, double ratio) {
    TRect rect{0, 0, width, height};
    if (drawMarks) {
        const int inset = ScaledLength(3, ratio);
        InflateRect(rect, -inset, -inset);
    }
    return rect;
}

platform::TimeParts SplitTime(TDateTime value) {
    return platform::DecodeTime(value);
}

// Multiplies in 64 bits before dividing, so nothing overflows or is lost early: 75 per cent of 50
// is 37.
int HandLength(int lengthOption, int r) {
    return saturate(static_cast<std::int64_t>(lengthOption) * r / 100);
}

int ShoulderOffset(int length, int width) {
    return width > 1 ? length / 4 : 0;
}

// The hour hand advances one position every 12 minutes: 3:30 gives 15 + 2 = 17. At 15:30 the
// result is 77, beyond 59, and the modulo in HandDegrees brings it to the same 192 degrees.
int HandPosition(THandKind kind, const platform::TimeParts& time) {
    switch (kind) {
    case hkHour:
        return 5 * time.Hour + time.Minute / 12;
    case hkMinute:
        return time.Minute;
    case hkSecond:
        return time.Second;
    }
    return 0;
}

// Twelve o'clock is 90 degrees and the angle grows clockwise, so three is 180 and nine is 0.
int HandDegrees(int position) {
    return (6 * position + 90) % 360;
}

double AngleRadians(int degrees) {
    return static_cast<double>(static_cast<long double>(degrees) * piOver180);
}

THandTurn HandTurnOf(THandKind kind, const platform::TimeParts& time) {
    return HandTurnAt(HandPosition(kind, time));
}

// Subtracting pi/2 undoes the 90 degrees of HandDegrees, so position 0 leaves the layout upright
// apart from a tiny remainder of the double's rounding.
THandTurn HandTurnAt(int position) {
    const double alpha = AngleRadians(HandDegrees(position));
    const long double theta = static_cast<long double>(alpha) - piOver2;
    return {::cosl(theta), ::sinl(theta)};
}

std::array<TRect, kHandPositions> HandSweep(const TFaceFrame& frame, int length, int width,
                                            double ratio) {
    std::array<TRect, kHandPositions> boxes;
    for (int p = 0; p < kHandPositions; ++p)
        boxes[static_cast<std::size_t>(p)] =
            OutlineBox(HandOutline(frame, HandTurnAt(p), length, width, ratio));
    return boxes;
}

// Rotates the offset from the centre, rounds it, then stretches it along the longer axis. With Cx
// 100 and Cy 50, the tip (100, 0) at position 15 turns to an offset of (50, 0), is stretched by 2
// and lands on (200, 50).
TPoint RotateHandPoint(const TFaceFrame& frame, const THandTurn& turn, TPoint point) {
    const long double dx = static_cast<long double>(point.X) - frame.Cx;
    const long double dy = static_cast<long double>(point.Y) - frame.Cy;
    const long double cosTheta = turn.Cos;
    const long double sinTheta = turn.Sin;
    // The products are rounded one by one before they are combined; a fused or reordered form
    // moves some sums across a half.
    const long double t1 = cosTheta * dx;
    const long double t2 = sinTheta * dy;
    const long double t3 = sinTheta * dx;
    const long double t4 = cosTheta * dy;
    long double x = ::rintl(t1 - t2);
    long double y = ::rintl(t4 + t3);
    // The stretch applies to the offset already rounded and is rounded again. On a square frame it
    // is 1 and changes nothing.
    if (frame.Cy < frame.Cx) {
        const long double stretch = static_cast<long double>(frame.Cx) / frame.Cy;
        x = ::rintl(x * stretch);
    } else {
        const long double stretch = static_cast<long double>(frame.Cy) / frame.Cx;
        y = ::rintl(y * stretch);
    }
    return {roundToInt(frame.Cx + x), roundToInt(frame.Cy + y)};
}

THandOutline HandLayout(const TFaceFrame& frame, int length, int width, double ratio) {
    // Must come before the width is scaled: a hand of width 1 keeps its shoulders at the centre at
    // any ratio.
    const int q = ShoulderOffset(length, width);
    // A hand the setters accept keeps a half-width of a pixel or more at any ratio.
    width = width > 0 ? std::max(ScaledLength(width, ratio), 1) : ScaledLength(width, ratio);
    const int cx = frame.Cx;
    const int cy = frame.Cy;
    const int axisY = saturate(std::int64_t{cy} - q);
    const int tipY = saturate(std::int64_t{cy} - length);
    // In order, the points run up the axis, then from the tip round both shoulders and back. With
    // the centre at (100, 100), length 40, width 2 and ratio 1, the shoulders are (98, 90) and
    // (102, 90) and the tip is (100, 60).
    return {{{cx, cy},
             {cx, axisY},
             {cx, tipY},
             {saturate(std::int64_t{cx} - width), axisY},
             {cx, cy},
             {saturate(std::int64_t{cx} + width), axisY},
             {cx, tipY}}};
}

THandOutline HandOutline(const TFaceFrame& frame, const THandTurn& turn, int length, int width,
                         double ratio) {
    THandOutline outline = HandLayout(frame, length, width, ratio);
    for (TPoint& point : outline)
        point = RotateHandPoint(frame, turn, point);
    return outline;
}

// The tests run in ascending order, each relying on the ones before. The hour's bounds are not the
// minute's divided by five: at 3:59 the hour hand stands at position 19 and still takes the first
// pair, which a minute hand leaves after 15.
std::array<THandTriangle, 2> HighlightTriangles(THandKind kind, int value) {
    if (kind == hkHour) {
        const int hour = value % 12;
        if (hour <= 3)
            return {htOuterCounterClockwise, htInnerCounterClockwise};
        if (hour <= 5)
            return {htInnerCounterClockwise, htInnerClockwise};
        if (hour <= 9)
            return {htInnerClockwise, htOuterClockwise};
        return {htOuterCounterClockwise, htOuterClockwise};
    }
    if (value <= 15)
        return {htOuterCounterClockwise, htInnerCounterClockwise};
    if (value <= 25)
        return {htInnerCounterClockwise, htInnerClockwise};
    if (value <= 50)
        return {htInnerClockwise, htOuterClockwise};
    return {htOuterCounterClockwise, htOuterClockwise};
}

std::array<TPoint, 3> TrianglePoints(const THandOutline& q, THandTriangle triangle) {
    switch (triangle) {
    case htOuterCounterClockwise:
        return {q[1], q[2], q[3]};
    case htInnerCounterClockwise:
        return {q[0], q[1], q[3]};
    case htInnerClockwise:
        return {q[0], q[1], q[5]};
    case htOuterClockwise:
        return {q[1], q[2], q[5]};
    }
    // Reached only by a value outside the enumeration; the triangle has no area.
    return {q[0], q[0], q[0]};
}

TPoint MarkCentre(const TFaceFrame& frame, int index) {
    // The marks take cos and sin of the double alpha itself, not of theta.
    const long double alpha = AngleRadians(HandDegrees(index));
    // The cosine is subtracted because 0 degrees lies at nine o'clock: mark 15, at 180 degrees,
    // falls at 1.98 Cx.
    const long double x = (1.0L - markRadius * ::cosl(alpha)) * frame.Cx;
    const long double y = (1.0L - markRadius * ::sinl(alpha)) * frame.Cy;
    return {roundToInt(x), roundToInt(y)};
}

// At least 1, since MarkCell divides by the side.
int MarkSide(double ratio) {
    return std::max(ScaledLength(3, ratio), 1);
}

int MarkStart(int centre, double ratio) {
    return saturate(std::int64_t{centre} - (MarkSide(ratio) - 1) / 2);
}

// For a side of 4, pixels 0 to 3 take cells 0, 1, 1, 2.
int MarkCell(int i, int side) {
    // The pixel's centre, (i + 1/2) * 3 / side, rounded down: as StretchDraw samples.
    return static_cast<int>((2 * std::int64_t{i} + 1) * 3 / (2 * std::int64_t{side}));
}

// Rounding the sum once matters: r 90 at ratio 1.5 gives 3.6 + 1.5 = 5.1, so 5, where separate
// rounding would give 6.
int CapHalfSize(int r, double ratio) {
    return roundToInt(r * capRatio + ratio);
}

TRect CapBox(const TFaceFrame& frame, double ratio) {
    const int c = CapHalfSize(frame.R, ratio);
    return {frame.Cx - c, frame.Cy - c, frame.Cx + c, frame.Cy + c};
}

// Right and bottom are exclusive, hence the added 1: even a single point gives a box of one pixel.
TRect OutlineBox(const THandOutline& outline) {
    TRect box{outline[0].X, outline[0].Y, outline[0].X + 1, outline[0].Y + 1};
    for (const TPoint& p : outline) {
        box.Left = std::min(box.Left, p.X);
        box.Top = std::min(box.Top, p.Y);
        box.Right = std::max(box.Right, p.X + 1);
        box.Bottom = std::max(box.Bottom, p.Y + 1);
    }
    return box;
}

// Walks down the box band by band and, in each, takes the widest extent of the segments between
// all pairs of corners.
int OutlineBands(const THandOutline& outline, int rows, std::span<TRect> out) {
    if (out.empty())
        return 0;
    const TRect box = OutlineBox(outline);
    rows = std::max(rows, 1);
    int written = 0;
    for (int top = box.Top; top < box.Bottom;) {
        // Band edges fall on multiples of rows, so different outlines share them. The division
        // must round down for negative rows: from -3 with 8 rows the band ends at 0, not 8.
        const int bottom =
            std::min(static_cast<int>((FloorDiv<long long>(top, rows) + 1) * rows), box.Bottom);
        // An edge pixel lies within half a row of the edge, and an x-major edge may place it
        // on a row of the band from a point just outside it: one row more on each side. Any
        // segment between two corners covers the fill, the edges and the whitened triangles.
        const long long lo = top - 1;
        const long long hi = bottom;
        // Starts inverted, so the first segment found sets both bounds.
        long long left = box.Right;
        long long right = box.Left;
        for (std::size_t i = 0; i < outline.size(); ++i)
            for (std::size_t j = i; j < outline.size(); ++j) {
                TPoint a = outline[i];
                TPoint b = outline[j];
                if (a.Y > b.Y)
                    std::swap(a, b);
                if (b.Y < lo || a.Y > hi)
                    continue;
                if (a.Y == b.Y) {
                    left = std::min<long long>({left, a.X, b.X});
                    right = std::max<long long>({right, a.X, b.X});
                    continue;
                }
                const long long dy = static_cast<long long>(b.Y) - a.Y;
                const long long dx = static_cast<long long>(b.X) - a.X;
                // A segment's x runs one way, so the two end rows of its part within the band hold
                // its extremes.
                for (const long long y :
                     {std::max<long long>(lo, a.Y), std::min<long long>(hi, b.Y)}) {
                    // The exact x lies between x0 and x0 + 1, so both columns count; dy is
                    // positive after the swap and the equal-row case.
                    const long long x0 = a.X + FloorDiv((y - a.Y) * dx, dy);
                    left = std::min(left, x0);
                    right = std::max(right, x0 + 1);
                }
            }
        // Here right is still an inclusive column: of the 2 added, one makes it exclusive and one
        // is margin, like the 1 taken from left.
        const TRect band{static_cast<int>(std::max<long long>(left - 1, box.Left)), top,
                         static_cast<int>(std::min<long long>(right + 2, box.Right)), bottom};
        // Advances before either continue below, or the loop would not end.
        top = bottom;
        if (band.Left >= band.Right)
            continue;
        if (written < static_cast<int>(out.size())) {
            out[static_cast<std::size_t>(written++)] = band;
            continue;
        }
        // Out of room: the last band takes in the rest.
        TRect& last = out[out.size() - 1];
        last = {std::min(last.Left, band.Left), last.Top, std::max(last.Right, band.Right),
                band.Bottom};
    }
    return written;
}

} // namespace clockgeometry
