#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Shows one error to the user. The application installs the message box; tests install a
// recorder. The caption is the application title.
using ErrorHandler = std::function<void(const QString& caption, const QString& text)>;

// Replaces the error handler and returns the previous one.
ErrorHandler SetErrorHandler(ErrorHandler handler);

// The application title, the caption of every error box.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The error box text: the message, plus "." when its last character sorts after ".".
QString ErrorBoxText(std::string_view message);

// Hands an error to the error handler.
void ShowException(const std::exception& error);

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

} // namespace platform
