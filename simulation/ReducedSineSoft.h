// SPDX-License-Identifier: MIT
// ReducedSine on integers, for the soft format: the same reduction x = n pi/64 + r and the same
// table and series, evaluated in fixed point on 64- and 128-bit words in place of some forty
// rounded extended operations, which cost the soft format ten times as much. Its value only ever
// settles the stored output (SettledOutput), which depends on the true sine alone, so this and
// the extended evaluation give every run the same bits. Included by ReducedSine.h only.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

// The relative error is below 1.3 * 2^-64 (the proof below SineOfReduced).
inline constexpr int kReducedSineUnits = 2;

namespace reduced_sine {

using FixedWord = SoftUInt128;

// j = 0 .. 127 in fixed point: |sin(j pi/64)| at scale 2^-126 and |cos(j pi/64)| * pi/64 at scale
// 2^-132, with their signs; from kSineOfMultiple.
struct FixedMultiple {
    FixedWord Sine;
    FixedWord CosineStep;
    bool SineNegative;
    bool CosineNegative;
};
extern const std::array<FixedMultiple, 128> kFixedMultiple;

// round(2^123 * 64/pi) in two words.
inline constexpr std::uint64_t kSixtyFourOverPiHigh = 0xa2f9836e4e441529;
inline constexpr std::uint64_t kSixtyFourOverPiLow = 0xfc2757d1f534ddc1;
// With r = f pi/64 and w = f^2: 1 - sin r / r = w (E1 - w (E2 - w (E3 - w E4))), Ek the
// coefficient (pi/64)^2k / (2k + 1)! rounded at scale 2^-75, and 1 - cos r = w (C1 - ...) with
// (pi/64)^2k / (2k)! at scale 2^-73.
inline constexpr std::array<std::uint64_t, 4> kSineLoss = {0xd28d3312983e9918, 0x67e72d00af11b,
                                                           0x186a8e4721, 0x358d01};
inline constexpr std::array<std::uint64_t, 4> kCosineLoss = {0x9de9e64df22ef2d2, 0x81e0f840dad62,
                                                             0x2aba78fc79, 0x787d42};

inline constexpr FixedWord kOne = 1;
// The rest's scale: 2^-121 leaves seven bits above it for n mod 128.
inline constexpr FixedWord kHalfRest = kOne << 120;

inline std::uint64_t HighWord(FixedWord value) {
    return static_cast<std::uint64_t>(value >> 64);
}

// (a b) >> 64, truncated.
inline std::uint64_t MultiplyHigh(std::uint64_t a, std::uint64_t b) {
    return HighWord(SoftExtended::MultiplyWide(a, b));
}

// (a b) >> 128 from three of the four partial products: at most 3 below the exact quotient.
constexpr FixedWord MultiplyOver2To128(FixedWord a, FixedWord b) {
    const auto aHigh = static_cast<std::uint64_t>(a >> 64);
    const auto aLow = static_cast<std::uint64_t>(a);
    const auto bHigh = static_cast<std::uint64_t>(b >> 64);
    const auto bLow = static_cast<std::uint64_t>(b);
    return SoftExtended::MultiplyWide(aHigh, bHigh) +
           (SoftExtended::MultiplyWide(aHigh, bLow) >> 64) +
           (SoftExtended::MultiplyWide(aLow, bHigh) >> 64);
}

// w (c0 - w (c1 - w (c2 - w c3))) for w at scale 2^-64, at the coefficients' scale, truncated at
// each product. Every bracket is positive: the coefficients fall by far more than w <= 1/4.
inline std::uint64_t Loss(std::uint64_t w, const std::array<std::uint64_t, 4>& c) {
    std::uint64_t h = c[2] - MultiplyHigh(w, c[3]);
    h = c[1] - MultiplyHigh(w, h);
    h = c[0] - MultiplyHigh(w, h);
    return MultiplyHigh(w, h);
}

} // namespace reduced_sine

// The argument as the sine takes it: |f| = |x 64/pi - n| <= 1/2 at scale 2^-121 and j = n mod 128.
struct ReducedArgument {
    reduced_sine::FixedWord Rest;
    const reduced_sine::FixedMultiple* Entry;
    bool RestNegative;
    bool Negative;
};

// Nothing below 2^-32 (where the rest would keep too few bits; tiny arguments are rare), from
// 2^16 on, and within 2^-36 pi/64 of a multiple of pi other than 0, where the sine is the small
// rest's and the reduction's error would weigh on it.
inline std::optional<ReducedArgument> ReduceForSine(ExtendedFloat x) {
    using namespace reduced_sine;
    const ExtendedBits bits = x.Bits();
    if (bits.Exponent < -32 || bits.Exponent > 15 || bits.Significand == 0) {
        return std::nullopt;
    }
    // t = |x| 64/pi = p 2^(e - 186) with p = m K, a 192-bit product in the words p2, p1, p0.
    const FixedWord low = SoftExtended::MultiplyWide(bits.Significand, kSixtyFourOverPiLow);
    const FixedWord high = SoftExtended::MultiplyWide(bits.Significand, kSixtyFourOverPiHigh);
    const FixedWord middle = (low >> 64) + static_cast<std::uint64_t>(high);
    const auto p0 = static_cast<std::uint64_t>(low);
    const auto p1 = static_cast<std::uint64_t>(middle);
    const std::uint64_t p2 = HighWord(high) + HighWord(middle);
    // t 2^121 truncated, modulo 2^128: the bits from 65 - e (50 .. 97) on, p shifted by 50 and
    // then by the rest on 64-bit words (a variable 128-bit shift is a library call in WebAssembly).
    const std::uint64_t w2 = p2 >> 50;
    const std::uint64_t w1 = (p2 << 14) | (p1 >> 50);
    const std::uint64_t w0 = (p1 << 14) | (p0 >> 50);
    const int further = 15 - bits.Exponent;
    const std::uint64_t scaledLow = (w0 >> further) | ((w1 << 1) << (63 - further));
    const std::uint64_t scaledHigh = (w1 >> further) | ((w2 << 1) << (63 - further));
    const FixedWord scaled = (static_cast<FixedWord>(scaledHigh) << 64) | scaledLow;
    // Half added: the seven top bits are then n mod 128 for n = t rounded, the rest f + 1/2.
    const FixedWord rounded = scaled + kHalfRest;
    const FixedWord fraction = rounded & ((kOne << 121) - 1);
    const bool restNegative = fraction < kHalfRest;
    const FixedWord magnitude = restNegative ? kHalfRest - fraction : fraction - kHalfRest;
    const auto j = static_cast<unsigned>(rounded >> 121);
    if ((j & 63) == 0 && magnitude < (kOne << 85)) {
        return std::nullopt;
    }
    return ReducedArgument{magnitude, &kFixedMultiple[j], restNegative, bits.Negative};
}

