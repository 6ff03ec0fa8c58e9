// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/Process.h"
#include "tests/support/ProcessSineReference.h"

#include <array>
#include <cstddef>
#include <mpfr.h>
#include <vector>

// The linear processes as the tests know them, apart from the program: their continuous step
// responses written from the transfer functions, the difference equations' coefficients solved
// from samples of those responses, and the closed loop evaluated from the written equations with
// MPFR at 64 bits.

inline constexpr mpfr_prec_t kReferencePrecision = 2048;

// A number at the reference precision.
class Wide {
public:
    Wide() : value_(kReferencePrecision) { mpfr_set_ui(get(), 0, MPFR_RNDN); }
    explicit Wide(double d) : Wide() { mpfr_set_d(get(), d, MPFR_RNDN); }
    mpfr_ptr get() { return value_.get(); }

private:
    ExactValue value_;
};

// y(t) for a unit step of the input at t = 0 from rest at 0.
inline void StepResponse(const ProcessSettings& s, mpfr_ptr t, mpfr_ptr y) {
    Wide x, e, w, r1, r2;
    const auto expOf = [&](mpfr_ptr out, mpfr_ptr rate) { // exp(rate * t)
        mpfr_mul(out, rate, t, MPFR_RNDN);
        mpfr_exp(out, out, MPFR_RNDN);
    };
    switch (s.Kind) {
    case ProcessKind::Sine:
        mpfr_set_ui(y, 0, MPFR_RNDN);
        return;
    case ProcessKind::Lag1:
    case ProcessKind::Fopdt: // 1 - exp(-(t - L) / tau) after the dead time
        mpfr_set(x.get(), t, MPFR_RNDN);
        if (s.Kind == ProcessKind::Fopdt) {
            mpfr_sub_d(x.get(), x.get(), s.DeadTime, MPFR_RNDN);
        }
        if (mpfr_sgn(x.get()) <= 0) {
            mpfr_set_ui(y, 0, MPFR_RNDN);
            return;
        }
        mpfr_div_d(x.get(), x.get(), -s.TimeConstant, MPFR_RNDN);
        mpfr_exp(x.get(), x.get(), MPFR_RNDN);
        mpfr_ui_sub(y, 1, x.get(), MPFR_RNDN);
        break;
    case ProcessKind::Integrator: // t - tau + tau exp(-t / tau)
        mpfr_div_d(x.get(), t, -s.TimeConstant, MPFR_RNDN);
        mpfr_exp(x.get(), x.get(), MPFR_RNDN);
        mpfr_sub_ui(x.get(), x.get(), 1, MPFR_RNDN);
        mpfr_mul_d(x.get(), x.get(), s.TimeConstant, MPFR_RNDN);
        mpfr_add(y, t, x.get(), MPFR_RNDN);
        break;
    case ProcessKind::Lag2: {
        // The poles r1, r2 of s^2 + 2 zeta wn s + wn^2, complex, double or real.
        mpfr_set_d(w.get(), s.Damping, MPFR_RNDN);
        mpfr_sqr(w.get(), w.get(), MPFR_RNDN);
        mpfr_sub_ui(w.get(), w.get(), 1, MPFR_RNDN);
        const int kind = mpfr_sgn(w.get());
        mpfr_abs(w.get(), w.get(), MPFR_RNDN);
        mpfr_sqrt(w.get(), w.get(), MPFR_RNDN);
        mpfr_mul_d(w.get(), w.get(), s.NaturalFrequency, MPFR_RNDN);
        mpfr_set_d(x.get(), -s.Damping, MPFR_RNDN);
        mpfr_mul_d(x.get(), x.get(), s.NaturalFrequency, MPFR_RNDN); // -sigma
        expOf(e.get(), x.get());                                     // exp(-sigma t)
        if (kind < 0) {
            // 1 - e^(-sigma t) (cos(w t) + sigma / w sin(w t))
            mpfr_mul(r1.get(), w.get(), t, MPFR_RNDN);
            mpfr_sin(r2.get(), r1.get(), MPFR_RNDN);
            mpfr_cos(r1.get(), r1.get(), MPFR_RNDN);
            mpfr_mul(r2.get(), r2.get(), x.get(), MPFR_RNDN);
            mpfr_div(r2.get(), r2.get(), w.get(), MPFR_RNDN);
            mpfr_sub(r1.get(), r1.get(), r2.get(), MPFR_RNDN);
            mpfr_mul(r1.get(), r1.get(), e.get(), MPFR_RNDN);
            mpfr_ui_sub(y, 1, r1.get(), MPFR_RNDN);
        } else if (kind == 0) {
            // 1 - e^(-wn t) (1 + wn t)
            mpfr_mul_d(r1.get(), t, s.NaturalFrequency, MPFR_RNDN);
            mpfr_add_ui(r1.get(), r1.get(), 1, MPFR_RNDN);
            mpfr_mul(r1.get(), r1.get(), e.get(), MPFR_RNDN);
            mpfr_ui_sub(y, 1, r1.get(), MPFR_RNDN);
        } else {
            // 1 + (r2 e^(r1 t) - r1 e^(r2 t)) / (r1 - r2), r1,2 = -sigma +- w
            Wide p1, p2;
            mpfr_add(r1.get(), x.get(), w.get(), MPFR_RNDN);
            mpfr_sub(r2.get(), x.get(), w.get(), MPFR_RNDN);
            expOf(p1.get(), r1.get());
            expOf(p2.get(), r2.get());
            mpfr_mul(p1.get(), p1.get(), r2.get(), MPFR_RNDN);
            mpfr_mul(p2.get(), p2.get(), r1.get(), MPFR_RNDN);
            mpfr_sub(p1.get(), p1.get(), p2.get(), MPFR_RNDN);
            mpfr_mul_2ui(w.get(), w.get(), 1, MPFR_RNDN); // r1 - r2
            mpfr_div(p1.get(), p1.get(), w.get(), MPFR_RNDN);
            mpfr_add_ui(y, p1.get(), 1, MPFR_RNDN);
        }
        break;
    }
    }
    mpfr_mul_d(y, y, s.Gain, MPFR_RNDN);
}

