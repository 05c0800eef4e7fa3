/*
 * Keeps two bit masks of equal layout, the still picture's own pixels and the moving pixels shown
 * in its holes, and works on them 64 pixels at a time. Reset builds the first mask and empties the
 * second; it has to run before Update, which relies on its sizes and masked key. Update rewrites
 * the second mask inside a rectangle and widens the box of rows and words that may hold bits.
 * Rects reads just that box, turns the bits into banded rectangles and tightens the box to what it
 * found.
 */
#include "platform/window/HoleShape.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

constexpr std::uint32_t rgbMask = 0xFFFFFFu;

// Bits from..to (exclusive, 0 to 64) of a word.
std::uint64_t span(int from, int to) {
    // A shift by 64 is undefined, so a full word is made apart; from has to stay below 64 for the
    // same reason. span(4, 8) is 0xFF without 0x0F, that is 0xF0.
    const std::uint64_t upTo = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return upTo & ~((std::uint64_t{1} << from) - 1);
}

// Bit k - (from & ~63) set for each pixel k in from..end (one word's) that is not the key.
std::uint64_t opaque(const std::uint32_t* row, int from, int end, std::uint32_t key) {
    const int origin = from & ~63;
    std::uint64_t bits = 0;
    int k = from;
#if defined(__SSE2__)
    // Four pixels at a compare: the build's optimisation level does not vectorise this.
    const __m128i rgb = _mm_set1_epi32(static_cast<int>(rgbMask));
    // The key must come with its top byte clear, as Reset stores it: the pixels lose theirs before
    // the compare, and would otherwise never match.
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    for (; k + 4 <= end; k += 4) {
        const __m128i pixels =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k)), rgb);
        // One bit for each of the four pixels, set where it equals the key. For key, other, other,
        // key this is 1001 in binary, and the inverted low four bits, 0110, go into the result.
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(pixels, keys)));
        bits |= static_cast<std::uint64_t>(~same & 0xF) << (k - origin);
    }
#endif
    // Takes the last pixels that do not fill a group of four, or the whole range without SSE2.
    for (; k < end; ++k)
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
    // An inside-out box stands for an empty one: the first min and max with a real row or word
    // give exactly that row or word, and a loop over it does nothing.
    rows_ = {height_, 0};
    wordSpan_ = {words_, 0};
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
    // Starts inside out as well, so that left stays at or beyond right until some pixel is kept,
    // and an empty rectangle yields no area.
    int left = r.Right, right = r.Left, top = r.Bottom, bottom = r.Top;
    for (int y = r.Top; y < r.Bottom; ++y) {
        const std::uint32_t* row = frame.Row(y);
        const std::size_t base = static_cast<std::size_t>(y) * words_;
        for (int x = r.Left; x < r.Right;) {
            const int origin = x & ~63;
            const int end = std::min(r.Right, origin + 64);
            // The part of this word that the rectangle covers. For x from 70 to 200 the steps are
            // bits 6 to 63 of the word at 64, the whole word at 128, and bits 0 to 7 of the word
            // at 192.
            const std::uint64_t mask = span(x - origin, end - origin);
            const std::uint64_t still = still_[base + static_cast<std::size_t>(origin >> 6)];
            // Over the face's own pixels nothing joins: only the holes' pixels are read.
            const std::uint64_t over =
                (still & mask) == mask ? 0 : opaque(row, x, end, key) & ~still;
            std::uint64_t& bits = hole_[base + static_cast<std::size_t>(origin >> 6)];
            // Bits outside the rectangle stay as they were. Since over leaves out the still
            // picture's pixels, the two masks never share a bit.
            const std::uint64_t next = (bits & ~mask) | over;
            if (const std::uint64_t kept = bits & next & mask) {
                // Right is exclusive. With origin 64 and kept 0x30, left becomes 64 + 4 = 68 and
                // right 64 + 64 - 58 = 70.
                left = std::min(left, origin + std::countr_zero(kept));
                right = std::max(right, origin + 64 - std::countl_zero(kept));
                top = std::min(top, y);
                bottom = y + 1;
            }
            if (next != bits) {
                bits = next;
                changed_ = true;
            }
            // The box is only widened here, even when bits vanish; Rects is what shrinks it.
            if (next != 0) {
                const auto word = static_cast<std::size_t>(origin >> 6);
                rows_ = {std::min(rows_.first, y), std::max(rows_.second, y + 1)};
                wordSpan_ = {std::min(wordSpan_.first, word), std::max(wordSpan_.second, word + 1)};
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
    // Band and row start equal, so the first row with runs cannot match and out[band] is not read
    // while the list is empty.
    std::size_t row = 0;
    // Only the box that can hold bits is read, and it shrinks to the bits found.
    const auto [top, bottom] = rows_;
    // Copied before the members are emptied, because the loops walk the old box while the members
    // grow anew from the bits met.
    const auto [first, last] = wordSpan_;
    rows_ = {height_, 0};
    wordSpan_ = {words_, 0};
    const int end = std::min(width_, static_cast<int>(last * 64));
    for (int y = top; y < bottom; ++y) {
        const std::uint64_t* bits = &hole_[static_cast<std::size_t>(y) * words_];
        const std::size_t from = out.size();
        int start = -1;
        for (std::size_t w = first; w < last; ++w) {
            const std::uint64_t b = bits[w];
            if (b != 0)
                wordSpan_ = {std::min(wordSpan_.first, w), std::max(wordSpan_.second, w + 1)};
            const int origin = static_cast<int>(w * 64);
            // From one edge of a run to the next, a word at a time.
            int k = 0;
            while (k < 64) {
                // Looks for the next set bit outside a run and the next clear bit inside one. For
                // bits 3 to 5 set, the first search stops at k = 3 and the second at k = 6, a
                // width of 3. Zero means no further edge in this word; an open run keeps its start
                // and goes on into the next word.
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
        // Still open only if the run reaches the last bit of the last word read, so it ends there.
        if (start >= 0)
            out.push_back({static_cast<std::int16_t>(start), static_cast<std::int16_t>(y),
                           static_cast<std::uint16_t>(end - start), 1});
        if (out.size() == from)
            continue;
        rows_ = {std::min(rows_.first, y), std::max(rows_.second, y + 1)};
        // A row with the same runs as the band just above it joins that band.
        const std::size_t count = out.size() - from;
        // The band must also end right at this row: a skipped row without runs leaves a gap that
        // keeps equal runs apart.
        const bool same = row - band == count && out[band].Y + out[band].Height == y &&
                          std::equal(out.begin() + static_cast<std::ptrdiff_t>(band),
                                     out.begin() + static_cast<std::ptrdiff_t>(row),
                                     out.begin() + static_cast<std::ptrdiff_t>(from),
                                     [](const ShapeRect& a, const ShapeRect& b) {
                                         return a.X == b.X && a.Width == b.Width;
                                     });
        if (same) {
            // The row's own rectangles are dropped and the band's grow instead. Equal runs on rows
            // 5 and 6 end as rectangles with Y 5 and Height 2.
            out.resize(from);
            for (std::size_t i = band; i < row; ++i)
                ++out[i].Height;
        } else {
            band = from;
            row = out.size();
        }
    }
}

} // namespace platform
