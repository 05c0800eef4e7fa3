#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace platform {

// Where a window of the given place belongs at start-up: where it is while any part of it
// lies on one of the screens, otherwise the nearest position that puts it wholly on the
// screen nearest to it (its top-left corner on the screen's where it is larger than the
// screen). With no screen known the window stays.
QPoint PlaceOnNearestScreen(const QRect& window, const QList<QRect>& screens);

// The geometries of the screens the application knows, the primary one first.
QList<QRect> ScreenGeometries();

} // namespace platform
