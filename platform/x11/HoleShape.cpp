#include "HoleShape.h"

#include <algorithm>
#include <bit>

namespace platform::x11 {
namespace {

constexpr std::uint32_t rgbMask = 0xFFFFFFu;

// Bits from..to (exclusive, 0 to 64) of a word.
std::uint64_t span(int from, int to) {
    // Shifting a 64-bit value by 64 is undefined, so a full word is handled apart; from must stay
    // below 64. span(3, 6) is 63 without its low three bits: 56, bits 3 to 5.
    const std::uint64_t upTo = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return upTo & ~((std::uint64_t{1} << from) - 1);
}

// Bit k - (from & ~63) set for each pixel k in from..end (one word's) that is not the key.
std::uint64_t opaque(const std::uint32_t* row, int from, int end, std::uint32_t key) {
    // Counted first, in a loop that vectorises: a word is nearly always all hole or all hand.
    int keys = 0;
    for (int k = from; k < end; ++k)
        keys += (row[k] & rgbMask) == key;
    const int origin = from & ~63;
    if (keys == end - from)
        return 0;
    if (keys == 0)
        return span(from - origin, end - origin);
    std::uint64_t bits = 0;
    for (int k = from; k < end; ++k)
        bits |= std::uint64_t{(row[k] & rgbMask) != key} << (k - origin);
    return bits;
}

} // namespace

void HoleShape::Reset(const PixelRows& still, int width, int height, std::uint32_t key) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    words_ = (static_cast<std::size_t>(width_) + 63) / 64;
    key &= rgbMask;
    key_ = key;
    // The bits past the last pixel count as still: no frame's pixel joins there.
    still_.assign(words_ * static_cast<std::size_t>(height_), ~std::uint64_t{0});
    hole_.assign(still_.size(), 0);
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = still.Row(y);
        std::uint64_t* out = &still_[static_cast<std::size_t>(y) * words_];
        for (int x = 0; x < width_; ++x)
            if ((row[x] & rgbMask) == key)
                out[x >> 6] &= ~(std::uint64_t{1} << (x & 63));
    }
    changed_ = false;
}

TRect HoleShape::Update(const PixelRows& frame, const TRect& r) {
    const std::uint32_t key = key_;
    int left = r.Right, right = r.Left, top = r.Bottom, bottom = r.Top;
    for (int y = r.Top; y < r.Bottom; ++y) {
        const std::uint32_t* row = frame.Row(y);
        const std::size_t base = static_cast<std::size_t>(y) * words_;
        for (int x = r.Left; x < r.Right;) {
            const int origin = x & ~63;
            const int end = std::min(r.Right, origin + 64);
            const std::uint64_t mask = span(x - origin, end - origin);
            const std::uint64_t still = still_[base + static_cast<std::size_t>(origin >> 6)];
            // Over the face's own pixels nothing joins: only the holes' pixels are read.
            const std::uint64_t over =
                (still & mask) == mask ? 0 : opaque(row, x, end, key) & ~still;
            std::uint64_t& bits = hole_[base + static_cast<std::size_t>(origin >> 6)];
            const std::uint64_t next = (bits & ~mask) | over;
            if (const std::uint64_t kept = bits & next & mask) {
                left = std::min(left, origin + std::countr_zero(kept));
                right = std::max(right, origin + 64 - std::countl_zero(kept));
                top = std::min(top, y);
                bottom = y + 1;
            }
            if (next != bits) {
                bits = next;
                changed_ = true;
            }
            x = end;
        }
    }
    return left < right ? TRect{left, top, right, bottom} : TRect{};
}

void HoleShape::Rects(std::vector<ShapeRect>& out) {
    out.clear();
    changed_ = false;
    // The band that the rows above ended: out[band, row).
    std::size_t band = 0;
    std::size_t row = 0;
    for (int y = 0; y < height_; ++y) {
        const std::uint64_t* bits = &hole_[static_cast<std::size_t>(y) * words_];
        const std::size_t from = out.size();
        int start = -1;
        for (std::size_t w = 0; w < words_; ++w) {
            const std::uint64_t b = bits[w];
            const int origin = static_cast<int>(w * 64);
            // From one edge of a run to the next, a word at a time.
            int k = 0;
            while (k < 64) {
                const std::uint64_t ahead = (start < 0 ? b : ~b) >> k;
                if (ahead == 0)
                    break;
                k += std::countr_zero(ahead);
                if (start < 0) {
                    start = origin + k;
                } else {
                    out.push_back({static_cast<std::int16_t>(start), static_cast<std::int16_t>(y),
                                   static_cast<std::uint16_t>(origin + k - start), 1});
                    start = -1;
                }
            }
        }
        if (start >= 0)
            out.push_back({static_cast<std::int16_t>(start), static_cast<std::int16_t>(y),
                           static_cast<std::uint16_t>(width_ - start), 1});
        if (out.size() == from)
            continue;
        // A row with the same runs as the band just above it joins that band.
        const std::size_t count = out.size() - from;
        const bool same = row - band == count && out[band].Y + out[band].Height == y &&
                          std::equal(out.begin() + static_cast<std::ptrdiff_t>(band),
                                     out.begin() + static_cast<std::ptrdiff_t>(row),
                                     out.begin() + static_cast<std::ptrdiff_t>(from),
                                     [](const ShapeRect& a, const ShapeRect& b) {
                                         return a.X == b.X && a.Width == b.Width;
                                     });
        if (same) {
            out.resize(from);
            for (std::size_t i = band; i < row; ++i)
                ++out[i].Height;
        } else {
            band = from;
            row = out.size();
        }
    }
}

} // namespace platform::x11
