// SPDX-License-Identifier: MIT
#pragma once

// The one place that decides the program's decimal separator: the first character of the decimal
// symbol of the regional settings (LC_ALL, LC_NUMERIC, LANG), a point when none can be read.
// The window, its chart and pid-trace all take it from here, so they always agree.
char32_t RegionalDecimalSeparator();
