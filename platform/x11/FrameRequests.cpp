#include "platform/x11/FrameRequests.h"

#include "platform/x11/HoleWindow.h"
#include "platform/x11/SurfaceWindows.h"

#include <algorithm>
#include <cstddef>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace platform::x11 {
namespace {

static_assert(sizeof(ShapeRect) == sizeof(xcb_rectangle_t) &&
              offsetof(ShapeRect, Height) == offsetof(xcb_rectangle_t, height));

void shapeRects(xcb_connection_t* c, std::uint8_t op, std::uint8_t kind, xcb_window_t window,
                const std::vector<ShapeRect>& shape) {
    xcb_shape_rectangles(c, op, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         static_cast<std::uint32_t>(shape.size()),
                         reinterpret_cast<const xcb_rectangle_t*>(shape.data()));
}

xcb_rectangle_t xRect(const TRect& r) {
    return {static_cast<std::int16_t>(r.Left), static_cast<std::int16_t>(r.Top),
            static_cast<std::uint16_t>(r.Width()), static_cast<std::uint16_t>(r.Height())};
}

} // namespace

void FrameRequests::Send(const FrameSteps& steps, SurfaceWindows& windows) {
    if (steps.Pieces.empty())
        return;
    xcb_connection_t* c = windows.Xcb();
    const xcb_window_t parent = windows.Parent();
    for (const FramePiece& piece : steps.Pieces)
        putImage(piece, windows);
    HoleWindow* hole = windows.Hole();
    if (steps.HoleShape && hole)
        hole->SetShape(*steps.HoleShape);
    if (steps.StaticBounding)
        shapeRects(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, parent, *steps.StaticBounding);
    if (steps.StaticInput)
        shapeRects(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, parent, *steps.StaticInput);
    if (steps.KeyShape != FrameSteps::KeyShapeStep::None) {
        const xcb_window_t shaper = windows.Shaper();
        if (steps.KeyShape == FrameSteps::KeyShapeStep::Set) {
            shapeRects(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, shaper, *steps.Added);
        } else {
            if (!steps.Removed->empty())
                shapeRects(c, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING, shaper, *steps.Removed);
            if (!steps.Added->empty())
                shapeRects(c, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING, shaper, *steps.Added);
        }
        xcb_shape_combine(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_BOUNDING, parent,
                          0, 0, shaper);
    }
    for (const FramePiece& piece : steps.Pieces) {
        const QRect& r = piece.Rect;
        xcb_copy_area(c, windows.Pixmap(), windows.Child(), windows.Gc(),
                      static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                      static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                      static_cast<std::uint16_t>(r.width()),
                      static_cast<std::uint16_t>(r.height()));
    }
    if (hole) {
        for (const TRect& r : steps.HoleCopies)
            hole->Repaint(windows.Gc(), windows.Pixmap(), xRect(r));
        // A hole window of the other route goes once the window's new shapes are in place, so
        // that a compositor never draws the frame with neither.
        hole->DropReplaced();
    }
    xcb_flush(c);
}

void FrameRequests::SetBounding(const std::vector<ShapeRect>& shape, SurfaceWindows& windows) {
    shapeRects(windows.Xcb(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, windows.Parent(), shape);
    xcb_flush(windows.Xcb());
}

void FrameRequests::putImage(const FramePiece& piece, SurfaceWindows& windows) {
    xcb_connection_t* c = windows.Xcb();
    const QRect& r = piece.Rect;
    const std::size_t rowBytes = static_cast<std::size_t>(r.width()) * 4;
    // A large rectangle goes in bands of rows, so that the buffer for the converted pixels stays
    // small (a whole face is sent only after a change of size, skin or options) and no request
    // exceeds the server's limit.
    if (requestLimit_ == 0)
        requestLimit_ = std::min<std::size_t>(
            std::size_t{xcb_get_maximum_request_length(c)} * 4 - 64, 64 * 1024);
    const std::size_t limit = requestLimit_;
    const int bandRows = static_cast<int>(std::max<std::size_t>(1, limit / rowBytes));
    const std::uint8_t depth = windows.Depth();
    for (int top = r.top(); top <= r.bottom(); top += bandRows) {
        const int rows = std::min(bandRows, r.bottom() + 1 - top);
        // Grown once to the largest band, so no paint fills it first.
        if (scratch_.size() < static_cast<std::size_t>(r.width()) * rows)
            scratch_.resize(std::max(limit / 4, static_cast<std::size_t>(r.width()) * rows));
        std::uint32_t* out = scratch_.data();
        // A local key: the stores below could otherwise alias the member, which would keep the
        // loop from vectorising.
        const QRgb key = key_;
        const int width = r.width();
        for (int y = top; y < top + rows; ++y, out += width) {
            const QRgb* row = piece.Row(y) + r.x();
            if (depth == 32) {
                // Key pixels fully transparent, every other pixel opaque.
                for (int x = 0; x < width; ++x)
                    out[x] = (row[x] & 0xFFFFFFu) == key ? 0u : (row[x] | 0xFF000000u);
            } else {
                std::copy(row, row + width, out);
            }
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, windows.Pixmap(), windows.Gc(),
                      static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(rows),
                      static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(top), 0, depth,
                      static_cast<std::uint32_t>(rowBytes * rows),
                      reinterpret_cast<const std::uint8_t*>(scratch_.data()));
    }
}

} // namespace platform::x11
