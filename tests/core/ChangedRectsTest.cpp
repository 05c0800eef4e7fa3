// The changed rectangles of a composition: no two overlap, nothing is lost, and there is no cap.
#include "platform/core/ChangedRects.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

namespace {

using platform::ChangedRects;

using PixelSet = std::set<std::pair<int, int>>;

PixelSet PixelsOf(std::span<const TRect> rects, bool& overlap) {
    PixelSet pixels;
    overlap = false;
    for (const TRect& r : rects)
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                overlap = !pixels.insert({x, y}).second || overlap;
    return pixels;
}

TEST(ChangedRects, OverlappingRectanglesMergeAndEveryPixelStaysCovered) {
    struct Case {
        const char* name;
        std::vector<TRect> added;
        std::size_t expectedCount;
    };
    const Case cases[] = {
        {"apart", {{0, 0, 2, 2}, {5, 5, 7, 7}}, 2},
        {"touching edges stay apart", {{0, 0, 2, 2}, {2, 0, 4, 2}}, 2},
        {"overlap", {{0, 0, 4, 4}, {2, 2, 6, 6}}, 1},
        // The box of the first two grows over a third that neither met.
        {"a grown box meets another", {{10, 0, 12, 2}, {0, 0, 2, 10}, {0, 8, 12, 10}}, 1},
        {"empty ones are passed over", {{0, 0, 0, 5}, {3, 3, 3, 3}, {1, 1, 2, 2}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangedRects changed;
        bool overlapIn = false;
        const PixelSet wanted = PixelsOf(c.added, overlapIn);
        for (const TRect& r : c.added)
            changed.Add(r);
        bool overlapOut = true;
        const PixelSet got = PixelsOf(changed.Rects(), overlapOut);
        EXPECT_FALSE(overlapOut);
        for (const auto& p : wanted)
            EXPECT_TRUE(got.contains(p)) << p.first << "," << p.second;
        EXPECT_EQ(changed.Size(), c.expectedCount);
    }
}

// Far more rectangles than any clock reports are kept, each as it came: no silent "all".
TEST(ChangedRects, ManyRectanglesAreAllKept) {
    ChangedRects changed;
    for (int i = 0; i < 200; ++i)
        changed.Add({3 * i, 0, 3 * i + 2, 1});
    ASSERT_EQ(changed.Size(), 200u);
    EXPECT_EQ(changed.Rects()[199], (TRect{597, 0, 599, 1}));
    changed.Clear();
    EXPECT_TRUE(changed.Empty());
}

} // namespace
