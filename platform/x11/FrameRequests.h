#pragma once

#include "platform/x11/FramePlan.h"

#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::x11 {

class SurfaceWindows;

// Turns a frame's steps into the X requests that show it, all in one batch: the pieces into the
// pixmap, the shapes, then the pieces from the pixmap onto the screen, so that the shape that
// cuts a frame is that frame's own.
class FrameRequests {
public:
    explicit FrameRequests(QRgb key) : key_(key & 0xFFFFFFu) {}

    void Send(const FrameSteps& steps, SurfaceWindows& windows);
    // Sets the window's bounding shape at once.
    void SetBounding(const std::vector<ShapeRect>& shape, SurfaceWindows& windows);

private:
    void putImage(const FramePiece& piece, SurfaceWindows& windows);

    QRgb key_;
    std::vector<std::uint32_t> scratch_;
    // The largest PutImage this sends, in bytes: asked of the connection once.
    std::size_t requestLimit_ = 0;
};

} // namespace platform::x11
