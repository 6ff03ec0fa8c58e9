// SPDX-License-Identifier: MIT
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

__extension__ typedef unsigned __int128 WideUInt128;

// A natural number of any size on 64-bit limbs (least significant first, no leading zero limb),
// for the exact and slow steps that must decide every rounding: the noise's functions, the soft
// extended format's reading of decimal texts of any length and its sine to growing precision.
// Fixed-point numbers there are an integer over a power of two the caller keeps. Divisions and
// right shifts round down; nothing here ever rounds up.
class WideUnsigned {
public:
    WideUnsigned() = default;
    explicit WideUnsigned(std::uint64_t value);
    // value * 2^shift.
    static WideUnsigned PowerOfTwo(std::size_t shift);

    bool IsZero() const { return limbs_.empty(); }
    std::size_t BitWidth() const;
    // Bit `index`, 0 the lowest.
    bool Bit(std::size_t index) const;
    // The 64 bits that start at bit `index` and go up.
    std::uint64_t BitsFrom(std::size_t index) const;
    // Whether any bit below `index` is set.
    bool AnyBitBelow(std::size_t index) const;
    // The 128 bits from the highest set bit down, every lower bit ORed into bit 0; nonzero only.
    WideUInt128 Leading128() const;

    WideUnsigned& operator+=(const WideUnsigned& other);
    // other must not exceed this.
    WideUnsigned& operator-=(const WideUnsigned& other);
    WideUnsigned& MultiplyBy(std::uint64_t factor);
    // Rounded down; divisor must not be 0.
    WideUnsigned& DivideBy(std::uint64_t divisor);
    WideUnsigned& ShiftLeft(std::size_t bits);
    WideUnsigned& ShiftRight(std::size_t bits);
    friend WideUnsigned operator*(const WideUnsigned& a, const WideUnsigned& b);
    friend std::strong_ordering operator<=>(const WideUnsigned& a, const WideUnsigned& b);
    friend bool operator==(const WideUnsigned& a, const WideUnsigned& b) = default;

private:
    void trim();
    std::vector<std::uint64_t> limbs_;
};

// With remainder < divisor: the low 128 bits of floor(remainder * 2^bits / divisor), leaving the
// rest of that division in remainder. One bit a step, as the quotients wanted are short.
WideUInt128 DivideBits(WideUnsigned& remainder, const WideUnsigned& divisor, std::size_t bits);
