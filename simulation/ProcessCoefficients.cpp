// SPDX-License-Identifier: MIT
// The coefficients from MPFR: each exact value evaluated at a working precision and rounded to
// 64 bits, the precision doubled until two evaluations round alike.
#include "simulation/ProcessCoefficients.h"

#include "simulation/MpfrNumber.h"

#include <array>
#include <cmath>

namespace {

constexpr mpfr_prec_t kFirstPrecision = 192;
constexpr mpfr_prec_t kLastPrecision = 1 << 16;

// The four coefficients at one working precision, in the order C1, C2, B1, B2.
struct Exact {
    explicit Exact(mpfr_prec_t p) : C1(p), C2(p), B1(p), B2(p), Precision(p) {}
    MpfrNumber C1, C2, B1, B2;
    mpfr_prec_t Precision;
};

// exp(-T / tau), T = 1/10.
void Decay(mpfr_ptr a, double tau, mpfr_prec_t p) {
    MpfrNumber t(p);
    mpfr_set_ui(*t, 1, MPFR_RNDN);
    mpfr_div_ui(*t, *t, 10, MPFR_RNDN);
    mpfr_div_d(*t, *t, tau, MPFR_RNDN);
    mpfr_neg(*t, *t, MPFR_RNDN);
    mpfr_exp(a, *t, MPFR_RNDN);
}

void FirstOrder(const ProcessSettings& s, Exact& x) {
    Decay(*x.C1, s.TimeConstant, x.Precision);
    mpfr_ui_sub(*x.B1, 1, *x.C1, MPFR_RNDN);
    mpfr_mul_d(*x.B1, *x.B1, s.Gain, MPFR_RNDN);
    mpfr_set_ui(*x.C2, 0, MPFR_RNDN);
    mpfr_set_ui(*x.B2, 0, MPFR_RNDN);
}

void Integrator(const ProcessSettings& s, Exact& x) {
    const mpfr_prec_t p = x.Precision;
    MpfrNumber a(p), t(p), lag(p), aT(p);
    Decay(*a, s.TimeConstant, p);
    mpfr_set_ui(*t, 1, MPFR_RNDN);
    mpfr_div_ui(*t, *t, 10, MPFR_RNDN);
    // tau (1 - a) and a T
    mpfr_ui_sub(*lag, 1, *a, MPFR_RNDN);
    mpfr_mul_d(*lag, *lag, s.TimeConstant, MPFR_RNDN);
    mpfr_mul(*aT, *a, *t, MPFR_RNDN);
    mpfr_add_ui(*x.C1, *a, 1, MPFR_RNDN);
    mpfr_set(*x.C2, *a, MPFR_RNDN);
    mpfr_sub(*x.B1, *t, *lag, MPFR_RNDN);
    mpfr_mul_d(*x.B1, *x.B1, s.Gain, MPFR_RNDN);
    mpfr_sub(*x.B2, *lag, *aT, MPFR_RNDN);
    mpfr_mul_d(*x.B2, *x.B2, s.Gain, MPFR_RNDN);
}

// c1 = p1 + p2 and h(T), the unit step response at T, for the three kinds of poles.
void SecondOrderPoles(const ProcessSettings& s, mpfr_ptr c1, mpfr_ptr h, mpfr_prec_t p) {
    MpfrNumber t(p), sigma(p), root(p), e(p), f(p), g(p);
    mpfr_set_ui(*t, 1, MPFR_RNDN);
    mpfr_div_ui(*t, *t, 10, MPFR_RNDN);
    mpfr_set_d(*sigma, s.Damping, MPFR_RNDN);
    mpfr_mul_d(*sigma, *sigma, s.NaturalFrequency, MPFR_RNDN);
    // root = wn sqrt(|zeta^2 - 1|)
    mpfr_set_d(*root, s.Damping, MPFR_RNDN);
    mpfr_sqr(*root, *root, MPFR_RNDN);
    mpfr_sub_ui(*root, *root, 1, MPFR_RNDN);
    const int sign = mpfr_sgn(*root);
    mpfr_abs(*root, *root, MPFR_RNDN);
    mpfr_sqrt(*root, *root, MPFR_RNDN);
    mpfr_mul_d(*root, *root, s.NaturalFrequency, MPFR_RNDN);
    // e = exp(-sigma T)
    mpfr_mul(*e, *sigma, *t, MPFR_RNDN);
    mpfr_neg(*e, *e, MPFR_RNDN);
    mpfr_exp(*e, *e, MPFR_RNDN);
    if (sign < 0) {
        // Complex poles: c1 = 2 e cos(wd T), h = 1 - e (cos(wd T) + sigma / wd sin(wd T)).
        mpfr_mul(*f, *root, *t, MPFR_RNDN);
        mpfr_sin_cos(*g, *f, *f, MPFR_RNDN);
        mpfr_mul(c1, *e, *f, MPFR_RNDN);
        mpfr_mul_2ui(c1, c1, 1, MPFR_RNDN);
        mpfr_mul(*g, *g, *sigma, MPFR_RNDN);
        mpfr_div(*g, *g, *root, MPFR_RNDN);
        mpfr_add(*g, *g, *f, MPFR_RNDN);
    } else if (sign == 0) {
        // A double pole: c1 = 2 e, h = 1 - e (1 + wn T).
        mpfr_mul_2ui(c1, *e, 1, MPFR_RNDN);
        mpfr_set_d(*g, s.NaturalFrequency, MPFR_RNDN);
        mpfr_mul(*g, *g, *t, MPFR_RNDN);
        mpfr_add_ui(*g, *g, 1, MPFR_RNDN);
    } else {
        // Real poles r1,2 = -sigma +- w: c1 = e (exp(w T) + exp(-w T)) = 2 e cosh(w T),
        // h = 1 - e (cosh(w T) + sigma / w sinh(w T)).
        mpfr_mul(*f, *root, *t, MPFR_RNDN);
        mpfr_sinh_cosh(*g, *f, *f, MPFR_RNDN);
        mpfr_mul(c1, *e, *f, MPFR_RNDN);
        mpfr_mul_2ui(c1, c1, 1, MPFR_RNDN);
        mpfr_mul(*g, *g, *sigma, MPFR_RNDN);
        mpfr_div(*g, *g, *root, MPFR_RNDN);
        mpfr_add(*g, *g, *f, MPFR_RNDN);
    }
    mpfr_mul(*g, *g, *e, MPFR_RNDN);
    mpfr_ui_sub(h, 1, *g, MPFR_RNDN);
}

void SecondOrder(const ProcessSettings& s, Exact& x) {
    const mpfr_prec_t p = x.Precision;
    MpfrNumber h(p), gain(p);
    SecondOrderPoles(s, *x.C1, *h, p);
    // c2 = exp(-2 zeta wn T)
    mpfr_set_d(*x.C2, s.Damping, MPFR_RNDN);
    mpfr_mul_d(*x.C2, *x.C2, s.NaturalFrequency, MPFR_RNDN);
    mpfr_div_ui(*x.C2, *x.C2, 5, MPFR_RNDN);
    mpfr_neg(*x.C2, *x.C2, MPFR_RNDN);
    mpfr_exp(*x.C2, *x.C2, MPFR_RNDN);
    mpfr_mul_d(*x.B1, *h, s.Gain, MPFR_RNDN);
    // b2 = K (1 - c1 + c2) - b1: the two add up to the gain at rest.
    mpfr_ui_sub(*gain, 1, *x.C1, MPFR_RNDN);
    mpfr_add(*gain, *gain, *x.C2, MPFR_RNDN);
    mpfr_mul_d(*gain, *gain, s.Gain, MPFR_RNDN);
    mpfr_sub(*x.B2, *gain, *x.B1, MPFR_RNDN);
}

void Evaluate(const ProcessSettings& s, Exact& x) {
    switch (s.Kind) {
    case ProcessKind::Lag1:
    case ProcessKind::Fopdt:
        FirstOrder(s, x);
        return;
    case ProcessKind::Lag2:
        SecondOrder(s, x);
        return;
    case ProcessKind::Integrator:
        Integrator(s, x);
        return;
    case ProcessKind::Sine:
        // The sine has no difference equation; its run never asks.
        for (MpfrNumber* c : {&x.C1, &x.C2, &x.B1, &x.B2}) {
            mpfr_set_ui(**c, 0, MPFR_RNDN);
        }
        return;
    }
}

std::array<ExtendedFloat, 4> RoundedAll(Exact& x) {
    return {RoundedToExtended(*x.C1), RoundedToExtended(*x.C2), RoundedToExtended(*x.B1),
            RoundedToExtended(*x.B2)};
}

bool SameBits(const std::array<ExtendedFloat, 4>& a, const std::array<ExtendedFloat, 4>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].Bits() == b[i].Bits())) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CanComputeCoefficients() {
    return true;
}

LinearCoefficients ComputeCoefficients(const ProcessSettings& settings) {
    Exact first(kFirstPrecision);
    Evaluate(settings, first);
    std::array<ExtendedFloat, 4> rounded = RoundedAll(first);
    for (mpfr_prec_t p = 2 * kFirstPrecision; p <= kLastPrecision; p *= 2) {
        Exact finer(p);
        Evaluate(settings, finer);
        const std::array<ExtendedFloat, 4> again = RoundedAll(finer);
        if (SameBits(rounded, again)) {
            break;
        }
        rounded = again;
    }
    // MPFR keeps the constants of exp and log per thread; runs also happen on worker threads that
    // end without ever freeing them.
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
    return {rounded[0], rounded[1], rounded[2], rounded[3]};
}
