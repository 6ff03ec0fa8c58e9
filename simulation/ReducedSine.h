// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"

#include <array>
#include <cstdint>
#include <optional>

// The sine of the arguments runs meet, within kReducedSineUnits * 2^-64 relatively, fast: by
// x = n pi/64 + r, sin x = S + (S (cos r - 1) + C sin r) with S, C = sin, cos (n pi/64) from a
// table and short Taylor polynomials in r (|r| <= pi/128). Nothing for |x| >= 2^16 and where the
// reduction would lose bits. Its value only settles the stored output (SettledOutput), which the
// true sine alone decides, so each format evaluates it its own fastest way: the soft format in
// fixed point on integers (ReducedSineSoft.h), the others in extended arithmetic below.
inline std::optional<ExtendedFloat> ReducedSine(ExtendedFloat x);

namespace reduced_sine {

// sin(j pi/64) = High + Low within 2^-107, j = 0 .. 127; cos(j pi/64) is entry j + 32.
struct SineOfMultiple {
    double High;
    double Low;
};
extern const std::array<SineOfMultiple, 128> kSineOfMultiple;

inline constexpr double kLimit = 0x1p16;
// The smallest rest of the reduction each sine takes: the double-length one reduces more exactly.
inline constexpr double kSmallestFastReduced = 0x1p-20;
inline constexpr double kSmallestReduced = 0x1p-30;
inline constexpr double kSixtyFourOverPi = 0x1.45f306dc9c883p+4;
// x + 1.5 * 2^63 - 1.5 * 2^63 is x rounded to the nearest integer, for |x| < 2^62.
inline constexpr double kRoundingShift = 0x1.8p63;
// pi/64 = kPart1 + kPart2 + kPart3 + t, 0 < t < 2^-146. The first two have 43 significant bits,
// so n * kPart1 and n * kPart2 are exact for |n| < 2^21.
inline constexpr double kPart1 = 0x1.921fb54442cp-5;
inline constexpr double kPart2 = 0x1.18469898cc4p-49;
inline constexpr double kPart3 = 0x1.1701b839a252p-93;
// (-1)^k / (2k + 1)!, k = 1 .. 4, and (-1)^k / (2k)!, k = 1 .. 4, each rounded to double.
inline constexpr double kSine3 = -0x1.5555555555555p-3;
inline constexpr double kSine5 = 0x1.1111111111111p-7;
inline constexpr double kSine7 = -0x1.a01a01a01a01ap-13;
inline constexpr double kSine9 = 0x1.71de3a556c734p-19;
inline constexpr double kCosine2 = -0.5;
inline constexpr double kCosine4 = 0x1.5555555555555p-5;
inline constexpr double kCosine6 = -0x1.6c16c16c16c17p-10;
inline constexpr double kCosine8 = 0x1.a01a01a01a01ap-16;

} // namespace reduced_sine

// The sine rounded to nearest at 64 bits, NearestSine's value, by the same reduction in
// double-length arithmetic: for the arguments whose ReducedSine does not settle the process
// output, some one in a hundred, at a tenth of MPFR's cost. Nothing for |x| >= 2^16, for x within
// 2^-30 of a multiple of pi/64, and where the sine lies too close to a midpoint between 64-bit
// numbers to tell.
std::optional<ExtendedFloat> ReducedNearestSine(ExtendedFloat x);

namespace reduced_sine {

// x = n pi/64 + rho, as both sines begin: n, x rounded to a multiple of pi/64 (counted), and
// the table entries of sin and cos (n pi/64).
inline ExtendedFloat NearestMultiple(ExtendedFloat x) {
    using X = ExtendedFloat;
    return (x * X(kSixtyFourOverPi) + X(kRoundingShift)) - X(kRoundingShift);
}

struct TableEntries {
    const SineOfMultiple* Sine;
    const SineOfMultiple* Cosine;
};

inline TableEntries EntriesOf(ExtendedFloat n) {
    // n mod 128, as two's complement keeps it.
    const auto j = static_cast<std::uint64_t>(static_cast<std::int64_t>(n.RoundToDouble()));
    return {&kSineOfMultiple[j & 127], &kSineOfMultiple[(j + 32) & 127]};
}

// The last step of ReducedNearestSine: high + low (high the sum rounded, low what that dropped)
// lies within 2^-8 units in high's last place of the sine, so high is the sine rounded to nearest
// when low keeps that far within the midpoints around high: half a unit away, or a quarter
// toward zero from a power of two, where the numbers below lie half as far apart. Else nothing.
std::optional<ExtendedFloat> NearestOfSum(ExtendedFloat high, ExtendedFloat low);

} // namespace reduced_sine

#if PID_EXTENDED_SOFT
#include "simulation/ReducedSineSoft.h"
#else

