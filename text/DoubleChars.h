// SPDX-License-Identifier: MIT
#pragma once

// Doubles as std::to_chars writes them, also where the C++ library lacks its floating-point
// forms (Emscripten 3.1.6's libc++): there from the C library's correctly rounded printf and
// strtod, in the same shape.

// The shortest text that reads back to the same double, fixed or scientific, whichever is
// shorter (fixed on a tie): std::to_chars(first, last, value). Returns the end.
char* ShortestDoubleChars(char* first, char* last, double value);

// d.ddd...e+XX with `precision` digits after the point, correctly rounded:
// std::to_chars(first, last, value, std::chars_format::scientific, precision).
char* ScientificDoubleChars(char* first, char* last, double value, int precision);
