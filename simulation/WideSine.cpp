// SPDX-License-Identifier: MIT
// NearestSine of the soft extended format: the sine in fixed point on natural numbers, at
// growing precision until its error bound puts it inside one rounding interval (Ziv's strategy).
// The loop ends for every argument: sin x of a nonzero rational x is transcendental (Lindemann),
// so never a midpoint between two numbers of the format, and the bound shrinks with the
// precision. No MPFR: the same code runs natively and in WebAssembly.
#include "simulation/ExtendedFloat.h"
#include "simulation/Natural.h"

#include <algorithm>
#include <optional>

namespace {

using X = ExtendedFloat;

// arctan(1/m) * 2^bits within 2.05 (terms + 1) + 1.05 units: the power m^-(2i+1) * 2^bits is
// rounded down at every step (within 1.05 units, as each division by m^2 >= 25 shrinks the error
// before adding one), each term power / (2i + 1) within 2.05, and the series stops where the
// power is 0, so the omitted alternating tail is below 1.05.
Natural ArctanOfInverse(std::uint32_t m, std::size_t bits, std::size_t& terms) {
    Natural power(1);
    power.ShiftLeft(bits);
    power.DivideBy(m);
    Natural positive = power;
    Natural negative;
    for (std::uint32_t i = 1; !power.IsZero(); ++i) {
        power.DivideBy(m * m);
        Natural term = power;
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
Natural HalfPi(std::size_t bits) {
    const std::size_t guarded = bits + 32;
    std::size_t terms = 0;
    Natural pi = ArctanOfInverse(5, guarded, terms);
    pi.ShiftLeft(4);
    Natural smaller = ArctanOfInverse(239, guarded, terms);
    smaller.ShiftLeft(2);
    pi -= smaller;
    pi.ShiftRight(33);
    return pi;
}

// The alternating series sum_i (-1)^i t_i, t_0 = first, t_i = t_(i-1) * z / ((2i + a - 1)(2i + a))
// (a = 1 for the sine from t_0 = r, a = 0 for the cosine from t_0 = 1), in fixed point with
// `bits` fraction bits, each step rounded down; counts its terms.
Natural AlternatingSeries(Natural first, const Natural& z, std::size_t bits, std::uint32_t offset,
                          std::size_t& terms) {
    Natural positive = first;
    Natural negative;
    Natural term = std::move(first);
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

X RoundFixed(bool negative, const Natural& value, std::size_t bits) {
    const auto exponent =
        static_cast<std::int64_t>(value.BitLength()) - 1 - static_cast<std::int64_t>(bits);
    return SoftExtended::Round(negative, static_cast<std::int32_t>(exponent), value.Leading128());
}

// The sine of x, finite and nonzero, to nearest, or nothing when `precision` bits do not settle
// it. Why the result is within 2n + 8 units of 2^-W (W the fraction bits, n the terms summed):
// 1. |x| < 2^(e+1) is exact at 2^-K, K = W + max(e, 0) + 5 >= 63 - e. k = round(x / (pi/2)) by
//    exact division with h, pi/2 * 2^K within 2 units; r = x - k pi/2 is off by |k| 2 * 2^-K <=
//    2^(e+2-K) <= 2^-(W+3) (|k| <= 1 for e < 0), and rounding |r| down to W bits adds one unit:
//    |r~ - r| <= 1.125 units, |r~| <= pi/4 + 2^-W < 0.79, and |sin r~ - sin r| <= 1.125 units.
// 2. The series in r~: z = r~^2 rounded down (1 unit); each term within
//    (0.63 e_(i-1) + 2) / d_i + 1 of its value, d_i >= 6 for the sine and >= 2 for the cosine,
//    so within 2 units; the computed sum within 2 (n + 1), and the tail, below the first
//    omitted term (rounded to 0, so below 3 units), adds 3.
// 3. Total below 2n + 2 + 3 + 1.125 < 2n + 8 units, taken as 4n + 16 for margin; when
//    value - bound and value + bound round to the same number, so does the sine between them.
std::optional<X> SineAtPrecision(const ExtendedBits& x, std::size_t precision) {
    const std::int64_t e = x.Exponent;
    const std::size_t fraction =
        precision + static_cast<std::size_t>(std::max<std::int64_t>(0, -e)) + 64;
    const std::size_t piBits =
        fraction + static_cast<std::size_t>(std::max<std::int64_t>(0, e)) + 5;
    const Natural half = HalfPi(piBits);

    // 2|x| 2^K + h = q (2h) + rest, k = q: then 2 r 2^K = rest - h.
    Natural scaled(x.Significand);
    scaled.ShiftLeft(static_cast<std::size_t>(static_cast<std::int64_t>(piBits) + e - 63 + 1));
    scaled += half;
    Natural divisor = half;
    divisor.ShiftLeft(1);
    const std::size_t quotientBits = scaled.BitLength() >= divisor.BitLength()
                                         ? scaled.BitLength() - divisor.BitLength() + 1
                                         : 0;
    divisor.ShiftLeft(quotientBits);
    const SoftUInt128 k = DivideBits(scaled, divisor, quotientBits);
    scaled.ShiftRight(quotientBits);
    const bool restNegative = scaled < half;
    Natural r = half;
    if (restNegative) {
        r -= scaled;
    } else {
        r = std::move(scaled);
        r -= half;
    }
    r.ShiftRight(piBits + 1 - fraction);

    const auto quadrant = static_cast<unsigned>(k & 3);
    const bool useSine = quadrant % 2 == 0;
    Natural z = r * r;
    z.ShiftRight(fraction);
    std::size_t terms = 0;
    Natural one(1);
    one.ShiftLeft(fraction);
    const Natural sum = useSine ? AlternatingSeries(std::move(r), z, fraction, 1, terms)
                                : AlternatingSeries(std::move(one), z, fraction, 0, terms);
    const bool negative = (x.Negative != (quadrant >= 2)) != (useSine && restNegative);
    const Natural bound(4 * terms + 16);
    if (!(bound < sum)) {
        return std::nullopt;
    }
    Natural low = sum;
    low -= bound;
    Natural high = sum;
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
