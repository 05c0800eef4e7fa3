/*
 * Chooses how a keyed window shows its holes and works out the shapes that can stay fixed while
 * parts of its picture move. StillShapes reports in OverHoles whether the moving area reaches over
 * a hole, the same kind of answer that ChooseRoute takes to decide between a fixed shape and one
 * that follows each frame.
 */
#include "platform/window/ShapeRoute.h"

#include <QImage>
#include <algorithm>

namespace platform {

ShapeRoute ChooseRoute(int depth, bool compositorRuns, HasStillPicture still,
                       HandsOverHoles overHoles) {
    if (still == HasStillPicture::No)
        return ShapeRoute::KeyShape;
    // Without a compositor the server ignores alpha, and a 24-bit window has none: only a
    // shape can show what lies below.
    if (depth == 32 && compositorRuns)
        return ShapeRoute::StaticAlpha;
    // Hands that never leave the face change no shape on the key shape's route either.
    if (overHoles == HandsOverHoles::Yes)
        return ShapeRoute::StaticHole;
    return ShapeRoute::KeyShape;
}

StaticShapes StillShapes(const QImage& still, QPoint offset, QSize window, QRgb key,
                         const QRegion& moving) {
    StaticShapes shapes;
    // The offset may put part of the picture outside the window; only the overlap is scanned.
    const QRect inside = QRect(offset, still.size()) & QRect(QPoint(), window);
    if (!inside.isEmpty()) {
        KeyShape shape;
        shape.Reset(window.width(), window.height());
        ShapeChange change;
        // The stride counts pixels, not bytes, hence the division by 4 for the 32-bit formats.
        const PixelRows rows{reinterpret_cast<const std::uint32_t*>(still.constBits()),
                             still.bytesPerLine() / 4, offset.x(), offset.y()};
        // QRect's right() and bottom() are inclusive and the area's ends are not: 100 columns from
        // 10 give right() 109 and an end of 110.
        const TRect area{inside.left(), inside.top(), inside.right() + 1, inside.bottom() + 1};
        UpdateKeyShape(shape, rows, key & 0xFFFFFFu, {&area, 1}, change);
        shapes.Input = std::move(change.Added);
    }
    const QRegion movingInside = moving & QRect(QPoint(), window);
    QRegion face;
    for (const ShapeRect& r : shapes.Input)
        face += QRect(r.X, r.Y, r.Width, r.Height);
    // Moving parts over the face need no hole, so only what the face leaves uncovered counts.
    const QRegion overHoles = movingInside - face;
    shapes.Holes = overHoles.boundingRect();
    if (!overHoles.isEmpty())
        shapes.OverHoles = HandsOverHoles::Yes;
    // The moving area joins the bounding shape but not Input, so a hand over a hole shows without
    // taking presses there.
    const QRegion bounding = face + movingInside;
    for (const QRect& r : bounding)
        shapes.Bounding.push_back(
            {static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
             static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
    return shapes;
}

} // namespace platform
