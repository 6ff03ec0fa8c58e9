// SPDX-License-Identifier: MIT
#pragma once

// Installs the program's English translation when the user's language is English
// (EnglishChosen); otherwise the texts stay the program's own Russian. Needs the application
// object, which keeps the translation from then on. pid-explorer and pid-trace's pictures call
// it; the main window does not, and keeps its texts whatever the language.
void InstallUserTranslation();

// Installs Qt's own translation of its dialogs (the file dialog's buttons and columns) into the
// program's language: Russian, or none when the user reads English. Where the system has no
// such translation (Debian's qt6-translations-l10n), the dialogs stay English.
void InstallToolkitTranslation();
