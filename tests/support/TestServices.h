#pragma once

#include "platform/core/Services.h"
#include "platform/core/SystemServices.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// What every test starts with: the system's services, except that an error box fails the
// test instead of opening a modal box that nobody closes. The test main installs it.
inline platform::Services DefaultTestServices() {
    platform::Services services = platform::SystemServices();
    services.ShowError = [](const QString&, const QString& text) {
        ADD_FAILURE() << "an error box was shown with no recorder: " << text.toStdString();
    };
    return services;
}

// The one fixture through which a test replaces the services: while it lives, the whole set
// is its own, the system's unless the test sets one, with every error box recorded instead of
// shown. The previous set comes back when it ends.
class TestServices {
public:
    TestServices() {
        services_.ShowError = [this](const QString& caption, const QString& text) {
            Captions.push_back(caption.toStdString());
            Texts.push_back(text.toStdString());
            if (OnError)
                OnError();
        };
        previous_ = platform::InstallServices(services_);
    }
    ~TestServices() { platform::InstallServices(std::move(previous_)); }
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    // Each replaces one service at once; an empty one puts the system's back.
    void SetTickCount(std::function<std::int32_t()> source) {
        services_.TickCount = source ? std::move(source) : system_.TickCount;
        install();
    }
    void SetNow(std::function<TDateTime()> source) {
        services_.Now = source ? std::move(source) : system_.Now;
        install();
    }
    void SetRealTime(std::function<std::int64_t()> source) {
        services_.RealTime = source ? std::move(source) : system_.RealTime;
        install();
    }
    void SetWindowTimers(std::function<std::unique_ptr<platform::WindowTimer>()> factory) {
        services_.CreateWindowTimer = factory ? std::move(factory) : system_.CreateWindowTimer;
        install();
    }
    void SetFileSystem(platform::FileSystem* files) {
        services_.Files = files ? files : system_.Files;
        install();
    }
    platform::FileSystem* FileSystem() const { return services_.Files; }
    void SetExecutablePath(std::function<std::string()> source) {
        services_.ExecutablePath = source ? std::move(source) : system_.ExecutablePath;
        install();
    }

    // The captions and texts of the error boxes shown, in order.
    std::vector<std::string> Captions;
    std::vector<std::string> Texts;
    // Runs after each error box is recorded, while the code that raised it waits.
    std::function<void()> OnError;

private:
    void install() { platform::InstallServices(services_); }

    const platform::Services system_ = platform::SystemServices();
    platform::Services services_ = system_;
    platform::Services previous_;
};
