#pragma once

#include "platform/window/KeyShape.h"

#include <QRegion>
#include <QRgb>
#include <vector>

class QImage;

namespace platform {

// How a keyed window's see-through pixels reach the screen.
enum class ShapeRoute {
    // The window's shape follows the key pixels of every frame.
    KeyShape,
    // A compositor blends the window: alpha carries the key pixels, and the bounding and
    // input shapes stay as they were worked out for the still picture.
    StaticAlpha,
    // Without a compositor: the window's shape stays that of the still picture, and what
    // moves inside its holes shows in a second window below it, shaped to those pixels.
    StaticHole,
};

// The route for a window of the depth, with or without a compositing manager, for a picture
// that can or cannot say which of its pixels stay still, and whose moving parts can or
// cannot lie over the still picture's holes.
enum class HasStillPicture { No, Yes };
enum class HandsOverHoles { No, Yes };
ShapeRoute ChooseRoute(int depth, bool compositorRuns, HasStillPicture still,
                       HandsOverHoles overHoles);

// The shapes that stay while only the moving parts of a picture change.
struct StaticShapes {
    // Every pixel a frame can show: the still picture's pixels other than the key, and the
    // area the moving parts can cover.
    std::vector<ShapeRect> Bounding;
    // The still picture's pixels other than the key: presses elsewhere go to the window below.
    std::vector<ShapeRect> Input;
    // Whether the moving area reaches over pixels of the still picture's key, and the box
    // around those pixels: the only place where a moving part can show over a hole.
    HandsOverHoles OverHoles = HandsOverHoles::No;
    QRect Holes;
};

// The static shapes of a still picture (Format_RGB32 or ARGB32) placed at offset in a window
// of the given size, with the moving area in window coordinates.
StaticShapes StillShapes(const QImage& still, QPoint offset, QSize window, QRgb key,
                         const QRegion& moving);

} // namespace platform
