// SPDX-License-Identifier: MIT
#include "simulation/NearestFunctions.h"

#include "simulation/WideFunctions.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

// The fast rung: each function on 128-bit fixed-point numbers of 120 fraction bits (units
// u = 2^-120) with tables, its error bound proved beside it; where the bound does not decide the
// rounding (some 2^-40 of the arguments), the wide rung of WideFunctions.h does.
namespace {

__extension__ typedef unsigned __int128 U128;
__extension__ typedef __int128 I128;

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr int kFraction = 120;
constexpr U128 kOne = U128{1} << kFraction;

// (a b) / 2^120 rounded down, for a b < 2^248.
U128 MulShift120(U128 a, U128 b) {
    const auto a1 = static_cast<std::uint64_t>(a >> 64);
    const auto a0 = static_cast<std::uint64_t>(a);
    const auto b1 = static_cast<std::uint64_t>(b >> 64);
    const auto b0 = static_cast<std::uint64_t>(b);
    const U128 cross1 = U128{a1} * b0;
    const U128 cross0 = U128{a0} * b1;
    const U128 middle = ((U128{a0} * b0) >> 64) + static_cast<std::uint64_t>(cross1) +
                        static_cast<std::uint64_t>(cross0);
    const U128 high = U128{a1} * b1 + (cross1 >> 64) + (cross0 >> 64) + (middle >> 64);
    return (high << 8) | (static_cast<std::uint64_t>(middle) >> 56);
}

// (a b) / 2^64 rounded down, for a < 2^121.
U128 MulShift64(U128 a, std::uint64_t b) {
    return U128{static_cast<std::uint64_t>(a >> 64)} * b +
           ((U128{static_cast<std::uint64_t>(a)} * b) >> 64);
}

std::uint64_t MulHigh(std::uint64_t a, std::uint64_t b) {
    return static_cast<std::uint64_t>((U128{a} * b) >> 64);
}

// units / 2^120 rounded to nearest at 64 bits; for units >= 2^64.
ExtendedBits RoundedFixed(U128 units, bool negative) {
    const auto high = static_cast<std::uint64_t>(units >> 64);
    const int width = high != 0 ? 128 - std::countl_zero(high)
                                : 64 - std::countl_zero(static_cast<std::uint64_t>(units));
    const int shift = width - 64;
    ExtendedBits bits;
    bits.Negative = negative;
    bits.Exponent = width - 1 - kFraction;
    bits.Significand = static_cast<std::uint64_t>(units >> shift);
    const bool half = shift > 0 && ((units >> (shift - 1)) & 1) != 0;
    const bool below = shift > 1 && (units & ((U128{1} << (shift - 1)) - 1)) != 0;
    if (half && (below || (bits.Significand & 1) != 0) && ++bits.Significand == 0) {
        bits.Significand = kTopBit;
        ++bits.Exponent;
    }
    return bits;
}

// The rounding of every value within `error` units of `units`, when they all round alike.
std::optional<ExtendedBits> DecidedFixed(U128 units, U128 error, bool negative) {
    if (units < error || units - error < (U128{1} << 64)) {
        return std::nullopt;
    }
    const ExtendedBits low = RoundedFixed(units - error, negative);
    if (!(RoundedFixed(units + error, negative) == low)) {
        return std::nullopt;
    }
    return low;
}

// The logarithm reduces x = n / 2^e in [1, 2) twice: x r1 / 2^9 = 1 + t1 with |t1| < 2^-7.4
// (r1 = 2^9 / c rounded, c the middle of x's 1/128), then (1 + t1) r2 / 2^24 = 1 + t2 with
// |t2| < 2^-15.98 (r2 = 2^24 / c2 rounded, c2 the middle of 1 + t1's 2^-15), both products exact,
// so that ln x = ln(2^9 / r1) + ln(2^24 / r2) + ln(1 + t2).
struct LogTables {
    std::array<std::uint32_t, 128> R1;
    std::array<U128, 128> L1;
    std::array<std::uint32_t, 512> R2;
    std::array<I128, 512> L2;
    U128 Ln2;
};

LogTables MakeLogTables() {
    LogTables t;
    for (std::uint32_t i = 0; i < 128; ++i) {
        // 2^9 / (1 + (i + 1/2) / 128) = 2^17 / (257 + 2 i), rounded.
        const std::uint64_t divisor = 257 + 2 * i;
        t.R1[i] = static_cast<std::uint32_t>((2 * 131072 + divisor) / (2 * divisor));
        t.L1[i] = LogOfRatioConstant(512, t.R1[i]);
    }
    for (std::uint32_t i = 0; i < 512; ++i) {
        // 2^24 / (1 + (i - 256 + 1/2) 2^-15) = 2^40 / (2^16 + 2 i - 511), rounded.
        const std::uint64_t divisor = 65536 + 2 * std::uint64_t{i} - 511;
        t.R2[i] = static_cast<std::uint32_t>(((std::uint64_t{1} << 41) + divisor) / (2 * divisor));
        constexpr std::uint64_t kScale = std::uint64_t{1} << 24;
        t.L2[i] = t.R2[i] <= kScale ? static_cast<I128>(LogOfRatioConstant(kScale, t.R2[i]))
                                    : -static_cast<I128>(LogOfRatioConstant(t.R2[i], kScale));
    }
    t.Ln2 = LogOfRatioConstant(2, 1);
    return t;
}

// ln(n / 2^53) = ln x - k ln 2 for 1 <= n < 2^53, with ln(1 + t2) = t2 - t2^2 / 2 + t2^3 q,
// q = 1/3 - t2 / 4 + t2^2 / 5 - t2^3 / 6 (the rest below 2^-114.7 after the factor t2^3).
// Errors in u: k ln 2 <= 2k <= 106, the tables' <= 4, t2 exact, t2^2 / 2 <= 3; t2^3 q: t2 cut to
// 2^-78 moves t2^3 by <= 2^-108.4, the two products' cuts <= 2^-106 + 2^-108, times q <= 0.34,
// q's own <= 2^-60 times |t2|^3 <= 2^-48: below 2^-106.3 = 2^13.7 u. In all below 2^15 u.
std::optional<ExtendedBits> FastLogOfUniform(std::uint64_t n) {
    static const LogTables tables = MakeLogTables();
    const int e = std::bit_width(n) - 1;
    const std::uint64_t m = n << (63 - e);
    const unsigned i1 = static_cast<unsigned>(m >> 56) & 127;
    const U128 y1 = U128{m} * tables.R1[i1]; // (1 + t1) 2^72
    const auto i2 = static_cast<unsigned>(((static_cast<I128>(y1) - (I128{1} << 72)) >> 57) + 256);
    const I128 d = static_cast<I128>(y1 * tables.R2[i2]) - (I128{1} << 96); // t2 2^96
    const U128 a = static_cast<U128>(d < 0 ? -d : d);
    const auto aHigh = static_cast<std::uint64_t>(a >> 64);
    const auto aLow = static_cast<std::uint64_t>(a);
    const U128 halfSquare = ((U128{aHigh} * aHigh) << 55) + ((U128{2 * aHigh} * aLow) >> 9) +
                            ((U128{aLow} * aLow) >> 73);
    const I128 s = d >> 18;                        // t2 in units of 2^-78
    const I128 cube = (((s * s) >> 64) * s) >> 64; // t2^3 in units of 2^-106
    const I128 tau = s >> 16;                      // t2 in units of 2^-62
    constexpr I128 kThird = (I128{1} << 62) / 3;
    constexpr I128 kFifth = (I128{1} << 62) / 5;
    constexpr I128 kSixth = (I128{1} << 62) / 6;
    const I128 q =
        kThird +
        ((tau * (-(I128{1} << 60) + ((tau * (kFifth - ((tau * kSixth) >> 62))) >> 62))) >> 62);
    const I128 lnX = static_cast<I128>(tables.L1[i1]) + tables.L2[i2] + (d << 24) -
                     static_cast<I128>(halfSquare) + ((cube * q) >> 48);
    const std::uint64_t k = 53 - static_cast<std::uint64_t>(e);
    const U128 magnitude = static_cast<U128>(static_cast<I128>(tables.Ln2 * k) - lnX);
    return DecidedFixed(magnitude, U128{1} << 15, true);
}

// cos and sin of pi (a / 2^10) for a = 0 .. 256, the angles the octant's argument is split at.
struct TrigTables {
    std::array<U128, 257> Cos;
    std::array<U128, 257> Sin;
    U128 Pi; // pi 2^114
};

TrigTables MakeTrigTables() {
    TrigTables t;
    t.Cos[0] = kOne;
    t.Sin[0] = 0;
    for (std::uint64_t a = 1; a <= 256; ++a) {
        t.Cos[a] = CosPiOrSinPiConstant(a << 42, false);
        t.Sin[a] = CosPiOrSinPiConstant(a << 42, true);
    }
    t.Pi = PiConstant();
    return t;
}

// cos(pi i / 2^52) or sin(pi i / 2^52) for 0 < i <= 2^50: i / 2^52 = a / 2^10 + b / 2^52 with
// b < 2^42, theta = pi b / 2^52 < 2^-8.35 and its cosine and sine by their series in
// z = theta^2 < 2^-16.7, the high terms in 64 bits: cos = 1 - z (1/2 - z (1/24 - z q)),
// sin = theta - theta z (1/6 - z r), q and r to 2^-64 (their rest below 2^-117 after the
// factors). Errors: theta <= 2 u (one cut, and pi's 2^-113 times b / 2^52 < 2^-10), z <= 5 u, each
// series a few u from its cuts and constants, the tables' 2 u times factors <= 1: the sum and
// difference of the two products within 64 u; the bound taken is 256 u.
std::optional<ExtendedBits> FastCosPiOrSinPi(std::uint64_t i, bool sine) {
    static const TrigTables tables = MakeTrigTables();
    const std::uint64_t a = i >> 42;
    const std::uint64_t b = i & ((std::uint64_t{1} << 42) - 1);
    const U128 theta = ((U128{static_cast<std::uint64_t>(tables.Pi >> 64)} * b) << 18) +
                       ((U128{static_cast<std::uint64_t>(tables.Pi)} * b) >> 46);
    const U128 z = MulShift120(theta, theta);
    const auto z64 = static_cast<std::uint64_t>(z >> 56);
    constexpr U128 kUnit64 = U128{1} << 64;
    const std::uint64_t q =
        static_cast<std::uint64_t>(kUnit64 / 720) -
        MulHigh(z64, static_cast<std::uint64_t>(kUnit64 / 40320) -
                         MulHigh(z64, static_cast<std::uint64_t>(kUnit64 / 3628800)));
    const U128 cosineHalf = (kOne >> 1) - MulShift120(z, kOne / 24 - MulShift64(z, q));
    const U128 cosine = kOne - MulShift120(z, cosineHalf);
    const std::uint64_t r =
        static_cast<std::uint64_t>(kUnit64 / 120) -
        MulHigh(z64, static_cast<std::uint64_t>(kUnit64 / 5040) -
                         MulHigh(z64, static_cast<std::uint64_t>(kUnit64 / 362880)));
    const U128 sineOfTheta =
        theta - MulShift120(MulShift120(theta, z), kOne / 6 - MulShift64(z, r));
    const U128 c = tables.Cos[a];
    const U128 s = tables.Sin[a];
    const U128 value = sine ? MulShift120(s, cosine) + MulShift120(c, sineOfTheta)
                            : MulShift120(c, cosine) - MulShift120(s, sineOfTheta);
    return DecidedFixed(value, 256, false);
}

// floor(sqrt(n)) for 2^126 <= n < 2^128. The double root of n's high half, times 2^32, is within
// 2^12 of it; one Newton step r0 + (n - r0^2) / (2 r0), in double from the remainder's high
// bits (|n - r0^2| < 2^77), brings that within two, and the two loops to the floor.
std::uint64_t FloorSqrt(U128 n) {
    constexpr double kMost = 0x1p64 - 0x1p11;
    const double guess =
        std::sqrt(static_cast<double>(static_cast<std::uint64_t>(n >> 64))) * 0x1p32;
    const auto r0 = static_cast<std::uint64_t>(guess < kMost ? guess : kMost);
    const auto remainder = static_cast<I128>(n - U128{r0} * r0);
    const double step = static_cast<double>(static_cast<std::int64_t>(remainder >> 13)) /
                        static_cast<double>(r0) * 0x1p12;
    std::uint64_t root = r0 + static_cast<std::uint64_t>(static_cast<std::int64_t>(step));
    while (U128{root} * root > n) {
        --root;
    }
    while (n - U128{root} * root > 2 * U128{root}) {
        ++root;
    }
    return root;
}

} // namespace

