/*
 * Adapts a Qt object timer to the WindowTimer interface; the stored id, zero while stopped, links
 * starting, stopping and expiry.
 */
#include "WindowTimer.h"

#include <QObject>
#include <QTimerEvent>
#include <limits>

namespace platform {
namespace {

class EventLoopTimer final : public QObject, public WindowTimer {
public:
    bool Start(std::uint32_t periodMs) override {
        Stop();
        // startTimer takes an int here, so a longer period is refused; the earlier timer is
        // already stopped by then.
        if (periodMs > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
            return false;
        id_ = startTimer(static_cast<int>(periodMs), Qt::PreciseTimer);
        return id_ != 0;
    }
    void Stop() override {
        if (id_ != 0)
            killTimer(id_);
        id_ = 0;
    }
    ~EventLoopTimer() override { Stop(); }

protected:
    void timerEvent(QTimerEvent* event) override {
        // An unset OnTimer is skipped, since calling an empty std::function throws.
        if (event->timerId() == id_ && OnTimer)
            OnTimer();
    }

private:
    int id_ = 0;
};

} // namespace

std::unique_ptr<WindowTimer> CreateEventLoopTimer() {
    return std::make_unique<EventLoopTimer>();
}

} // namespace platform
