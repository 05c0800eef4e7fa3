// The route a keyed window takes and the static shapes of a still picture, without X.
#include "ShapeRoute.h"

#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>

namespace {

using platform::ShapeRect;
using namespace platform::x11;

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
        ShapeRoute Route;
    };
    for (const Case c : {Case{32, true, HasStillPicture::Yes, ShapeRoute::StaticAlpha},
                         Case{32, false, HasStillPicture::Yes, ShapeRoute::KeyShape},
                         Case{24, true, HasStillPicture::Yes, ShapeRoute::KeyShape},
                         Case{32, true, HasStillPicture::No, ShapeRoute::KeyShape}}) {
        SCOPED_TRACE(testing::Message() << "depth " << c.Depth << ", compositor " << c.Compositor);
        EXPECT_EQ(ChooseRoute(c.Depth, c.Compositor, c.Still), c.Route);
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
    // Placed at an offset in a larger window, both shapes move with it.
    const StaticShapes placed = StillShapes(still, QPoint(5, 3), QSize(40, 40), key, {});
    EXPECT_TRUE(SamePixels(Region(placed.Input), ring.translated(5, 3)));
    EXPECT_TRUE(SamePixels(Region(placed.Bounding), ring.translated(5, 3)));
}

} // namespace
