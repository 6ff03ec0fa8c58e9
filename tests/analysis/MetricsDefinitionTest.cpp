// SPDX-License-Identifier: MIT
// Two definitions of the metrics that a slip could change without any real run noticing: which
// step is the peak, and what the settling band is a fraction of. Each is pinned on a made-up
// transient fed to the observer, compared with the same transient changed in one place, so the
// answers do not depend on how a time is rounded or how long a run must stay settled.
#include "analysis/RunMetrics.h"
#include "simulation/ExtendedFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// The outputs y_1 .. y_n of a run from y0 towards the setpoint, fed as the run would: step k's
// error is Setpoint - y_(k-1), rounded as the run stores it.
RunMetrics MetricsOf(double setpoint, double y0, const std::vector<double>& outputs,
                     const MetricsSettings& settings = {}) {
    MetricsContext context;
    context.Setpoint = setpoint;
    context.StartOutput = y0;
    context.ErrorMin = -1.0;
    context.ErrorMax = 1.0;
    context.Settings = settings;
    MetricsObserver observer(context);
    double before = y0;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const double error = (ExtendedFloat(setpoint) - ExtendedFloat(before)).RoundToDouble();
        observer.StepCompleted({static_cast<int>(k) + 1, error, 0.0, 0.0, 0.0, outputs[k]});
        before = outputs[k];
    }
    return observer.Result(false);
}

// A whole run of 100 steps: `start` first, then the setpoint held to the end.
std::vector<double> SettlingRun(const std::vector<double>& start, double setpoint) {
    std::vector<double> outputs = start;
    outputs.resize(100, setpoint);
    return outputs;
}

std::uint64_t BitsOf(std::optional<double> value) {
    return value ? std::bit_cast<std::uint64_t>(*value) : ~std::uint64_t{0};
}

struct PeakCase {
    const char* Name;
    double Setpoint;
    double Y0;
    double Peak;  // the largest overshoot's output, reached at steps 3 and 6
    double Lower; // the output at step 3 where only step 6 reaches the peak
};

void PrintTo(const PeakCase& c, std::ostream* out) {
    *out << c.Name;
}

class PeakTime : public testing::TestWithParam<PeakCase> {};

// The same largest overshoot at steps 3 and 6: the peak time is step 3's, the time it has where
// step 3 alone reaches that height, not the time it has where step 6 alone does.
TEST_P(PeakTime, IsTheFirstStepReachingTheLargestOvershoot) {
    const PeakCase& c = GetParam();
    const double middle = (c.Y0 + c.Setpoint) / 2;
    const auto run = [&](double third, double sixth) {
        return MetricsOf(
            c.Setpoint, c.Y0,
            SettlingRun({middle, c.Setpoint, third, c.Setpoint, c.Setpoint, sixth}, c.Setpoint));
    };
    const RunMetrics twice = run(c.Peak, c.Peak);
    const RunMetrics thirdOnly = run(c.Peak, c.Setpoint);
    const RunMetrics sixthOnly = run(c.Lower, c.Peak);
    ASSERT_TRUE(twice.PeakTime && sixthOnly.PeakTime);
    EXPECT_EQ(BitsOf(twice.PeakTime), BitsOf(thirdOnly.PeakTime));
    EXPECT_NE(BitsOf(twice.PeakTime), BitsOf(sixthOnly.PeakTime));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(twice.Overshoot),
              std::bit_cast<std::uint64_t>(sixthOnly.Overshoot));
}

INSTANTIATE_TEST_SUITE_P(Table, PeakTime,
                         testing::Values(PeakCase{"Upward", 1.0, 0.0, 1.25, 1.125},
                                         PeakCase{"Downward", -2.0, 3.0, -2.5, -2.25}),
                         [](const testing::TestParamInfo<PeakCase>& info) {
                             return info.param.Name;
                         });

struct BandCase {
    const char* Name;
    double Setpoint;
    double Y0;
    std::vector<double> Start; // the approach, before the setpoint is held
};

void PrintTo(const BandCase& c, std::ostream* out) {
    *out << c.Name;
}

class SettlingBand : public testing::TestWithParam<BandCase> {};

// The band of --settle F is F times the step |Setpoint - y0|: the run settles as with
// --settle-abs F * |Setpoint - y0|, and not as with F * |Setpoint|, which the approach below
// tells apart (it comes within the one band a step earlier than within the other).
TEST_P(SettlingBand, IsAFractionOfTheStepNotOfTheSetpoint) {
    const BandCase& c = GetParam();
    constexpr double kFraction = 0.02;
    const auto settling = [&](std::optional<double> halfWidth) {
        MetricsSettings settings;
        settings.SettleFraction = kFraction;
        settings.SettleHalfWidth = halfWidth;
        return MetricsOf(c.Setpoint, c.Y0, SettlingRun(c.Start, c.Setpoint), settings).SettlingTime;
    };
    const double ofTheStep =
        (ExtendedFloat(kFraction) * Abs(ExtendedFloat(c.Setpoint) - ExtendedFloat(c.Y0)))
            .RoundToDouble();
    const double ofTheSetpoint =
        (ExtendedFloat(kFraction) * Abs(ExtendedFloat(c.Setpoint))).RoundToDouble();
    const std::optional<double> byFraction = settling(std::nullopt);
    ASSERT_TRUE(byFraction);
    EXPECT_EQ(BitsOf(byFraction), BitsOf(settling(ofTheStep)));
    EXPECT_NE(BitsOf(byFraction), BitsOf(settling(ofTheSetpoint)));
}

// Up from 8 to 10: the step's band is 0.04, the setpoint's 0.2; an error of 0.1 lies between.
// Down from 3 to 1: the step's band is 0.04, the setpoint's 0.02; an error of 0.03 lies between.
INSTANTIATE_TEST_SUITE_P(
    Table, SettlingBand,
    testing::Values(BandCase{"StepSmallerThanTheSetpoint", 10.0, 8.0, {9.0, 9.9, 9.99}},
                    BandCase{"StepLargerThanTheSetpoint", 1.0, 3.0, {2.0, 1.1, 1.03, 1.001}}),
    [](const testing::TestParamInfo<BandCase>& info) { return info.param.Name; });

} // namespace
