// SPDX-License-Identifier: MIT
// ExtendedFloat as an MPFR number of precision 64, rounded to nearest. Numbers live in the
// ExtendedFloat itself (MPFR's custom interface), so no operation allocates.
#include "simulation/ExtendedFloat.h"

#include <mpfr.h>
#include <string>

static_assert(GMP_NUMB_BITS == 64, "one limb must hold the 64-bit significand");

namespace {

constexpr mpfr_prec_t kPrecision = 64;

// The x87 range in MPFR's terms (value = 0.1b... * 2^e): the largest finite number is just
// below 2^16384, the smallest subnormal is 2^-16445.
constexpr mpfr_exp_t kX87Emax = 16384;
constexpr mpfr_exp_t kX87SubnormalEmin = -16444;

// Narrows MPFR's exponent range to the x87 one for as long as it lives.
class X87ExponentRange {
public:
    X87ExponentRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(kX87SubnormalEmin);
        mpfr_set_emax(kX87Emax);
    }
    ~X87ExponentRange() {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    X87ExponentRange(const X87ExponentRange&) = delete;
    X87ExponentRange& operator=(const X87ExponentRange&) = delete;

private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
};

} // namespace

// An ExtendedFloat read as an MPFR operand.
class MpfrView {
public:
    explicit MpfrView(const ExtendedFloat& x) : limb_(x.significand_) {
        mpfr_custom_init_set(value_, x.kind_, static_cast<mpfr_exp_t>(x.exponent_), kPrecision,
                             &limb_);
    }
    MpfrView(const MpfrView&) = delete;
    MpfrView& operator=(const MpfrView&) = delete;
    mpfr_srcptr get() const { return value_; }

private:
    mp_limb_t limb_;
    mpfr_t value_;
};

// An MPFR result that becomes an ExtendedFloat.
class MpfrResult {
public:
    MpfrResult() { mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, kPrecision, &limb_); }
    MpfrResult(const MpfrResult&) = delete;
    MpfrResult& operator=(const MpfrResult&) = delete;
    mpfr_ptr get() { return value_; }

    ExtendedFloat Value() const {
        const int kind = mpfr_custom_get_kind(value_);
        const bool regular = kind == MPFR_REGULAR_KIND || kind == -MPFR_REGULAR_KIND;
        return {kind, regular ? mpfr_custom_get_exp(value_) : 0, regular ? limb_ : 0};
    }

private:
    mp_limb_t limb_ = 0;
    mpfr_t value_;
};

namespace {

template <typename Operation>
ExtendedFloat Apply(ExtendedFloat a, ExtendedFloat b, Operation operation) {
    const MpfrView x(a);
    const MpfrView y(b);
    MpfrResult result;
    operation(result.get(), x.get(), y.get(), MPFR_RNDN);
    return result.Value();
}

} // namespace

ExtendedFloat::ExtendedFloat(double value) {
    MpfrResult result;
    mpfr_set_d(result.get(), value, MPFR_RNDN);
    *this = result.Value();
}

ExtendedFloat::ExtendedFloat(std::int32_t value) {
    MpfrResult result;
    mpfr_set_si(result.get(), value, MPFR_RNDN);
    *this = result.Value();
}

ExtendedFloat operator+(ExtendedFloat a, ExtendedFloat b) {
    return Apply(a, b, mpfr_add);
}

ExtendedFloat operator-(ExtendedFloat a, ExtendedFloat b) {
    return Apply(a, b, mpfr_sub);
}

ExtendedFloat operator*(ExtendedFloat a, ExtendedFloat b) {
    return Apply(a, b, mpfr_mul);
}

ExtendedFloat operator/(ExtendedFloat a, ExtendedFloat b) {
    return Apply(a, b, mpfr_div);
}

bool operator<(ExtendedFloat a, ExtendedFloat b) {
    const MpfrView x(a);
    const MpfrView y(b);
    return mpfr_less_p(x.get(), y.get()) != 0;
}

ExtendedFloat Abs(ExtendedFloat x) {
    const MpfrView view(x);
    MpfrResult result;
    mpfr_abs(result.get(), view.get(), MPFR_RNDN);
    return result.Value();
}

double ExtendedFloat::RoundToDouble() const {
    // Rounds once, to a subnormal double where the value is that small.
    return mpfr_get_d(MpfrView(*this).get(), MPFR_RNDN);
}

ExtendedBits ExtendedFloat::Bits() const {
    ExtendedBits bits;
    bits.Negative = kind_ < 0;
    if (kind_ == MPFR_REGULAR_KIND || kind_ == -MPFR_REGULAR_KIND) {
        bits.Exponent = static_cast<std::int32_t>(exponent_ - 1);
        bits.Significand = significand_;
    }
    return bits;
}

std::optional<ExtendedFloat> ExtendedFloat::ReadDecimal(bool negative, std::string_view digits,
                                                        std::int64_t exponent) {
    // MPFR reads the text correctly rounded; it has no decimal point, so the C library's locale
    // does not enter.
    const std::string text = DecimalText(negative, digits, exponent);
    const X87ExponentRange range;
    MpfrResult result;
    const int inexact = mpfr_strtofr(result.get(), text.c_str(), nullptr, 10, MPFR_RNDN);
    mpfr_subnormalize(result.get(), inexact, MPFR_RNDN);
    if (mpfr_inf_p(result.get())) {
        return std::nullopt;
    }
    return result.Value();
}

ExtendedFloat NearestSine(ExtendedFloat x) {
    const MpfrView argument(x);
    MpfrResult sine;
    mpfr_sin(sine.get(), argument.get(), MPFR_RNDN);
    // MPFR keeps the constants of the sine per thread; runs also happen on worker threads that
    // end without ever freeing them.
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
    return sine.Value();
}

std::optional<ExtendedFloat> FastSine(ExtendedFloat) {
    return std::nullopt;
}
