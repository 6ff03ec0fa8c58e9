// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The text conversions of every number the user types or sees. Texts are UTF-8. The decimal
// separator is one Unicode character, a setting of this module (a point until it is set).
// Neither conversion depends on the C library's locale.

void SetDecimalSeparator(char32_t separator);
char32_t DecimalSeparator();

// The value of a field text in extended precision; raises EConvertError with the text exactly
// as given. A value beyond the double range passes; storing it (StoreDouble) raises EOverflow.
long double ParseNumber(std::string_view text);

// General format with 15 significant digits: "0,249973959147123", "1E-5", "INF", "NAN".
std::string FormatNumber(double value);
