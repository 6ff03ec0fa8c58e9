// SPDX-License-Identifier: MIT
#include "text/UserLanguage.h"

#include <cstdlib>
#include <string_view>

// The first setting that is neither null nor empty decides the answer alone; the overload without
// arguments passes in the environment's values in that same order.
bool EnglishChosen(const char* language, const char* lcAll, const char* lcMessages,
                   const char* lang) {
    for (const char* setting : {language, lcAll, lcMessages, lang}) {
        if (setting == nullptr || *setting == '\0') {
            continue;
        }
        const std::string_view first =
            std::string_view(setting).substr(0, std::string_view(setting).find(':'));
        // Matching the mark after the code keeps longer codes out: "en_GB" passes, "eng" does not.
        return first == "en" || first.starts_with("en_") || first.starts_with("en.") ||
               first.starts_with("en@");
    }
    return false;
}

bool EnglishChosen() {
    return EnglishChosen(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                         std::getenv("LANG"));
}
