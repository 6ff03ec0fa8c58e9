// SPDX-License-Identifier: MIT
// Ball arithmetic on wide numbers: each operation computes its centre exactly, cuts it to the
// precision asked for and adds every error (the cut, the operands' radii carried through, a
// series' remainder) to the radius, rounded up.
#include "simulation/WideFloat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

namespace {

__extension__ typedef unsigned __int128 Wide128;

// m 2^e rounded up to a mantissa below 2^32.
ErrorBound Normalized(Wide128 m, std::int64_t e) {
    while (m >> 32 != 0) {
        const bool dropped = (m & 1) != 0;
        m = (m >> 1) + (dropped ? 1 : 0);
        ++e;
    }
    return {static_cast<std::uint64_t>(m), e};
}

// Far below every bound that matters, for a bound of 0.
constexpr std::int64_t kNoBound = INT64_MIN / 4;

} // namespace

ErrorBound ErrorBound::Of(const WideUnsigned& units, std::int64_t exponent) {
    const std::size_t width = units.BitWidth();
    if (width <= 32) {
        return {units.BitsFrom(0), exponent};
    }
    const std::size_t cut = width - 32;
    const Wide128 top = Wide128{units.BitsFrom(cut)} + (units.AnyBitBelow(cut) ? 1 : 0);
    return Normalized(top, exponent + static_cast<std::int64_t>(cut));
}

std::int64_t ErrorBound::Log2Above() const {
    return Mantissa == 0 ? kNoBound : Exponent + std::bit_width(Mantissa);
}

ErrorBound operator+(ErrorBound a, ErrorBound b) {
    if (a.IsZero()) {
        return b;
    }
    if (b.IsZero()) {
        return a;
    }
    if (a.Exponent < b.Exponent) {
        std::swap(a, b);
    }
    const std::int64_t gap = a.Exponent - b.Exponent;
    if (gap >= 62) {
        // b < 2^(b.Exponent + 32) <= 2^a.Exponent: one more unit of a covers it.
        return Normalized(Wide128{a.Mantissa} + 1, a.Exponent);
    }
    return Normalized((Wide128{a.Mantissa} << gap) + b.Mantissa, b.Exponent);
}

ErrorBound operator*(ErrorBound a, ErrorBound b) {
    if (a.IsZero() || b.IsZero()) {
        return {};
    }
    return Normalized(Wide128{a.Mantissa} * b.Mantissa, a.Exponent + b.Exponent);
}

WideFloat WideFloat::Of(double value) {
    WideFloat x;
    if (value == 0) {
        return x;
    }
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    x.negative_ = value < 0;
    x.units_ = WideUnsigned(static_cast<std::uint64_t>(std::ldexp(fraction, 53)));
    x.exponent_ = exponent - 53;
    return x;
}

WideFloat WideFloat::Of(std::uint64_t value) {
    WideFloat x;
    x.units_ = WideUnsigned(value);
    return x;
}

WideFloat WideFloat::Of(const WideUnsigned& units, std::int64_t exponent) {
    WideFloat x;
    x.units_ = units;
    x.exponent_ = exponent;
    return x;
}

WideFloat WideFloat::AroundZero(std::int64_t exponent) {
    WideFloat x;
    x.radius_ = ErrorBound::PowerOfTwo(exponent);
    return x;
}

WideFloat WideFloat::Within(ErrorBound bound) {
    WideFloat x;
    x.radius_ = bound;
    return x;
}

WideFloat WideFloat::Centre() const {
    WideFloat x = *this;
    x.radius_ = {};
    return x;
}

ErrorBound WideFloat::Magnitude() const {
    return ErrorBound::Of(units_, exponent_) + radius_;
}

std::int64_t WideFloat::CentreLog2() const {
    return static_cast<std::int64_t>(units_.BitWidth()) - 1 + exponent_;
}

WideFloat WideFloat::operator-() const {
    WideFloat x = *this;
    x.negative_ = !x.negative_ && !x.units_.IsZero();
    return x;
}

WideFloat WideFloat::Scaled(std::int64_t shift) const {
    WideFloat x = *this;
    x.exponent_ += shift;
    if (!x.radius_.IsZero()) {
        x.radius_.Exponent += shift;
    }
    return x;
}

void WideFloat::truncate(std::size_t precision) {
    const std::size_t width = units_.BitWidth();
    if (width <= precision) {
        return;
    }
    const std::size_t cut = width - precision;
    if (units_.AnyBitBelow(cut)) {
        radius_ = radius_ + ErrorBound::PowerOfTwo(exponent_ + static_cast<std::int64_t>(cut));
    }
    units_.ShiftRight(cut);
    exponent_ += static_cast<std::int64_t>(cut);
}