ExtendedBits NearestLogOfUniform(std::uint64_t n) {
    if (n == std::uint64_t{1} << 53) {
        return {};
    }
    if (const std::optional<ExtendedBits> fast = FastLogOfUniform(n)) {
        return *fast;
    }
    return WideLogOfUniform(n);
}

ExtendedBits NearestSqrt(ExtendedBits x) {
    if (x.Significand == 0) {
        return {};
    }
    // x = S 2^q, q = Exponent - 63; N = S 2^64 or S 2^63, whichever leaves an even power of two
    // beside it, lies in [2^126, 2^128), so its root r has exactly 64 bits.
    const std::int32_t q = x.Exponent - 63;
    const bool even = q % 2 == 0;
    const U128 n = U128{x.Significand} << (even ? 64 : 63);
    std::uint64_t r = FloorSqrt(n);
    ExtendedBits root;
    root.Exponent = 63 + (q - (even ? 64 : 63)) / 2;
    // Rounded up when n > (r + 1/2)^2 = r^2 + r + 1/4, that is n - r^2 > r; a square root is
    // never halfway between two 64-bit numbers.
    if (n - U128{r} * r > r && ++r == 0) {
        r = kTopBit;
        ++root.Exponent;
    }
    root.Significand = r;
    return root;
}

