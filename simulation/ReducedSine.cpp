// SPDX-License-Identifier: MIT
#include "simulation/ReducedSine.h"

#include <array>
#include <cstdint>

namespace {

using X = ExtendedFloat;

// A 64-bit constant as the exact sum of a double and the 11 bits beyond it.
X Constant(double high, double low) {
    return X(high) + X(low);
}

const X kReducedLimit(0x1p20);
const X kSmallestReduced(0x1p-30);
const X kTwoOverPi(0x1.45f306dc9c883p-1);
// x + 1.5 * 2^63 - 1.5 * 2^63 is x rounded to the nearest integer, for |x| < 2^62.
const X kRoundingShift(0x1.8p63);
// pi/2 = kHalfPi1 + kHalfPi2 + kHalfPi3 + t, |t| < 2^-156. The first two have 44 significant
// bits, so n * kHalfPi1 and n * kHalfPi2 are exact for |n| < 2^20.
const X kHalfPi1(0x1.921fb54442e00p+0);
const X kHalfPi2(-0x1.cf72cece67600p-45);
const X kHalfPi3 = Constant(0x1.701b839a25205p-92, -0x1.8f80000000000p-146);

// (-1)^k / (2k + 1)!, k = 1 .. 9, each rounded to 64 bits.
const std::array<X, 9> kSine = {
    Constant(-0x1.5555555555555p-3, -0x1.5580000000000p-57),
    Constant(0x1.1111111111111p-7, 0x1.1200000000000p-63),
    Constant(-0x1.a01a01a01a01ap-13, -0x1.a000000000000p-73),
    Constant(0x1.71de3a556c734p-19, -0x1.c180000000000p-73),
    Constant(-0x1.ae64567f544e4p-26, 0x1.c080000000000p-80),
    Constant(0x1.6124613a86d09p-33, 0x1.f280000000000p-87),
    Constant(-0x1.ae7f3e733b81fp-41, -0x1.1e00000000000p-97),
    Constant(0x1.952c77030ad4ap-49, 0x1.ac80000000000p-103),
    Constant(-0x1.2f49b46814157p-57, -0x1.2600000000000p-112),
};

// (-1)^k / (2k)!, k = 2 .. 10, each rounded to 64 bits.
const std::array<X, 9> kCosine = {
    Constant(0x1.5555555555555p-5, 0x1.5580000000000p-59),
    Constant(-0x1.6c16c16c16c17p-10, 0x1.f500000000000p-65),
    Constant(0x1.a01a01a01a01ap-16, 0x1.a000000000000p-76),
    Constant(-0x1.27e4fb7789f5cp-22, -0x1.cb80000000000p-76),
    Constant(0x1.1eed8eff8d898p-29, -0x1.2b00000000000p-83),
    Constant(-0x1.93974a8c07c9dp-37, -0x1.0600000000000p-92),
    Constant(0x1.ae7f3e733b81fp-45, 0x1.1e00000000000p-101),
    Constant(-0x1.6827863b97d97p-53, -0x1.ef00000000000p-107),
    Constant(0x1.e542ba4020225p-62, 0x1.e800000000000p-120),
};

// c[0] + z * (c[1] + z * (... + z * c[8])).
X Horner(const std::array<X, 9>& c, X z) {
    X sum = c[8];
    for (int k = 7; k >= 0; --k) {
        sum = c[k] + z * sum;
    }
    return sum;
}

} // namespace

// Why the result is within 4 units in the last place (u = 2^-64, |r| <= 0.7854 below; every
// operation rounds to nearest at 64 bits, so each adds a relative error of at most u):
// 1. n is q = x * 2/pi rounded to an integer, |n| < 2^20. For n != 0, |x| > 0.78, so
//    x - n * kHalfPi1 is exact: n * kHalfPi1 is exact (20 + 44 bits) and a multiple of ulp(x)
//    (ulp(x) <= 2^-44), and the difference is below 1 <= 2^(exponent of x + 1). |r| <= pi/4 +
//    2^-31 < 0.7854, as q is within 2^-31 of x * 2/pi.
// 2. The next two subtractions and n * kHalfPi3 round; with |n * kHalfPi3| < 2^-71 and the tail
//    n * t < 2^-136 the computed r is within (2u + 2^-100) |r| of x - n pi/2 for |r| >= 2^-30.
//    Through the sine (|r / sin r| <= 1.111) that is at most 2.23u of the result; through the
//    cosine (|r tan r| <= 0.786, cos r >= 0.707) at most 1.58u.
// 3. Sine: z = r^2 (u), the Horner sum p (the terms fall by z / 20 <= 0.031 per degree, so p is
//    within 2.2u), w = z p within 4.3u, r w within 5.3u; |r w| <= 0.115 |sin r|, so the sum
//    r + r w is within 0.61u + u of r + r w exactly. The omitted terms are below 2^-72 |sin r|.
//    Total: 2.23u + 1.61u + 0.01u < 4u relative to the true sine.
// 4. Cosine: 1 - (z/2 - z^2 q): z/2 carries z's error, 0.31u absolute; z^2 q (at most 0.016)
//    within 6.1u, 0.1u absolute; the difference (at most 0.293) rounds, 0.3u; the subtraction
//    from 1 rounds to within 0.5u (the result lies in [0.707, 1]). Omitted terms: 2^-77.
//    1.21u absolute over cos r >= 0.707 is 1.72u relative; with the reduction, 3.3u.
// A relative error of 4u is within 4 units in the last place of the result's binade.
std::optional<ExtendedFloat> ReducedSine(ExtendedFloat x) {
    if (!(Abs(x) < kReducedLimit)) {
        return std::nullopt;
    }
    const X n = (x * kTwoOverPi + kRoundingShift) - kRoundingShift;
    const X r = ((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
    if (Abs(r) < kSmallestReduced) {
        return std::nullopt;
    }
    const X z = r * r;
    const auto quadrant = static_cast<std::int64_t>(n.RoundToDouble()) & 3;
    const X value = (quadrant & 1) == 0 ? r + r * (z * Horner(kSine, z))
                                        : X(1) - (z * X(0.5) - (z * z) * Horner(kCosine, z));
    // Negating is exact; the value is never 0 here.
    return (quadrant & 2) == 0 ? value : X(0.0) - value;
}
