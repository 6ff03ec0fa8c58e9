// SPDX-License-Identifier: MIT
#include "simulation/MeasurementNoise.h"
#include "tests/support/ProcessSineReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// SplitMix64's first output from the state 0, as its author publishes it.
TEST(MeasurementNoise, MixesWordsAsSplitMix64) {
    EXPECT_EQ(MixWord(0x9E3779B97F4A7C15u), 0xE220A8397B1DCDAFu);
}

// z as the README writes it, each function evaluated at 256 bits and rounded to 64, the angle
// 2 pi u2 through MPFR's pi and cosine instead of the program's cosine of pi times 2 u2.
class Wide {
public:
    explicit Wide(mpfr_prec_t precision = 256) { mpfr_init2(value_, precision); }
    ~Wide() { mpfr_clear(value_); }
    Wide(const Wide&) = delete;
    Wide& operator=(const Wide&) = delete;
    mpfr_ptr operator*() { return value_; }

private:
    mpfr_t value_;
};

std::uint64_t Word(std::uint64_t seed, std::uint64_t run, std::uint64_t step, std::uint64_t which) {
    const std::uint64_t golden = 0x9E3779B97F4A7C15u;
    return MixWord(MixWord(MixWord(seed + golden) ^ (run + golden)) ^ (2 * step + which + golden));
}

void RoundTo64(mpfr_ptr value) {
    Wide rounded(64);
    mpfr_set(*rounded, value, MPFR_RNDN);
    mpfr_set(value, *rounded, MPFR_RNDN);
}

void ReferenceNormal(std::uint64_t seed, std::uint64_t run, std::uint64_t step, mpfr_ptr z) {
    Wide radius, angle, cosine;
    mpfr_set_uj_2exp(*radius, (Word(seed, run, step, 0) >> 11) + 1, -53, MPFR_RNDN);
    mpfr_log(*radius, *radius, MPFR_RNDN);
    RoundTo64(*radius);
    mpfr_mul_si(*radius, *radius, -2, MPFR_RNDN);
    mpfr_sqrt(*radius, *radius, MPFR_RNDN);
    RoundTo64(*radius);
    mpfr_set_uj_2exp(*angle, Word(seed, run, step, 1) >> 11, -53, MPFR_RNDN);
    Wide pi;
    mpfr_const_pi(*pi, MPFR_RNDN);
    mpfr_mul(*angle, *angle, *pi, MPFR_RNDN);
    mpfr_mul_ui(*angle, *angle, 2, MPFR_RNDN);
    mpfr_cos(*cosine, *angle, MPFR_RNDN);
    RoundTo64(*cosine);
    mpfr_mul(z, *radius, *cosine, MPFR_RNDN);
}

TEST(MeasurementNoise, EachVariateHasTheBitsOfItsWideEvaluation) {
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> counters;
    for (std::uint64_t step = 0; step < 4000; ++step) {
        counters.emplace_back(1, 1, step);
    }
    for (const std::uint64_t seed : {0ull, 2ull, 9007199254740992ull}) {
        for (std::uint64_t run = 1; run <= 3; ++run) {
            counters.emplace_back(seed, run, 1000000 + run);
        }
    }
    int mismatches = 0;
    for (const auto& [seed, run, step] : counters) {
        Wide expected(64);
        ReferenceNormal(seed, run, step, *expected);
        ExactValue got(StandardNormal(seed, run, step));
        if (!mpfr_equal_p(got.get(), *expected) &&
            !(mpfr_zero_p(got.get()) && mpfr_zero_p(*expected))) {
            ++mismatches;
            ADD_FAILURE() << "seed " << seed << " run " << run << " step " << step;
        }
        if (mismatches > 5) {
            break;
        }
    }
}

