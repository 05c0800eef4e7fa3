#pragma once

#include "platform/core/Geometry.h"
#include "platform/core/SystemClock.h"

#include <array>
#include <cfloat>
#include <span>

// The drawing arithmetic is reproducible to the pixel only with the x87 80-bit format: values
// within 1e-14 of a half occur often, and a wider or narrower type rounds them the other way.
static_assert(LDBL_MANT_DIG == 64, "the face geometry needs the 80-bit extended format");

// The geometry of the analog face: pure functions of the control's size, its options and the
// time shown, so that every coordinate can be checked without a display.
namespace clockgeometry {

enum class THandKind { hkHour, hkMinute, hkSecond };
using enum THandKind;

// The centre of the face and the radius to which hand lengths and the cap refer.
struct TFaceFrame {
    int Cx = 1;
    int Cy = 1;
    int R = 1;
    friend bool operator==(const TFaceFrame&, const TFaceFrame&) = default;
};

// cx and cy are half the client size, never below 1, so no stretch factor divides by zero.
TFaceFrame FaceFrame(int width, int height);

// At a device pixel ratio the face is composed on the physical pixels: the frame, the hand
// lengths, the shoulders, the marks' places and the cap's r/25 follow from the physical size
// by the same arithmetic as at ratio 1, and each length given in whole pixels (the face inset, the
// mark's 3 x 3 pattern, a hand's half-width, the cap's one pixel beyond r/25) is multiplied by
// the ratio and rounded to the nearest pixel, halves to even. A ratio of 1 changes nothing.

// The physical side of a logical one: what Qt gives a window of that side (QSize times the
// ratio, qRound: halves away from zero), so the picture fills the window exactly.
int PhysicalSide(int logical, double ratio);
// A length given in whole pixels at ratio 1, at the ratio: rounded, halves to even.
int ScaledLength(int length, double ratio);

// The client rectangle, shrunk by 3 (scaled) on every side when the marks are drawn.
TRect FaceRect(int width, int height, bool drawMarks, double ratio = 1.0);

// The time of day of a date-time, split to whole milliseconds with ties to even.
platform::TimeParts SplitTime(TDateTime value);

// L: the tip's distance from the centre, a percentage of r, rounded down.
int HandLength(int lengthOption, int r);
// q: how far the shoulders lie from the centre along the hand; 0 for a hand of width 1.
int ShoulderOffset(int length, int width);

// P, in sixtieths of a turn; the hours 12 to 23 give the same angles as 0 to 11.
int HandPosition(THandKind kind, const platform::TimeParts& time);
// A, in whole degrees: (6 P + 90) mod 360.
int HandDegrees(int position);
// alpha: A times pi/180 in extended precision, then rounded to double.
double AngleRadians(int degrees);

// cos and sin of a hand's turn, evaluated once for all the points of the hand.
struct THandTurn {
    long double Cos = 1;
    long double Sin = 0;
};
// The turn of a hand: theta = alpha - pi/2, formed in extended precision from the double alpha
// of HandDegrees(HandPosition(kind, time)).
THandTurn HandTurnOf(THandKind kind, const platform::TimeParts& time);
// The turn of a hand at a position P (0..59).
THandTurn HandTurnAt(int position);

// Turns a point about the centre by the turn, clockwise on a screen whose y axis points down,
// then stretches the horizontal (wide control) or vertical (tall control) offset.
TPoint RotateHandPoint(const TFaceFrame& frame, const THandTurn& turn, TPoint point);

using THandOutline = std::array<TPoint, 7>;
// P0..P6 of a hand pointing at twelve: centre, axis at the shoulders, tip, counter-clockwise
// shoulder, centre, clockwise shoulder, tip.
// The width option decides whether the shoulders leave the centre; the half-width is the
// option scaled by the ratio, at least 1.
THandOutline HandLayout(const TFaceFrame& frame, int length, int width, double ratio = 1.0);
// Q0..Q6: the layout, each point turned in order by RotateHandPoint.
THandOutline HandOutline(const TFaceFrame& frame, const THandTurn& turn, int length, int width,
                         double ratio = 1.0);

// The box that a hand drawn with this outline covers: every vertex, fill and edge pixel.
TRect OutlineBox(const THandOutline& outline);

// The positions a hand takes, P = 0..59.
constexpr int kHandPositions = 60;
// The boxes of a hand's outlines at each of its positions: every pixel that the hand can cover,
// on a wide or tall control too, where the turned hand is stretched.
std::array<TRect, kHandPositions> HandSweep(const TFaceFrame& frame, int length, int width,
                                            double ratio = 1.0);

// The same pixels in bands of the rows k * rows to (k + 1) * rows - 1, each as narrow as the
// hand is in those rows: a slanted hand covers only a strip of its box, and two outlines'
// bands meet only in equal rows. When out has no more room, its last band takes in the rest.
// Returns how many bands were written.
int OutlineBands(const THandOutline& outline, int rows, std::span<TRect> out);

// The four triangles that the axis and the shoulder line cut from an outlined hand.
enum class THandTriangle {
    htOuterCounterClockwise, // Q1, Q2, Q3
    htInnerCounterClockwise, // Q0, Q1, Q3
    htInnerClockwise,        // Q0, Q1, Q5
    htOuterClockwise,        // Q1, Q2, Q5
};
using enum THandTriangle;

// The two triangles an outlined hand whitens, in drawing order. The deciding value is Hour for
// the hour hand (minutes do not count), Minute or Second for the others.
std::array<THandTriangle, 2> HighlightTriangles(THandKind kind, int value);
std::array<TPoint, 3> TrianglePoints(const THandOutline& outline, THandTriangle triangle);

// The centre of minute mark 0..59 on the ellipse of half-axes 0.98 cx and 0.98 cy.
TPoint MarkCentre(const TFaceFrame& frame, int index);

// The side of a mark's pattern: 3, scaled.
int MarkSide(double ratio);
// The first pixel of a mark's pattern along an axis, from its centre: 1 before it at ratio 1.
int MarkStart(int centre, double ratio);
// The row or column (0..2) of the 3 x 3 pattern that pixel i (0..side - 1) of a mark takes:
// each pixel takes one cell, by the stretch rule.
int MarkCell(int i, int side);

// c: r/25 plus 1 (the 1 scaled by the ratio), rounded once to the nearest integer; at ratio 1
// that is r/25 to the nearest integer, plus 1, since r/25 never lies near a half.
int CapHalfSize(int r, double ratio = 1.0);
// The cap's box (cx - c, cy - c, cx + c, cy + c): a circle also on a control that is not square.
TRect CapBox(const TFaceFrame& frame, double ratio = 1.0);

} // namespace clockgeometry
