// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

// The program's own errors. Each carries the exact message the user sees in the error report.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message)
        : std::runtime_error(message), message_(message) {}

    // The whole message; what() would end it at a NUL character that a field text may hold.
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// A text that is not a number.
class EConvertError : public Exception {
public:
    explicit EConvertError(const std::string& fieldText);
};

// A result that does not fit a double when it is stored.
class EOverflow : public Exception {
public:
    EOverflow();
};
