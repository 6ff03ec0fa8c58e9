// SPDX-License-Identifier: MIT
// The coefficients on wide numbers bit for bit against the MPFR evaluation, per process on
// random parameters over the whole double range and on the edges: tiny and huge tau and wn,
// zeta = 0, just below, at and just above 1, K = 0 and negative, coefficients that underflow.
// The count per row is the build's; PID_DIFFERENTIAL_OPERANDS raises it for a long run and
// PID_DIFFERENTIAL_SEED draws other parameters, as for the arithmetic.
#include "simulation/ProcessCoefficients.h"
#include "tests/support/ProcessSettingsOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifndef PID_COEFFICIENT_PARAMETERS_PER_ROW
#error "the build sets how many parameter sets each row checks"
#endif

namespace {

std::uint64_t ParameterCount() {
    if (const char* text = std::getenv("PID_DIFFERENTIAL_OPERANDS")) {
        return std::strtoull(text, nullptr, 10);
    }
    return PID_COEFFICIENT_PARAMETERS_PER_ROW;
}

std::uint64_t Seed(std::uint64_t row) {
    const char* text = std::getenv("PID_DIFFERENTIAL_SEED");
    return row + (text ? std::strtoull(text, nullptr, 10) << 32 : 0);
}

std::string Described(const ProcessSettings& s) {
    char text[160];
    std::snprintf(text, sizeof text, "K=%a tau=%a zeta=%a wn=%a", s.Gain, s.TimeConstant, s.Damping,
                  s.NaturalFrequency);
    return text;
}

testing::AssertionResult SameBits(const ProcessSettings& s) {
    const LinearCoefficients wide = ComputeCoefficients(s);
    const LinearCoefficients mpfr = MpfrCoefficients(s);
    const ExtendedFloat LinearCoefficients::*members[] = {
        &LinearCoefficients::C1, &LinearCoefficients::C2, &LinearCoefficients::B1,
        &LinearCoefficients::B2};
    const char* names[] = {"C1", "C2", "B1", "B2"};
    for (std::size_t i = 0; i < 4; ++i) {
        const ExtendedBits a = (wide.*members[i]).Bits();
        const ExtendedBits b = (mpfr.*members[i]).Bits();
        if (!(a == b)) {
            return testing::AssertionFailure()
                   << names[i] << " of " << Described(s) << ": wide " << (a.Negative ? "-" : "+")
                   << std::hex << a.Significand << " 2^" << std::dec << a.Exponent << ", MPFR "
                   << (b.Negative ? "-" : "+") << std::hex << b.Significand << " 2^" << std::dec
                   << b.Exponent;
        }
    }
    return testing::AssertionSuccess();
}

// A positive double of log2 uniform in [low, high].
double LogUniform(std::mt19937_64& random, double low, double high) {
    return std::exp2(std::uniform_real_distribution<double>(low, high)(random));
}

// A gain: mostly ordinary, some over the whole normal range, some 0, either sign. Not a
// subnormal one: its few bits make a product such as K tau an exact midpoint of the 64-bit grid
// often (one in eight), and the terms that decide it, like K tau e^(-T/tau), can lie below the
// precisions at which MPFR's evaluation sees two results agree and stops.
double Gain(std::mt19937_64& random) {
    const std::uint64_t pick = random() % 16;
    const double magnitude = pick == 0  ? 0.0
                             : pick < 4 ? LogUniform(random, -1022, 1023)
                                        : LogUniform(random, -10, 10);
    return random() % 2 == 0 ? magnitude : -magnitude;
}

// A time constant or natural frequency: mostly ordinary, a quarter of log2 anywhere in
// [low, high].
double Positive(std::mt19937_64& random, double low, double high) {
    return random() % 4 == 0 ? LogUniform(random, low, high) : LogUniform(random, -12, 12);
}

// The wide ranges end where the MPFR evaluation, which stops when two precisions agree, still
// finds the value: beyond them it can agree on a cancelled 0 (the integrator's tau above 2^380,
// wn below 2^-190).
struct RandomRow {
    const char* Name;
    ProcessKind Kind;
    std::function<double(std::mt19937_64&)> Damping;
    double TauLog2Low, TauLog2High, FrequencyLog2Low, FrequencyLog2High;
};

class WideCoefficientsRandom : public testing::TestWithParam<RandomRow> {};

TEST_P(WideCoefficientsRandom, AreTheMpfrCoefficientsBitForBit) {
    const RandomRow& row = GetParam();
    // Each row draws its own parameters: a seed from its whole name (FNV-1a).
    std::uint64_t nameSeed = 14695981039346656037U;
    for (const char c : std::string_view(row.Name)) {
        nameSeed = (nameSeed ^ static_cast<unsigned char>(c)) * 1099511628211U;
    }
    std::mt19937_64 random(Seed(nameSeed));
    const std::uint64_t count = ParameterCount();
    std::uint64_t failures = 0;
    for (std::uint64_t n = 0; n < count && failures < 10; ++n) {
        const double gain = Gain(random);
        const double tau = Positive(random, row.TauLog2Low, row.TauLog2High);
        const double wn = Positive(random, row.FrequencyLog2Low, row.FrequencyLog2High);
        const double zeta = row.Damping(random);
        const testing::AssertionResult same =
            SameBits(ProcessSettingsOf(row.Kind, gain, tau, zeta, wn));
        EXPECT_TRUE(same);
        failures += same ? 0 : 1;
    }
}

double Unused(std::mt19937_64&) {
    return 1.0;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WideCoefficientsRandom,
    testing::Values(RandomRow{"lag1", ProcessKind::Lag1, Unused, -1074, 1023, 0, 0},
                    RandomRow{"integrator", ProcessKind::Integrator, Unused, -1074, 180, 0, 0},
                    RandomRow{"lag2_underdamped", ProcessKind::Lag2,
                              [](std::mt19937_64& r) {
                                  return r() % 8 == 0
                                             ? 1 - LogUniform(r, -53, -1)
                                             : std::uniform_real_distribution<double>(0, 1)(r);
                              },
                              0, 0, -90, 1023},
                    RandomRow{"lag2_critical", ProcessKind::Lag2, Unused, 0, 0, -90, 1023},
                    RandomRow{"lag2_overdamped", ProcessKind::Lag2,
                              [](std::mt19937_64& r) {
                                  return r() % 8 == 0 ? 1 + LogUniform(r, -52, 1)
                                                      : 1 + LogUniform(r, -20, 20);
                              },
                              0, 0, -90, 1023}),
    [](const auto& info) { return std::string(info.param.Name); });

struct EdgeRow {
    const char* Name;
    ProcessSettings Settings;
};

class WideCoefficientsEdge : public testing::TestWithParam<EdgeRow> {};

TEST_P(WideCoefficientsEdge, AreTheMpfrCoefficientsBitForBit) {
    EXPECT_TRUE(SameBits(GetParam().Settings));
}

constexpr double kTiny = std::numeric_limits<double>::denorm_min();
constexpr double kHuge = std::numeric_limits<double>::max();
const double kBelowOne = std::nextafter(1.0, 0.0);
const double kAboveOne = std::nextafter(1.0, 2.0);

INSTANTIATE_TEST_SUITE_P(
    Rows, WideCoefficientsEdge,
    testing::Values(
        EdgeRow{"lag1_gain_zero", ProcessSettingsOf(ProcessKind::Lag1, 0, 2, 1, 1)},
        EdgeRow{"lag1_negative_gain", ProcessSettingsOf(ProcessKind::Lag1, -3.5, 0.7, 1, 1)},
        EdgeRow{"lag1_tiny_tau_decay_is_zero",
                ProcessSettingsOf(ProcessKind::Lag1, 2, kTiny, 1, 1)},
        EdgeRow{"lag1_decay_subnormal", ProcessSettingsOf(ProcessKind::Lag1, 1, 8.8e-6, 1, 1)},
        EdgeRow{"lag1_decay_below_subnormals",
                ProcessSettingsOf(ProcessKind::Lag1, 1, 8.7e-6, 1, 1)},
        EdgeRow{"lag1_tau_1e20", ProcessSettingsOf(ProcessKind::Lag1, 1e300, 1e20, 1, 1)},
        EdgeRow{"integrator_gain_zero", ProcessSettingsOf(ProcessKind::Integrator, 0, 3, 1, 1)},
        EdgeRow{"integrator_tiny_tau", ProcessSettingsOf(ProcessKind::Integrator, -1, kTiny, 1, 1)},
        EdgeRow{"integrator_tau_1e20", ProcessSettingsOf(ProcessKind::Integrator, 2, 1e20, 1, 1)},
        EdgeRow{"integrator_huge_gain",
                ProcessSettingsOf(ProcessKind::Integrator, kHuge, 0.25, 1, 1)},
        EdgeRow{"lag2_zeta_zero", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 0, 2)},
        EdgeRow{"lag2_zeta_zero_huge_wn", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 0, kHuge)},
        EdgeRow{"lag2_zeta_zero_wn_1e100", ProcessSettingsOf(ProcessKind::Lag2, -2, 1, 0, 1e100)},
        EdgeRow{"lag2_just_below_one", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, kBelowOne, 2)},
        EdgeRow{"lag2_one", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 1, 2)},
        EdgeRow{"lag2_just_above_one", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, kAboveOne, 2)},
        EdgeRow{"lag2_gain_zero", ProcessSettingsOf(ProcessKind::Lag2, 0, 1, 0.3, 2)},
        EdgeRow{"lag2_negative_gain", ProcessSettingsOf(ProcessKind::Lag2, -4, 1, 0.3, 2)},
        EdgeRow{"lag2_tiny_wn", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 0.5, 1e-20)},
        EdgeRow{"lag2_huge_wn_underflows", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 0.5, kHuge)},
        EdgeRow{"lag2_underdamped_underflows",
                ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 0.5, 2.3e5)},
        EdgeRow{"lag2_overdamped_underflows", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 3, 7e4)},
        EdgeRow{"lag2_critical_underflows", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 1, 1.14e5)},
        EdgeRow{"lag1_tau_1e300", ProcessSettingsOf(ProcessKind::Lag1, 1e300, 1e300, 1, 1)},
        EdgeRow{"lag2_overdamped_huge_sigma", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 1e10, 1)},
        EdgeRow{"lag2_fast_poles_b2_tiny", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 0.7, 2000)},
        EdgeRow{"lag2_overdamped_zeta_1e6", ProcessSettingsOf(ProcessKind::Lag2, 1, 1, 1e6, 1)}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
