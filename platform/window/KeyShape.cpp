#include "KeyShape.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::uint32_t rgbMask = 0xFFFFFFu;

// Bit k set for each of the n (at most 64) pixels that the shape holds.
std::uint64_t insideBits(const std::uint32_t* pixels, int n, std::uint32_t key) {
    // Counted first, in a loop that vectorises: a run is nearly always wholly inside the
    // shape or wholly outside it.
    int keys = 0;
    for (int k = 0; k < n; ++k)
        keys += (pixels[k] & rgbMask) == key;
    if (keys == 0)
        return n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    if (keys == n)
        return 0;
    std::uint64_t bits = 0;
    for (int k = 0; k < n; ++k)
        bits |= std::uint64_t{(pixels[k] & rgbMask) != key} << k;
    return bits;
}

void addRun(std::vector<ShapeRect>& rects, std::size_t from, int x, int y, int width) {
    // The rectangles of this pass that ended on the row above are the only candidates.
    for (std::size_t i = rects.size(); i-- > from;) {
        ShapeRect& rect = rects[i];
        if (rect.Y + rect.Height < y)
            break;
        if (rect.X == x && rect.Width == width && rect.Y + rect.Height == y) {
            ++rect.Height;
            return;
        }
    }
    rects.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                     static_cast<std::uint16_t>(width), 1});
}

} // namespace

void KeyShape::Reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    bits_.assign((static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) + 63) / 64,
                 0);
}

std::uint64_t KeyShape::bitsAt(std::size_t i, int n) const {
    const std::size_t word = i >> 6;
    const unsigned offset = i & 63;
    std::uint64_t bits = bits_[word] >> offset;
    if (offset != 0 && word + 1 < bits_.size())
        bits |= bits_[word + 1] << (64 - offset);
    return n == 64 ? bits : bits & ((std::uint64_t{1} << n) - 1);
}

void UpdateKeyShape(KeyShape& shape, const PixelRows& picture, std::uint32_t key,
                    std::span<const TRect> rects, ShapeChange& change) {
    key &= rgbMask;
    const std::size_t w = static_cast<std::size_t>(shape.width_);
    for (const TRect& r : rects) {
        const std::size_t addFrom = change.Added.size();
        const std::size_t removeFrom = change.Removed.size();
        for (int y = r.Top; y < r.Bottom; ++y) {
            const std::uint32_t* row = picture.Row(y);
            const std::size_t base = static_cast<std::size_t>(y) * w;
            int x = r.Left;
            while (x < r.Right) {
                // Most of a frame's pixels keep their place in the shape: 64 at a time are
                // compared with their bits first.
                const int n = std::min(64, r.Right - x);
                if (insideBits(row + x, n, key) ==
                    shape.bitsAt(base + static_cast<std::size_t>(x), n)) {
                    x += n;
                    continue;
                }
                const int end = x + n;
                while (x < end) {
                    const bool in = (row[x] & rgbMask) != key;
                    if (in == shape.at(base + static_cast<std::size_t>(x))) {
                        ++x;
                        continue;
                    }
                    const int start = x;
                    while (x < r.Right && ((row[x] & rgbMask) != key) == in &&
                           shape.at(base + static_cast<std::size_t>(x)) != in) {
                        shape.set(base + static_cast<std::size_t>(x), in);
                        ++x;
                    }
                    addRun(in ? change.Added : change.Removed, in ? addFrom : removeFrom, start, y,
                           x - start);
                }
            }
        }
    }
}

} // namespace platform
