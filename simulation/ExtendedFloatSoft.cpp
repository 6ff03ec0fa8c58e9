// SPDX-License-Identifier: MIT
// The rare cases of the soft extended format, and what needs exact arithmetic on numbers of any
// size: reading decimal texts and the sine rounded to nearest.
#include "simulation/ExtendedFloat.h"
#include "simulation/WideUnsigned.h"

#include <algorithm>
#include <cstddef>

using X = ExtendedFloat;
using U128 = SoftUInt128;

X SoftExtended::RoundAtEdge(bool negative, std::int32_t exponent, U128 m) {
    if (exponent < kMinNormalExponent) {
        return RoundTiny(negative, exponent, m);
    }
    std::uint64_t high = static_cast<std::uint64_t>(m >> 64);
    const auto low = static_cast<std::uint64_t>(m);
    // Up when the rest is above half, or exactly half and the kept part odd.
    high += (low >> 63) & static_cast<std::uint64_t>(((low << 1) | (high & 1)) != 0);
    if (high == 0) {
        high = kTopBit;
        ++exponent;
    }
    if (exponent > kMaxExponent) {
        return Infinity(negative);
    }
    return {negative, exponent, high};
}

X SoftExtended::RoundTiny(bool negative, std::int32_t exponent, U128 m) {
    // Multiples of the smallest subnormal 2^-16445 = 2^(kMinNormalExponent - 63): m is shifted
    // by at least 65 bits, so bit 0 (the sticky bit) never decides a tie.
    const std::int64_t dropped = std::int64_t{kMinNormalExponent} - exponent + 64;
    std::uint64_t kept = 0;
    if (dropped < 128) {
        const U128 half = U128{1} << (dropped - 1);
        const U128 rest = m & ((half << 1) - 1);
        kept = static_cast<std::uint64_t>(m >> dropped);
        kept += static_cast<std::uint64_t>(rest > half || (rest == half && (kept & 1) != 0));
    } else if (dropped == 128) {
        kept = static_cast<std::uint64_t>(m > (U128{1} << 127));
    }
    if (kept == 0) {
        return {negative, 0, 0};
    }
    const int zeros = std::countl_zero(kept);
    return {negative, kMinNormalExponent - zeros, kept << zeros};
}

X SoftExtended::AddFar(X larger, X smaller) {
    // a at bits 126 .. 63; b shifted right by at least 64 - 63 = 1 below that, or only a sticky
    // bit from 127 on. Its sign decides whether the sum or the difference; the difference
    // cannot lose more than one leading bit.
    const auto distance = static_cast<std::uint32_t>(larger.exponent_ - smaller.exponent_);
    const U128 aligned = static_cast<U128>(larger.significand_) << 63;
    U128 other = 1;
    if (distance == 63) {
        other = smaller.significand_;
    } else if (distance < 127) {
        const std::uint32_t shift = distance - 63;
        other = (smaller.significand_ >> shift) |
                static_cast<std::uint64_t>((smaller.significand_ << (64 - shift)) != 0);
    }
    const U128 result = larger.negative_ == smaller.negative_ ? aligned + other : aligned - other;
    const int zeros = LeadingZeros(result);
    return Round(larger.negative_, larger.exponent_ + 1 - zeros, result << zeros);
}

X SoftExtended::PropagateNaN(X a, X b) {
    // The FPU's rule: the NaN operand, quieted; of two, the larger significand, and the
    // positive one of two alike.
    const bool aNaN = IsNaN(a);
    const bool bNaN = IsNaN(b);
    a.significand_ |= kQuietBit;
    b.significand_ |= kQuietBit;
    if (aNaN && bNaN) {
        if (a.significand_ == b.significand_) {
            return {a.negative_ && b.negative_, kSpecialExponent, a.significand_};
        }
        return a.significand_ > b.significand_ ? a : b;
    }
    return aNaN ? a : b;
}

X SoftExtended::AddSpecial(X a, X b) {
    if (IsNaN(a) || IsNaN(b)) {
        return PropagateNaN(a, b);
    }
    // One of them infinite, the other infinite or finite.
    const bool aInfinite = a.exponent_ == kSpecialExponent;
    const bool bInfinite = b.exponent_ == kSpecialExponent;
    if (aInfinite && bInfinite && a.negative_ != b.negative_) {
        return Indefinite();
    }
    return aInfinite ? a : b;
}

X SoftExtended::MultiplySpecial(X a, X b) {
    if (IsNaN(a) || IsNaN(b)) {
        return PropagateNaN(a, b);
    }
    // One of them infinite: 0 * inf is invalid.
    const bool zero = a.significand_ == 0 || b.significand_ == 0;
    return zero ? Indefinite() : Infinity(a.negative_ != b.negative_);
}

X SoftExtended::DivideSpecial(X a, X b) {
    if (IsNaN(a) || IsNaN(b)) {
        return PropagateNaN(a, b);
    }
    const bool negative = a.negative_ != b.negative_;
    const bool aInfinite = a.exponent_ == kSpecialExponent;
    const bool bInfinite = b.exponent_ == kSpecialExponent;
    if ((aInfinite && bInfinite) || (a.significand_ == 0 && b.significand_ == 0)) {
        return Indefinite();
    }
    if (aInfinite || b.significand_ == 0) {
        return Infinity(negative);
    }
    return {negative, 0, 0};
}

X SoftExtended::FromDoubleSpecial(std::uint64_t bits) {
    const bool negative = (bits >> 63) != 0;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if ((bits >> 52 & 0x7FF) == 0x7FF) {
        // Loading a signalling NaN quiets it.
        return fraction == 0
                   ? Infinity(negative)
                   : X{negative, kSpecialExponent, kTopBit | kQuietBit | (fraction << 11)};
    }
    if (fraction == 0) {
        return {negative, 0, 0};
    }
    // A subnormal double, fraction * 2^-1074.
    const int zeros = std::countl_zero(fraction);
    return {negative, -1011 - zeros, fraction << zeros};
}

