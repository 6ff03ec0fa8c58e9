// SPDX-License-Identifier: MIT
#include "analysis/PointSession.h"
#include "analysis/ScenarioInputs.h"
#include "simulation/Exceptions.h"
#include "simulation/MeasurementNoise.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using E = ExtendedFloat;

// Records pile up in Steps and nothing here clears them, so a test needs a new StepsSeen for each
// press. Reused, the second press would bring the list to 200 records and fail the size check.
class StepsSeen final : public StepObserver {
public:
    void StepCompleted(const StepRecord& record) override { Steps.push_back(record); }
    std::vector<StepRecord> Steps;
};

// Kp 2, Ki 1 and Setpoint 1 are fixed here, and the tests below write that setpoint as the literal
// E(1.0). A change to it must be made in both places.
InputTexts NoisyTexts(const std::string& process, const std::string& noise,
                      const std::string& seed) {
    InputTexts texts = DefaultInputTexts();
    // The elements of the braced list must share one type for the loop to deduce it, which is why
    // the literals are wrapped in std::string beside the string parameters.
    for (const auto& [input, text] :
         {std::pair{FieldInput::Process, process}, std::pair{FieldInput::Kp, std::string("2")},
          std::pair{FieldInput::Ki, std::string("1")},
          std::pair{FieldInput::Setpoint, std::string("1")}, std::pair{FieldInput::Noise, noise},
          std::pair{FieldInput::NoiseSeed, seed}}) {
        texts[Slot(input)] = text;
    }
    return texts;
}

struct NoiseCase {
    const char* Name;
    const char* Process;
    const char* Noise;
    // The same number as the text in Noise, "0,5" beside 0.5: the session reads the text and the
    // expected values use the double, so a row must change both.
    double Sigma;
    std::uint64_t Seed;
};

// gtest finds this overload through the parameter's namespace, so it has to stay in the same one
// as NoiseCase.
void PrintTo(const NoiseCase& c, std::ostream* out) {
    *out << c.Name;
}

class NoisyRun : public testing::TestWithParam<NoiseCase> {};

