#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

// Where a new clock's window goes: the first place, in this order, that lies wholly on one of
// the screens and overlaps none of the running clocks: the default place (100, 100); then
// beside a running clock (right of it, below it, left of it or above it, with a small gap),
// these in reading order; then the screens themselves, each scanned in reading order on a
// coarse grid. Where none is free, the default place. screens are in logical pixels, the
// primary one first, as are the clocks' rectangles.
QPoint NewClockPlace(int side, const std::vector<QRect>& clocks, const std::vector<QRect>& screens);
