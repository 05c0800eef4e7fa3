#pragma once

#include "platform/core/Geometry.h"
#include "platform/window/KeyShape.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

// The shape of the window that shows a picture's moving pixels over its still picture's
// holes: one bit for each pixel, set where a frame's pixel is not the key and the still
// picture's is. No X: the surface sends what it lists.
class HoleShape {
public:
    // Starts again for a still picture (rows of 32-bit pixels, the alpha byte aside) of the
    // size, with no pixel in the shape.
    void Reset(const PixelRows& still, int width, int height, std::uint32_t key);
    // Brings the shape in line with the frame inside the rectangle (wholly inside the shape).
    // Gives the box of the rectangle's pixels that were in the shape before and still are:
    // the only ones a repaint must copy, since the server paints those that join from the
    // window's background. Without area when there are none.
    TRect Update(const PixelRows& frame, const TRect& r);
    // Whether an update changed a bit since the last Rects().
    bool Changed() const { return changed_; }
    // The whole shape as the X protocol's YX-banded rectangles: bands from top to bottom,
    // each of equal rows, rectangles from left to right.
    void Rects(std::vector<ShapeRect>& out);
    bool Contains(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ &&
               ((word(hole_, x, y) >> (x & 63)) & 1u);
    }

private:
    std::uint64_t word(const std::vector<std::uint64_t>& bits, int x, int y) const {
        return bits[static_cast<std::size_t>(y) * words_ + static_cast<std::size_t>(x >> 6)];
    }

    int width_ = 0;
    int height_ = 0;
    std::size_t words_ = 0;
    std::uint32_t key_ = 0;
    // Rows of words_ words: the still picture's pixels other than the key, and the shape.
    std::vector<std::uint64_t> still_;
    std::vector<std::uint64_t> hole_;
    bool changed_ = false;
    // The rows and words outside of which no bit is set.
    std::pair<int, int> rows_;
    std::pair<std::size_t, std::size_t> wordSpan_;
};

} // namespace platform
