// SPDX-License-Identifier: MIT
#include "simulation/NearestFunctions.h"

#include "simulation/WideFunctions.h"

#include <cmath>
#include <limits>

namespace {

__extension__ typedef unsigned __int128 U128;

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

// floor(sqrt(n)) for 2^126 <= n < 2^128: double's root is within 2^12 of it, one Newton step
// brings that within a few units, the two loops to the floor.
std::uint64_t FloorSqrt(U128 n) {
    const double guess = std::sqrt(static_cast<double>(n));
    std::uint64_t r = guess >= 0x1p64 ? std::numeric_limits<std::uint64_t>::max()
                                      : static_cast<std::uint64_t>(guess);
    const U128 newton = (U128{r} + n / r) / 2;
    r = newton > std::numeric_limits<std::uint64_t>::max()
            ? std::numeric_limits<std::uint64_t>::max()
            : static_cast<std::uint64_t>(newton);
    while (U128{r} * r > n) {
        --r;
    }
    while (n - U128{r} * r > 2 * U128{r}) {
        ++r;
    }
    return r;
}

} // namespace

ExtendedBits NearestLogOfUniform(std::uint64_t n) {
    if (n == std::uint64_t{1} << 53) {
        return {};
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
    bits = WideCosPiOrSinPi(i, sine);
    bits.Negative = negative;
    return bits;
}

ExtendedFloat FromBits(ExtendedBits bits) {
    if (bits.Significand == 0) {
        return ExtendedFloat(0);
    }
    // The two halves are exact doubles and their sum is exact in 64 bits, as is the scaling.
    const ExtendedFloat significand =
        ExtendedFloat(static_cast<double>(bits.Significand >> 32) * 0x1p32) +
        ExtendedFloat(static_cast<double>(bits.Significand & 0xFFFFFFFFu));
    const double scale = std::ldexp(bits.Negative ? -1.0 : 1.0, bits.Exponent - 63);
    return significand * ExtendedFloat(scale);
}
