// SPDX-License-Identifier: MIT
#include "text/MessageLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

// Checks how UserMessageLanguage chooses between Russian and English. Each row holds a set of
// variables and the expected language, and the test passes a lookup over that map instead of the
// process environment, so the machine's own locale cannot change a result. Together the rows fix
// the precedence LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
struct Environment {
    std::string Name;
    std::map<std::string, std::string> Variables;
    MessageLanguage Language;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row is printed by its
// name.
void PrintTo(const Environment& c, std::ostream* out) {
    *out << c.Name;
}

class UserLanguage : public testing::TestWithParam<Environment> {};

TEST_P(UserLanguage, FollowsTheFirstVariableSet) {
    const Environment& c = GetParam();
    // A missing variable gives a null pointer, while one set to an empty text gives a pointer to
    // that text; EmptyValuesAreSkipped needs the second case. The pointer refers into the row's
    // own map, so it stays valid during the call.
    const auto variable = [&](const char* name) -> const char* {
        const auto found = c.Variables.find(name);
        return found == c.Variables.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(UserMessageLanguage(variable), c.Language);
}

constexpr MessageLanguage kRu = MessageLanguage::Russian;
constexpr MessageLanguage kEn = MessageLanguage::English;

INSTANTIATE_TEST_SUITE_P(
    Table, UserLanguage,
    testing::Values(
        Environment{"NothingSetIsTheWindowsRussian", {}, kRu},
        Environment{"EnglishLang", {{"LANG", "en_US.UTF-8"}}, kEn},
        Environment{"RussianLang", {{"LANG", "ru_RU.UTF-8"}}, kRu},
        Environment{"GermanIsNotEnglish", {{"LANG", "de_DE.UTF-8"}}, kRu},
        Environment{"CLocaleIsTheUntranslatedEnglish", {{"LANG", "C.UTF-8"}}, kEn},
        Environment{"PosixLocale", {{"LC_ALL", "POSIX"}}, kEn},
        Environment{
            "MessagesBeforeLang", {{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, kEn},
        Environment{
            "AllBeforeMessages", {{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, kRu},
        Environment{"LanguageListFirstEntryCounts",
                    {{"LANGUAGE", "en:ru"}, {"LC_ALL", "ru_RU.UTF-8"}},
                    kEn},
        Environment{"LanguageListRussianFirst", {{"LANGUAGE", "ru:en"}, {"LANG", "en_US"}}, kRu},
        Environment{
            "EmptyValuesAreSkipped", {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "en@euro"}}, kEn},
        Environment{"EnglishMustBeTheWholeCode", {{"LANG", "eng"}}, kRu}),
    [](const testing::TestParamInfo<Environment>& info) { return info.param.Name; });

} // namespace
