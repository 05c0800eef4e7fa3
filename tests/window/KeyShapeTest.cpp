// The key shape of a picture, against a per-pixel reference: whole pictures from an empty
// shape, and partial updates from the shape of an earlier picture.
#include "platform/window/KeyShape.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {
// Rectangles as x, y, width and height in a failure's message.
void PrintTo(const ShapeRect& r, std::ostream* os) {
    *os << "{" << r.X << "," << r.Y << " " << r.Width << "x" << r.Height << "}";
}
} // namespace platform

namespace {

using platform::KeyShape;
using platform::PixelRows;
using platform::ShapeChange;
using platform::ShapeRect;
using platform::UpdateKeyShape;

constexpr std::uint32_t key = 0xFFFF00FFu;
constexpr std::uint32_t face = 0xFF204060u;

// A picture of w x h pixels, each from a rule of its place.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                      static_cast<std::size_t>(x)];
    }
    PixelRows Rows() const { return {pixels.data(), w, 0, 0}; }
};

Picture Paint(int w, int h, const std::function<bool(int x, int y)>& keyed) {
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            // The alpha byte does not count: a key pixel at alpha 0 is a key pixel.
            p.pixels.push_back(keyed(x, y) ? ((x + y) % 2 ? key : key & 0xFFFFFFu)
                                           : face + static_cast<std::uint32_t>(x % 7));
    return p;
}

using PixelSet = std::set<std::pair<int, int>>;

// The reference: every pixel whose colour is not the key.
PixelSet Shown(const Picture& p) {
    PixelSet in;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if ((p.At(x, y) & 0xFFFFFFu) != (key & 0xFFFFFFu))
                in.insert({x, y});
    return in;
}

PixelSet ShapeOf(const KeyShape& shape) {
    PixelSet in;
    for (int y = 0; y < shape.Height(); ++y)
        for (int x = 0; x < shape.Width(); ++x)
            if (shape.Contains(x, y))
                in.insert({x, y});
    return in;
}

// The pixels of rectangles, failing the test where two of them overlap.
PixelSet Covered(const std::vector<ShapeRect>& rects) {
    PixelSet covered;
    for (const ShapeRect& r : rects)
        for (int y = r.Y; y < r.Y + r.Height; ++y)
            for (int x = r.X; x < r.X + r.Width; ++x)
                EXPECT_TRUE(covered.insert({x, y}).second) << "pixel " << x << "," << y;
    return covered;
}

PixelSet Minus(const PixelSet& a, const PixelSet& b) {
    PixelSet out;
    for (const auto& p : a)
        if (!b.contains(p))
            out.insert(p);
    return out;
}

bool ring(int x, int y, int w, int h) {
    const int dx = 2 * x - (w - 1), dy = 2 * y - (h - 1);
    const int d = dx * dx + dy * dy, r = std::min(w, h);
    return d > r * r || d < r * r / 4;
}

struct Case {
    std::string name;
    int w;
    int h;
    std::function<bool(int, int)> keyed;
};

std::vector<Case> Cases() {
    return {
        {"no key pixel", 70, 9, [](int, int) { return false; }},
        {"all key", 70, 9, [](int, int) { return true; }},
        {"ring", 96, 96, [](int x, int y) { return ring(x, y, 96, 96); }},
        {"ring 31 wide", 31, 40, [](int x, int y) { return ring(x, y, 31, 40); }},
        {"ring 65 wide", 65, 33, [](int x, int y) { return ring(x, y, 65, 33); }},
        {"ring 127 wide", 127, 50, [](int x, int y) { return ring(x, y, 127, 50); }},
        {"one pixel at each corner", 67, 5,
         [](int x, int y) { return !((x == 0 || x == 66) && (y == 0 || y == 4)); }},
        {"one key pixel at each corner", 33, 3,
         [](int x, int y) { return (x == 0 || x == 32) && (y == 0 || y == 2); }},
        {"one-pixel columns across word edges", 130, 4,
         [](int x, int) { return x != 0 && x != 63 && x != 64 && x != 129; }},
        {"one pixel wide", 1, 7, [](int, int y) { return y % 3 == 0; }},
        {"stripes", 100, 6, [](int x, int y) { return (x / 3 + y) % 2 == 0; }},
    };
}

TEST(KeyShape, AWholePictureFromAnEmptyShapeIsEveryPixelThatIsNotTheKey) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Picture picture = Paint(c.w, c.h, c.keyed);
        KeyShape shape;
        shape.Reset(c.w, c.h);
        ShapeChange change;
        const TRect whole{0, 0, c.w, c.h};
        UpdateKeyShape(shape, picture.Rows(), key, {&whole, 1}, change);
        EXPECT_EQ(ShapeOf(shape), Shown(picture));
        EXPECT_EQ(Covered(change.Added), Shown(picture));
        EXPECT_TRUE(change.Removed.empty());
        // The same picture again changes nothing.
        change.Clear();
        UpdateKeyShape(shape, picture.Rows(), key, {&whole, 1}, change);
        EXPECT_TRUE(change.Empty());
    }
}

