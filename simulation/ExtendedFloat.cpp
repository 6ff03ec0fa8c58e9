// SPDX-License-Identifier: MIT
#include "simulation/ExtendedFloat.h"

#include "simulation/Exceptions.h"

std::string ExtendedFloat::DecimalText(bool negative, std::string_view digits,
                                       std::int64_t exponent) {
    std::string text = negative ? "-" : "";
    text += digits.empty() ? std::string_view("0") : digits;
    text += 'e';
    text += std::to_string(exponent);
    return text;
}

void ThrowOverflow() {
    throw EOverflow();
}
