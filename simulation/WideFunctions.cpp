// SPDX-License-Identifier: MIT
// Every quantity here is a fixed-point number: Units / 2^fraction, with every product, quotient
// and shift rounded down, and an error bound in those units that the comments prove.
#include "simulation/WideFunctions.h"

#include "simulation/WideUnsigned.h"

#include <bit>
#include <optional>

namespace {

constexpr std::size_t kFirstFraction = 192;

// The true value is within Error units of Units.
struct Enclosure {
    WideUnsigned Units;
    std::uint64_t Error = 0;
};

// The units rounded to nearest at 64 significant bits.
ExtendedBits Rounded(const WideUnsigned& units, std::size_t fraction, bool negative) {
    ExtendedBits bits;
    const std::size_t width = units.BitWidth();
    if (width == 0) {
        return bits;
    }
    bits.Negative = negative;
    bits.Exponent = static_cast<std::int32_t>(static_cast<std::int64_t>(width) - 1 -
                                              static_cast<std::int64_t>(fraction));
    if (width <= 64) {
        bits.Significand = units.BitsFrom(0) << (64 - width);
        return bits;
    }
    bits.Significand = units.BitsFrom(width - 64);
    const bool half = units.Bit(width - 65);
    if (half && (units.AnyBitBelow(width - 65) || (bits.Significand & 1) != 0)) {
        if (++bits.Significand == 0) {
            bits.Significand = std::uint64_t{1} << 63;
            ++bits.Exponent;
        }
    }
    return bits;
}

// The rounding of every value the enclosure admits, when they all round alike: rounding is
// monotonic, so its two ends decide.
std::optional<ExtendedBits> Decided(const Enclosure& x, std::size_t fraction, bool negative) {
    const WideUnsigned error(x.Error);
    if (x.Units <= error) {
        return std::nullopt;
    }
    WideUnsigned low = x.Units;
    low -= error;
    WideUnsigned high = x.Units;
    high += error;
    const ExtendedBits lowBits = Rounded(low, fraction, negative);
    if (!(Rounded(high, fraction, negative) == lowBits)) {
        return std::nullopt;
    }
    return lowBits;
}

// 2 atanh(a / b) = ln((b + a) / (b - a)) for 0 <= a / b = s <= 1/3. The powers
// T_k = s^(2k+1), each step T a / b a / b rounded down twice, are within e_k units, with
// e_k <= 1 + s + s^2 e_(k-1), so e_k <= 1.5; a term T_k / (2k+1) is within 2.5 units. Once
// T_k reads 0 its true value is below 1.5 units and the rest of the series below
// 1.5 / (1 - s^2) <= 1.7 units.
Enclosure TwiceAtanh(std::uint64_t a, std::uint64_t b, std::size_t fraction) {
    WideUnsigned power = WideUnsigned::PowerOfTwo(fraction);
    power.MultiplyBy(a).DivideBy(b);
    Enclosure sum;
    for (std::uint64_t k = 0; !power.IsZero(); ++k) {
        WideUnsigned term = power;
        sum.Units += term.DivideBy(2 * k + 1);
        sum.Error += 3;
        power.MultiplyBy(a).DivideBy(b).MultiplyBy(a).DivideBy(b);
    }
    sum.Error += 2;
    sum.Units.ShiftLeft(1);
    sum.Error *= 2;
    return sum;
}

std::optional<ExtendedBits> LogOfUniformAt(std::uint64_t n, std::size_t fraction) {
    // n / 2^53 = 2^-k x with x = n / 2^e in [3/4, 3/2), so that ln x = 2 atanh(s) with
    // |s| = |n - 2^e| / (n + 2^e) <= 1/5 and ln(n / 2^53) = ln x - k ln 2, negative.
    unsigned e = static_cast<unsigned>(std::bit_width(n)) - 1;
    if (2 * n >= 3 * (std::uint64_t{1} << e)) {
        ++e;
    }
    const std::uint64_t power = std::uint64_t{1} << e;
    const std::uint64_t k = 53 - e;
    Enclosure magnitude = TwiceAtanh(1, 3, fraction);
    magnitude.Units.MultiplyBy(k);
    magnitude.Error *= k;
    const Enclosure lnX = TwiceAtanh(n >= power ? n - power : power - n, n + power, fraction);
    if (n >= power) {
        // x >= 1 only when k >= 1, so k ln 2 >= ln 2 > ln x.
        magnitude.Units -= lnX.Units;
    } else {
        magnitude.Units += lnX.Units;
    }
    magnitude.Error += lnX.Error;
    return Decided(magnitude, fraction, true);
}

// atan(1 / x) for x >= 5 as the sum of its positive terms less that of its negative ones. The
// powers T_k = x^-(2k+1), each divided by x^2 rounded down, are within 1 + 1/x^2 e <= 1.05 units,
// a term T_k / (2k+1) within 2.05; the series alternates and falls, so once T_k reads 0 the rest
// is below 1.05 units.
Enclosure ArctanOfReciprocal(std::uint64_t x, std::size_t fraction) {
    WideUnsigned power = WideUnsigned::PowerOfTwo(fraction);
    power.DivideBy(x);
    WideUnsigned positive;
    WideUnsigned negative;
    Enclosure sum;
    for (std::uint64_t k = 0; !power.IsZero(); ++k) {
        WideUnsigned term = power;
        (k % 2 == 0 ? positive : negative) += term.DivideBy(2 * k + 1);
        sum.Error += 3;
        power.DivideBy(x * x);
    }
    sum.Error += 2;
    sum.Units = positive;
    sum.Units -= negative;
    return sum;
}

// pi = 16 atan(1/5) - 4 atan(1/239) (Machin).
Enclosure Pi(std::size_t fraction) {
    Enclosure pi = ArctanOfReciprocal(5, fraction);
    pi.Units.MultiplyBy(16);
    pi.Error *= 16;
    Enclosure small = ArctanOfReciprocal(239, fraction);
    small.Units.MultiplyBy(4);
    pi.Units -= small.Units;
    pi.Error += 4 * small.Error;
    return pi;
}

// The sine or cosine of theta <= pi/4 < 0.79 by its Taylor series. A term
// T_k = theta^m / m! comes from the one before it times theta, times theta, over the two next
// factors of m! (at least 2), each product and quotient rounded down: within
// ((e theta + 1) theta + 1) / 2 + 1 < 3 units when the one before was within e <= 3 units. The
// series alternates and falls, so once T_k reads 0 the rest is below 3 units; theta's own error
// moves the function by no more, as its slope is at most 1.
Enclosure SineOrCosine(const Enclosure& theta, bool sine, std::size_t fraction) {
    WideUnsigned term = sine ? theta.Units : WideUnsigned::PowerOfTwo(fraction);
    WideUnsigned positive;
    WideUnsigned negative;
    Enclosure sum;
    for (std::uint64_t m = sine ? 1 : 0; !term.IsZero(); m += 2) {
        (m % 4 < 2 ? positive : negative) += term;
        sum.Error += 3;
        term = (term * theta.Units).ShiftRight(fraction);
        term = (term * theta.Units).ShiftRight(fraction);
        term.DivideBy((m + 1) * (m + 2));
    }
    sum.Error += 3 + theta.Error;
    if (positive < negative) {
        return {WideUnsigned(), sum.Error};
    }
    sum.Units = positive;
    sum.Units -= negative;
    return sum;
}

// theta = pi i / 2^52 with i <= 2^50: pi's error times i / 2^52 <= 1/4, and the shift's.
Enclosure Angle(std::uint64_t i, std::size_t fraction) {
    Enclosure theta = Pi(fraction);
    theta.Units.MultiplyBy(i).ShiftRight(52);
    theta.Error = theta.Error / 4 + 2;
    return theta;
}

std::optional<ExtendedBits> CosPiOrSinPiAt(std::uint64_t i, bool sine, std::size_t fraction) {
    return Decided(SineOrCosine(Angle(i, fraction), sine, fraction), fraction, false);
}

// The constants' width: their error bounds are a few thousand units at most, 2^-240 here.
constexpr std::size_t kConstantFraction = 256;

WideConstant ConstantOf(const Enclosure& x) {
    WideUnsigned units = x.Units;
    units.ShiftRight(kConstantFraction - 120);
    return (WideConstant{units.BitsFrom(64)} << 64) | units.BitsFrom(0);
}

template <class Evaluation> ExtendedBits Widening(Evaluation evaluate) {
    for (std::size_t fraction = kFirstFraction;; fraction *= 2) {
        if (const std::optional<ExtendedBits> bits = evaluate(fraction)) {
            return *bits;
        }
    }
}

} // namespace

ExtendedBits WideLogOfUniform(std::uint64_t n) {
    return Widening([n](std::size_t fraction) { return LogOfUniformAt(n, fraction); });
}

ExtendedBits WideCosPiOrSinPi(std::uint64_t i, bool sine) {
    return Widening([=](std::size_t fraction) { return CosPiOrSinPiAt(i, sine, fraction); });
}

WideConstant LogOfRatioConstant(std::uint64_t p, std::uint64_t q) {
    return ConstantOf(TwiceAtanh(p - q, p + q, kConstantFraction));
}

WideConstant PiConstant() {
    Enclosure pi = Pi(kConstantFraction);
    pi.Units.ShiftRight(6);
    return ConstantOf(pi);
}

WideConstant CosPiOrSinPiConstant(std::uint64_t i, bool sine) {
    return ConstantOf(SineOrCosine(Angle(i, kConstantFraction), sine, kConstantFraction));
}
