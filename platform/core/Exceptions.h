#pragma once

#include <exception>
#include <string>

// The base of every error the program raises; the message is shown as it stands in the error
// box. Messages are byte strings (UTF-8 text, file names as the file system gives them).
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// A text that does not convert to a number, colour or flag.
class EConvertError : public Exception {
    using Exception::Exception;
};

// A failed file operation; the message is the I/O text for the system's error code.
class EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

// A file that cannot be opened ("Cannot open file %s").
class EFOpenError : public Exception {
    using Exception::Exception;
};

// A picture file that is not a valid image of its kind, or of an unknown kind.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

// A bitmap too large to allocate.
class EOutOfResources : public Exception {
    using Exception::Exception;
};

// A failed write of the autorun entry.
class ERegistryException : public Exception {
    using Exception::Exception;
};
