// SPDX-License-Identifier: MIT
#pragma once

#include "text/MessageLanguage.h"

// Makes the pictures' texts speak the language: installs the Russian translation into the
// running application, or leaves the English texts of the source. Once per application.
void InstallPictureLanguage(MessageLanguage language);
