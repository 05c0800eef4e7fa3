#pragma once

#include "platform/core/Geometry.h"

#include <cstddef>
#include <span>
#include <vector>

namespace platform {

// The rectangles of a picture that one composition changed, no two overlapping: the one form
// they take from the clock's report to the window system's requests. The list grows as it
// must and keeps its room between compositions; there is no cap and no silent "all of it".
class ChangedRects {
public:
    // Adds a rectangle; one that overlaps others merges with them into their bounding box, so
    // that no pixel is composed or sent twice. Empty rectangles are passed over.
    void Add(const TRect& rect);
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    std::size_t Size() const { return rects_.size(); }
    std::span<const TRect> Rects() const { return rects_; }

private:
    std::vector<TRect> rects_;
};

} // namespace platform