// The response at the sample times k / 10 s.
inline void SampledResponse(const ProcessSettings& s, long k, mpfr_ptr y) {
    Wide t;
    mpfr_set_si(t.get(), k, MPFR_RNDN);
    mpfr_div_ui(t.get(), t.get(), 10, MPFR_RNDN);
    StepResponse(s, t.get(), y);
}

// C1, C2, B1, B2 of y_(k+1) = ((C1 y_k - C2 y_(k-1)) + B1 v_k) + B2 v_(k-1), solved from the
// first samples s_1 .. s_4 of the undelayed step response: from rest, y_k = s_k for a unit
// input from step 1 on. A first order process has C2 = B2 = 0.
struct WideCoefficients {
    std::array<Wide, 4> C;
};

inline void SolveCoefficients(const ProcessSettings& process, WideCoefficients& out) {
    ProcessSettings s = process;
    s.DeadTime = 0.0;
    std::array<Wide, 5> y;
    for (long k = 1; k <= 4; ++k) {
        SampledResponse(s, k, y[static_cast<std::size_t>(k)].get());
    }
    Wide a, b, c, d, det, t;
    mpfr_ptr c1 = out.C[0].get(), c2 = out.C[1].get(), b1 = out.C[2].get(), b2 = out.C[3].get();
    mpfr_set(b1, y[1].get(), MPFR_RNDN);
    if (s.Kind == ProcessKind::Lag1 || s.Kind == ProcessKind::Fopdt) {
        // s2 = c1 s1 + b1
        mpfr_sub(c1, y[2].get(), b1, MPFR_RNDN);
        mpfr_div(c1, c1, y[1].get(), MPFR_RNDN);
        mpfr_set_ui(c2, 0, MPFR_RNDN);
        mpfr_set_ui(b2, 0, MPFR_RNDN);
        return;
    }
    // s3 - s2 = c1 (s2 - s1) - c2 s1 and s4 - s2 = c1 (s3 - s1) - c2 s2.
    mpfr_sub(a.get(), y[2].get(), y[1].get(), MPFR_RNDN);
    mpfr_sub(b.get(), y[3].get(), y[1].get(), MPFR_RNDN);
    mpfr_sub(c.get(), y[3].get(), y[2].get(), MPFR_RNDN);
    mpfr_sub(d.get(), y[4].get(), y[2].get(), MPFR_RNDN);
    // det = -a s2 + s1 b
    mpfr_mul(det.get(), y[1].get(), b.get(), MPFR_RNDN);
    mpfr_mul(t.get(), a.get(), y[2].get(), MPFR_RNDN);
    mpfr_sub(det.get(), det.get(), t.get(), MPFR_RNDN);
    // c1 = (s1 d - s2 c) / det, c2 = (a d - b c) / det
    mpfr_mul(c1, y[1].get(), d.get(), MPFR_RNDN);
    mpfr_mul(t.get(), y[2].get(), c.get(), MPFR_RNDN);
    mpfr_sub(c1, c1, t.get(), MPFR_RNDN);
    mpfr_div(c1, c1, det.get(), MPFR_RNDN);
    mpfr_mul(c2, a.get(), d.get(), MPFR_RNDN);
    mpfr_mul(t.get(), b.get(), c.get(), MPFR_RNDN);
    mpfr_sub(c2, c2, t.get(), MPFR_RNDN);
    mpfr_div(c2, c2, det.get(), MPFR_RNDN);
    // s2 = c1 s1 + b1 + b2
    mpfr_mul(t.get(), c1, y[1].get(), MPFR_RNDN);
    mpfr_sub(b2, y[2].get(), t.get(), MPFR_RNDN);
    mpfr_sub(b2, b2, b1, MPFR_RNDN);
}

