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
    // b = K (1 - a) = -K expm1(-T / tau), without the cancellation of 1 - a for a long tau.
    mpfr_set_ui(*x.B1, 1, MPFR_RNDN);
    mpfr_div_ui(*x.B1, *x.B1, 10, MPFR_RNDN);
    mpfr_div_d(*x.B1, *x.B1, s.TimeConstant, MPFR_RNDN);
    mpfr_neg(*x.B1, *x.B1, MPFR_RNDN);
    mpfr_expm1(*x.B1, *x.B1, MPFR_RNDN);
    mpfr_mul_d(*x.B1, *x.B1, -s.Gain, MPFR_RNDN);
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

// c1 = p1 + p2 and 1 - h(T), h the unit step response, for the three kinds of poles: the part of
// the response that decays, which b2 takes without the cancellation of 1 - h.
void SecondOrderPoles(const ProcessSettings& s, mpfr_ptr c1, mpfr_ptr decaying, mpfr_prec_t p) {
    MpfrNumber sigma(p), root(p), e(p), f(p), g(p);
    mpfr_set_d(*sigma, s.Damping, MPFR_RNDN);
    mpfr_mul_d(*sigma, *sigma, s.NaturalFrequency, MPFR_RNDN);
    // root = sqrt(|zeta^2 - 1|)
    mpfr_set_d(*root, s.Damping, MPFR_RNDN);
    mpfr_sqr(*root, *root, MPFR_RNDN);
    mpfr_sub_ui(*root, *root, 1, MPFR_RNDN);
    mpfr_abs(*root, *root, MPFR_RNDN);
    mpfr_sqrt(*root, *root, MPFR_RNDN);
    // e = exp(-sigma T)
    mpfr_div_ui(*e, *sigma, 10, MPFR_RNDN);
    mpfr_neg(*e, *e, MPFR_RNDN);
    mpfr_exp(*e, *e, MPFR_RNDN);
    if (s.Damping < 1) {
        // Complex poles, wd = wn root: c1 = 2 e cos(wd T),
        // 1 - h = e (cos(wd T) + sigma / wd sin(wd T)), sigma / wd = zeta / root.
        mpfr_mul_d(*f, *root, s.NaturalFrequency, MPFR_RNDN);
        mpfr_div_ui(*f, *f, 10, MPFR_RNDN);
        mpfr_sin_cos(*g, *f, *f, MPFR_RNDN);
        mpfr_mul(c1, *e, *f, MPFR_RNDN);
        mpfr_mul_2ui(c1, c1, 1, MPFR_RNDN);
        mpfr_mul_d(*g, *g, s.Damping, MPFR_RNDN);
        mpfr_div(*g, *g, *root, MPFR_RNDN);
        mpfr_add(*g, *g, *f, MPFR_RNDN);
        mpfr_mul(decaying, *g, *e, MPFR_RNDN);
    } else if (s.Damping == 1) {
        // A double pole: c1 = 2 e, 1 - h = e (1 + wn T).
        mpfr_mul_2ui(c1, *e, 1, MPFR_RNDN);
        mpfr_set_d(*g, s.NaturalFrequency, MPFR_RNDN);
        mpfr_div_ui(*g, *g, 10, MPFR_RNDN);
        mpfr_add_ui(*g, *g, 1, MPFR_RNDN);
        mpfr_mul(decaying, *g, *e, MPFR_RNDN);
    } else {
        // Real poles -sigma -+ w, w = wn root, each taken on its own (e cosh(w T) would overflow
        // where e underflows): with es, ef their exp(pole T) and r = sigma / w = zeta / root,
        // c1 = es + ef, 1 - h = ((1 + r) es + (1 - r) ef) / 2; the slow rate
        // sigma - w = wn / (zeta + root) without the difference.
        MpfrNumber es(p), ef(p), r(p);
        mpfr_add_d(*f, *root, s.Damping, MPFR_RNDN);
        mpfr_d_div(*es, s.NaturalFrequency, *f, MPFR_RNDN);
        mpfr_div_si(*es, *es, -10, MPFR_RNDN);
        mpfr_exp(*es, *es, MPFR_RNDN);
        mpfr_mul_d(*ef, *f, s.NaturalFrequency, MPFR_RNDN);
        mpfr_div_si(*ef, *ef, -10, MPFR_RNDN);
        mpfr_exp(*ef, *ef, MPFR_RNDN);
        mpfr_add(c1, *es, *ef, MPFR_RNDN);
        mpfr_d_div(*r, s.Damping, *root, MPFR_RNDN);
        mpfr_add_ui(*f, *r, 1, MPFR_RNDN);
        mpfr_mul(*f, *f, *es, MPFR_RNDN);
        mpfr_ui_sub(*g, 1, *r, MPFR_RNDN);
        mpfr_mul(*g, *g, *ef, MPFR_RNDN);
        mpfr_add(decaying, *f, *g, MPFR_RNDN);
        mpfr_div_2ui(decaying, decaying, 1, MPFR_RNDN);
    }
}

void SecondOrder(const ProcessSettings& s, Exact& x) {
    const mpfr_prec_t p = x.Precision;
    MpfrNumber decaying(p);
    SecondOrderPoles(s, *x.C1, *decaying, p);
    // c2 = exp(-2 zeta wn T)
    mpfr_set_d(*x.C2, s.Damping, MPFR_RNDN);
    mpfr_mul_d(*x.C2, *x.C2, s.NaturalFrequency, MPFR_RNDN);
    mpfr_div_ui(*x.C2, *x.C2, 5, MPFR_RNDN);
    mpfr_neg(*x.C2, *x.C2, MPFR_RNDN);
    mpfr_exp(*x.C2, *x.C2, MPFR_RNDN);
    // b1 = K h
    mpfr_ui_sub(*x.B1, 1, *decaying, MPFR_RNDN);
    mpfr_mul_d(*x.B1, *x.B1, s.Gain, MPFR_RNDN);
    // b2 = K (1 - c1 + c2) - b1 = K ((c2 - c1) + (1 - h)): the two add up to the gain at rest.
    mpfr_sub(*x.B2, *x.C2, *x.C1, MPFR_RNDN);
    mpfr_add(*x.B2, *x.B2, *decaying, MPFR_RNDN);
    mpfr_mul_d(*x.B2, *x.B2, s.Gain, MPFR_RNDN);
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

LinearCoefficients MpfrCoefficients(const ProcessSettings& settings) {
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
