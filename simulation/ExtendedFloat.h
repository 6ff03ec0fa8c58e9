// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#if !defined(PID_EXTENDED_X87) || !defined(PID_EXTENDED_SOFT) || !defined(PID_EXTENDED_MPFR) ||    \
    PID_EXTENDED_X87 + PID_EXTENDED_SOFT + PID_EXTENDED_MPFR != 1
#error "simulation/CMakeLists.txt sets exactly one of PID_EXTENDED_X87, _SOFT, _MPFR to 1"
#endif

// Extended precision as the regulator's formulas need it: a 64-bit significand, every operation
// rounded to nearest (ties to even), with the exponent range of the x87 format. Each formula is
// evaluated in it and rounded to double once, when its result is stored (StoreDouble).
//
// Three implementations give the same bits; the build chooses one with the cache variable
// PID_EXTENDED. x87: where long double is the x87 format and the C library glibc (x86-64 Linux
// with GCC or Clang) it is used directly, the default there. soft: the same format on 64- and
// 128-bit integers (ExtendedFloatSoft.h), the default everywhere else, WebAssembly included.
// mpfr: MPFR at precision 64, the slow oracle the other two are checked against. Never compute a
// stored formula with a bare long double: on aarch64 it has 113 bits, with MSVC 53.

// The exact value of an ExtendedFloat, written the same way by both implementations:
// (-1)^Negative * Significand * 2^(Exponent - 63), with bit 63 of Significand set. Zero has
// Significand 0 and Exponent 0.
struct ExtendedBits {
    bool Negative = false;
    std::int32_t Exponent = 0;
    std::uint64_t Significand = 0;

    friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

class ExtendedFloat {
public:
    // Both are exact.
    explicit ExtendedFloat(double value);
    explicit ExtendedFloat(std::int32_t value);

    friend ExtendedFloat operator+(ExtendedFloat a, ExtendedFloat b);
    friend ExtendedFloat operator-(ExtendedFloat a, ExtendedFloat b);
    friend ExtendedFloat operator*(ExtendedFloat a, ExtendedFloat b);
    friend ExtendedFloat operator/(ExtendedFloat a, ExtendedFloat b);
    friend bool operator<(ExtendedFloat a, ExtendedFloat b);
    friend ExtendedFloat Abs(ExtendedFloat x);
    friend ExtendedFloat NearestSine(ExtendedFloat x);
    friend std::optional<ExtendedFloat> FastSine(ExtendedFloat x);

    // Rounded to nearest; infinite when beyond the double range.
    double RoundToDouble() const;

    ExtendedBits Bits() const;

