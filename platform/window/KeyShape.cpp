#include "platform/window/KeyShape.h"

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

// Lengthens the rectangle above a run where one of the same x and width reached the row
// above, else starts one. The runs of a row come left to right, and so do the rectangles that
// reached the row above: one pass over both finds every match.
class RunMerger {
public:
    RunMerger(std::vector<ShapeRect>& rects, std::vector<std::size_t>& above,
              std::vector<std::size_t>& reaching)
        : rects_(rects), above_(above), reaching_(reaching) {
        above_.clear();
        reaching_.clear();
    }

    void Add(int x, int y, int width) {
        if (y != row_) {
            // Only the rectangles of the row just above may grow.
            if (y == row_ + 1)
                above_.swap(reaching_);
            else
                above_.clear();
            reaching_.clear();
            next_ = 0;
            row_ = y;
        }
        while (next_ < above_.size() && rects_[above_[next_]].X < x)
            ++next_;
        if (next_ < above_.size()) {
            ShapeRect& rect = rects_[above_[next_]];
            if (rect.X == x && rect.Width == width) {
                ++rect.Height;
                reaching_.push_back(above_[next_++]);
                return;
            }
        }
        reaching_.push_back(rects_.size());
        rects_.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                          static_cast<std::uint16_t>(width), 1});
    }

private:
    std::vector<ShapeRect>& rects_;
    std::vector<std::size_t>& above_;
    std::vector<std::size_t>& reaching_;
    std::size_t next_ = 0;
    int row_ = -2;
};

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
        // Each rectangle of the update merges its own runs only.
        RunMerger added(change.Added, shape.runs_[0], shape.runs_[1]);
        RunMerger removed(change.Removed, shape.runs_[2], shape.runs_[3]);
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
                    (in ? added : removed).Add(start, y, x - start);
                }
            }
        }
    }
}

} // namespace platform
