// SPDX-License-Identifier: MIT
#include "text/ReportText.h"

std::string ReportText(const std::string& message) {
    // A last byte of 0x80 or more belongs to a non-ASCII character, whose code is above the period.
    const bool needsPeriod = !message.empty() && static_cast<unsigned char>(message.back()) > '.';
    return needsPeriod ? message + "." : message;
}
