/*
 * Keeps a list of rectangles free of overlaps by letting each new one absorb the stored ones it
 * meets before it is appended.
 */
#include "platform/core/ChangedRects.h"

#include <algorithm>

namespace platform {

void ChangedRects::Add(const TRect& rect) {
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    TRect merged = rect;
    for (std::size_t i = 0; i < rects_.size();) {
        const TRect& r = rects_[i];
        // Strict comparisons: spans 0..10 and 10..20 only touch, so they stay separate.
        if (r.Left < merged.Right && merged.Left < r.Right && r.Top < merged.Bottom &&
            merged.Top < r.Bottom) {
            // Computed before the slot is overwritten below, since r refers to it.
            merged = {std::min(r.Left, merged.Left), std::min(r.Top, merged.Top),
                      std::max(r.Right, merged.Right), std::max(r.Bottom, merged.Bottom)};
            // The grown box may now meet rectangles it missed before: start again.
            rects_[i] = rects_.back();
            rects_.pop_back();
            i = 0;
            continue;
        }
        ++i;
    }
    rects_.push_back(merged);
}

} // namespace platform
