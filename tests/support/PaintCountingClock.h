#pragma once

#include "clock/VpClock.h"

#include <QApplication>

// Counts the paints the window system delivers, which is how a repaint request shows.
class PaintCountingClock : public TVpClock {
public:
    using TVpClock::TVpClock;
    int paints = 0;

protected:
    void Paint() override { ++paints; }
};

// Repaints are posted, so a few rounds of the event loop let the pending ones through.
inline void FlushEvents() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Puts the clock on the screen unless it is there, lets its first paint through, and starts
// the count afresh.
inline void ShowAndSettle(PaintCountingClock& clock) {
    if (!clock.isVisible()) {
        clock.show();
        for (int i = 0; i < 50 && clock.paints == 0; ++i)
            QApplication::processEvents();
    }
    FlushEvents();
    clock.paints = 0;
}