WideFloat Add(const WideFloat& a, const WideFloat& b, std::size_t precision) {
    const bool aSmaller = a.units_.IsZero() ||
                          (!b.units_.IsZero() && a.CentreLog2() < b.CentreLog2());
    const WideFloat& big = aSmaller ? b : a;
    const WideFloat& small = aSmaller ? a : b;
    WideFloat sum = big;
    sum.radius_ = big.radius_ + small.radius_;
    if (small.units_.IsZero()) {
        sum.truncate(precision);
        return sum;
    }
    // A centre far below the cut of the big one's would only be cut again: it joins the radius.
    if (ErrorBound::Of(small.units_, small.exponent_).Log2Above() <
        big.CentreLog2() - static_cast<std::int64_t>(precision) - 2) {
        sum.radius_ = sum.radius_ + ErrorBound::Of(small.units_, small.exponent_);
        sum.truncate(precision);
        return sum;
    }
    const std::int64_t exponent = std::min(big.exponent_, small.exponent_);
    WideUnsigned bigUnits = big.units_;
    bigUnits.ShiftLeft(static_cast<std::size_t>(big.exponent_ - exponent));
    WideUnsigned smallUnits = small.units_;
    smallUnits.ShiftLeft(static_cast<std::size_t>(small.exponent_ - exponent));
    sum.exponent_ = exponent;
    if (big.negative_ == small.negative_) {
        sum.units_ = bigUnits;
        sum.units_ += smallUnits;
    } else if (smallUnits <= bigUnits) {
        sum.units_ = bigUnits;
        sum.units_ -= smallUnits;
    } else {
        sum.units_ = smallUnits;
        sum.units_ -= bigUnits;
        sum.negative_ = small.negative_;
    }
    if (sum.units_.IsZero()) {
        sum.negative_ = false;
    }
    sum.truncate(precision);
    return sum;
}

WideFloat Subtract(const WideFloat& a, const WideFloat& b, std::size_t precision) {
    return Add(a, -b, precision);
}

WideFloat Multiply(const WideFloat& a, const WideFloat& b, std::size_t precision) {
    WideFloat product;
    product.units_ = a.units_ * b.units_;
    product.exponent_ = a.exponent_ + b.exponent_;
    product.negative_ = a.negative_ != b.negative_ && !product.units_.IsZero();
    product.radius_ = ErrorBound::Of(a.units_, a.exponent_) * b.radius_ +
                      ErrorBound::Of(b.units_, b.exponent_) * a.radius_ + a.radius_ * b.radius_;
    product.truncate(precision);
    return product;
}

WideFloat DivideBy(const WideFloat& a, std::uint64_t divisor, std::size_t precision) {
    WideFloat quotient = a;
    // The radius over the divisor, rounded up.
    if (!a.radius_.IsZero()) {
        const Wide128 scaled = (Wide128{a.radius_.Mantissa} << 64) / divisor + 1;
        quotient.radius_ = Normalized(scaled, a.radius_.Exponent - 64);
    }
    if (a.units_.IsZero()) {
        return quotient;
    }
    const std::size_t width = a.units_.BitWidth();
    const std::size_t shift = precision + 64 > width ? precision + 64 - width : 0;
    quotient.units_.ShiftLeft(shift);
    quotient.exponent_ -= static_cast<std::int64_t>(shift);
    const WideUnsigned dividend = quotient.units_;
    quotient.units_.DivideBy(divisor);
    WideUnsigned back = quotient.units_;
    if (!(back.MultiplyBy(divisor) == dividend)) {
        // Rounded down by less than one unit; an exact quotient stays exact.
        quotient.radius_ = quotient.radius_ + ErrorBound::PowerOfTwo(quotient.exponent_);
    }
    if (quotient.units_.IsZero()) {
        quotient.negative_ = false;
    }
    quotient.truncate(precision);
    return quotient;
}

