// SPDX-License-Identifier: MIT
// The coefficients as balls around their exact values (T exactly 1/10), the precision doubled
// until every ball's two ends round alike.
//
// Why the doubling ends: at precision p every ball's radius is below C 2^-p, with C depending on
// the parameters alone, so the ends meet unless the exact value is a rounding boundary, a dyadic
// rational. Each coefficient is a sum of algebraic multiples of exp(b) for distinct algebraic b
// (the parameters are rational, cos and sin of wd T and cosh, sinh are such sums too), and by
// the Lindemann-Weierstrass theorem such a sum is algebraic only when it reduces to its
// exp(0) term. That happens for K = 0 (the b are 0) and for zeta = 0 (c2 = 1), and there the
// evaluation is exact, its ball a point; otherwise the value is transcendental, never a boundary.
// An exp below 2^-(10^9) is taken as 0, as MPFR takes it: the terms it multiplies drop out, and
// what is left is again such a sum, or a rational computed exactly (K, K tau, K (1 - 10 tau) / 10
// where the division is exact), a point ball, or one that is no dyadic rational.
#include "simulation/ProcessCoefficients.h"

#include "simulation/WideFloat.h"

#include <array>
#include <optional>

namespace {

constexpr std::size_t kFirstPrecision = 192;

WideFloat One() {
    return WideFloat::Of(std::uint64_t{1});
}

// exp(-T / tau) = exp(-1 / sqrt(100 tau^2)).
WideFloat Decay(double tau, std::size_t p) {
    const WideFloat tenTau = Multiply(WideFloat::Of(tau), WideFloat::Of(std::uint64_t{10}), p);
    return WideExp(-WideReciprocalSqrt(Multiply(tenTau, tenTau, p), p), p);
}

// c1 = p1 + p2 and 1 - h(T), h the unit step response, for the three kinds of poles: the part of
// the response that decays, which b2 takes without the cancellation of 1 - h.
struct SecondOrderTerms {
    WideFloat C1;
    WideFloat Decaying;
};

SecondOrderTerms ComplexPoles(double zeta, const WideFloat& wn, const WideFloat& sigma,
                              std::size_t p) {
    // wd = wn sqrt(1 - zeta^2), sigma / wd = zeta / sqrt(1 - zeta^2);
    // c1 = 2 e cos(wd T), 1 - h = e (cos(wd T) + sigma / wd sin(wd T)), e = exp(-sigma T).
    const WideFloat z = WideFloat::Of(zeta);
    const WideFloat rest = Subtract(One(), Multiply(z, z, p), p);
    const WideFloat inverseRoot = WideReciprocalSqrt(rest, p);
    const WideFloat wd = Multiply(wn, Multiply(rest, inverseRoot, p), p);
    const WideCosSin angle = WideCosAndSin(DivideBy(wd, 10, p), p);
    const WideFloat e = WideExp(-DivideBy(sigma, 10, p), p);
    const WideFloat g =
        Add(angle.Cos, Multiply(Multiply(z, inverseRoot, p), angle.Sin, p), p);
    return {Multiply(e, angle.Cos, p).Scaled(1), Multiply(e, g, p)};
}

SecondOrderTerms DoublePole(const WideFloat& wn, std::size_t p) {
    // c1 = 2 e, 1 - h = e (1 + wn T).
    const WideFloat wnT = DivideBy(wn, 10, p);
    const WideFloat e = WideExp(-wnT, p);
    return {e.Scaled(1), Multiply(e, Add(One(), wnT, p), p)};
}

SecondOrderTerms RealPoles(double zeta, const WideFloat& wn, std::size_t p) {
    // Poles -sigma -+ w, w = wn q, q = sqrt(zeta^2 - 1); the slow one's rate
    // sigma - w = wn / (zeta + q) without the difference. With r = sigma / w = zeta / q:
    // c1 = es + ef, 1 - h = ((1 + r) es + (1 - r) ef) / 2, es and ef the poles' exp(rate T).
    const WideFloat z = WideFloat::Of(zeta);
    const WideFloat rest = Subtract(Multiply(z, z, p), One(), p);
    const WideFloat inverseRoot = WideReciprocalSqrt(rest, p);
    const WideFloat sum = Add(z, Multiply(rest, inverseRoot, p), p);
    const WideFloat slow = Multiply(wn, WideReciprocalSqrt(Multiply(sum, sum, p), p), p);
    const WideFloat fast = Multiply(wn, sum, p);
    const WideFloat es = WideExp(-DivideBy(slow, 10, p), p);
    const WideFloat ef = WideExp(-DivideBy(fast, 10, p), p);
    const WideFloat r = Multiply(z, inverseRoot, p);
    const WideFloat weighted = Add(Multiply(Add(One(), r, p), es, p),
                                   Multiply(Subtract(One(), r, p), ef, p), p);
    return {Add(es, ef, p), weighted.Scaled(-1)};
}

using Balls = std::array<WideFloat, 4>;

Balls SecondOrder(const ProcessSettings& s, std::size_t p) {
    const WideFloat wn = WideFloat::Of(s.NaturalFrequency);
    const WideFloat sigma = Multiply(WideFloat::Of(s.Damping), wn, p);
    const SecondOrderTerms terms = s.Damping < 1   ? ComplexPoles(s.Damping, wn, sigma, p)
                                   : s.Damping == 1 ? DoublePole(wn, p)
                                                    : RealPoles(s.Damping, wn, p);
    const WideFloat c2 = WideExp(-DivideBy(sigma, 5, p), p);
    const WideFloat gain = WideFloat::Of(s.Gain);
    const WideFloat b1 = Multiply(Subtract(One(), terms.Decaying, p), gain, p);
    // b2 = K (1 - c1 + c2) - b1 = K ((c2 - c1) + (1 - h)): the two add up to the gain at rest.
    const WideFloat b2 = Multiply(Add(Subtract(c2, terms.C1, p), terms.Decaying, p), gain, p);
    return {terms.C1, c2, b1, b2};
}

Balls FirstOrder(const ProcessSettings& s, std::size_t p) {
    const WideFloat a = Decay(s.TimeConstant, p);
    return {a, WideFloat(), Multiply(Subtract(One(), a, p), WideFloat::Of(s.Gain), p), WideFloat()};
}

Balls Integrator(const ProcessSettings& s, std::size_t p) {
    const WideFloat a = Decay(s.TimeConstant, p);
    // With l = tau (1 - a): b1 = K (1 - 10 l) / 10 and b2 = K (10 l - a) / 10, divided last, so
    // that an exact product (a = 0) stays exact.
    const WideFloat tenLag = Multiply(Multiply(Subtract(One(), a, p), WideFloat::Of(s.TimeConstant), p),
                                      WideFloat::Of(std::uint64_t{10}), p);
    const WideFloat gain = WideFloat::Of(s.Gain);
    return {Add(a, One(), p), a, DivideBy(Multiply(Subtract(One(), tenLag, p), gain, p), 10, p),
            DivideBy(Multiply(Subtract(tenLag, a, p), gain, p), 10, p)};
}

Balls Evaluate(const ProcessSettings& s, std::size_t p) {
    switch (s.Kind) {
    case ProcessKind::Lag1:
    case ProcessKind::Fopdt:
        return FirstOrder(s, p);
    case ProcessKind::Lag2:
        return SecondOrder(s, p);
    case ProcessKind::Integrator:
        return Integrator(s, p);
    case ProcessKind::Sine:
        break;
    }
    // The sine has no difference equation; its run never asks.
    return {};
}

// Below 2^-16501 a value is 0 in extended precision, however it is rounded.
constexpr std::int64_t kBelowExtendedLog2 = -16501;

// A number rounded to nearest (ties to even) at 64 bits: what the format then makes of it.
struct Rounded64 {
    bool Zero = true;
    bool Negative = false;
    std::uint64_t Significand = 0;
    std::int64_t Exponent = 0; // the value is Significand 2^(Exponent - 64)

