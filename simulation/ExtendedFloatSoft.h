// SPDX-License-Identifier: MIT
// ExtendedFloat on integers: the x87 format's values (a 64-bit significand, exponents -16382 ..
// 16383, subnormals down to 2^-16445, infinities, NaNs) and its rounding to nearest, ties to
// even, with the x87 FPU's results bit for bit. Included by ExtendedFloat.h only; the common
// cases are inline, so that a formula compiles to straight integer code, and the rare ones
// (zeros, infinities, NaNs, results below the normal range) are out of line.
//
// A number is (-1)^negative_ * significand_ * 2^(exponent_ - 63) with bit 63 of significand_
// set, a subnormal included (its significand is shifted up and its exponent below -16382, as
// Bits() gives it); zero has significand_ 0 and exponent_ 0, infinity exponent_ 16384 and
// significand_ 2^63, a NaN exponent_ 16384 and the quiet bit 62 set.
#pragma once

#include <bit>
#include <cstdint>

__extension__ typedef unsigned __int128 SoftUInt128;

struct SoftExtended {
    using X = ExtendedFloat;
    using U128 = SoftUInt128;

    static constexpr std::int32_t kMaxExponent = 16383;
    static constexpr std::int32_t kMinNormalExponent = -16382;
    static constexpr std::int32_t kSpecialExponent = 16384;
    static constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

    static X Make(bool negative, std::int32_t exponent, std::uint64_t significand) {
        return {negative, exponent, significand};
    }
    static bool IsOrdinary(X x) { return x.significand_ != 0 && x.exponent_ != kSpecialExponent; }
    static bool IsNaN(X x) { return x.exponent_ == kSpecialExponent && x.significand_ != kTopBit; }
    static X Infinity(bool negative) { return {negative, kSpecialExponent, kTopBit}; }
    // What the FPU gives for an invalid operation (inf - inf, 0 * inf, 0 / 0): the negative
    // "indefinite" NaN.
    static X Indefinite() { return {true, kSpecialExponent, kTopBit | kQuietBit}; }

    // Rounds (-1)^negative * m * 2^(exponent - 127) to the format, m with bit 127 set; bits lost
    // before (a sticky bit) are ORed into bit 0, well below the rounding position.
    static X Round(bool negative, std::int32_t exponent, U128 m) {
        if (exponent < kMinNormalExponent) [[unlikely]] {
            return RoundTiny(negative, exponent, m);
        }
        std::uint64_t high = static_cast<std::uint64_t>(m >> 64);
        const auto low = static_cast<std::uint64_t>(m);
        // Up when the rest is above half, or exactly half and the kept part odd.
        const std::uint64_t up =
            (low >> 63) & static_cast<std::uint64_t>(((low << 1) | (high & 1)) != 0);
        high += up;
        if (high == 0) [[unlikely]] {
            high = kTopBit;
            ++exponent;
        }
        if (exponent > kMaxExponent) [[unlikely]] {
            return Infinity(negative);
        }
        return {negative, exponent, high};
    }

    static X Add(X a, X b) {
        if (!IsOrdinary(a) || !IsOrdinary(b)) [[unlikely]] {
            return AddSpecial(a, b);
        }
        if (a.exponent_ < b.exponent_ ||
            (a.exponent_ == b.exponent_ && a.significand_ < b.significand_)) {
            const X larger = b;
            b = a;
            a = larger;
        }
        // a at bits 126 .. 63, b aligned below it; bits shifted out of b become a sticky bit 0.
        const auto distance = static_cast<std::uint32_t>(a.exponent_ - b.exponent_);
        const U128 aligned = static_cast<U128>(a.significand_) << 63;
        U128 other;
        if (distance <= 63) [[likely]] {
            other = (static_cast<U128>(b.significand_) << 63) >> distance;
        } else if (distance < 127) {
            const std::uint32_t shift = distance - 63;
            other = (b.significand_ >> shift) |
                    static_cast<std::uint64_t>((b.significand_ << (64 - shift)) != 0);
        } else {
            other = 1;
        }
        if (a.negative_ == b.negative_) {
            const U128 sum = aligned + other;
            const bool carry = (sum >> 127) != 0;
            return Round(a.negative_, a.exponent_ + (carry ? 1 : 0), carry ? sum : sum << 1);
        }
        const U128 difference = aligned - other;
        if (difference == 0) {
            return {false, 0, 0};
        }
        const auto high = static_cast<std::uint64_t>(difference >> 64);
        const int zeros = high != 0 ? std::countl_zero(high)
                                    : 64 + std::countl_zero(static_cast<std::uint64_t>(difference));
        return Round(a.negative_, a.exponent_ + 1 - zeros, difference << zeros);
    }

    static X Negate(X x) {
        // A NaN passes through a subtraction with its sign, as the FPU's does.
        if (!IsNaN(x)) {
            x.negative_ = !x.negative_;
        }
        return x;
    }

    static X Multiply(X a, X b) {
        if (!IsOrdinary(a) || !IsOrdinary(b)) [[unlikely]] {
            return MultiplySpecial(a, b);
        }
        const U128 product = static_cast<U128>(a.significand_) * b.significand_;
        const bool top = (product >> 127) != 0;
        return Round(a.negative_ != b.negative_, a.exponent_ + b.exponent_ + (top ? 1 : 0),
                     top ? product : product << 1);
    }

