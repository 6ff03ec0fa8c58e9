// SPDX-License-Identifier: MIT
// The process output 10 * sin(argument) against MPFR, argument by argument: the stored double
// must be the one that the nearest extended sine gives, whichever path computed it.
#include "simulation/ExtendedFloat.h"
#include "simulation/ProcessModel.h"
#include "simulation/ReducedSine.h"
#include "simulation/RegulatorRun.h"
#include "tests/support/ExtendedText.h"
#include "tests/support/ProcessSineReference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mpfr.h>
#include <optional>
#include <random>
#include <string>

#ifndef PID_SINE_ARGUMENTS_PER_ROW
#error "the build sets how many arguments each row checks"
#endif

namespace {

using X = ExtendedFloat;

// Draws seeded pseudo-random arguments from three regions, forms the expected output through MPFR
// and compares it bit for bit with the production result. For arguments below 2^63 in magnitude it
// also holds FastSine, where that gives a value, to one step of the 64-bit grid around the nearest
// sine, and counts how often none of the three quicker routes gave a result. That count goes to
// the test report and to stdout and fails nothing. A row gives up after ten failures.
enum class Region { Ordinary, Large, NearHalfPiMultiples };

struct SineRow {
    const char* Name;
    Region Where;
    std::uint64_t Seed;
};

// All draws come from one engine, so adding or reordering a draw changes the arguments that follow
// it in a row.
class ArgumentGenerator {
public:
    explicit ArgumentGenerator(std::uint64_t seed) : engine_(seed) {}

    X next(Region region) {
        switch (region) {
        case Region::Ordinary:
            return ordinary();
        case Region::Large:
            return large();
        case Region::NearHalfPiMultiples:
            return nearHalfPiMultiple();
        }
        return X(0.0);
    }

private:
    // As a run forms it: (i - u) / 40 with the step i and a stored u of ordinary size.
    X ordinary() {
        const int step = uniformInt(1, 100);
        // A quarter of the draws take u from the narrow range; the wide range alone would land
        // there about once in 150 draws.
        const double u = uniformInt(0, 3) == 0 ? uniform(-2.0, 2.0) : uniform(-300.0, 300.0);
        // Step 100 with u = -300 gives the largest argument, 400 / 40 = 10.
        return (X(step) - X(u)) / X(40);
    }

    // Any magnitude up to 2^63, a few beyond; the sum fills all 64 bits of the significand.
    X large() {
        const int exponent = uniformInt(3, 64);
        const double high = std::ldexp(uniform(1.0, 2.0), exponent);
        // The last bit of high weighs 2^(exponent - 52), so low reaches at most half of it and
        // fills the bits below: for exponent 3 high lies in [8, 16) and low within 2^-50.
        const double low = std::ldexp(uniform(-1.0, 1.0), exponent - 53);
        return sign(X(high) + X(low));
    }

    // A few grid steps from k * pi / 2, where the sine is close to 0 or to +-1.
    X nearHalfPiMultiple() {
        const int bits = uniformInt(1, 61);
        // The shift is between 3 and 63, never the undefined 64, and the low bit set keeps k from
        // being zero.
        const std::uint64_t k = (engine_() >> (64 - bits)) | 1;
        ExactValue multiple(192);
        mpfr_const_pi(multiple.get(), MPFR_RNDN);
        ExactValue factor(64);
        mpfr_set_uj(factor.get(), k, MPFR_RNDN);
        mpfr_mul(multiple.get(), multiple.get(), factor.get(), MPFR_RNDN);
        mpfr_div_2ui(multiple.get(), multiple.get(), 1, MPFR_RNDN);
        const double high = mpfr_get_d(multiple.get(), MPFR_RNDN);
        // A single double would leave the low 11 bits of the 64-bit significand zero, so the rest
        // of the multiple is taken out as a second one.
        mpfr_sub_d(multiple.get(), multiple.get(), high, MPFR_RNDN);
        const double low = mpfr_get_d(multiple.get(), MPFR_RNDN);
        const X nearest = X(high) + X(low);
        const int steps = uniformInt(-4, 4);
        const int exponent = nearest.Bits().Exponent;
        return sign(nearest + X(std::ldexp(steps, exponent - 63)));
    }

