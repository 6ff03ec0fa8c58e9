// SPDX-License-Identifier: MIT
#pragma once

// Installs the program's English translation when the user's language is English
// (EnglishChosen); otherwise the texts stay the program's own Russian. Needs the application
// object, which keeps the translation from then on. pid-explorer and pid-trace's pictures call
// it; the main window does not, and keeps its texts whatever the language.
void InstallUserTranslation();
