/*
 * Finds where a window should open so that it can be seen. PlaceOnNearestScreen leaves a window
 * that meets a screen alone; otherwise it picks the screen with the smallest gap and clamps each
 * axis into it. It takes the screens as a list, which ScreenGeometries can supply from the running
 * application.
 */
#include "platform/window/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <limits>

namespace platform {
namespace {

// The squared gap between two rectangles; 0 where they touch or overlap.
qint64 gapSquared(const QRect& a, const QRect& b) {
    // right() is the last column inside, so the extra 1 makes touching rectangles 0 apart: 100 -
    // 99 - 1 = 0.
    const qint64 dx =
        std::max<qint64>({0, qint64(b.left()) - a.right() - 1, qint64(a.left()) - b.right() - 1});
    const qint64 dy =
        std::max<qint64>({0, qint64(b.top()) - a.bottom() - 1, qint64(a.top()) - b.bottom() - 1});
    return dx * dx + dy * dy;
}

// The start coordinate that puts [start, start + length) inside [low, low + room), or low
// where it does not fit.
int clampInto(int start, int length, int low, int room) {
    // A length of 300 at 1900 in a room of 1920 from 0 moves to 1620; a length of 2000 gives -80,
    // which the outer max raises to 0.
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

QPoint PlaceOnNearestScreen(const QRect& window, const QList<QRect>& screens) {
    const QRect* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& screen : screens) {
        if (screen.isEmpty())
            continue;
        if (screen.intersects(window))
            return window.topLeft();
        const qint64 gap = gapSquared(window, screen);
        // On equal gaps the earlier screen wins, which is the primary one in the order of
        // ScreenGeometries.
        if (gap < best) {
            best = gap;
            nearest = &screen;
        }
    }
    if (!nearest)
        return window.topLeft();
    return {clampInto(window.x(), window.width(), nearest->x(), nearest->width()),
            clampInto(window.y(), window.height(), nearest->y(), nearest->height())};
}

QList<QRect> ScreenGeometries() {
    QList<QRect> geometries;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        geometries.append(primary->geometry());
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            geometries.append(screen->geometry());
    return geometries;
}

} // namespace platform
