// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"

#include <optional>
#include <string>
#include <string_view>

// Reference readings of the number texts, written from the grammar and the format rules alone
// so that the program's own conversions can be checked against them. The separator is given as
// its UTF-8 bytes.

// The extended value of a field text, or nothing when the text is not a number: the syntax by
// a POSIX regular expression, the value by exact rational arithmetic (GMP) rounded once (MPFR).
std::optional<ExtendedBits> OracleParse(std::string_view text, std::string_view separator);

// The general-format text of a double with 15 significant digits.
std::string OracleFormat(double value, std::string_view separator);

// The message of the conversion error for a text.
std::string ConversionMessage(std::string_view text);
