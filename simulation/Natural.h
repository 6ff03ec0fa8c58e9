// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

// A natural number of any size, for the exact steps of the soft extended format: reading decimal
// texts of any length and the sine to growing precision. Only what those need; 32-bit limbs,
// least significant first, no leading zero limb.
class Natural {
public:
    Natural() = default;
    explicit Natural(std::uint64_t value);

    bool IsZero() const { return limbs_.empty(); }
    std::size_t BitLength() const;
    std::uint32_t LowLimb() const { return limbs_.empty() ? 0 : limbs_[0]; }
    // The 128 bits from the highest set bit down, every lower bit ORed into bit 0; nonzero only.
    SoftUInt128 Leading128() const;

    // this = this * factor + addend.
    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend);
    // this = this / divisor, rounded down; returns the remainder.
    std::uint32_t DivideBy(std::uint32_t divisor);
    void ShiftLeft(std::size_t bits);
    // Rounded down.
    void ShiftRight(std::size_t bits);
    Natural& operator+=(const Natural& other);
    // other must not exceed this.
    Natural& operator-=(const Natural& other);
    friend Natural operator*(const Natural& a, const Natural& b);
    friend std::strong_ordering operator<=>(const Natural& a, const Natural& b);
    friend bool operator==(const Natural& a, const Natural& b) = default;

private:
    void trim();
    std::vector<std::uint32_t> limbs_;
};

// 10^exponent.
Natural PowerOfTen(std::uint64_t exponent);

// With remainder < divisor: the low 128 bits of floor(remainder * 2^bits / divisor), leaving the
// rest of that division in remainder. One bit a step, as the quotients wanted are short.
SoftUInt128 DivideBits(Natural& remainder, const Natural& divisor, std::size_t bits);
