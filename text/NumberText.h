// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"

#include <string>
#include <string_view>

// The text conversions of every number the user types or sees. Texts are UTF-8; the decimal
// separator is one Unicode character, given with each call. Neither conversion depends on the C
// library's locale.

// The value of a field text in extended precision; raises EConvertError with the text exactly
// as given. A value beyond the double range passes; storing it (StoreDouble) raises EOverflow.
ExtendedFloat ParseNumber(std::string_view text, char32_t separator);

// General format with 15 significant digits: "0,249973959147123", "1E-5", "INF", "NAN".
std::string FormatNumber(double value, char32_t separator);
