// The shape of the window that shows a picture's moving pixels over its still picture's holes,
// against the pixels themselves, through a run of random frames.
#include "platform/window/HoleShape.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using platform::HoleShape;
using platform::PixelRows;
using platform::ShapeRect;

constexpr std::uint32_t key = 0xFF00FFu;

// Whether the rectangles are what the X protocol calls YX-banded: bands top to bottom that do
// not overlap, each of one height, rectangles in it left to right without touching.
bool Banded(const std::vector<ShapeRect>& rects) {
    for (std::size_t i = 1; i < rects.size(); ++i) {
        const ShapeRect& a = rects[i - 1];
        const ShapeRect& b = rects[i];
        if (a.Y == b.Y) {
            if (a.Height != b.Height || a.X + a.Width >= b.X)
                return false;
        } else if (a.Y + a.Height > b.Y) {
            return false;
        }
    }
    return true;
}

TEST(HoleShapeTest, FollowsTheFramesPixelsOverTheStillPicturesHoles) {
    // Wider than two words and not a multiple of 64, so runs cross words and end at the edge.
    constexpr int width = 150;
    constexpr int height = 40;
    std::mt19937 random(7);
    // The still picture: a hole in the middle (reaching the right edge), and stray key pixels.
    std::vector<std::uint32_t> still(width * height, 0x00A0A0A0u);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((y > 5 && y < 35 && x > 30) || random() % 17 == 0)
                still[y * width + x] = key | 0xFF000000u;
    std::vector<std::uint32_t> frame = still;
    HoleShape shape;
    shape.Reset({still.data(), width, 0, 0}, width, height, key);
    std::vector<bool> in(width * height, false);
    const auto hole = [&](int x, int y) {
        return (still[y * width + x] & 0xFFFFFFu) == key &&
               (frame[y * width + x] & 0xFFFFFFu) != key;
    };
    std::vector<ShapeRect> rects;
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        // A piece of a frame: pixels of a hand, of the key, of the face, with whole rows of
        // one kind now and then.
        const int left = static_cast<int>(random() % width);
        const int top = static_cast<int>(random() % height);
        const TRect r{left, top, left + 1 + static_cast<int>(random() % (width - left)),
                      top + 1 + static_cast<int>(random() % (height - top))};
        const bool plain = step % 5 == 0;
        const std::uint32_t colour = step % 2 ? key : 0x00FF0000u;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                frame[y * width + x] =
                    plain ? colour : (random() % 3 == 0 ? key : 0x00101010u * (random() % 15 + 1));
        // The piece is read through its own rows, as a control's picture at an offset is.
        std::vector<std::uint32_t> piece;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                piece.push_back(frame[y * width + x]);
        const TRect kept = shape.Update({piece.data(), r.Width(), r.Left, r.Top}, r);

        bool changed = false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool now = hole(x, y);
                ASSERT_EQ(shape.Contains(x, y), now) << x << ", " << y;
                const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                // Every pixel that stayed in the shape within the piece is repainted, and
                // nothing outside the piece.
                if (inside && now && in[y * width + x]) {
                    EXPECT_TRUE(x >= kept.Left && x < kept.Right && y >= kept.Top &&
                                y < kept.Bottom)
                        << x << ", " << y;
                }
                changed = changed || now != in[y * width + x];
                in[y * width + x] = now;
            }
        if (kept.Width() > 0) {
            EXPECT_GE(kept.Left, r.Left);
            EXPECT_GE(kept.Top, r.Top);
            EXPECT_LE(kept.Right, r.Right);
            EXPECT_LE(kept.Bottom, r.Bottom);
        }
        EXPECT_EQ(shape.Changed(), changed);
        if (!shape.Changed())
            continue;
        shape.Rects(rects);
        EXPECT_FALSE(shape.Changed());
        EXPECT_TRUE(Banded(rects));
        std::vector<int> covered(width * height, 0);
        for (const ShapeRect& s : rects)
            for (int y = s.Y; y < s.Y + s.Height; ++y)
                for (int x = s.X; x < s.X + s.Width; ++x)
                    ++covered[y * width + x];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(covered[y * width + x], hole(x, y) ? 1 : 0) << x << ", " << y;
    }
}

TEST(HoleShapeTest, EqualRowsShareOneBand) {
    // A still picture that is all hole, and a frame with a block of equal rows, one odd row
    // and the block again below it.
    constexpr int width = 70;
    constexpr int height = 12;
    std::vector<std::uint32_t> still(width * height, key);
    std::vector<std::uint32_t> frame(width * height, key);
    for (int y = 1; y < 11; ++y)
        for (int x = 0; x < width; ++x)
            if ((y == 5 ? x >= 10 && x < 20 : (x >= 3 && x < 8) || x >= 60))
                frame[y * width + x] = 0;
    HoleShape shape;
    shape.Reset({still.data(), width, 0, 0}, width, height, key);
    shape.Update({frame.data(), width, 0, 0}, {0, 0, width, height});
    std::vector<ShapeRect> rects;
    shape.Rects(rects);
    EXPECT_EQ(rects,
              (std::vector<ShapeRect>{
                  {3, 1, 5, 4}, {60, 1, 10, 4}, {10, 5, 10, 1}, {3, 6, 5, 5}, {60, 6, 10, 5}}));
}

} // namespace
