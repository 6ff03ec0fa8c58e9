// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <functional>

// The languages the program's texts for a person come in: Russian, the window's, and English.
enum class MessageLanguage { Russian, English };

// The user's language of messages, from the first of LANGUAGE (its first entry), LC_ALL,
// LC_MESSAGES and LANG that is set and not empty: English when that names English ("en",
// "en_GB.UTF-8") or the untranslated C or POSIX locale, Russian otherwise and when none is set.
MessageLanguage UserMessageLanguage(const std::function<const char*(const char*)>& variable =
                                        [](const char* name) {
                                            return static_cast<const char*>(std::getenv(name));
                                        });
