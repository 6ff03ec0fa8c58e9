// SPDX-License-Identifier: MIT
#pragma once

// Whether the user's language is English, read as gettext reads it: the first entry of LANGUAGE,
// else LC_ALL, else LC_MESSAGES, else LANG, the first that is set and not empty. Any other
// language, and none, is the program's own Russian. Each argument may be null.
bool EnglishChosen(const char* language, const char* lcAll, const char* lcMessages,
                   const char* lang);

// The same from the environment.
bool EnglishChosen();