// sin x = S cos r + C sin r = S (1 - (1 - cos r)) + T f (1 - (1 - sin r / r)), with T = C pi/64,
// summed at scale 2^-126 and rounded to 64 bits once.
inline ExtendedFloat SineOfReduced(const ReducedArgument& argument) {
    using namespace reduced_sine;
    const FixedMultiple& entry = *argument.Entry;
    const std::uint64_t g = static_cast<std::uint64_t>((argument.Rest + (kOne << 56)) >> 57);
    const std::uint64_t w = MultiplyHigh(g, g);
    const FixedWord stepRest = MultiplyOver2To128(entry.CosineStep, argument.Rest) << 1;
    const FixedWord stepPart =
        stepRest - (SoftExtended::MultiplyWide(static_cast<std::uint64_t>(stepRest >> 62),
                                               Loss(w, kSineLoss)) >>
                    13);
    const FixedWord sinePart =
        entry.Sine - (SoftExtended::MultiplyWide(static_cast<std::uint64_t>(entry.Sine >> 63),
                                                 Loss(w, kCosineLoss)) >>
                      10);
    // ±sinePart ± stepPart; the sine part is 0 where the table's sine is.
    const bool stepNegative = entry.CosineNegative != argument.RestNegative;
    FixedWord magnitude;
    bool negative;
    if (entry.SineNegative == stepNegative) {
        magnitude = sinePart + stepPart;
        negative = stepNegative;
    } else if (stepPart < sinePart) {
        magnitude = sinePart - stepPart;
        negative = entry.SineNegative;
    } else {
        magnitude = stepPart - sinePart;
        negative = stepNegative;
    }
    // At least 2^-41 (the proof's 5.), so the high word is nonzero: shifted on words until its
    // bit 63 is set.
    const std::uint64_t high = HighWord(magnitude);
    const auto low = static_cast<std::uint64_t>(magnitude);
    const int zeros = std::countl_zero(high);
    return SoftExtended::RoundHalves(negative != argument.Negative, 1 - zeros,
                                     (high << zeros) | ((low >> 1) >> (63 - zeros)), low << zeros);
}

// Why the relative error is below 1.3u (u = 2^-64; phi = |x 64/pi - n| exactly, r = phi pi/64,
// w = phi^2; "units" are those of a value's scale):
// 1. K = round(2^123 64/pi) errs by at most 1/2, so t errs by at most m 2^(e - 187) < 2^-108, and
//    the truncation to 2^-121 adds 2^-121: Rest 2^-121 is phi within 2^-107.9. For n = 0 the
//    error is relative: 2^-127 from K, and 2^-121 against phi >= 2^-32 64/pi > 2^-28.
// 2. g (Rest rounded to 2^-64) is phi within 2^-65 + 2^-107.9, so g^2 is phi^2 within 2^-65
//    (phi <= 1/2) and w, truncated, within 1.5 * 2^-64.
// 3. Loss: coefficients rounded (1/2 unit each), products truncated (1 unit each), each inner
//    error weighed by w <= 1/4: within 1.5 units of the polynomial at w. w's error moves it by
//    at most 1.5 * 2^-64 (pi/64)^2/6 (1.23 units at 2^-75) for the sine's loss, (pi/64)^2/2 (0.93
//    units at 2^-73) for the cosine's; the series' next terms are below 2^-78.7 and 2^-75.2. So
//    the sine's loss is within 2.9 units at 2^-75 (2^-73.4), the cosine's within 2.7 at 2^-73.
// 4. Absolute errors at scale 2^-126: S from kSineOfMultiple within 2^-107; T f within 2^-110.9
//    (T from the table within 2^-111 times phi, phi's error times |T| <= 0.0491, and 6 units of
//    truncation). Its loss: T f's top bits truncated (2^-64) times the loss (at most 1.01e-4),
//    plus the loss's error times |T f| <= 0.0246: within 2^-76.6. S's loss: |S| truncated to 2^-63
//    times 1 - cos r <= 3.02e-4, plus 2^-71.57: within 2^-71.4. In all within 2^-71.33.
// 5. n mod 64 != 0: x lies at least pi/128 from every multiple of pi, |sin x| >= 2^-5.3487, so
//    the sum is within 2^-65.98 = 0.26u of the sine relatively. n mod 64 = 0: S = 0 exactly and
//    T = +-pi/64, the sine is +-r (1 - loss), r >= 2^-36 pi/64 for n != 0: phi's relative error
//    2^-71.9, T f's truncation 2^-83, the loss's errors against r below 0.006u; in all 0.011u.
// 6. Rounding the sum R to 64 bits moves it by at most u |R|: within (1 + 0.26u) u + 0.26u < 1.3u.
