// SPDX-License-Identifier: MIT
#pragma once

// The one place that decides the program's decimal separator: the first character of the decimal
// symbol of the regional settings (LC_ALL, LC_NUMERIC, LANG), a point when none can be read.
// The window, its chart and pid-trace all take it from here, so they always agree.
char32_t RegionalDecimalSeparator();

// The digit group separator to show beside the given decimal separator: the first character of
// the thousands separator of the same regional settings. Where they give none, cannot be read or
// give the decimal separator itself, a comma, or a point beside a decimal comma, so that a
// grouped number never reads as a fraction.
char32_t RegionalGroupSeparator(char32_t decimalSeparator);
