#pragma once

#include <stdexcept>
#include <string>

// The program's own errors. Each carries the exact message the user sees in the error report.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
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
