// SPDX-License-Identifier: MIT
#include "text/RegionalSeparator.h"

#include "text/Utf8.h"

#include <langinfo.h>
#include <locale.h>

char32_t RegionalDecimalSeparator() {
    // A locale object of its own, so the process-wide locale is neither read nor changed.
    const locale_t regional = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (regional == static_cast<locale_t>(nullptr)) {
        return U'.';
    }
    const auto first = DecodeFirstCharacter(nl_langinfo_l(RADIXCHAR, regional));
    freelocale(regional);
    return first ? first->Character : U'.';
}