    // digits * 10^exponent (negated for negative), rounded to nearest. Values beyond the
    // extended range give nothing; values below it become subnormal or 0, as in the x87 format.
    // digits holds only '0' .. '9' and may be empty (0).
    static std::optional<ExtendedFloat> FromDecimal(bool negative, std::string_view digits,
                                                    std::int64_t exponent);

private:
    // FromDecimal where the exact one-operation reading does not apply: by the implementation's
    // correctly rounding text reader.
    static std::optional<ExtendedFloat> ReadDecimal(bool negative, std::string_view digits,
                                                    std::int64_t exponent);
    // "[-]digits e exponent", the form both implementations read.
    static std::string DecimalText(bool negative, std::string_view digits, std::int64_t exponent);

#if PID_EXTENDED_SOFT
    friend struct SoftExtended;
    // Exactly as Bits() gives it; infinities and NaNs have Exponent 16384, as in the x87 format.
    ExtendedFloat(bool negative, std::int32_t exponent, std::uint64_t significand)
        : significand_(significand), exponent_(exponent), negative_(negative) {}
    std::uint64_t significand_;
    std::int32_t exponent_;
    // 0 or 1; a full word, so that the number passes in two registers without masking.
    std::uint32_t negative_;
#elif PID_EXTENDED_MPFR
    friend class MpfrView;
    friend class MpfrResult;
    // The fields of an MPFR number of precision 64 whose significand is one 64-bit limb.
    ExtendedFloat(int kind, std::int64_t exponent, std::uint64_t significand)
        : kind_(kind), exponent_(exponent), significand_(significand) {}
    int kind_;
    std::int64_t exponent_;
    std::uint64_t significand_;
#else
    struct X87Tag {};
    ExtendedFloat(X87Tag, long double value) : value_(value) {}
    long double value_;
#endif
};

// sin(x) rounded to nearest, correct by construction (MPFR, or the soft implementation's own
// sine to growing precision); some ten times slower than FastSine.
ExtendedFloat NearestSine(ExtendedFloat x);

// (-1)^negative significand 2^(exponent - 64) for a significand of 64 bits (top bit set) rounded
// to the format: exact but for the last scaling, which rounds a value below the normal range
// once more, to a subnormal or a signed 0.
ExtendedFloat ScaledSignificand(bool negative, std::uint64_t significand, std::int64_t exponent);

// A fast sine within one unit in the last place of the true sine (glibc's x87 sinl); nothing
// where no such sine is at hand (the MPFR implementation).
std::optional<ExtendedFloat> FastSine(ExtendedFloat x);

// Raises EOverflow; out of line, so that StoreDouble stays a few instructions.
[[noreturn]] void ThrowOverflow();

// Rounds to double; raises EOverflow when the rounded result is infinite.
inline double StoreDouble(ExtendedFloat value) {
    const double stored = value.RoundToDouble();
    if (std::isinf(stored)) [[unlikely]] {
        ThrowOverflow();
    }
    return stored;
}

#if PID_EXTENDED_X87
// The x87 arithmetic is the machine's own; inline, so a formula compiles to x87 instructions.
inline ExtendedFloat::ExtendedFloat(double value) : value_(value) {}
inline ExtendedFloat::ExtendedFloat(std::int32_t value) : value_(value) {}
inline ExtendedFloat operator+(ExtendedFloat a, ExtendedFloat b) {
    return {ExtendedFloat::X87Tag{}, a.value_ + b.value_};
}
inline ExtendedFloat operator-(ExtendedFloat a, ExtendedFloat b) {
    return {ExtendedFloat::X87Tag{}, a.value_ - b.value_};
}
inline ExtendedFloat operator*(ExtendedFloat a, ExtendedFloat b) {
    return {ExtendedFloat::X87Tag{}, a.value_ * b.value_};
}
inline ExtendedFloat operator/(ExtendedFloat a, ExtendedFloat b) {
    return {ExtendedFloat::X87Tag{}, a.value_ / b.value_};
}
inline bool operator<(ExtendedFloat a, ExtendedFloat b) {
    return a.value_ < b.value_;
}
inline ExtendedFloat Abs(ExtendedFloat x) {
    // One instruction, and +0 for -0 as MPFR's.
    return {ExtendedFloat::X87Tag{}, std::fabs(x.value_)};
}
inline double ExtendedFloat::RoundToDouble() const {
    return static_cast<double>(value_);
}
inline ExtendedBits ExtendedFloat::Bits() const {
    // The x87 format: a 64-bit significand with an explicit integer bit, then the sign and a
    // 15-bit biased exponent; subnormals have exponent field 0.
    constexpr int kExponentBias = 16383;
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, &value_, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&value_) + sizeof significand,
                sizeof signAndExponent);
    ExtendedBits bits;
    bits.Negative = (signAndExponent & 0x8000) != 0;
    if (significand == 0) {
        return bits;
    }
    const int shift = std::countl_zero(significand);
    const int field = signAndExponent & 0x7FFF;
    bits.Significand = significand << shift;
    bits.Exponent = (field == 0 ? 1 : field) - kExponentBias - shift;
    return bits;
}
#endif
#if PID_EXTENDED_SOFT
#include "simulation/ExtendedFloatSoft.h"
#endif
