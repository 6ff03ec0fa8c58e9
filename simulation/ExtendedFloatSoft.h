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

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

__extension__ typedef unsigned __int128 SoftUInt128;

struct SoftExtended {
    using X = ExtendedFloat;
    using U128 = SoftUInt128;

    static constexpr std::int32_t kMaxExponent = 16383;
    static constexpr std::int32_t kMinNormalExponent = -16382;
    static constexpr std::int32_t kSpecialExponent = 16384;
    static constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

    // std::bit_cast, which Emscripten 3.1.6's C++ library lacks.
    static std::uint64_t BitsOfDouble(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    static double DoubleOfBits(std::uint64_t bits) {
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Neither infinite nor NaN: the special exponent is the largest.
    static bool BothFinite(X a, X b) {
        return std::max(a.exponent_, b.exponent_) != kSpecialExponent;
    }

    static X Make(bool negative, std::int32_t exponent, std::uint64_t significand) {
        return {negative, exponent, significand};
    }
    static bool IsNaN(X x) { return x.exponent_ == kSpecialExponent && x.significand_ != kTopBit; }
    static X Infinity(bool negative) { return {negative, kSpecialExponent, kTopBit}; }
    // What the FPU gives for an invalid operation (inf - inf, 0 * inf, 0 / 0): the negative
    // "indefinite" NaN.
    static X Indefinite() { return {true, kSpecialExponent, kTopBit | kQuietBit}; }

    // Both neither zero, infinite nor NaN: bit 63 set in both significands (zero has none), and
    // the special exponent in neither.
    static bool BothOrdinary(X a, X b) {
        return static_cast<std::int64_t>(a.significand_ & b.significand_) < 0 &&
               std::max(a.exponent_, b.exponent_) != kSpecialExponent;
    }

    // Rounds (-1)^negative * m * 2^(exponent - 127) to the format, m with bit 127 set; bits lost
    // before (a sticky bit) are ORed into bit 0, well below the rounding position.
    static X Round(bool negative, std::int32_t exponent, U128 m) {
        return RoundHalves(negative, exponent, static_cast<std::uint64_t>(m >> 64),
                           static_cast<std::uint64_t>(m));
    }

    // Round with m as its 64-bit halves, as the operations compute it: GCC keeps a 128-bit sum
    // in memory where it keeps two 64-bit ones in registers.
    [[gnu::always_inline]] static X RoundHalves(bool negative, std::int32_t exponent,
                                                std::uint64_t high, std::uint64_t low) {
        // One test for both edges: below the normal range, and where rounding may overflow.
        if (static_cast<std::uint32_t>(exponent - kMinNormalExponent) >=
            static_cast<std::uint32_t>(kMaxExponent - kMinNormalExponent)) [[unlikely]] {
            return RoundAtEdge(negative, exponent, (static_cast<U128>(high) << 64) | low);
        }
        // Up when the rest is above half, or exactly half and the kept part odd: just then
        // adding 2^63 - 1 and the kept part's last bit to the rest carries into the kept part.
        const std::uint64_t addend = kTopBit - 1 + (high & 1);
        const std::uint64_t rounded = high + static_cast<std::uint64_t>(low > ~addend);
        if (rounded == 0) [[unlikely]] {
            // All ones, rounded up to 2^64; exponent < kMaxExponent here.
            return {negative, exponent + 1, kTopBit};
        }
        return {negative, exponent, rounded};
    }

    [[gnu::always_inline]] static X Add(X a, X b) { return Sum(a, b, false); }
    [[gnu::always_inline]] static X Subtract(X a, X b) { return Sum(a, b, true); }

    // a + b, or a - b when subtract is set. Always inline: a call passes and returns its
    // operands through memory in WebAssembly, which costs as much as the sum itself.
    [[gnu::always_inline]] static X Sum(X a, X b, bool subtract) {
        if (!BothOrdinary(a, b)) [[unlikely]] {
            if (!BothFinite(a, b)) {
                return AddSpecial(a, subtract ? Negate(b) : b);
            }
            // A zero term, which a run's sums meet at every step where a gain is 0: the other
            // term exactly, and for two zeros -0 only for -0 + -0 (rounding to nearest).
            b.negative_ ^= static_cast<std::uint32_t>(subtract);
            if (a.significand_ != 0) {
                return a;
            }
            return b.significand_ != 0 ? b : X{a.negative_ != 0 && b.negative_ != 0, 0, 0};
        }
        b.negative_ ^= static_cast<std::uint32_t>(subtract);
        // The operand of the larger exponent at bits 125 .. 62, the other aligned below it; the
        // 62 bits below a's leave room for rounding, and bit 127 for the sign of a difference
        // (of equal exponents only). Few branches, as the processor could not predict them.
        const bool swap = a.exponent_ < b.exponent_;
        const X larger = swap ? b : a;
        const X smaller = swap ? a : b;
        const auto distance = static_cast<std::uint32_t>(larger.exponent_ - smaller.exponent_);
        if (distance > 62) [[unlikely]] {
            return AddFar(larger, smaller);
        }
        // The larger shifted left by 62 and the smaller by 62 - distance, in 64-bit halves, and
        // their sum or difference with its carry or borrow.
        const std::uint64_t alignedHigh = larger.significand_ >> 2;
        const std::uint64_t alignedLow = larger.significand_ << 62;
        const std::uint64_t otherHigh = (smaller.significand_ >> 2) >> distance;
        const std::uint64_t otherLow = smaller.significand_ << (62 - distance);
        std::uint64_t high;
        std::uint64_t low;
        if (larger.negative_ == smaller.negative_) {
            low = alignedLow + otherLow;
            high = alignedHigh + otherHigh + static_cast<std::uint64_t>(low < alignedLow);
        } else {
            low = alignedLow - otherLow;
            high = alignedHigh - otherHigh - static_cast<std::uint64_t>(alignedLow < otherLow);
        }
        // A difference of equal exponents may fall below zero: then its magnitude, sign flipped
        // (the complement plus one, the one carried into the high half when the low one is 0).
        const std::uint64_t flip = high >> 63;
        const std::uint64_t mask = std::uint64_t{0} - flip;
        low = (low ^ mask) + flip;
        high = (high ^ mask) + static_cast<std::uint64_t>(low < flip);
        const bool negative = (larger.negative_ ^ static_cast<std::uint32_t>(flip)) != 0;
        if (high == 0) [[unlikely]] {
            // 62 or more leading bits cancelled (exponents at most one apart): exact, or zero.
            if (low == 0) {
                return {false, 0, 0};
            }
            const int zeros = std::countl_zero(low);
            return RoundHalves(negative, larger.exponent_ - 62 - zeros, low << zeros, 0);
        }
        // The result is below 2^127: 1 .. 63 leading zeros.
        const int zeros = std::countl_zero(high);
        return RoundHalves(negative, larger.exponent_ + 2 - zeros,
                           (high << zeros) | (low >> (64 - zeros)), low << zeros);
    }

    static int LeadingZeros(U128 value) {
        const auto high = static_cast<std::uint64_t>(value >> 64);
        return high != 0 ? std::countl_zero(high)
                         : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
    }

    static X Negate(X x) {
        // A NaN passes through a subtraction with its sign, as the FPU's does.
        if (!IsNaN(x)) {
            x.negative_ = !x.negative_;
        }
        return x;
    }

    [[gnu::always_inline]] static X Multiply(X a, X b) {
        if (!BothOrdinary(a, b)) [[unlikely]] {
            // Finite, so one of them is zero: a zero of the product's sign.
            return BothFinite(a, b) ? X{a.negative_ != b.negative_, 0, 0} : MultiplySpecial(a, b);
        }
        const U128 product = MultiplyWide(a.significand_, b.significand_);
        const auto high = static_cast<std::uint64_t>(product >> 64);
        const auto low = static_cast<std::uint64_t>(product);
        // The product is 2^126 or more: shifted up by one bit when below 2^127.
        const bool top = (high >> 63) != 0;
        return RoundHalves(a.negative_ != b.negative_, a.exponent_ + b.exponent_ + (top ? 1 : 0),
                           top ? high : (high << 1) | (low >> 63), top ? low : low << 1);
    }

    static X Divide(X a, X b) {
        if (!BothOrdinary(a, b)) [[unlikely]] {
            return DivideSpecial(a, b);
        }
        // A 64-bit quotient with bit 63 set: the dividend shifted by 64 or by 63.
        const bool smaller = a.significand_ < b.significand_;
        const std::uint64_t dividendHigh = smaller ? a.significand_ : a.significand_ >> 1;
        const std::uint64_t dividendLow = smaller ? 0 : a.significand_ << 63;
        const U128 dividend = (static_cast<U128>(dividendHigh) << 64) | dividendLow;
        std::uint64_t quotient;
        std::uint64_t remainder;
        DivideWide(dividend, b.significand_, quotient, remainder);
        // Beyond the quotient only the rest's relation to half a unit matters.
        const std::uint64_t rest = b.significand_ - remainder;
        const std::uint64_t fraction = remainder == 0      ? 0
                                       : remainder < rest  ? 1
                                       : remainder == rest ? kTopBit
                                                           : kTopBit | 1;
        return RoundHalves(a.negative_ != b.negative_,
                           a.exponent_ - b.exponent_ - (smaller ? 1 : 0), quotient, fraction);
    }

    // dividend / divisor, whose quotient fits in 64 bits; divisor has bit 63 set.
    static void DivideWide(U128 dividend, std::uint64_t divisor, std::uint64_t& quotient,
                           std::uint64_t& remainder) {
#if defined(__x86_64__)
        // One instruction; the compiler calls a 128-bit division routine otherwise.
        __asm__("divq %4"
                : "=a"(quotient), "=d"(remainder)
                : "a"(static_cast<std::uint64_t>(dividend)),
                  "d"(static_cast<std::uint64_t>(dividend >> 64)), "rm"(divisor));
#else
        // Elsewhere (aarch64, WebAssembly) two steps of 32-bit digits with the divisor's top
        // half (Knuth's algorithm D as Hacker's Delight writes it for a normalised divisor):
        // each estimated digit is at most two too large, and the loops take it down.
        constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
        const std::uint64_t high = static_cast<std::uint64_t>(dividend >> 64);
        const auto low = static_cast<std::uint64_t>(dividend);
        const std::uint64_t divisorHigh = divisor >> 32;
        const std::uint64_t divisorLow = divisor & 0xFFFFFFFF;
        const std::uint64_t low1 = low >> 32;
        const std::uint64_t low0 = low & 0xFFFFFFFF;
        std::uint64_t q1 = high / divisorHigh;
        std::uint64_t rest = high - q1 * divisorHigh;
        while (q1 >= kBase || q1 * divisorLow > kBase * rest + low1) {
            --q1;
            rest += divisorHigh;
            if (rest >= kBase) {
                break;
            }
        }
        const std::uint64_t middle = high * kBase + low1 - q1 * divisor;
        std::uint64_t q0 = middle / divisorHigh;
        rest = middle - q0 * divisorHigh;
        while (q0 >= kBase || q0 * divisorLow > kBase * rest + low0) {
            --q0;
            rest += divisorHigh;
            if (rest >= kBase) {
                break;
            }
        }
        remainder = middle * kBase + low0 - q0 * divisor;
        quotient = q1 * kBase + q0;
#endif
    }

    // The full product of two 64-bit numbers.
    static constexpr U128 MultiplyWide(std::uint64_t a, std::uint64_t b) {
#if defined(__wasm32__)
        // WebAssembly has no 64 x 64 -> 128 instruction; four 32 x 32 products inline are
        // faster than the 128 x 128 routine the compiler would call.
        const std::uint64_t a0 = a & 0xFFFFFFFF;
        const std::uint64_t a1 = a >> 32;
        const std::uint64_t b0 = b & 0xFFFFFFFF;
        const std::uint64_t b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0;
        const std::uint64_t p01 = a0 * b1;
        const std::uint64_t p10 = a1 * b0;
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
        const std::uint64_t high = a1 * b1 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
        return (static_cast<U128>(high) << 64) | ((middle << 32) | (p00 & 0xFFFFFFFF));
#else
        return static_cast<U128>(a) * b;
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
        const auto bits = BitsOfDouble(value);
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
            return DoubleOfBits((static_cast<std::uint64_t>(x.negative_) << 63) | magnitude);
        }
        return ToDoubleSpecial(x);
    }

    // Round below the normal range (RoundTiny) and at the largest exponent.
    static X RoundAtEdge(bool negative, std::int32_t exponent, U128 m);
    static X RoundTiny(bool negative, std::int32_t exponent, U128 m);
    // Add where the exponents lie more than 62 apart: the smaller becomes a sticky bit.
    static X AddFar(X larger, X smaller);
    // Sum and product where an operand is infinite or NaN.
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
[[gnu::always_inline]] inline ExtendedFloat operator+(ExtendedFloat a, ExtendedFloat b) {
    return SoftExtended::Add(a, b);
}
[[gnu::always_inline]] inline ExtendedFloat operator-(ExtendedFloat a, ExtendedFloat b) {
    return SoftExtended::Subtract(a, b);
}
[[gnu::always_inline]] inline ExtendedFloat operator*(ExtendedFloat a, ExtendedFloat b) {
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