    static X Divide(X a, X b) {
        if (!IsOrdinary(a) || !IsOrdinary(b)) [[unlikely]] {
            return DivideSpecial(a, b);
        }
        // A 64-bit quotient with bit 63 set: the dividend shifted by 64 or by 63.
        const bool smaller = a.significand_ < b.significand_;
        const U128 dividend = static_cast<U128>(a.significand_) << (smaller ? 64 : 63);
        std::uint64_t quotient;
        std::uint64_t remainder;
        DivideWide(dividend, b.significand_, quotient, remainder);
        // Beyond the quotient only the rest's relation to half a unit matters.
        const std::uint64_t rest = b.significand_ - remainder;
        const std::uint64_t fraction = remainder == 0      ? 0
                                       : remainder < rest  ? 1
                                       : remainder == rest ? kTopBit
                                                           : kTopBit | 1;
        return Round(a.negative_ != b.negative_, a.exponent_ - b.exponent_ - (smaller ? 1 : 0),
                     (static_cast<U128>(quotient) << 64) | fraction);
    }

    // dividend / divisor, whose quotient fits in 64 bits.
    static void DivideWide(U128 dividend, std::uint64_t divisor, std::uint64_t& quotient,
                           std::uint64_t& remainder) {
#if defined(__x86_64__)
        // One instruction; the compiler calls a 128-bit division routine otherwise.
        __asm__("divq %4"
                : "=a"(quotient), "=d"(remainder)
                : "a"(static_cast<std::uint64_t>(dividend)),
                  "d"(static_cast<std::uint64_t>(dividend >> 64)), "rm"(divisor));
#else
        quotient = static_cast<std::uint64_t>(dividend / divisor);
        remainder = static_cast<std::uint64_t>(dividend % divisor);
#endif
    }

    static bool Less(X a, X b) {
        if (IsNaN(a) || IsNaN(b) || (a.significand_ == 0 && b.significand_ == 0)) [[unlikely]] {
            return false;
        }
        if (a.negative_ != b.negative_) {
            return a.negative_;
        }
        return a.negative_ ? MagnitudeKey(b) < MagnitudeKey(a) : MagnitudeKey(a) < MagnitudeKey(b);
    }

    // Orders magnitudes: zero first, then by exponent and significand (infinity last).
    static U128 MagnitudeKey(X x) {
        const auto exponent = static_cast<std::uint64_t>(x.exponent_ + 32768);
        return x.significand_ == 0 ? 0 : (static_cast<U128>(exponent) << 64) | x.significand_;
    }

    static X FromDouble(double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        const auto field = static_cast<std::uint32_t>(bits >> 52) & 0x7FF;
        if (field - 1 < 0x7FE) [[likely]] {
            return {(bits >> 63) != 0, static_cast<std::int32_t>(field) - 1023,
                    kTopBit | (bits << 11)};
        }
        return FromDoubleSpecial(bits);
    }

    static X FromInteger(std::int32_t value) {
        if (value == 0) {
            return {false, 0, 0};
        }
        const std::uint64_t magnitude = value < 0
                                            ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
        const int zeros = std::countl_zero(magnitude);
        return {value < 0, 63 - zeros, magnitude << zeros};
    }

    static double ToDouble(X x) {
        if (x.exponent_ >= -1022 && x.exponent_ <= 1023 && x.significand_ != 0) [[likely]] {
            std::uint64_t kept = x.significand_ >> 11;
            const std::uint64_t dropped = x.significand_ & 0x7FF;
            kept += static_cast<std::uint64_t>(dropped > 0x400 ||
                                               (dropped == 0x400 && (kept & 1) != 0));
            // kept is 2^52 .. 2^53; at 2^53 the carry moves into the exponent field by itself.
            const std::uint64_t magnitude =
                (static_cast<std::uint64_t>(x.exponent_ + 1022) << 52) + kept;
            if (magnitude >= std::uint64_t{0x7FF} << 52) [[unlikely]] {
                return ToDoubleSpecial(x);
            }
            return std::bit_cast<double>((static_cast<std::uint64_t>(x.negative_) << 63) |
                                         magnitude);
        }
        return ToDoubleSpecial(x);
    }

    static X RoundTiny(bool negative, std::int32_t exponent, U128 m);
    static X AddSpecial(X a, X b);
    static X MultiplySpecial(X a, X b);
    static X DivideSpecial(X a, X b);
    static X FromDoubleSpecial(std::uint64_t bits);
    static double ToDoubleSpecial(X x);
    static X PropagateNaN(X a, X b);
};

inline ExtendedFloat::ExtendedFloat(double value)
    : ExtendedFloat(SoftExtended::FromDouble(value)) {}
inline ExtendedFloat::ExtendedFloat(std::int32_t value)
    : ExtendedFloat(SoftExtended::FromInteger(value)) {}
inline ExtendedFloat operator+(ExtendedFloat a, ExtendedFloat b) {
    return SoftExtended::Add(a, b);
}
inline ExtendedFloat operator-(ExtendedFloat a, ExtendedFloat b) {
    return SoftExtended::Add(a, SoftExtended::Negate(b));
}
inline ExtendedFloat operator*(ExtendedFloat a, ExtendedFloat b) {
    return SoftExtended::Multiply(a, b);
}
inline ExtendedFloat operator/(ExtendedFloat a, ExtendedFloat b) {
    return SoftExtended::Divide(a, b);
}
inline bool operator<(ExtendedFloat a, ExtendedFloat b) {
    return SoftExtended::Less(a, b);
}
inline ExtendedFloat Abs(ExtendedFloat x) {
    x.negative_ = false;
    return x;
}
inline double ExtendedFloat::RoundToDouble() const {
    return SoftExtended::ToDouble(*this);
}
inline ExtendedBits ExtendedFloat::Bits() const {
    ExtendedBits bits;
    bits.Negative = negative_;
    bits.Exponent = exponent_;
    bits.Significand = significand_;
    return bits;
}