// An MPFR number of 64 bits, rounded to nearest at every operation: the extended format.
class Narrow {
public:
    Narrow() {
        mpfr_init2(value_, 64);
        mpfr_set_ui(value_, 0, MPFR_RNDN);
    }
    explicit Narrow(double d) : Narrow() { mpfr_set_d(value_, d, MPFR_RNDN); }
    explicit Narrow(int i) : Narrow() { mpfr_set_si(value_, i, MPFR_RNDN); }
    explicit Narrow(mpfr_ptr wide) : Narrow() { mpfr_set(value_, wide, MPFR_RNDN); }
    Narrow(const Narrow& other) : Narrow() { mpfr_set(value_, other.value_, MPFR_RNDN); }
    Narrow& operator=(const Narrow& other) {
        mpfr_set(value_, other.value_, MPFR_RNDN);
        return *this;
    }
    ~Narrow() { mpfr_clear(value_); }
    friend Narrow operator+(const Narrow& a, const Narrow& b) { return Apply(mpfr_add, a, b); }
    friend Narrow operator-(const Narrow& a, const Narrow& b) { return Apply(mpfr_sub, a, b); }
    friend Narrow operator*(const Narrow& a, const Narrow& b) { return Apply(mpfr_mul, a, b); }
    friend Narrow operator/(const Narrow& a, const Narrow& b) { return Apply(mpfr_div, a, b); }
    double ToDouble() const { return mpfr_get_d(value_, MPFR_RNDN); }
    mpfr_srcptr get() const { return value_; }

private:
    template <class Op> static Narrow Apply(Op op, const Narrow& a, const Narrow& b) {
        Narrow r;
        op(r.value_, a.value_, b.value_, MPFR_RNDN);
        return r;
    }
    mpfr_t value_;
};