// A new picture differs from the old only inside the changed rectangles; the update reads
// only those, and adds and removes exactly the pixels that joined and left.
TEST(KeyShape, APartialUpdateAddsAndRemovesExactlyWhatChanged) {
    struct Partial {
        std::string name;
        int w;
        int h;
        std::function<bool(int, int)> before;
        std::function<bool(int, int)> after;
        std::vector<TRect> rects;
    };
    const auto hole = [](int x, int y) { return (x - 40) * (x - 40) + (y - 40) * (y - 40) < 144; };
    const std::vector<Partial> partials = {
        {"a hand crosses a hole",
         81,
         81,
         [&](int x, int y) { return hole(x, y); },
         [&](int x, int y) { return hole(x, y) && !(x >= 38 && x <= 41 && y < 45); },
         {{36, 0, 44, 48}}},
        {"the hand moves on",
         81,
         81,
         [&](int x, int y) { return hole(x, y) && !(x >= 38 && x <= 41 && y < 45); },
         [&](int x, int y) { return hole(x, y) && !(y >= 38 && y <= 40 && x > 35); },
         {{36, 0, 44, 34}, {36, 34, 81, 48}}},
        {"edges of a 65-wide picture",
         65,
         10,
         [](int, int) { return true; },
         [](int x, int y) { return !(x == 0 || x == 64 || y == 9); },
         {{0, 0, 1, 10}, {64, 0, 65, 10}, {1, 9, 64, 10}}},
        {"a key run across a word edge",
         130,
         3,
         [](int, int) { return false; },
         [](int x, int y) { return y == 1 && x >= 60 && x < 70; },
         {{50, 0, 80, 3}}},
        {"all key to none, one rectangle",
         70,
         3,
         [](int, int) { return true; },
         [](int, int) { return false; },
         {{0, 0, 70, 3}}},
        // From x = 30 the pixels are compared 64 at a time: x 64 to 93 lie in the shape's
        // next word, and x 99 is the last of a short block.
        {"changes at the ends of an unaligned block",
         100,
         3,
         [](int, int) { return false; },
         [](int x, int y) { return (y == 0 && x >= 64 && x < 94) || (y == 1 && x == 99); },
         {{30, 0, 100, 3}}},
    };
    for (const Partial& c : partials) {
        SCOPED_TRACE(c.name);
        const Picture before = Paint(c.w, c.h, c.before);
        const Picture after = Paint(c.w, c.h, c.after);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                bool inside = false;
                for (const TRect& r : c.rects)
                    inside = inside || (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
                ASSERT_TRUE(inside || c.before(x, y) == c.after(x, y)) << x << "," << y;
            }
        KeyShape shape;
        shape.Reset(c.w, c.h);
        ShapeChange change;
        const TRect whole{0, 0, c.w, c.h};
        UpdateKeyShape(shape, before.Rows(), key, {&whole, 1}, change);
        change.Clear();
        UpdateKeyShape(shape, after.Rows(), key, c.rects, change);
        EXPECT_EQ(ShapeOf(shape), Shown(after));
        EXPECT_EQ(Covered(change.Added), Minus(Shown(after), Shown(before)));
        EXPECT_EQ(Covered(change.Removed), Minus(Shown(before), Shown(after)));
    }
}

// Equal runs on consecutive rows make one rectangle, whatever runs lie beside them, and only
// runs of consecutive rows do.
TEST(KeyShape, EqualRunsOnConsecutiveRowsAreOneRectangle) {
    struct Merge {
        std::string name;
        // The runs of each row, as x and width.
        std::vector<std::vector<std::pair<int, int>>> rows;
        std::vector<ShapeRect> rects;
    };
    const std::vector<Merge> merges = {
        {"a plain block", {{{0, 30}}, {{0, 30}}, {{0, 30}}}, {{0, 0, 30, 3}}},
        {"the block grows past a run beside it",
         {{{0, 2}, {10, 2}}, {{0, 2}, {20, 2}}, {{0, 2}}},
         {{0, 0, 2, 3}, {10, 0, 2, 1}, {20, 1, 2, 1}}},
        {"two blocks side by side, one longer",
         {{{0, 2}, {10, 2}}, {{0, 2}, {10, 2}}, {{10, 2}}, {{0, 2}, {10, 2}}},
         {{0, 0, 2, 2}, {10, 0, 2, 4}, {0, 3, 2, 1}}},
        {"a row between breaks the block", {{{4, 3}}, {}, {{4, 3}}}, {{4, 0, 3, 1}, {4, 2, 3, 1}}},
        {"a wider run starts a new rectangle",
         {{{4, 3}}, {{4, 4}}, {{4, 4}}},
         {{4, 0, 3, 1}, {4, 1, 4, 2}}},
        {"a run that moved starts a new rectangle",
         {{{4, 3}}, {{5, 3}}},
         {{4, 0, 3, 1}, {5, 1, 3, 1}}},
    };
    for (const Merge& m : merges) {
        SCOPED_TRACE(m.name);
        const int h = static_cast<int>(m.rows.size());
        const Picture picture = Paint(40, h, [&](int x, int y) {
            for (const auto& [left, width] : m.rows[static_cast<std::size_t>(y)])
                if (x >= left && x < left + width)
                    return false;
            return true;
        });
        KeyShape shape;
        shape.Reset(40, h);
        ShapeChange change;
        const TRect whole{0, 0, 40, h};
        UpdateKeyShape(shape, picture.Rows(), key, {&whole, 1}, change);
        EXPECT_EQ(change.Added, m.rects);
    }
}

// A picture smaller than the shape, placed inside it, is read in the shape's coordinates.
TEST(KeyShape, APictureLaidOverTheShapeAtAnOffset) {
    const Picture picture = Paint(40, 20, [](int x, int y) { return ring(x, y, 40, 20); });
    KeyShape shape;
    shape.Reset(50, 30);
    ShapeChange change;
    const TRect area{7, 5, 47, 25};
    UpdateKeyShape(shape, PixelRows{picture.pixels.data(), 40, 7, 5}, key, {&area, 1}, change);
    PixelSet expected;
    for (const auto& [x, y] : Shown(picture))
        expected.insert({x + 7, y + 5});
    EXPECT_EQ(ShapeOf(shape), expected);
    EXPECT_EQ(Covered(change.Added), expected);
}

} // namespace
