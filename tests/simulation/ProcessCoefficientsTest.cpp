// SPDX-License-Identifier: MIT
#include "simulation/ProcessCoefficients.h"
#include "tests/support/LinearProcessReference.h"
#include "tests/support/ProcessSettingsOf.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Holds the 64-bit coefficients of ComputeCoefficients to a high-precision solution of the same
// settings, in two steps that lean on each other. One test rounds the solved coefficients to 64
// bits and wants the program's to be equal. The other leaves the program out and feeds the solved
// coefficients through the difference equation, comparing the output with SampledResponse, so the
// reference of the first test is itself checked. Both run over the same table of settings.
struct CoefficientCase {
    std::string Name;
    ProcessSettings Settings;
};

// GoogleTest finds this through the argument's namespace and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const CoefficientCase& c, std::ostream* out) {
    *out << c.Name;
}

class ProcessCoefficients : public testing::TestWithParam<CoefficientCase> {};

// Each coefficient is the value solved from the continuous step response's samples, rounded to
// nearest at 64 bits: bit for bit, the discretisation with a zero-order hold.
TEST_P(ProcessCoefficients, AreTheStepResponsesZeroOrderHoldRoundedToNearest) {
    const ProcessSettings& s = GetParam().Settings;
    const LinearCoefficients program = ComputeCoefficients(s);
    WideCoefficients reference;
    SolveCoefficients(s, reference);
    // The order has to follow the reference's indices: C[0] is C1, C[1] is C2, C[2] is B1 and C[3]
    // is B2, as the recurrence in the next test also reads them.
    const ExtendedFloat got[] = {program.C1, program.C2, program.B1, program.B2};
    const char* names[] = {"C1", "C2", "B1", "B2"};
    for (std::size_t i = 0; i < 4; ++i) {
        ExactValue rounded(64);
        mpfr_set(rounded.get(), reference.C[i].get(), MPFR_RNDN);
        ExactValue exact(got[i]);
        EXPECT_TRUE(mpfr_equal_p(exact.get(), rounded.get()) ||
                    (mpfr_zero_p(exact.get()) && mpfr_zero_p(rounded.get())))
            << names[i];
    }
}

// The solved coefficients, unrounded, continue the step response: the sampled response from rest
// is the difference equation's output at every one of a run's 100 steps, to 1800 bits. This
// shows the form of each equation (its orders and delay) is the process's, not only its first
// four samples.
TEST_P(ProcessCoefficients, SolvedFromFourSamplesTheyGiveEverySample) {
    const ProcessSettings& s = GetParam().Settings;
    WideCoefficients c;
    SolveCoefficients(s, c);
    const bool firstOrder = s.Kind == ProcessKind::Lag1 || s.Kind == ProcessKind::Fopdt;
    const int delay = s.Kind == ProcessKind::Fopdt ? s.DelaySteps : 0;
    const auto input = [&](int k) { return k - delay >= 0 ? 1 : 0; }; // v_(k - n) of a unit step
    // The pass for k = 0 reads y, and before for the second-order kinds, ahead of any store, so
    // starting from rest relies on a new Wide being zero.
    Wide y, before, next, t, expected, difference;
    for (int k = 0; k < 100; ++k) {
        mpfr_mul(next.get(), c.C[0].get(), y.get(), MPFR_RNDN);
        if (!firstOrder) {
            mpfr_mul(t.get(), c.C[1].get(), before.get(), MPFR_RNDN);
            mpfr_sub(next.get(), next.get(), t.get(), MPFR_RNDN);
            // At k = 0 this asks for input(-1), which is 0, so B2 first acts one step later than
            // B1.
            mpfr_mul_si(t.get(), c.C[3].get(), input(k - 1), MPFR_RNDN);
            mpfr_add(next.get(), next.get(), t.get(), MPFR_RNDN);
        }
        mpfr_mul_si(t.get(), c.C[2].get(), input(k), MPFR_RNDN);
        mpfr_add(next.get(), next.get(), t.get(), MPFR_RNDN);
        // The old output moves to before first; the other way round both would hold the new one.
        mpfr_set(before.get(), y.get(), MPFR_RNDN);
        mpfr_set(y.get(), next.get(), MPFR_RNDN);
        SampledResponse(s, k + 1, expected.get());
        mpfr_sub(difference.get(), y.get(), expected.get(), MPFR_RNDN);
        mpfr_abs(difference.get(), difference.get(), MPFR_RNDN);
        // The tolerance is (|expected| + 1) * 2^-1800. The added 1 keeps it above zero while the
        // expected response is still 0, as in the dead-time row: with a delay of 5, input(k) is 0
        // up to k = 4 and the first sample that moves is number 6.
        mpfr_abs(t.get(), expected.get(), MPFR_RNDN);
        mpfr_add_ui(t.get(), t.get(), 1, MPFR_RNDN);
        mpfr_mul_2si(t.get(), t.get(), -1800, MPFR_RNDN);
        ASSERT_LE(mpfr_cmp(difference.get(), t.get()), 0) << "step " << k + 1;
    }
}

// The Lag2 rows put the third number at 0, 0.3, 0.999, 1, 1.001 and 2.5, at 1 and close to it on
// both sides, since the closed form of a second-order response changes there.
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessCoefficients,
    testing::Values(
        CoefficientCase{"FirstOrderOfOneSecond", ProcessSettingsOf(ProcessKind::Lag1, 1, 1, 1, 1)},
        CoefficientCase{"FirstOrderFasterThanAStepWithNegativeGain",
                        ProcessSettingsOf(ProcessKind::Lag1, -3, 0.05, 1, 1)},
        CoefficientCase{"FirstOrderSoSlowThatOneMinusADropsBits",
                        ProcessSettingsOf(ProcessKind::Lag1, 2.5, 1000, 1, 1)},
        CoefficientCase{"DeadTimeOfFiveSteps",
                        ProcessSettingsOf(ProcessKind::Fopdt, 1.5, 2, 1, 1, 5)},
        CoefficientCase{"SecondOrderUnderdamped",
                        ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 0.3, 2)},
        CoefficientCase{"SecondOrderUndamped", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 0, 1)},
        CoefficientCase{"SecondOrderCriticallyDamped",
                        ProcessSettingsOf(ProcessKind::Lag2, 2, 1, 1, 3)},
        CoefficientCase{"SecondOrderOverdamped",
                        ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 2.5, 1)},
        CoefficientCase{"SecondOrderJustBelowCritical",
                        ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 0.999, 0.5)},
        CoefficientCase{"SecondOrderJustAboveCritical",
                        ProcessSettingsOf(ProcessKind::Lag2, 0.7, 1, 1.001, 4)},
        CoefficientCase{"IntegratorWithLagOfOneSecond",
                        ProcessSettingsOf(ProcessKind::Integrator, 1, 1, 1, 1)},
        CoefficientCase{"IntegratorWithLagShorterThanAStep",
                        ProcessSettingsOf(ProcessKind::Integrator, 4, 0.01, 1, 1)},
        CoefficientCase{"IntegratorWithLongLag",
                        ProcessSettingsOf(ProcessKind::Integrator, 0.2, 50, 1, 1)}),
    [](const testing::TestParamInfo<CoefficientCase>& info) { return info.param.Name; });

} // namespace