    X sign(X x) { return uniformInt(0, 1) == 0 ? x : X(0.0) - x; }
    int uniformInt(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }
    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(engine_);
    }

    std::mt19937_64 engine_;
};

// The grid steps between two extended values when they are at most one step apart, else 2.
int GridDistance(ExactValue& a, ExactValue& b) {
    if (mpfr_equal_p(a.get(), b.get())) {
        return 0;
    }
    // The neighbour functions step by the precision of the variable they change, so this copy must
    // have 64 bits for the step to be one of the extended grid.
    ExactValue neighbour(64);
    mpfr_set(neighbour.get(), a.get(), MPFR_RNDN);
    mpfr_cmp(a.get(), b.get()) < 0 ? mpfr_nextabove(neighbour.get())
                                   : mpfr_nextbelow(neighbour.get());
    return mpfr_equal_p(neighbour.get(), b.get()) ? 1 : 2;
}

class ProcessSine : public testing::TestWithParam<SineRow> {};

TEST_P(ProcessSine, StoredOutputIsTheNearestSinesOnEveryPath) {
    const SineRow& row = GetParam();
    ArgumentGenerator generator(row.Seed);
    long slowPaths = 0;
    int failures = 0;
    for (long n = 0; n < PID_SINE_ARGUMENTS_PER_ROW && failures < 10; ++n) {
        const X argument = generator.next(row.Where);
        ExactValue exactArgument(argument);
        ExactValue nearestSine(64);
        const double expected = ExpectedProcessOutput(exactArgument, nearestSine);
        const double actual = ProcessOutputAt(argument);
        // Comparing bits tells 0.0 from -0.0, which == would accept as equal.
        if (std::bit_cast<std::uint64_t>(actual) != std::bit_cast<std::uint64_t>(expected)) {
            ++failures;
            ADD_FAILURE() << "argument " << HexText(argument) << ": " << actual << ", expected "
                          << expected;
        }
        // From 2^63 on the output has been compared already and the checks below are skipped;
        // Region::Large reaches there with exponents 63 and 64.
        if (!(Abs(argument) < X(0x1p63))) {
            continue;
        }
        // The fast path's premise: FastSine is at most one step from the nearest sine.
        if (const std::optional<X> fast = FastSine(argument)) {
            ExactValue fastSine(*fast);
            if (GridDistance(fastSine, nearestSine) > 1) {
                ++failures;
                ADD_FAILURE() << "FastSine of " << HexText(argument) << " is " << HexText(*fast)
                              << ", more than one step from the nearest";
            }
        }
        // Adds 1 only when all three routes come back empty.
        slowPaths += !ReducedProcessOutput(argument) && !ReducedNearestSine(argument) &&
                     !FastProcessOutput(argument);
    }
    RecordProperty("SlowPaths", std::to_string(slowPaths));
    std::printf("%s: %ld of %ld arguments took the MPFR sine\n", row.Name, slowPaths,
                static_cast<long>(PID_SINE_ARGUMENTS_PER_ROW));
}

void PrintTo(const SineRow& row, std::ostream* out) {
    *out << row.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ProcessSine,
    testing::Values(
        SineRow{"Ordinary1", Region::Ordinary, 1}, SineRow{"Ordinary2", Region::Ordinary, 2},
        SineRow{"Ordinary3", Region::Ordinary, 3}, SineRow{"Ordinary4", Region::Ordinary, 4},
        SineRow{"Ordinary5", Region::Ordinary, 5}, SineRow{"Ordinary6", Region::Ordinary, 6},
        SineRow{"Large1", Region::Large, 7}, SineRow{"Large2", Region::Large, 8},
        SineRow{"NearHalfPiMultiples1", Region::NearHalfPiMultiples, 9},
        SineRow{"NearHalfPiMultiples2", Region::NearHalfPiMultiples, 10}),
    [](const testing::TestParamInfo<SineRow>& info) { return info.param.Name; });

} // namespace
