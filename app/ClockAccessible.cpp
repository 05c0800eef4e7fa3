/*
 * Presents clocks to screen readers. Qt hands objects to the installed factory, which wraps a
 * clock in an interface that works out its name from the window title, and its description and
 * value from the spoken time, at each query. As that class keeps no text of its own, the two
 * announce functions carry none either: they only say which property changed, and a listener asks
 * again.
 */
#include "app/ClockAccessible.h"

#include "app/Clocks.h"
#include "clock/VpClock.h"
#include "platform/core/SystemClock.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTime>

namespace {

// The locale's short time format, with seconds after the minutes where it has none.
QString timeFormat(const QLocale& locale, bool seconds) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!seconds || format.contains(QLatin1Char('s')))
        return format;
    const qsizetype minutes = format.indexOf(QLatin1String("mm"));
    // A format without a two-digit minute field offers no place for the seconds and is returned as
    // it is.
    if (minutes < 0)
        return format;
    // The separator that stands before the minutes stands before the seconds too.
    const QString separator = minutes > 0 ? QString(format.at(minutes - 1)) : QStringLiteral(":");
    // For "h:mm AP" the minutes stand at 2 and the separator is ":", so ":ss" goes in at 4 and
    // gives "h:mm:ss AP".
    format.insert(minutes + 2, separator + QStringLiteral("ss"));
    return format;
}

class ClockAccessible final : public QAccessibleWidget {
public:
    explicit ClockAccessible(TVpCustomClock* clock)
        : QAccessibleWidget(clock, QAccessible::Clock), clock_(clock) {}

    QString text(QAccessible::Text which) const override {
        switch (which) {
        case QAccessible::Name:
            return clock_->window()->windowTitle();
        case QAccessible::Description:
        case QAccessible::Value:
            return SpokenTime(*clock_);
        default:
            return QAccessibleWidget::text(which);
        }
    }

private:
    TVpCustomClock* clock_;
};

QAccessibleInterface* clockInterface(const QString&, QObject* object) {
    if (auto* clock = dynamic_cast<TVpCustomClock*>(object))
        return new ClockAccessible(clock);
    // Null declines the object, so that other widgets keep the interface they would have without
    // this factory.
    return nullptr;
}

void announce(TVpCustomClock* clock, QAccessible::Event change) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(clock, change);
    QAccessible::updateAccessibility(&event);
}

} // namespace

QString SpokenTime(const TVpCustomClock& clock, const QLocale& locale) {
    const platform::TimeParts shown = platform::DecodeTime(clock.DisplayTime());
    const QString time =
        locale.toString(QTime(shown.Hour, shown.Minute, shown.Second),
                        timeFormat(locale, clock.AnalogOptions().ShowSecondHand()));
    const QByteArray zone = clock.TimeZone();
    return zone.isEmpty() ? time : time + QStringLiteral(" — ") + ZoneCity(zone);
}

void InstallClockAccessibility() {
    // The initializer of a local static runs on the first call alone, which keeps the factory from
    // being registered twice.
    static const bool installed = [] {
        QAccessible::installFactory(clockInterface);
        return true;
    }();
    (void)installed;
}

void AnnounceClockTime(TVpCustomClock* clock) {
    announce(clock, QAccessible::DescriptionChanged);
}

void AnnounceClockName(TVpCustomClock* clock) {
    announce(clock, QAccessible::NameChanged);
}