    friend bool operator==(const Rounded64&, const Rounded64&) = default;
};

Rounded64 RoundedTo64(const WideFloat& x) {
    Rounded64 r;
    const WideUnsigned& units = x.Units();
    const std::size_t width = units.BitWidth();
    if (width == 0) {
        return r;
    }
    std::int64_t log2 = x.CentreLog2();
    std::uint64_t significand;
    if (width <= 64) {
        significand = units.BitsFrom(0) << (64 - width);
    } else {
        significand = units.BitsFrom(width - 64);
        const bool half = units.Bit(width - 65);
        if (half && (units.AnyBitBelow(width - 65) || (significand & 1) != 0)) {
            if (++significand == 0) {
                significand = std::uint64_t{1} << 63;
                ++log2;
            }
        }
    }
    if (log2 < kBelowExtendedLog2) {
        return r;
    }
    return {false, x.Negative(), significand, log2 + 1};
}

// The rounding of every point of the ball, when its two ends round alike: rounding is monotonic.
// A radius below 2^(L - p), L the centre's log2, is widened to it, so that the ends stay short
// and still narrow with p; a wider ball that decides decides the narrower one too.
std::optional<Rounded64> Decided(const WideFloat& x, std::size_t p) {
    if (x.IsExact()) {
        return RoundedTo64(x);
    }
    ErrorBound radius = x.Radius();
    const std::int64_t floor = x.CentreLog2() - static_cast<std::int64_t>(p);
    if (!x.Units().IsZero() && radius.Log2Above() < floor) {
        radius = ErrorBound::PowerOfTwo(floor);
    }
    const WideFloat spread = WideFloat::Of(WideUnsigned(radius.Mantissa), radius.Exponent);
    const std::size_t exact = p + 256;
    const Rounded64 low = RoundedTo64(Subtract(x.Centre(), spread, exact));
    const Rounded64 high = RoundedTo64(Add(x.Centre(), spread, exact));
    if (!(low == high)) {
        return std::nullopt;
    }
    return low;
}

ExtendedFloat ToExtended(const Rounded64& r) {
    return r.Zero ? ExtendedFloat(0) : ScaledSignificand(r.Negative, r.Significand, r.Exponent);
}

} // namespace

LinearCoefficients ComputeCoefficients(const ProcessSettings& settings) {
    for (std::size_t p = kFirstPrecision;; p *= 2) {
        const Balls balls = Evaluate(settings, p);
        std::array<ExtendedFloat, 4> rounded{ExtendedFloat(0), ExtendedFloat(0), ExtendedFloat(0),
                                             ExtendedFloat(0)};
        bool decided = true;
        for (std::size_t i = 0; i < balls.size() && decided; ++i) {
            const std::optional<Rounded64> r = Decided(balls[i], p);
            decided = r.has_value();
            if (decided) {
                rounded[i] = ToExtended(*r);
            }
        }
        if (decided) {
            return {rounded[0], rounded[1], rounded[2], rounded[3]};
        }
    }
}
