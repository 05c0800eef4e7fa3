// The route a keyed window takes and the static shapes of a still picture, without X.
#include "platform/window/ShapeRoute.h"

#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>

namespace {

using platform::ShapeRect;
using namespace platform;

QRegion Region(const std::vector<ShapeRect>& rects) {
    QRegion region;
    for (const ShapeRect& r : rects)
        region += QRect(r.X, r.Y, r.Width, r.Height);
    return region;
}

// Regions built from different rectangles may differ in their banding: compare the pixels.
bool SamePixels(const QRegion& a, const QRegion& b) {
    return (a ^ b).isEmpty();
}

TEST(ShapeRouteTest, AlphaCarriesTheKeyOnlyOnA32BitWindowUnderACompositor) {
    struct Case {
        int Depth;
        bool Compositor;
        HasStillPicture Still;
        HandsOverHoles Over;
        ShapeRoute Route;
    };
    constexpr auto yes = HasStillPicture::Yes;
    constexpr auto no = HasStillPicture::No;
    constexpr auto over = HandsOverHoles::Yes;
    constexpr auto inside = HandsOverHoles::No;
    for (const Case c : {Case{32, true, yes, over, ShapeRoute::StaticAlpha},
                         Case{32, true, yes, inside, ShapeRoute::StaticAlpha},
                         Case{32, false, yes, over, ShapeRoute::StaticHole},
                         Case{24, true, yes, over, ShapeRoute::StaticHole},
                         Case{24, false, yes, inside, ShapeRoute::KeyShape},
                         Case{32, false, yes, inside, ShapeRoute::KeyShape},
                         Case{32, true, no, over, ShapeRoute::KeyShape},
                         Case{24, false, no, over, ShapeRoute::KeyShape}}) {
        SCOPED_TRACE(testing::Message() << "depth " << c.Depth << ", compositor " << c.Compositor
                                        << ", over holes " << (c.Over == over));
        EXPECT_EQ(ChooseRoute(c.Depth, c.Compositor, c.Still, c.Over), c.Route);
    }
}

TEST(ShapeRouteTest, StillShapesTakeTheFacesPixelsAndTheMovingArea) {
    constexpr QRgb key = 0xFFFF00FFu;
    // A ring: key inside radius 6 around (10, 10) and outside radius 9.
    QImage still(20, 20, QImage::Format_RGB32);
    QRegion ring;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const int d = (x - 10) * (x - 10) + (y - 10) * (y - 10);
            const bool face = d >= 36 && d < 81;
            // The alpha byte does not count against the key.
            still.setPixel(x, y, face ? 0xFF204060u : ((x + y) % 2 ? key : key & 0xFFFFFFu));
            if (face)
                ring += QRect(x, y, 1, 1);
        }
    // The moving area reaches past the window's edge, which cuts it.
    const QRegion moving(QRect(8, 8, 20, 4));
    const StaticShapes shapes = StillShapes(still, QPoint(), QSize(20, 20), key, moving);
    EXPECT_TRUE(SamePixels(Region(shapes.Input), ring));
    EXPECT_TRUE(SamePixels(Region(shapes.Bounding), ring + (moving & QRect(0, 0, 20, 20))));
    EXPECT_EQ(shapes.OverHoles, HandsOverHoles::Yes);
    // Where the moving area crosses holes: only those of its pixels that lie off the face.
    const struct {
        QRect Moving;
        QRect Holes;
    } crossings[] = {
        // From the middle hole onto the ring, which starts at x = 16 on this row.
        {QRect(10, 10, 8, 1), QRect(10, 10, 6, 1)},
        // From the ring out to the key around it, cut by the window's edge.
        {QRect(16, 10, 10, 1), QRect(19, 10, 1, 1)},
        // Wholly inside the middle hole.
        {QRect(9, 9, 2, 2), QRect(9, 9, 2, 2)},
        // Hands that stay on the face's pixels cross no hole.
        {QRect(9, 2, 2, 3), QRect()},
    };
    for (const auto& c : crossings) {
        const StaticShapes s = StillShapes(still, QPoint(), QSize(20, 20), key, QRegion(c.Moving));
        EXPECT_EQ(s.Holes, c.Holes) << c.Moving.x() << "," << c.Moving.y();
        EXPECT_EQ(s.OverHoles, c.Holes.isEmpty() ? HandsOverHoles::No : HandsOverHoles::Yes);
    }
    // Placed at an offset in a larger window, both shapes move with it.
    const StaticShapes placed = StillShapes(still, QPoint(5, 3), QSize(40, 40), key, {});
    EXPECT_TRUE(SamePixels(Region(placed.Input), ring.translated(5, 3)));
    EXPECT_TRUE(SamePixels(Region(placed.Bounding), ring.translated(5, 3)));
}

} // namespace
