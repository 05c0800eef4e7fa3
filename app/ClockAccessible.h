#pragma once

#include <QLocale>
#include <QString>

class TVpCustomClock;

// The time a clock shows, as a screen reader says it: the locale's short time, with seconds
// while the second hand shows; for a clock with a zone, the zone's city after it.
QString SpokenTime(const TVpCustomClock& clock, const QLocale& locale = QLocale());

// Makes every clock control an accessible clock, named after its window's title and described
// by its SpokenTime. Once is enough; later calls do nothing.
void InstallClockAccessibility();

// Tells assistive technology that the clock's time as spoken has changed: the clock's window
// calls it when the shown minute changes, so a reader is not told every second.
void AnnounceClockTime(TVpCustomClock* clock);
// The same for its name, after the window's title changed.
void AnnounceClockName(TVpCustomClock* clock);
