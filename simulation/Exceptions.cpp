// SPDX-License-Identifier: MIT
#include "simulation/Exceptions.h"

// Builds the errors' messages, quoting a rejected field text unchanged between apostrophes.
EConvertError::EConvertError(const std::string& fieldText)
    : Exception("'" + fieldText + "' is not a valid floating point value") {}

EOverflow::EOverflow() : Exception("Floating point overflow") {}
