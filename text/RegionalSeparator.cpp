// SPDX-License-Identifier: MIT
#include "text/RegionalSeparator.h"

#include "text/Utf8.h"

#include <langinfo.h>
#include <locale.h>

#include <optional>

namespace {

// The first character of a numeric item of the regional settings; nothing when they cannot be
// read or the item is empty. A locale object of its own, so the process-wide locale is neither
// read nor changed.
std::optional<char32_t> RegionalNumericCharacter(nl_item item) {
    const locale_t regional = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (regional == static_cast<locale_t>(nullptr)) {
        return std::nullopt;
    }
    const auto first = DecodeFirstCharacter(nl_langinfo_l(item, regional));
    freelocale(regional);
    if (!first) {
        return std::nullopt;
    }
    return first->Character;
}

} // namespace

char32_t RegionalDecimalSeparator() {
    return RegionalNumericCharacter(RADIXCHAR).value_or(U'.');
}

char32_t RegionalGroupSeparator(char32_t decimalSeparator) {
    const std::optional<char32_t> regional = RegionalNumericCharacter(THOUSEP);
    if (regional && *regional != decimalSeparator) {
        return *regional;
    }
    return decimalSeparator == U',' ? U'.' : U',';
}