// What a closed loop is asked to do, in stored doubles.
struct ReferenceLoop {
    double ErrorMax, ErrorMin, Kp, Ki, Kd, Setpoint, OutputBound, StartOutput;
    ProcessSettings Process;
    double Disturbance = 0.0;
    int DisturbanceStep = 0;
    int SetpointStep = 0;
    double Setpoint2 = 0.0;
    int Steps = 100;
};

struct ReferenceStep {
    double Error, ErrorSum, Unbounded, U, Output;
};

// The loop of the written equations, every formula in 64-bit MPFR and rounded to double once,
// a linear process's coefficients solved from its step response and rounded to 64 bits, the
// sine rounded to nearest.
inline std::vector<ReferenceStep> RunReferenceLoop(const ReferenceLoop& loop) {
    const bool sine = loop.Process.Kind == ProcessKind::Sine;
    WideCoefficients wide;
    if (!sine) {
        SolveCoefficients(loop.Process, wide);
    }
    const Narrow c1(wide.C[0].get()), c2(wide.C[1].get()), b1(wide.C[2].get()), b2(wide.C[3].get());
    const bool firstOrder =
        loop.Process.Kind == ProcessKind::Lag1 || loop.Process.Kind == ProcessKind::Fopdt;
    const int delay = loop.Process.Kind == ProcessKind::Fopdt ? loop.Process.DelaySteps : 0;
    const Narrow timeStep(0.1);
    std::vector<double> inputs; // v_0, v_1, ...
    const auto input = [&](int j) { return j < 0 ? 0.0 : inputs[static_cast<std::size_t>(j)]; };
    std::vector<ReferenceStep> steps;
    double y = loop.StartOutput, yBefore = loop.StartOutput, sum = 0.0, previous = 0.0;
    for (int k = 0; k < loop.Steps; ++k) {
        const int i = k + 1;
        const double setpoint =
            loop.SetpointStep > 0 && i >= loop.SetpointStep ? loop.Setpoint2 : loop.Setpoint;
        const double e = (Narrow(setpoint) - Narrow(y)).ToDouble();
        sum =
            (e <= loop.ErrorMin || e >= loop.ErrorMax) ? 0.0 : (Narrow(sum) + Narrow(e)).ToDouble();
        const double unbounded =
            ((Narrow(loop.Kp) * Narrow(e) + (Narrow(loop.Ki) * Narrow(sum)) * timeStep) +
             ((Narrow(e) - Narrow(previous)) * Narrow(loop.Kd)) / timeStep)
                .ToDouble();
        double u = unbounded;
        if (u < -loop.OutputBound) {
            u = -loop.OutputBound;
        }
        if (u > loop.OutputBound) {
            u = loop.OutputBound;
        }
        const double v = loop.Disturbance != 0.0 && i >= loop.DisturbanceStep
                             ? (Narrow(u) + Narrow(loop.Disturbance)).ToDouble()
                             : u;
        inputs.push_back(v);
        const double acting = input(k - delay);
        // Named: mpfr_set is a macro that reads its operand twice.
        const Narrow sineArgument = (Narrow(i) - Narrow(v)) / Narrow(40);
        ExactValue argument(64), nearestSine(64);
        mpfr_set(argument.get(), sineArgument.get(), MPFR_RNDN);
        const double next = sine ? ExpectedProcessOutput(argument, nearestSine)
                            : firstOrder
                                ? (c1 * Narrow(y) + b1 * Narrow(acting)).ToDouble()
                                : (((c1 * Narrow(y) - c2 * Narrow(yBefore)) + b1 * Narrow(acting)) +
                                   b2 * Narrow(input(k - 1 - delay)))
                                      .ToDouble();
        yBefore = y;
        y = next;
        previous = e;
        steps.push_back({e, sum, unbounded, u, y});
    }
    return steps;
}
