// SPDX-License-Identifier: MIT
// ExtendedFloat as the x87 long double, with glibc's strtold_l and sinl. Only the sine rounded
// to nearest needs MPFR.
#include "simulation/ExtendedFloat.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <mpfr.h>
#include <string>

namespace {

// A "C" locale of our own: the process-wide locale may use a decimal comma.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

std::optional<ExtendedFloat> ExtendedFloat::ReadDecimal(bool negative, std::string_view digits,
                                                        std::int64_t exponent) {
    // glibc's strtold rounds correctly, subnormals included.
    errno = 0;
    const long double value =
        strtold_l(DecimalText(negative, digits, exponent).c_str(), nullptr, CLocale());
    if (errno == ERANGE && std::isinf(value)) {
        return std::nullopt;
    }
    return ExtendedFloat(X87Tag{}, value);
}

ExtendedFloat NearestSine(ExtendedFloat x) {
    mpfr_t argument;
    mpfr_t sine;
    mpfr_init2(argument, 64);
    mpfr_init2(sine, 64);
    mpfr_set_ld(argument, x.value_, MPFR_RNDN);
    mpfr_sin(sine, argument, MPFR_RNDN);
    const long double value = mpfr_get_ld(sine, MPFR_RNDN);
    mpfr_clears(argument, sine, static_cast<mpfr_ptr>(nullptr));
    // MPFR keeps the constants of the sine per thread; runs also happen on worker threads that
    // end without ever freeing them.
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
    return {ExtendedFloat::X87Tag{}, value};
}

std::optional<ExtendedFloat> FastSine(ExtendedFloat x) {
    // glibc reduces the argument exactly and documents sinl within one unit in the last place
    // on x86-64; the process sine tests measure it against MPFR.
    return ExtendedFloat(ExtendedFloat::X87Tag{}, sinl(x.value_));
}