// Each step's error is Setpoint - (y + n) with both sums stored, n = Noise * z of (seed, press,
// step) stored; the figures stay those of the output itself.
TEST_P(NoisyRun, TheRegulatorSeesTheOutputPlusItsNoise) {
    const NoiseCase& c = GetParam();
    PointSession session(NoisyTexts(c.Process, c.Noise, std::to_string(c.Seed)), U',');
    // The press number is an input of the draw and counts from 1, so the second press is expected
    // to draw other noise than the first although the seed is unchanged.
    for (std::uint64_t press = 1; press <= 2; ++press) {
        // Read before Press, which leaves the run's last output in the state; the second press
        // starts from the first one's end.
        const double start = session.State().ProcessOutput;
        StepsSeen seen;
        const RunReport report = session.Press(&seen);
        ASSERT_EQ(report.Error, std::nullopt);
        ASSERT_EQ(seen.Steps.size(), 100u);
        double before = start;
        E iae(0.0);
        for (const StepRecord& r : seen.Steps) {
            const double noise =
                (E(c.Sigma) * StandardNormal(c.Seed, press, static_cast<std::uint64_t>(r.Step)))
                    .RoundToDouble();
            ASSERT_EQ(r.Noise, noise) << "press " << press << " step " << r.Step;
            // Noise and measured output are each rounded to a double before they are used again.
            // Folding the steps into one extended expression could change the last bit, and the
            // comparisons are exact.
            const double measured = (E(before) + E(noise)).RoundToDouble();
            ASSERT_EQ(r.Error, (E(1.0) - E(measured)).RoundToDouble()) << "step " << r.Step;
            // The sum takes the error of the output without its noise, so it is not the sum of
            // |r.Error|.
            iae = iae + Abs(E((E(1.0) - E(before)).RoundToDouble()));
            before = r.ProcessOutput;
        }
        EXPECT_EQ(report.Metrics.Iae, (E(kTimeStep) * iae).RoundToDouble());
        EXPECT_EQ(report.Metrics.FinalError, (E(1.0) - E(before)).RoundToDouble());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NoisyRun,
                         testing::Values(NoiseCase{"Sine", "sine", "0,5", 0.5, 1},
                                         NoiseCase{"FirstOrder", "lag1", "0,05", 0.05, 1},
                                         NoiseCase{"OtherSeed", "lag1", "0,05", 0.05, 12345}),
                         [](const testing::TestParamInfo<NoiseCase>& info) {
                             return info.param.Name;
                         });

// Runs pressed side by side draw the noise each would draw alone.
TEST(NoisyRun, PressedTogetherAsAlone) {
    std::vector<PointSession> together;
    std::vector<PointSession> alone;
    for (const char* seed : {"1", "2", "3"}) {
        together.emplace_back(NoisyTexts("lag1", "0,2", seed), U',');
        alone.emplace_back(NoisyTexts("lag1", "0,2", seed), U',');
    }
    for (int press = 1; press <= 2; ++press) {
        std::array<RunReport, 3> reports;
        // Fills reports[l] from together[l], so the array needs one entry for each of the three
        // seeds.
        PointSession::PressTogether(together, reports);
        for (std::size_t l = 0; l < 3; ++l) {
            // Pressed once per round as well, which keeps both sessions of a seed on the same
            // press number and the same starting output.
            const RunReport single = alone[l].Press();
            EXPECT_EQ(reports[l].Metrics.Iae, single.Metrics.Iae) << l;
            EXPECT_EQ(reports[l].Metrics.BandSteps, single.Metrics.BandSteps) << l;
            EXPECT_EQ(reports[l].OutputText, single.OutputText) << l;
        }
    }
}

// Without noise a run is the one it always was, its step records without noise.
TEST(NoisyRun, NoNoiseLeavesTheRunAsItWas) {
    PointSession quiet(NoisyTexts("sine", "0", "1"), U',');
    InputTexts plain = NoisyTexts("sine", "0", "1");
    plain[Slot(FieldInput::NoiseSeed)] = "99";
    PointSession seeded(plain, U',');
    StepsSeen a;
    StepsSeen b;
    quiet.Press(&a);
    seeded.Press(&b);
    // An assertion rather than an expectation, as the loop below indexes both lists by the size of
    // the first.
    ASSERT_EQ(a.Steps.size(), b.Steps.size());
    for (std::size_t i = 0; i < a.Steps.size(); ++i) {
        EXPECT_EQ(a.Steps[i].Error, b.Steps[i].Error);
        EXPECT_EQ(a.Steps[i].Noise, 0.0);
    }
}

struct BadNoise {
    const char* Name;
    const char* Noise;
    const char* Seed;
    const char* Message;
};

class NoiseFields : public testing::TestWithParam<BadNoise> {};

TEST_P(NoiseFields, RefusedBeforeAnyRun) {
    const BadNoise& c = GetParam();
    try {
        // Has to throw. FAIL() records a failure and returns without throwing, so the handler
        // below cannot swallow it.
        ReadScenario(NoisyTexts("sine", c.Noise, c.Seed), U',');
        FAIL() << "accepted";
    } catch (const Exception& problem) {
        EXPECT_EQ(problem.Message(), c.Message);
    }
}

// The largest seed is 2^53. The last row takes 2^53 + 2, the next double above it, because 2^53 +
// 1 has no double of its own and could be rounded down into the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoiseFields,
    testing::Values(
        BadNoise{"NegativeNoise", "-0,1", "1", "Noise must be 0 or more, not '-0,1'"},
        BadNoise{"NoiseNotANumber", "x", "1",
                 "Noise takes a number written with the decimal separator ',', not 'x'"},
        BadNoise{"FractionalSeed", "1", "1,5",
                 "NoiseSeed takes a whole number from 0 to 9007199254740992, not '1,5'"},
        BadNoise{"NegativeSeed", "1", "-1",
                 "NoiseSeed takes a whole number from 0 to 9007199254740992, not '-1'"},
        BadNoise{"SeedBeyondTheDoubles", "1", "9007199254740994",
                 "NoiseSeed takes a whole number from 0 to 9007199254740992, not "
                 "'9007199254740994'"}),
    [](const testing::TestParamInfo<BadNoise>& info) { return info.param.Name; });

} // namespace
