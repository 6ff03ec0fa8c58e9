// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <string>

// The explorer's model speaks UTF-8; its window speaks QString.
QString FromUtf8(const std::string& text);
std::string ToUtf8(const QString& text);

// A caption as a screen reader names its control: without the mnemonic's ampersand.
QString Spoken(const QString& caption);
