// SPDX-License-Identifier: MIT
#include "text/RegionalSeparator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Checks which separators come out for the locale named in LC_ALL. Each table case sets the
// variable through a ScopedLocale, asks for the group separator beside a given decimal character
// and compares the code points as integers, so that a failure prints numbers.
struct SeparatorCase {
    const char* Name;
    const char* Locale;
    char32_t Decimal;
    char32_t Group;
};

// Sets LC_ALL for the life of the object; the separators read the environment at each call.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* locale) {
        // getenv returns a pointer into the environment, which the setenv below may invalidate, so
        // the text is copied first.
        if (const char* old = std::getenv("LC_ALL")) {
            old_ = old;
        }
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedLocale() {
        if (old_) {
            setenv("LC_ALL", old_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    // Empty means that LC_ALL was not set at all, which differs from being set to an empty text;
    // the destructor then removes it.
    std::optional<std::string> old_;
};

class GroupSeparatorTable : public testing::TestWithParam<SeparatorCase> {};

TEST_P(GroupSeparatorTable, ComesFromTheRegionalSettingsAndNeverEqualsTheDecimalOne) {
    const SeparatorCase& c = GetParam();
    const ScopedLocale locale(c.Locale);
    EXPECT_EQ(static_cast<std::uint32_t>(RegionalGroupSeparator(c.Decimal)),
              static_cast<std::uint32_t>(c.Group));
    EXPECT_NE(RegionalGroupSeparator(c.Decimal), c.Decimal);
}

// Needs ru_RU.UTF-8 installed and it_IT.UTF-8 not. Where both separators would be the same, the
// group one gives way: ru_RU beside U+202F gives a comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupSeparatorTable,
    testing::Values(
        SeparatorCase{"RussianBesideItsComma", "ru_RU.UTF-8", U',', U'\u202F'},
        SeparatorCase{"RussianBesideAPoint", "ru_RU.UTF-8", U'.', U'\u202F'},
        SeparatorCase{"RussianBesideItsOwnGroupSeparator", "ru_RU.UTF-8", U'\u202F', U','},
        SeparatorCase{"NoGroupsInCBesideAPoint", "C.UTF-8", U'.', U','},
        SeparatorCase{"NoGroupsInCBesideAComma", "C.UTF-8", U',', U'.'},
        SeparatorCase{"UninstalledLocaleBesideItsFallbackPoint", "it_IT.UTF-8", U'.', U','},
        SeparatorCase{"UninstalledLocaleBesideAComma", "it_IT.UTF-8", U',', U'.'}),
    [](const testing::TestParamInfo<SeparatorCase>& info) { return info.param.Name; });

TEST(RegionalDecimalSeparator, IsAPointWhereTheSettingsCannotBeRead) {
    const ScopedLocale locale("it_IT.UTF-8");
    EXPECT_EQ(static_cast<std::uint32_t>(RegionalDecimalSeparator()), std::uint32_t{U'.'});
}

} // namespace
