// SPDX-License-Identifier: MIT
#include "text/MessageLanguage.h"

#include <string_view>

// Takes the first variable whose looked-up value is neither null nor empty and judges the language
// by it alone, so a later variable never overrides an earlier one.
MessageLanguage UserMessageLanguage(const std::function<const char*(const char*)>& variable) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = variable(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string_view language(value);
        // LANGUAGE is a list of preferences separated by colons.
        language = language.substr(0, language.find(':'));
        // Territory, charset and modifier are cut off before the comparison, so "C.UTF-8" becomes
        // "C" and counts as English.
        const std::string_view code = language.substr(0, language.find_first_of("_.@"));
        const bool english = code == "en" || code == "C" || code == "POSIX";
        return english ? MessageLanguage::English : MessageLanguage::Russian;
    }
    return MessageLanguage::Russian;
}
