// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The text of an error report: the message, followed by a period when its last character has a
// code above that of the period (after a letter or digit, not after ".", "!", ")" or a blank).
std::string ReportText(const std::string& message);
