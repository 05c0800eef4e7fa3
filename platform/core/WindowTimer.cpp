#include "WindowTimer.h"

#include <QObject>
#include <QTimerEvent>
#include <algorithm>
#include <limits>
#include <vector>

namespace platform {
namespace {

class EventLoopTimer final : public QObject, public WindowTimer {
public:
    bool Start(std::uint32_t periodMs) override {
        Stop();
        if (periodMs > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
            return false;
        period_ = static_cast<int>(periodMs);
        id_ = startTimer(period_, Qt::PreciseTimer);
        return id_ != 0;
    }
    void Stop() override {
        if (id_ != 0)
            killTimer(id_);
        id_ = 0;
        for (const Relay& relay : relays_)
            killTimer(relay.id);
        relays_.clear();
        ++generation_;
    }
    ~EventLoopTimer() override { Stop(); }

protected:
    void timerEvent(QTimerEvent* event) override {
        const int id = event->timerId();
        if (id != id_ && std::none_of(relays_.begin(), relays_.end(),
                                      [id](const Relay& relay) { return relay.id == id; }))
            return;
        if (!OnTimer)
            return;
        // Qt holds back a timer's next event until the handler of its last one has returned,
        // so a modal loop inside the handler would see no expiry at all. A relay of the same
        // period, started at this expiry and so in the same phase, carries the expiries into
        // such a loop until the handler returns.
        const Relay relay{startTimer(period_, Qt::PreciseTimer), generation_};
        if (relay.id != 0)
            relays_.push_back(relay);
        OnTimer();
        // A restart inside the handler has ended the relay already; its id may be in use again.
        const auto left = std::find(relays_.begin(), relays_.end(), relay);
        if (relay.id != 0 && left != relays_.end()) {
            killTimer(relay.id);
            relays_.erase(left);
        }
    }

private:
    struct Relay {
        int id = 0;
        unsigned generation = 0;
        bool operator==(const Relay&) const = default;
    };

    int id_ = 0;
    int period_ = 0;
    // One per handler still running, innermost last.
    std::vector<Relay> relays_;
    unsigned generation_ = 0;
};

} // namespace

std::unique_ptr<WindowTimer> CreateEventLoopTimer() {
    return std::make_unique<EventLoopTimer>();
}

} // namespace platform
