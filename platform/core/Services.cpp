#include "platform/core/Services.h"

#include "platform/core/WindowTimer.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Code that reaches a service before any set is installed is a fault of its set-up; it stops
// at once rather than touching the real system or opening a modal box nobody expects.
[[noreturn]] void missing(const char* service) {
    std::fprintf(stderr, "velmora: %s used before any services were installed\n", service);
    std::abort();
}

Services& installed() {
    static Services services{
        []() -> std::int32_t { missing("the tick count"); },
        []() -> TDateTime { missing("the clock"); },
        []() -> std::unique_ptr<WindowTimer> { missing("the window timer"); },
        nullptr,
        [](const QString&, const QString& text) {
            std::fprintf(stderr, "velmora: error box without an error sink: %s\n",
                         text.toUtf8().constData());
            std::abort();
        },
        []() -> std::string { missing("the executable path"); },
        []() -> std::int64_t { missing("the real-time clock"); },
    };
    return services;
}

} // namespace

const Services& CurrentServices() {
    return installed();
}

Services InstallServices(Services services) {
    return std::exchange(installed(), std::move(services));
}

} // namespace platform
