#pragma once

#include "platform/core/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Rows of 32-bit pixels laid over the shape: pixel (x, y) of the shape is Row(y)[x].
struct PixelRows {
    // The picture's pixel (0, 0), the pixels from one row to the next, and where that pixel
    // lies in the shape.
    const std::uint32_t* Origin = nullptr;
    std::ptrdiff_t Stride = 0;
    int X = 0;
    int Y = 0;
    const std::uint32_t* Row(int y) const { return Origin + (y - Y) * Stride - X; }
};

// A rectangle that joins or leaves a shape, laid out as the X protocol's rectangle.
struct ShapeRect {
    std::int16_t X = 0;
    std::int16_t Y = 0;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    friend bool operator==(const ShapeRect&, const ShapeRect&) = default;
};

// What one update changed of a shape.
struct ShapeChange {
    std::vector<ShapeRect> Added;
    std::vector<ShapeRect> Removed;
    void Clear() {
        Added.clear();
        Removed.clear();
    }
    bool Empty() const { return Added.empty() && Removed.empty(); }
};

// The key shape of a window: one bit for each pixel, set where the window shows its picture.
class KeyShape {
public:
    // Starts again at the size, with no pixel in the shape.
    void Reset(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ &&
               at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(x));
    }

private:
    friend void UpdateKeyShape(KeyShape&, const PixelRows&, std::uint32_t, std::span<const TRect>,
                               ShapeChange&);
    bool at(std::size_t i) const { return (bits_[i >> 6] >> (i & 63)) & 1u; }
    void set(std::size_t i, bool in) {
        if (in)
            bits_[i >> 6] |= std::uint64_t{1} << (i & 63);
        else
            bits_[i >> 6] &= ~(std::uint64_t{1} << (i & 63));
    }
    // The bits of n (at most 64) pixels from pixel i.
    std::uint64_t bitsAt(std::size_t i, int n) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint64_t> bits_;
    // Which of an update's rectangles reach the row above and the row at hand, added and
    // removed: kept here so that an update allocates nothing once they have grown.
    std::vector<std::size_t> runs_[4];
};

// Brings the shape in line with the picture inside each rectangle (shape coordinates, wholly
// inside the shape, taken in order): a pixel is in the shape unless its colour, the alpha
// byte aside, is the key. Appends to change the runs of pixels that joined and left the shape;
// equal runs on consecutive rows of one rectangle make one rectangle. No X, no widgets: both
// window-system backends and the tests use it as it stands.
void UpdateKeyShape(KeyShape& shape, const PixelRows& picture, std::uint32_t key,
                    std::span<const TRect> rects, ShapeChange& change);

} // namespace platform