double SoftExtended::ToDoubleSpecial(X x) {
    const std::uint64_t sign = static_cast<std::uint64_t>(x.negative_) << 63;
    constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7FF} << 52;
    if (x.significand_ == 0) {
        return DoubleOfBits(sign);
    }
    if (IsNaN(x)) {
        return DoubleOfBits(sign | kInfinityBits | (std::uint64_t{1} << 51) |
                            ((x.significand_ >> 11) & ((std::uint64_t{1} << 52) - 1)));
    }
    if (x.exponent_ >= -1022) {
        // Infinite, or rounded up beyond the largest double.
        return DoubleOfBits(sign | kInfinityBits);
    }
    // A subnormal double or 0: multiples of 2^-1074, the significand shifted by at least 12.
    const std::int64_t dropped = std::int64_t{-1011} - x.exponent_;
    std::uint64_t kept = 0;
    if (dropped < 64) {
        const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
        const std::uint64_t rest = x.significand_ & ((half << 1) - 1);
        kept = x.significand_ >> dropped;
        kept += static_cast<std::uint64_t>(rest > half || (rest == half && (kept & 1) != 0));
    } else if (dropped == 64) {
        kept = static_cast<std::uint64_t>(x.significand_ > kTopBit);
    }
    // kept = 2^52 is the smallest normal double, which the same bits encode.
    return DoubleOfBits(sign | kept);
}

namespace {

// Significant digits that decide the rounding of any text. A midpoint between two neighbouring
// numbers of the format is M * 2^e with M < 2^65 odd and e >= -16446, so it has at most
// log10(2^65 * 5^16446) < 11517 significant digits. Cutting a text after 11520 significant
// digits and putting a 1 behind them when a nonzero digit follows moves its value only within
// the open interval between two numbers of 11520 digits, which holds no midpoint.
constexpr std::size_t kDecidingDigits = 11520;
// Values from 10^4933 on are beyond the largest number (about 1.19 * 10^4932); below 10^-4951
// they are below half the smallest subnormal (about 3.6 * 10^-4951) and read 0.
constexpr std::int64_t kLargestLeadingPower = 4932;
constexpr std::int64_t kSmallestLeadingPower = -4952;

WideUnsigned NaturalOfDigits(std::string_view digits) {
    WideUnsigned value;
    std::size_t start = 0;
    const std::size_t head = digits.size() % 9;
    for (std::size_t end = head == 0 ? 9 : head; start < digits.size(); end = start + 9) {
        std::uint32_t chunk = 0;
        std::uint32_t scale = 1;
        for (; start < end; ++start) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(digits[start] - '0');
            scale *= 10;
        }
        value.MultiplyBy(scale) += WideUnsigned(chunk);
    }
    return value;
}

// 10^exponent.
WideUnsigned PowerOfTen(std::uint64_t exponent) {
    WideUnsigned power(1);
    for (; exponent >= 19; exponent -= 19) {
        power.MultiplyBy(10'000'000'000'000'000'000U);
    }
    for (; exponent > 0; --exponent) {
        power.MultiplyBy(10);
    }
    return power;
}

} // namespace

std::optional<ExtendedFloat> ExtendedFloat::ReadDecimal(bool negative, std::string_view digits,
                                                        std::int64_t exponent) {
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    const std::size_t last = digits.find_last_not_of('0');
    if (first == digits.size()) {
        return ExtendedFloat(negative, 0, 0);
    }
    std::string significant(digits.substr(first, last + 1 - first));
    // The caller's exponent is bounded far inside 64 bits; so is the text's length.
    exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
    const std::int64_t leadingPower = exponent + static_cast<std::int64_t>(significant.size()) - 1;
    if (leadingPower > kLargestLeadingPower) {
        return std::nullopt;
    }
    if (leadingPower < kSmallestLeadingPower) {
        return ExtendedFloat(negative, 0, 0);
    }
    if (significant.size() > kDecidingDigits) {
        // The last digit is not 0, so something nonzero is cut off.
        exponent += static_cast<std::int64_t>(significant.size() - kDecidingDigits) - 1;
        significant.resize(kDecidingDigits);
        significant += '1';
    }
    // value = numerator / denominator * 2^shift with 1/2 <= numerator / denominator < 1.
    WideUnsigned numerator = NaturalOfDigits(significant);
    WideUnsigned denominator(1);
    if (exponent >= 0) {
        numerator = numerator * PowerOfTen(static_cast<std::uint64_t>(exponent));
    } else {
        denominator = PowerOfTen(static_cast<std::uint64_t>(-exponent));
    }
    auto shift = static_cast<std::int64_t>(numerator.BitWidth()) -
                 static_cast<std::int64_t>(denominator.BitWidth());
    if (shift >= 0) {
        denominator.ShiftLeft(static_cast<std::size_t>(shift));
    } else {
        numerator.ShiftLeft(static_cast<std::size_t>(-shift));
    }
    if (numerator >= denominator) {
        denominator.ShiftLeft(1);
        ++shift;
    }
    // 128 bits of the quotient, from 2^127 on; the remainder is the sticky bit.
    const U128 quotient = DivideBits(numerator, denominator, 128);
    const U128 m = quotient | static_cast<U128>(!numerator.IsZero());
    const X value = SoftExtended::Round(negative, static_cast<std::int32_t>(shift - 1), m);
    if (value.exponent_ == SoftExtended::kSpecialExponent) {
        return std::nullopt;
    }
    return value;
}

std::optional<ExtendedFloat> FastSine(ExtendedFloat) {
    return std::nullopt;
}