// In extended arithmetic, inline and its constants doubles, so that a run's step compiles to one
// stretch of x87 arithmetic the processor overlaps across the points of a sweep. Nothing for x
// within 2^-20 of a multiple of pi/64 either.
inline constexpr int kReducedSineUnits = 6;

// Why the relative error is below 5.4u (u = 2^-64; every operation rounds to nearest at 64 bits,
// a relative error of at most u; rho = x - n pi/64 exactly, A = |sin x|):
// 1. n is x * 64/pi rounded to an integer: |n| < 2^16 * 20.4 < 2^21, |rho| <= pi/128 + 2^-36.
//    x - n * kPart1 is exact: n * kPart1 is exact and a multiple of 2^-47, x a multiple of
//    ulp(x) <= 2^-48, and for n != 0 the difference (below 0.025) is under 2^(exponent of x + 1).
// 2. n * kPart2 is exact, n * kPart3 (below 2^-70) rounds at 2^-134, their sum (below 2^-27) at
//    2^-91, and the subtraction at u |r|; the tail n t is below 2^-125. With |r| >= 2^-20, r is
//    within 1.01u |rho| of rho.
// 3. sin r = r + (r z) P(z), z = r^2, P = (s3 + z s5) + z^2 (s7 + z s9): the double kSine3 is
//    within 2^-53 of -1/6, so (r z) P is within 2053u of its value, which is at most
//    1.004e-4 |r|: 0.21u |r|; the sum rounds (u |r|); the omitted terms are below 2^-78 |r|. So
//    sin r within 1.22u |r|. cos r - 1 = z Q(z), Q likewise, within 3.1u of its value (at most
//    3.01e-4): 9.4e-4u absolute.
// 4. n a multiple of 64: S = 0, C = +-1, every other term vanishes exactly and the result is
//    +-sin r: 1.01u + 1.22u relative (|rho / sin rho| <= 1.0002).
// 5. Otherwise x lies at least pi/128 - 2^-36 from every multiple of pi, so A >= 0.02454 and
//    |rho| / A <= 1.0002. Absolute errors over A: the reduction 1.02u, sin r 1.22u, cos r - 1
//    0.04u; rounding S_hi (cos r - 1) and C_hi sin r and the three sums of the correction (at
//    most 0.0249) 2.05u; the last sum u; the table's Low parts and the omitted S_lo (cos r - 1)
//    below 2^-100. Total below 5.4u.
// The sums are grouped so that few operations follow one another: the processor overlaps the
// independent ones.
// The argument as ReducedSine takes it apart: its rest r and the table entries of n. r is kept
// as RestHigh + RestLow, exactly (r rounded to double, and the at most 11 bits that drops): two
// doubles pass between the halves faster than an 80-bit number.
struct ReducedArgument {
    double RestHigh;
    double RestLow;
    const reduced_sine::SineOfMultiple* Sine;
    const reduced_sine::SineOfMultiple* Cosine;
};

// ReducedSine in two halves, for callers that take several arguments side by side: the reduction
// (nothing where ReducedSine gives nothing) and the sine of the reduced argument.
inline std::optional<ReducedArgument> ReduceForSine(ExtendedFloat x) {
    using X = ExtendedFloat;
    using namespace reduced_sine;
    if (!(Abs(x) < X(kLimit))) {
        return std::nullopt;
    }
    const X n = NearestMultiple(x);
    const X r = (x - n * X(kPart1)) - (n * X(kPart2) + n * X(kPart3));
    if (Abs(r) < X(kSmallestFastReduced)) {
        return std::nullopt;
    }
    const TableEntries entries = EntriesOf(n);
    const double high = r.RoundToDouble();
    return ReducedArgument{high, (r - X(high)).RoundToDouble(), entries.Sine, entries.Cosine};
}

inline ExtendedFloat SineOfReduced(const ReducedArgument& argument) {
    using X = ExtendedFloat;
    using namespace reduced_sine;
    const X r = X(argument.RestHigh) + X(argument.RestLow);
    const SineOfMultiple& s = *argument.Sine;
    const SineOfMultiple& c = *argument.Cosine;
    const X z = r * r;
    const X z2 = z * z;
    const X sineR = r + (r * z) * ((X(kSine3) + z * X(kSine5)) + z2 * (X(kSine7) + z * X(kSine9)));
    const X cosineR1 = z * ((X(kCosine2) + z * X(kCosine4)) + z2 * (X(kCosine6) + z * X(kCosine8)));
    const X correction = ((X(s.High) * cosineR1 + X(s.Low)) + X(c.Low) * sineR) + X(c.High) * sineR;
    return X(s.High) + correction;
}

#endif

inline std::optional<ExtendedFloat> ReducedSine(ExtendedFloat x) {
    const std::optional<ReducedArgument> reduced = ReduceForSine(x);
    return reduced ? std::optional(SineOfReduced(*reduced)) : std::nullopt;
}
