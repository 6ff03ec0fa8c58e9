// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/WideUnsigned.h"

#include <cstddef>
#include <cstdint>

// An upper bound m 2^e of a nonnegative error, m below 2^32 after every operation; every
// operation rounds up, so a bound stays a bound.
struct ErrorBound {
    std::uint64_t Mantissa = 0;
    std::int64_t Exponent = 0;

    static ErrorBound PowerOfTwo(std::int64_t exponent) { return {1, exponent}; }
    // An upper bound of units 2^exponent.
    static ErrorBound Of(const WideUnsigned& units, std::int64_t exponent);
    bool IsZero() const { return Mantissa == 0; }
    // The bound is below 2^Log2Above().
    std::int64_t Log2Above() const;
    friend ErrorBound operator+(ErrorBound a, ErrorBound b);
    friend ErrorBound operator*(ErrorBound a, ErrorBound b);
};

// A real number known to lie within Radius of the centre (-1)^Negative Units 2^Exponent: a ball.
// Every operation gives a ball that holds every result its operands' balls admit; the centre
// keeps at most the precision it is given, and what it drops goes into the radius. Exact
// operands (a double, 0, 1) stay exact through exact operations, so K = 0 gives an exact 0.
class WideFloat {
public:
    WideFloat() = default;
    // Exact.
    static WideFloat Of(double value);
    static WideFloat Of(std::uint64_t value);
    static WideFloat Of(const WideUnsigned& units, std::int64_t exponent);
    // The ball 0 +- 2^exponent.
    static WideFloat AroundZero(std::int64_t exponent);
    // The ball 0 +- bound (an exact 0 for a bound of 0).
    static WideFloat Within(ErrorBound bound);

    bool Negative() const { return negative_; }
    const WideUnsigned& Units() const { return units_; }
    std::int64_t Exponent() const { return exponent_; }
    ErrorBound Radius() const { return radius_; }
    // The centre alone, as an exact number.
    WideFloat Centre() const;
    bool IsExact() const { return radius_.IsZero(); }
    bool IsExactZero() const { return units_.IsZero() && radius_.IsZero(); }
    // An upper bound of every |x| the ball admits.
    ErrorBound Magnitude() const;
    // floor(log2 |centre|) for a nonzero centre.
    std::int64_t CentreLog2() const;

    WideFloat operator-() const;
    // Times 2^shift, exactly.
    WideFloat Scaled(std::int64_t shift) const;

    // precision: the centre's bits kept.
    friend WideFloat Add(const WideFloat& a, const WideFloat& b, std::size_t precision);
    friend WideFloat Subtract(const WideFloat& a, const WideFloat& b, std::size_t precision);
    friend WideFloat Multiply(const WideFloat& a, const WideFloat& b, std::size_t precision);
    friend WideFloat DivideBy(const WideFloat& a, std::uint64_t divisor, std::size_t precision);

private:
    // The centre cut to precision bits, toward 0; the cut into the radius.
    void truncate(std::size_t precision);

    bool negative_ = false;
    WideUnsigned units_;
    std::int64_t exponent_ = 0;
    ErrorBound radius_;
};

// The functions the processes' coefficients need, each a ball that holds the function of every
// point of its argument's ball, with the centre's error below about 2^-precision relative.
// exp(x) for x whose ball lies at or below 0; an exact 0 below -2^30, as MPFR's exponents end.
WideFloat WideExp(const WideFloat& x, std::size_t precision);
// 1 / sqrt(x) for x whose ball lies above 0.
WideFloat WideReciprocalSqrt(const WideFloat& x, std::size_t precision);
// cos x and sin x for x whose ball lies at or above 0.
struct WideCosSin {
    WideFloat Cos;
    WideFloat Sin;
};
WideCosSin WideCosAndSin(const WideFloat& x, std::size_t precision);