namespace {

// Beyond this, a ball too wide for anything to be decided.
constexpr std::int64_t kEverythingLog2 = std::int64_t{1} << 40;

// exp(c) for an exact c <= 0 with |c| < 2^32: the Taylor series at c 2^-s, |c 2^-s| < 2^-10, then
// squared s times. Once a term's bound is below 2^-(w+2), each further term is below 2^-10 of the
// one before, so the rest of the series is below that term's bound. Squaring multiplies the
// relative error by at most 2^s (plus the cuts'), which the s extra bits absorb.
WideFloat ExpOfExact(const WideFloat& c, std::size_t precision) {
    const std::int64_t s = std::max<std::int64_t>(0, c.CentreLog2() + 11);
    const std::size_t w = precision + static_cast<std::size_t>(s) + 16;
    const WideFloat y = c.Scaled(-s);
    WideFloat sum = WideFloat::Of(std::uint64_t{1});
    WideFloat term = sum;
    for (std::uint64_t k = 1;; ++k) {
        term = DivideBy(Multiply(term, y, w), k, w);
        sum = Add(sum, term, w);
        if (term.Magnitude().Log2Above() < -static_cast<std::int64_t>(w) - 2) {
            sum = Add(sum, WideFloat::Within(term.Magnitude()), w);
            break;
        }
    }
    for (std::int64_t i = 0; i < s; ++i) {
        sum = Multiply(sum, sum, w);
    }
    return sum;
}

} // namespace

WideFloat WideExp(const WideFloat& x, std::size_t precision) {
    if (x.IsExactZero()) {
        return WideFloat::Of(std::uint64_t{1});
    }
    const std::int64_t radiusLog2 = x.Radius().Log2Above();
    if (!x.Units().IsZero() && x.CentreLog2() > 30 && radiusLog2 <= x.CentreLog2() - 1) {
        // x <= -(2^L - 2^(L-1)) <= -2^30 with L the centre's log2: exp x < 2^-(10^9), an exact 0
        // here as in MPFR, whose exponents end above it.
        return WideFloat();
    }
    if (x.CentreLog2() > 30 || radiusLog2 > -2) {
        // A ball too wide to say more than that exp x is in (0, 1]; a finer one follows.
        return WideFloat::AroundZero(0);
    }
    // exp(c +- r) lies in exp(c) [1 - r, 1 + 2r] for r <= 1/4.
    const WideFloat centre = x.Units().IsZero() ? WideFloat::Of(std::uint64_t{1})
                                                : ExpOfExact(x.Centre(), precision);
    const ErrorBound spread = centre.Magnitude() * x.Radius() * ErrorBound{2, 0};
    return Add(centre, WideFloat::Within(spread), precision + 64);
}

WideFloat WideReciprocalSqrt(const WideFloat& x, std::size_t precision) {
    const std::size_t w = precision + 32;
    const std::size_t width = x.Units().BitWidth();
    const std::size_t cut = width > 53 ? width - 53 : 0;
    double leading = static_cast<double>(x.Units().BitsFrom(cut));
    std::int64_t exponent = x.Exponent() + static_cast<std::int64_t>(cut);
    if (exponent % 2 != 0) {
        leading *= 2;
        --exponent;
    }
    // Newton's steps r <- r (3 - x r^2) / 2 on the centre, each doubling the bits that are right.
    WideFloat r = WideFloat::Of(1 / std::sqrt(leading)).Scaled(-exponent / 2);
    const WideFloat centre = x.Centre();
    for (std::size_t bits = 48; bits < w; bits = 2 * bits - 4) {
        const WideFloat square = Multiply(r, r, w);
        const WideFloat defect =
            Subtract(WideFloat::Of(std::uint64_t{3}), Multiply(centre, square, w), w);
        r = Multiply(r, defect, w).Scaled(-1).Centre();
    }
    // For every point x' of the ball, x'^(-1/2) = r (1 - e)^(-1/2) with e = 1 - x' r^2, and
    // |(1 - e)^(-1/2) - 1| <= |e| for |e| <= 1/2.
    const WideFloat e = Subtract(WideFloat::Of(std::uint64_t{1}), Multiply(x, Multiply(r, r, w), w), w);
    if (e.Magnitude().Log2Above() > -1) {
        // A ball too wide for the bound: one wider than any value here, which decides nothing.
        return WideFloat::AroundZero(kEverythingLog2);
    }
    return Add(r, WideFloat::Within(r.Magnitude() * e.Magnitude()), w);
}

