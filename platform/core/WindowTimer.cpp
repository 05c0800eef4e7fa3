#include "platform/core/WindowTimer.h"

#include <QObject>
#include <QTimerEvent>
#include <algorithm>
#include <limits>

namespace platform {
namespace {

constexpr std::uint32_t longestPeriod = std::numeric_limits<std::int32_t>::max();

// The tick count wraps; unsigned arithmetic wraps without undefined behaviour.
std::int32_t wrapping(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}
std::uint32_t bits(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

// The two clocks are read one after the other, each truncated to whole milliseconds: their
// difference wanders by a millisecond or two without either clock having moved.
constexpr std::int32_t wallMoveTolerance = 3;

// The wall time less the tick count, modulo the tick count's 2^32: constant while neither
// clock is set.
std::uint32_t wallLessTicks(std::int64_t wall, std::int32_t ticks) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(wall) - bits(ticks));
}

class PhasedTimer final : public WindowTimer {
public:
    PhasedTimer(std::unique_ptr<Alarm> alarm, std::function<std::int32_t()> tickCount,
                std::function<std::int64_t()> wallClock)
        : alarm_(std::move(alarm)), tickCount_(std::move(tickCount)),
          wallClock_(std::move(wallClock)) {
        alarm_->OnAlarm = [this] { Expire(); };
    }
    ~PhasedTimer() override { alarm_->Cancel(); }

    bool Start(std::uint32_t periodMs) override {
        Stop();
        if (periodMs == 0 || periodMs > longestPeriod)
            return false;
        const std::uint32_t delay = anchor(tickCount_(), periodMs, wallClock_());
        if (!alarm_->Set(delay))
            return false;
        period_ = periodMs;
        return true;
    }
    void Stop() override {
        alarm_->Cancel();
        period_ = 0;
    }

private:
    void Expire() {
        if (period_ == 0)
            return;
        const std::int32_t now = tickCount_();
        const std::int64_t wall = wallClock_();
        std::uint32_t delay = 0;
        const auto moved = static_cast<std::int32_t>(wallLessTicks(wall, now) - wallLessTicks_);
        if (moved > wallMoveTolerance || moved < -wallMoveTolerance) {
            delay = anchor(now, period_, wall);
        } else {
            // The phase points that passed while the expiry waited are this one expiry. Both
            // terms stay below 2^31, so their sum is exact.
            const std::int32_t late = wrapping(bits(now) - bits(due_));
            const std::uint32_t missed = late > 0 ? bits(late) / period_ : 0;
            due_ = wrapping(bits(due_) + missed * period_ + period_);
            delay = bits(wrapping(bits(due_) - bits(now)));
        }
        // Without a timer for the next expiry the timer stops, as a window timer the system
        // took back would; the pool's next restart asks again.
        if (!alarm_->Set(delay))
            period_ = 0;
        if (OnTimer)
            OnTimer();
    }

    // Puts the next expiry on the wall grid; the delay to it.
    std::uint32_t anchor(std::int32_t now, std::uint32_t period, std::int64_t wall) {
        wallLessTicks_ = wallLessTicks(wall, now);
        const std::uint32_t delay = DelayToWallGrid(wall, period);
        due_ = wrapping(bits(now) + delay);
        return delay;
    }
    std::unique_ptr<Alarm> alarm_;
    std::function<std::int32_t()> tickCount_;
    std::function<std::int64_t()> wallClock_;
    // The two clocks' difference when the phase was put on the grid.
    std::uint32_t wallLessTicks_ = 0;
    std::uint32_t period_ = 0;
    // The tick count of the next phase point.
    std::int32_t due_ = 0;
};

// Each wake-up is a timer of its own, killed when it fires: Qt holds back a timer's next
// event until the handler of its last one has returned, so a wake-up set inside a handler
// must not be the timer whose handler is running.
class EventLoopAlarm final : public QObject, public Alarm {
public:
    ~EventLoopAlarm() override { Cancel(); }

    bool Set(std::uint32_t delayMs) override {
        Cancel();
        if (delayMs > longestPeriod)
            return false;
        id_ = startTimer(static_cast<int>(delayMs), Qt::PreciseTimer);
        return id_ != 0;
    }
    void Cancel() override {
        if (id_ != 0)
            killTimer(id_);
        id_ = 0;
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != id_ || id_ == 0)
            return;
        Cancel();
        if (OnAlarm)
            OnAlarm();
    }

private:
    int id_ = 0;
};

} // namespace

std::uint32_t DelayToWallGrid(std::int64_t wallMs, std::uint32_t periodMs) {
    const std::int64_t grid = WallGridMs;
    std::int64_t phase = (wallMs - std::int64_t{WallGridOffsetMs}) % grid;
    if (phase < 0)
        phase += grid;
    std::int64_t delay = grid - phase;
    const std::int64_t least = std::max<std::int64_t>(periodMs / 2, 1);
    if (delay < least)
        delay += (least - delay + grid - 1) / grid * grid;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(delay, longestPeriod));
}

std::unique_ptr<WindowTimer> CreatePhasedTimer(std::unique_ptr<Alarm> alarm,
                                               std::function<std::int32_t()> tickCount,
                                               std::function<std::int64_t()> wallClock) {
    return std::make_unique<PhasedTimer>(std::move(alarm), std::move(tickCount),
                                         std::move(wallClock));
}

std::unique_ptr<Alarm> CreateEventLoopAlarm() {
    return std::make_unique<EventLoopAlarm>();
}

} // namespace platform
