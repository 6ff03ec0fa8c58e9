// SPDX-License-Identifier: MIT
// NearestSine of the soft extended format: the sine in fixed point on natural numbers, at
// growing precision until its error bound puts it inside one rounding interval (Ziv's strategy).
// The loop ends for every argument: sin x of a nonzero rational x is transcendental (Lindemann),
// so never a midpoint between two numbers of the format, and the bound shrinks with the
// precision. No MPFR: the same code runs natively and in WebAssembly.
#include "simulation/ExtendedFloat.h"
#include "simulation/WideUnsigned.h"

#include <algorithm>
#include <optional>

namespace {

using X = ExtendedFloat;

// arctan(1/m) * 2^bits within 2.05 (terms + 1) + 1.05 units: the power m^-(2i+1) * 2^bits is
// rounded down at every step (within 1.05 units, as each division by m^2 >= 25 shrinks the error
// before adding one), each term power / (2i + 1) within 2.05, and the series stops where the
// power is 0, so the omitted alternating tail is below 1.05.
WideUnsigned ArctanOfInverse(std::uint32_t m, std::size_t bits, std::size_t& terms) {
    WideUnsigned power(1);
    power.ShiftLeft(bits);
    power.DivideBy(m);
    WideUnsigned positive = power;
    WideUnsigned negative;
    for (std::uint32_t i = 1; !power.IsZero(); ++i) {
        power.DivideBy(m * m);
        WideUnsigned term = power;
        term.DivideBy(2 * i + 1);
        (i % 2 == 0 ? positive : negative) += term;
        ++terms;
    }
    positive -= negative;
    return positive;
}

// pi/2 * 2^bits within 2 units: Machin's pi = 16 arctan(1/5) - 4 arctan(1/239) with 32 guard
// bits, whose error (20 * (2.05 (terms + 1) + 1.05) units) stays below 2^31 for every precision
// asked for here (fewer than 2^24 terms), then shifted down by 33, which adds at most 1.
WideUnsigned ComputeHalfPi(std::size_t bits) {
    const std::size_t guarded = bits + 32;
    std::size_t terms = 0;
    WideUnsigned pi = ArctanOfInverse(5, guarded, terms);
    pi.ShiftLeft(4);
    WideUnsigned smaller = ArctanOfInverse(239, guarded, terms);
    smaller.ShiftLeft(2);
    pi -= smaller;
    pi.ShiftRight(33);
    return pi;
}

// The same from one value kept for the arguments runs meet: shifting a value within 2 units down
// by s >= 1 bits leaves it within 1 + 2^(1-s) <= 2 units.
WideUnsigned HalfPi(std::size_t bits) {
    constexpr std::size_t kKeptBits = 2048;
    if (bits >= kKeptBits) {
        return ComputeHalfPi(bits);
    }
    static const WideUnsigned kKept = ComputeHalfPi(kKeptBits);
    WideUnsigned half = kKept;
    half.ShiftRight(kKeptBits - bits);
    return half;
}

// The alternating series sum_i (-1)^i t_i, t_0 = first, t_i = t_(i-1) * z / ((2i + a - 1)(2i + a))
// (a = 1 for the sine from t_0 = r, a = 0 for the cosine from t_0 = 1), in fixed point with
// `bits` fraction bits, each step rounded down; counts its terms.
WideUnsigned AlternatingSeries(WideUnsigned first, const WideUnsigned& z, std::size_t bits, std::uint32_t offset,
                          std::size_t& terms) {
    WideUnsigned positive = first;
    WideUnsigned negative;
    WideUnsigned term = std::move(first);
    for (std::uint32_t i = 1;; ++i) {
        term = term * z;
        term.ShiftRight(bits);
        term.DivideBy((2 * i + offset - 1) * (2 * i + offset));
        if (term.IsZero()) {
            break;
        }
        (i % 2 == 0 ? positive : negative) += term;
        ++terms;
    }
    positive -= negative;
    return positive;
}

X RoundFixed(bool negative, const WideUnsigned& value, std::size_t bits) {
    const auto exponent =
        static_cast<std::int64_t>(value.BitWidth()) - 1 - static_cast<std::int64_t>(bits);
    return SoftExtended::Round(negative, static_cast<std::int32_t>(exponent), value.Leading128());
}

// The sine of x, finite and nonzero, to nearest, or nothing when `precision` bits do not settle
// it. Why the result is within 2n + 8 units of 2^-W (W the fraction bits, n the terms summed):
// 1. For |x| < 1/2, k = 0 and r = |x|, exact at 2^-W (W >= 63 - e). Otherwise e >= -1 and
//    |x| < 2^(e+1) is exact at 2^-K, K = W + max(e, 0) + 5 >= 63 - e. k = round(x / (pi/2)) by
//    exact division with h, pi/2 * 2^K within 2 units; r = x - k pi/2 is off by |k| 2 * 2^-K <=
//    2^(e+2-K) <= 2^-(W+3) (|k| <= 1 for e < 0), and rounding |r| down to W bits adds one unit:
//    |r~ - r| <= 1.125 units, |r~| <= pi/4 + 2^-W < 0.79, and |sin r~ - sin r| <= 1.125 units.
// 2. The series in r~: z = r~^2 rounded down (1 unit); each term within
//    (0.63 e_(i-1) + 2) / d_i + 1 of its value, d_i >= 6 for the sine and >= 2 for the cosine,
//    so within 2 units; the computed sum within 2 (n + 1), and the tail, below the first
//    omitted term (rounded to 0, so below 3 units), adds 3.
// 3. Total below 2n + 2 + 3 + 1.125 < 2n + 8 units, taken as 4n + 16 for margin; when
//    value - bound and value + bound round to the same number, so does the sine between them.
// |x| = k pi/2 + r: |r| * 2^fraction rounded down, k mod 4 and the sign of r, as note 1 below
// says; below 1/2 (< pi/4) k is 0 and r = |x|, exact at that scale.
struct Reduced {
    WideUnsigned Rest;
    unsigned Quadrant = 0;
    bool RestNegative = false;
};

Reduced ReduceByHalfPi(const ExtendedBits& x, std::size_t fraction) {
    const std::int64_t e = x.Exponent;
    Reduced reduced{WideUnsigned(x.Significand), 0, false};
    if (e < -1) {
        reduced.Rest.ShiftLeft(
            static_cast<std::size_t>(static_cast<std::int64_t>(fraction) + e - 63));
        return reduced;
    }
    const std::size_t piBits = fraction + static_cast<std::size_t>(e) + 5;
    const WideUnsigned half = HalfPi(piBits);
    // 2|x| 2^K + h = q (2h) + rest, k = q: then 2 r 2^K = rest - h.
    WideUnsigned scaled(x.Significand);
    scaled.ShiftLeft(static_cast<std::size_t>(static_cast<std::int64_t>(piBits) + e - 63 + 1));
    scaled += half;
    WideUnsigned divisor = half;
    divisor.ShiftLeft(1);
    const std::size_t quotientBits = scaled.BitWidth() >= divisor.BitWidth()
                                         ? scaled.BitWidth() - divisor.BitWidth() + 1
                                         : 0;
    divisor.ShiftLeft(quotientBits);
    reduced.Quadrant = static_cast<unsigned>(DivideBits(scaled, divisor, quotientBits) & 3);
    scaled.ShiftRight(quotientBits);
    reduced.RestNegative = scaled < half;
    if (reduced.RestNegative) {
        reduced.Rest = half;
        reduced.Rest -= scaled;
    } else {
        reduced.Rest = std::move(scaled);
        reduced.Rest -= half;
    }
    reduced.Rest.ShiftRight(piBits + 1 - fraction);
    return reduced;
}

std::optional<X> SineAtPrecision(const ExtendedBits& x, std::size_t precision) {
    const std::int64_t e = x.Exponent;
    const std::size_t fraction =
        precision + static_cast<std::size_t>(std::max<std::int64_t>(0, -e)) + 64;
    Reduced reduced = ReduceByHalfPi(x, fraction);
    WideUnsigned r = std::move(reduced.Rest);
    const bool restNegative = reduced.RestNegative;
    const unsigned quadrant = reduced.Quadrant;
    const bool useSine = quadrant % 2 == 0;
    WideUnsigned z = r * r;
    z.ShiftRight(fraction);
    std::size_t terms = 0;
    WideUnsigned one(1);
    one.ShiftLeft(fraction);
    const WideUnsigned sum = useSine ? AlternatingSeries(std::move(r), z, fraction, 1, terms)
                                : AlternatingSeries(std::move(one), z, fraction, 0, terms);
    const bool negative = (x.Negative != (quadrant >= 2)) != (useSine && restNegative);
    const WideUnsigned bound(4 * terms + 16);
    if (!(bound < sum)) {
        return std::nullopt;
    }
    WideUnsigned low = sum;
    low -= bound;
    WideUnsigned high = sum;
    high += bound;
    const X lowSine = RoundFixed(negative, low, fraction);
    if (!(lowSine.Bits() == RoundFixed(negative, high, fraction).Bits())) {
        return std::nullopt;
    }
    return lowSine;
}

} // namespace

ExtendedFloat NearestSine(ExtendedFloat x) {
    const ExtendedBits bits = x.Bits();
    if (bits.Significand == 0) {
        return x;
    }
    if (bits.Exponent == SoftExtended::kSpecialExponent) {
        return SoftExtended::IsNaN(x) ? SoftExtended::Add(x, x) : SoftExtended::Indefinite();
    }
    for (std::size_t precision = 128;; precision *= 2) {
        if (const std::optional<X> sine = SineAtPrecision(bits, precision)) {
            return *sine;
        }
    }
}
