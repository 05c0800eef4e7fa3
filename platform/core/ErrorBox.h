#pragma once

#include "platform/core/Services.h"

#include <QString>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

class QObject;

namespace platform {

// The application title, the caption of every error box.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The error box text: the message, plus "." when its last character sorts after ".".
QString ErrorBoxText(std::string_view message);

// Hands an error to the installed services' error sink.
void ShowException(const std::exception& error);

// For an error raised inside a paint: shows it once the event loop is back, since the error
// box opens an event loop of its own, which must not run inside a paint. Dropped when the
// context object is gone by then.
void ShowExceptionAfterPaint(QObject* context, const std::exception& error);

// Runs one entry from the toolkit into the program's code: an error that leaves it is shown
// in the error box and goes no further.
template <class F> void Guarded(F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error("Unknown error"));
    }
}

// A handler that runs inside the guard, to connect to a signal or an event callback:
// connect(button, &QToolButton::clicked, this, platform::Guard([this] { Click(); })).
template <class F> auto Guard(F handler) {
    return [handler = std::move(handler)]() mutable { Guarded(handler); };
}

} // namespace platform
