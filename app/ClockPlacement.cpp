#include "app/ClockPlacement.h"

#include "app/SettingsFile.h"

#include <algorithm>

namespace {

// Between a new clock and the one it is put beside, so that their faces do not touch.
constexpr int gap = 16;
// The step of the screens' scan: fine enough to find a gap that a clock fits into.
constexpr int gridStep = 16;

} // namespace

QPoint NewClockPlace(int side, const std::vector<QRect>& clocks,
                     const std::vector<QRect>& screens) {
    const QPoint home(DefaultSettings.Left, DefaultSettings.Top);
    const auto free = [&](QPoint place) {
        const QRect window(place, QSize(side, side));
        const bool onScreen = std::any_of(screens.begin(), screens.end(),
                                          [&](const QRect& s) { return s.contains(window); });
        return onScreen && std::none_of(clocks.begin(), clocks.end(),
                                        [&](const QRect& c) { return c.intersects(window); });
    };
    if (free(home))
        return home;

    std::vector<QPoint> beside;
    for (const QRect& c : clocks) {
        beside.emplace_back(c.x() + c.width() + gap, c.y());
        beside.emplace_back(c.x(), c.y() + c.height() + gap);
        beside.emplace_back(c.x() - gap - side, c.y());
        beside.emplace_back(c.x(), c.y() - gap - side);
    }
    std::stable_sort(beside.begin(), beside.end(), [](QPoint a, QPoint b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    for (const QPoint place : beside)
        if (free(place))
            return place;

    for (const QRect& s : screens)
        for (int y = s.top(); y + side - 1 <= s.bottom(); y += gridStep)
            for (int x = s.left(); x + side - 1 <= s.right(); x += gridStep)
                if (free({x, y}))
                    return {x, y};
    return home;
}