namespace {

// atan(1 / k) = sum of (-1)^j / ((2j + 1) k^(2j+1)); once the power is below 2^-(w+4) the rest,
// alternating and falling, is below it.
WideFloat ArctanOfReciprocal(std::uint64_t k, std::size_t w) {
    WideFloat power = DivideBy(WideFloat::Of(std::uint64_t{1}), k, w);
    WideFloat sum;
    for (std::uint64_t j = 0; power.Magnitude().Log2Above() >= -static_cast<std::int64_t>(w) - 4;
         ++j) {
        const WideFloat term = DivideBy(power, 2 * j + 1, w);
        sum = j % 2 == 0 ? Add(sum, term, w) : Subtract(sum, term, w);
        power = DivideBy(power, k * k, w);
    }
    return Add(sum, WideFloat::Within(power.Magnitude()), w);
}

// pi / 2 = 8 atan(1/5) - 2 atan(1/239) (Machin), and 2 / pi's centre, which only chooses the
// multiple of pi / 2 to take off.
struct QuarterTurn {
    WideFloat HalfPi;
    WideFloat TwoOverPi;
};

// Kept per thread for each width, a multiple of 256: most runs ask for the same few.
const QuarterTurn& QuarterTurnAt(std::size_t w) {
    thread_local std::map<std::size_t, QuarterTurn> known;
    const auto found = known.find(w);
    if (found != known.end()) {
        return found->second;
    }
    const WideFloat halfPi =
        Subtract(ArctanOfReciprocal(5, w).Scaled(3), ArctanOfReciprocal(239, w).Scaled(1), w);
    const WideFloat twoOverPi = WideReciprocalSqrt(Multiply(halfPi, halfPi, w), w).Centre();
    return known.emplace(w, QuarterTurn{halfPi, twoOverPi}).first->second;
}

// The Taylor series of cos (first 1) or sin (first t) at every point t of a ball with |t| < 1.8:
// from the third term on each is below a quarter of the one before, so once a term's bound is
// below 2^-(w+2) the rest is below it.
WideFloat CosOrSinSeries(const WideFloat& t, bool sine, std::size_t w) {
    const WideFloat square = -Multiply(t, t, w);
    WideFloat term = sine ? t : WideFloat::Of(std::uint64_t{1});
    WideFloat sum = term;
    for (std::uint64_t m = sine ? 1 : 0;; m += 2) {
        term = DivideBy(Multiply(term, square, w), (m + 1) * (m + 2), w);
        sum = Add(sum, term, w);
        if (m >= 2 && term.Magnitude().Log2Above() < -static_cast<std::int64_t>(w) - 2) {
            return Add(sum, WideFloat::Within(term.Magnitude()), w);
        }
    }
}

} // namespace

WideCosSin WideCosAndSin(const WideFloat& x, std::size_t precision) {
    // Reduced by n pi/2, n = floor(x 2/pi) from the centre: pi/2 to the bits of x's integer part
    // besides the precision, so that the reduced angle keeps it.
    const std::int64_t integerBits =
        x.Units().IsZero() ? 0 : std::max<std::int64_t>(0, x.CentreLog2());
    const std::size_t w = (precision + static_cast<std::size_t>(integerBits) + 32 + 255) / 256 * 256;
    const QuarterTurn& quarter = QuarterTurnAt(w);
    const WideFloat& halfPi = quarter.HalfPi;
    const WideFloat turns = Multiply(x.Centre(), quarter.TwoOverPi, w);
    WideUnsigned n = turns.Units();
    if (turns.Exponent() >= 0) {
        n.ShiftLeft(static_cast<std::size_t>(turns.Exponent()));
    } else {
        n.ShiftRight(static_cast<std::size_t>(-turns.Exponent()));
    }
    const WideFloat reduced =
        Subtract(x.Centre(), Multiply(WideFloat::Of(n, 0), halfPi, w), w);
    // The series at a 2^-8 of the angle, then doubled eight times: short series for eight bits
    // more of the radius growing.
    constexpr int kHalvings = 8;
    const std::size_t v = w + 2 * kHalvings;
    const WideFloat small = reduced.Scaled(-kHalvings);
    WideFloat c = CosOrSinSeries(small, false, v);
    WideFloat s = CosOrSinSeries(small, true, v);
    for (int i = 0; i < kHalvings; ++i) {
        const WideFloat doubledSin = Multiply(s, c, v).Scaled(1);
        c = Subtract(WideFloat::Of(std::uint64_t{1}), Multiply(s, s, v).Scaled(1), v);
        s = doubledSin;
    }
    // cos and sin move by no more than the argument does.
    const WideFloat spread = WideFloat::Within(x.Radius());
    c = Add(c, spread, w);
    s = Add(s, spread, w);
    switch (n.BitsFrom(0) % 4) {
    case 0:
        return {c, s};
    case 1:
        return {-s, c};
    case 2:
        return {-c, -s};
    default:
        return {s, -c};
    }
}