// A sanity check of the distribution, not of the bits: over 10^5 variates the mean, variance
// and the share within one standard deviation lie within five of their standard errors.
TEST(MeasurementNoise, VariatesAreStandardNormal) {
    constexpr int kCount = 100000;
    double sum = 0.0;
    double squares = 0.0;
    int withinOne = 0;
    for (int step = 1; step <= kCount; ++step) {
        const double z = StandardNormal(7, 1, static_cast<std::uint64_t>(step)).RoundToDouble();
        sum += z;
        squares += z * z;
        withinOne += std::fabs(z) < 1.0 ? 1 : 0;
    }
    const double n = kCount;
    const double mean = sum / n;
    const double variance = squares / n - mean * mean;
    EXPECT_LT(std::fabs(mean), 5.0 / std::sqrt(n));
    EXPECT_LT(std::fabs(variance - 1.0), 5.0 * std::sqrt(2.0 / n));
    const double p = 0.682689492137086;
    EXPECT_LT(std::fabs(withinOne / n - p), 5.0 * std::sqrt(p * (1.0 - p) / n));
}

// Neighbouring counters give unrelated variates: the correlation of a seed's sequence with the
// next seed's, with the next run's and with itself one step on is near 0.
TEST(MeasurementNoise, NeighbouringCountersAreUncorrelated) {
    constexpr int kCount = 20000;
    const auto z = [](std::uint64_t seed, std::uint64_t run, int step) {
        return StandardNormal(seed, run, static_cast<std::uint64_t>(step)).RoundToDouble();
    };
    double seeds = 0.0;
    double runs = 0.0;
    double steps = 0.0;
    for (int step = 1; step <= kCount; ++step) {
        const double here = z(1, 1, step);
        seeds += here * z(2, 1, step);
        runs += here * z(1, 2, step);
        steps += here * z(1, 1, step + 1);
    }
    const double bound = 5.0 / std::sqrt(static_cast<double>(kCount));
    EXPECT_LT(std::fabs(seeds / kCount), bound);
    EXPECT_LT(std::fabs(runs / kCount), bound);
    EXPECT_LT(std::fabs(steps / kCount), bound);
}

// The remembered variates are StandardNormal's whatever the order of the calls: lanes of
// several runs in turn (more than are remembered), a run again from its start, steps backwards,
// a gap, and a run longer than what is remembered of it.
struct CallOrder {
    const char* Name;
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> Calls;
};

void PrintTo(const CallOrder& order, std::ostream* out) {
    *out << order.Name;
}

CallOrder LanesInTurn() {
    CallOrder order{"lanes of six runs in turn", {}};
    for (std::uint64_t step = 1; step <= 50; ++step) {
        for (std::uint64_t run = 1; run <= 6; ++run) {
            order.Calls.emplace_back(3, run, step);
        }
    }
    return order;
}

CallOrder Steps(const char* name, std::uint64_t seed, std::vector<std::uint64_t> steps) {
    CallOrder order{name, {}};
    for (const std::uint64_t step : steps) {
        order.Calls.emplace_back(seed, 1, step);
    }
    return order;
}

CallOrder Long() {
    CallOrder order{"a run longer than what is remembered, twice", {}};
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint64_t step = 1; step <= 17000; ++step) {
            order.Calls.emplace_back(11, 1, step);
        }
    }
    return order;
}

class RememberedNoise : public testing::TestWithParam<CallOrder> {};

TEST_P(RememberedNoise, GivesTheBitsOfEachVariate) {
    int mismatches = 0;
    for (const auto& [seed, run, step] : GetParam().Calls) {
        if (!(RememberedStandardNormal(seed, run, step).Bits() ==
              StandardNormal(seed, run, step).Bits()) &&
            ++mismatches <= 5) {
            ADD_FAILURE() << "seed " << seed << " run " << run << " step " << step;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RememberedNoise,
    testing::Values(LanesInTurn(), Steps("a run again from its start", 5, {1, 2, 3, 1, 2, 3, 4}),
                    Steps("steps backwards", 6, {9, 8, 7, 6, 5}),
                    Steps("a gap and back", 7, {1, 2, 10, 11, 3, 4, 12}),
                    Steps("steps from 0 on", 8, {0, 1, 2, 0}), Long()),
    [](const testing::TestParamInfo<CallOrder>& info) {
        std::string name = info.param.Name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

} // namespace