ExtendedBits NearestCosPi(std::uint64_t j) {
    // Into the first octant: cos(pi (2 - y)) = cos(pi y), cos(pi (1 - y)) = -cos(pi y),
    // cos(pi (1/2 - y)) = sin(pi y).
    constexpr std::uint64_t kOne = std::uint64_t{1} << 52;
    if (j > kOne) {
        j = 2 * kOne - j;
    }
    const bool negative = j > kOne / 2;
    if (negative) {
        j = kOne - j;
    }
    const bool sine = j > kOne / 4;
    const std::uint64_t i = sine ? kOne / 2 - j : j;
    ExtendedBits bits;
    if (i == 0) {
        if (!sine) {
            bits.Significand = kTopBit;
            bits.Negative = negative;
        }
        return bits;
    }
    const std::optional<ExtendedBits> fast = FastCosPiOrSinPi(i, sine);
    bits = fast ? *fast : WideCosPiOrSinPi(i, sine);
    bits.Negative = negative;
    return bits;
}

ExtendedFloat FromBits(ExtendedBits bits) {
    if (bits.Significand == 0) {
        return ExtendedFloat(0);
    }
    // The two halves are exact doubles and their sum is exact in 64 bits, as is the scaling by
    // the double +-2^(Exponent - 63), made from its fields.
    const ExtendedFloat significand =
        ExtendedFloat(static_cast<double>(bits.Significand >> 32) * 0x1p32) +
        ExtendedFloat(static_cast<double>(bits.Significand & 0xFFFFFFFFu));
    const std::uint64_t scaleFields = (bits.Negative ? kTopBit : 0) |
                                      (static_cast<std::uint64_t>(bits.Exponent - 63 + 1023) << 52);
    double scale;
    std::memcpy(&scale, &scaleFields, sizeof scale);
    return significand * ExtendedFloat(scale);
}
