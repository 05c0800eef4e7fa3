/*
 * Helpers for dialog tests: a scoped change to the process environment and a small keyed picture.
 * EnvironmentScope saves the old value before changing it and restores it on destruction, so
 * scopes on the same name must end in reverse order. KeyedPicture needs a width and height of at
 * least 1 for its corner pixel.
 */
#pragma once

#include "platform/core/ErrorBox.h"
#include "tests/support/TestServices.h"

#include <QImage>
#include <QString>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// Sets or clears an environment variable for one scope.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const char* value) : name_(name) {
        // Copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name))
            previous_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentScope() {
        if (previous_)
            setenv(name_.c_str(), previous_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::string name_;
    // Empty means the variable was not set, which differs from set to an empty text.
    std::optional<std::string> previous_;
};

// A picture of one colour whose bottom-left pixel carries the transparent colour.
inline QImage KeyedPicture(int width, int height, QRgb colour, QRgb key) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixel(0, height - 1, key);
    return image;
}
