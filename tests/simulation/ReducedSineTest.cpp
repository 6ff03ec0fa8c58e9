// SPDX-License-Identifier: MIT
// ReducedSine against MPFR: every value it gives within its bound of the true sine, every value
// ReducedNearestSine gives the nearest sine, on the arguments runs form and at the edges of the
// reduction, and the stored process output the nearest sine's whichever path decided it.
#include "simulation/ReducedSine.h"
#include "simulation/ExtendedFloat.h"
#include "simulation/ProcessModel.h"
#include "simulation/RegulatorRun.h"
#include "tests/support/ExtendedText.h"
#include "tests/support/ProcessSineReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <mpfr.h>
#include <optional>
#include <random>
#include <utility>

#ifndef PID_REDUCED_ARGUMENTS_PER_ROW
#error "the build sets how many arguments each row checks"
#endif

namespace {

using X = ExtendedFloat;

// Draws seeded arguments from six regions around the table points and the limit of the reduction
// and runs each through ReducedSine, ProcessOutputAt and ReducedNearestSine. The first is measured
// by its relative error against a 256-bit MPFR sine and must stay under kReducedSineUnits; the
// other two have to match the nearest 64-bit sine, or the output derived from it, exactly. Each
// row prints its worst error and how many arguments each route settled. A separate test pins
// arguments at which the two reduced sines must give no value and their neighbours at which they
// must.
enum class Region {
    RunArguments,
    UpToTheLimit,
    NearPiMultiples,
    NearTableMultiples,
    TableEdges,
    LimitEdge
};

struct ReducedRow {
    const char* Name;
    Region Where;
    std::uint64_t Seed;
};

// k * pi / 128 rounded to 64 bits, moved by `steps` grid steps.
X NearMultipleOfPiOver128(std::int64_t k, int steps) {
    // k goes up to about 2.6 million, 22 bits, so 256 bits leave an error far below the 64-bit
    // result; dividing by 2^7 is exact. k = 64 gives pi / 2.
    ExactValue multiple(256);
    mpfr_const_pi(multiple.get(), MPFR_RNDN);
    mpfr_mul_si(multiple.get(), multiple.get(), k, MPFR_RNDN);
    mpfr_div_2ui(multiple.get(), multiple.get(), 7, MPFR_RNDN);
    const double high = mpfr_get_d(multiple.get(), MPFR_RNDN);
    mpfr_sub_d(multiple.get(), multiple.get(), high, MPFR_RNDN);
    const X nearest = X(high) + X(mpfr_get_d(multiple.get(), MPFR_RNDN));
    // Steps are added with their sign, so for a negative k a positive count moves toward zero. One
    // step is 2^-63 for values in [1, 2).
    return nearest + X(std::ldexp(steps, nearest.Bits().Exponent - 63));
}

class Arguments {
public:
    explicit Arguments(std::uint64_t seed) : engine_(seed) {}

    X Next(Region region) {
        switch (region) {
        case Region::RunArguments: {
            const double u = Int(0, 3) == 0 ? Uniform(-2.0, 2.0) : Uniform(-300.0, 300.0);
            return (X(Int(1, 100)) - X(u)) / X(40);
        }
        // The lower powers lie below 2^-20, where ReducedSine is expected to give nothing while
        // ReducedNearestSine still reaches down to 2^-30.
        case Region::UpToTheLimit: {
            // Every magnitude below 2^16, the significand filled to 64 bits.
            const int exponent = Int(-30, 15);
            return Sign(X(std::ldexp(Uniform(1.0, 2.0), exponent)) +
                        X(std::ldexp(Uniform(-1.0, 1.0), exponent - 53)));
        }
        case Region::NearPiMultiples:
            // Where the sine is small and the table gives nothing but the sine of the rest.
            return Sign(NearMultipleOfPiOver128(128 * Int(1, 20'000), 0) + Offset());
        // Even multiples of pi/128 are the multiples of pi/64, on which the rest is zero; the
        // largest, 1,300,000 of them, is about 63,814 and stays under 2^16.
        case Region::NearTableMultiples:
            return Sign(NearMultipleOfPiOver128(2 * Int(1, 1'300'000), 0) + Offset());
        case Region::TableEdges:
            // Odd multiples of pi/128, where the reduction turns from one table entry to the next.
            return Sign(NearMultipleOfPiOver128(2 * Int(0, 1'300'000) + 1, Int(-8, 8)));
        case Region::LimitEdge:
            // One unit here is 2^-47, the grid step from 2^16 up and two steps below it, so the
            // draw covers both sides of the limit and the limit itself.
            return Sign(X(0x1p16) + X(std::ldexp(Int(-1000, 1000), 16 - 63)));
        }
        return X(0.0);
    }

private:
    X Sign(X x) { return Int(0, 1) == 0 ? x : X(0.0) - x; }
    // Up to 2^-16 either way, every magnitude from 2^-48 on: across both sines' smallest rests.
    X Offset() { return X(std::ldexp(Uniform(-1.0, 1.0), Int(-48, -16))); }
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(engine_);
    }
    std::mt19937_64 engine_;
};

// |s - sin x| / |sin x| in units of 2^-64.
double RelativeError(X s, ExactValue& argument) {
    ExactValue exact(256);
    mpfr_sin(exact.get(), argument.get(), MPFR_RNDN);
    ExactValue difference(256);
    mpfr_sub(difference.get(), ExactValue(s).get(), exact.get(), MPFR_RNDN);
    // The sine of a nonzero argument cannot be zero here, and zero itself does not get this far
    // because ReducedSine gives nothing for it.
    mpfr_div(difference.get(), difference.get(), exact.get(), MPFR_RNDN);
    mpfr_abs(difference.get(), difference.get(), MPFR_RNDN);
    mpfr_mul_2ui(difference.get(), difference.get(), 64, MPFR_RNDN);
    // Rounding up keeps the conversion to double from making an error look smaller than it is. A
    // relative error of 2^-65 comes out as 0.5.
    return mpfr_get_d(difference.get(), MPFR_RNDU);
}

class ReducedSineAgainstMpfr : public testing::TestWithParam<ReducedRow> {};

TEST_P(ReducedSineAgainstMpfr, WithinItsBoundAndTheStoredOutputIsTheNearestSines) {
    const ReducedRow& row = GetParam();
    Arguments arguments(row.Seed);
    long reduced = 0, decided = 0, doubleLength = 0, library = 0, nearest = 0;
    double worst = 0.0;
    int failures = 0;
    for (long n = 0; n < PID_REDUCED_ARGUMENTS_PER_ROW && failures < 10; ++n) {
        const X argument = arguments.Next(row.Where);
        ExactValue exactArgument(argument);
        if (const std::optional<X> sine = ReducedSine(argument)) {
            ++reduced;
            const double units = RelativeError(*sine, exactArgument);
            worst = std::max(worst, units);
            // Written as a negation so that a NaN counts as a failure too.
            if (!(units < kReducedSineUnits)) {
                ++failures;
                ADD_FAILURE() << "ReducedSine of " << HexText(argument) << " is " << units
                              << " units from the true sine";
            }
        }
        ExactValue nearestSine(64);
        const double expected = ExpectedProcessOutput(exactArgument, nearestSine);
        const double actual = ProcessOutputAt(argument);
        if (std::bit_cast<std::uint64_t>(actual) != std::bit_cast<std::uint64_t>(expected)) {
            ++failures;
            ADD_FAILURE() << "argument " << HexText(argument) << ": " << actual << ", expected "
                          << expected;
        }
        // Asked even where a quicker route decides the output, so its value is checked for each
        // argument it accepts; giving nothing is no failure.
        const std::optional<X> precise = ReducedNearestSine(argument);
        if (precise && !mpfr_equal_p(ExactValue(*precise).get(), nearestSine.get())) {
            ++failures;
            ADD_FAILURE() << "ReducedNearestSine of " << HexText(argument) << " is "
                          << HexText(*precise) << ", not the nearest sine";
        }
        // The order sets the meaning of the counts: each argument is booked to the first route
        // that gives a result, and to MPFR when none does.
        if (ReducedProcessOutput(argument)) {
            ++decided;
        } else if (precise) {
            ++doubleLength;
        } else if (FastProcessOutput(argument)) {
            ++library;
        } else {
            ++nearest;
        }
    }
    std::printf("%s: reduced sine for %ld, decided %ld, double length %ld, sinl %ld, MPFR %ld; "
                "worst %.3f units of 2^-64\n",
                row.Name, reduced, decided, doubleLength, library, nearest, worst);
}

// Where each sine gives nothing: beyond its limit, and where its reduction would lose bits.
TEST(ReducedSine, GivesNothingWhereItsReductionWouldLoseBits) {
    using Sine = std::optional<X> (*)(X);
    struct Case {
        const char* Name;
        X Argument;
        bool Gives;
    };
    const auto expect = [](Sine sine, const char* sineName, std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            EXPECT_EQ(sine(c.Argument).has_value(), c.Gives) << sineName << " of " << c.Name;
        }
    };
    const X pi = NearMultipleOfPiOver128(128, 0);
    const std::initializer_list<Case> limits = {
        {"0", X(0.0), false},         {"2^16", X(0x1p16), false},
        {"-2^16", X(-0x1p16), false}, {"just below 2^16", X(0x1p16) - X(0x1p-48), true},
        {"pi itself", pi, false},
    };
    expect(ReducedSine, "ReducedSine", limits);
    expect(ReducedNearestSine, "ReducedNearestSine", limits);
#if PID_EXTENDED_SOFT
    // In fixed point only the arguments below 2^-32 and those near a multiple of pi but 0 lose
    // bits: the reduction keeps 121 of them.
    expect(ReducedSine, "ReducedSine",
           {{"2^-33", X(0x1p-33), false},
            {"2^-32", X(0x1p-32), true},
            {"pi/64 itself", NearMultipleOfPiOver128(2, 0), true},
            {"pi/2 itself", NearMultipleOfPiOver128(64, 0), true},
            {"near -3 pi/2", NearMultipleOfPiOver128(-192, 3), true},
            {"pi + 2^-42", pi + X(0x1p-42), false},
            {"pi + 2^-40", pi + X(0x1p-40), true},
            {"-pi - 2^-40", X(0.0) - pi - X(0x1p-40), true}});
#else
    // In extended arithmetic x within 2^-20 of every multiple of pi/64.
    expect(ReducedSine, "ReducedSine",
           {{"2^-21", X(0x1p-21), false},
            {"2^-20", X(0x1p-20), true},
            {"pi/64 itself", NearMultipleOfPiOver128(2, 0), false},
            {"pi/2 itself", NearMultipleOfPiOver128(64, 0), false},
            {"near -3 pi/2", NearMultipleOfPiOver128(-192, 3), false},
            {"pi + 2^-21", pi + X(0x1p-21), false},
            {"pi + 2^-19", pi + X(0x1p-19), true}});
#endif
    // The double-length sine reduces more exactly and takes smaller rests.
    expect(ReducedNearestSine, "ReducedNearestSine",
           {{"2^-31", X(0x1p-31), false},
            {"2^-30", X(0x1p-30), true},
            {"pi/64 itself", NearMultipleOfPiOver128(2, 0), false},
            {"pi/2 itself", NearMultipleOfPiOver128(64, 0), false},
            {"near -3 pi/2", NearMultipleOfPiOver128(-192, 3), false}});
}

struct SumCase {
    const char* Name;
    double High;
    double Unit;       // of high's last place, towards larger magnitudes
    double LowInUnits; // what rounding the sum to high dropped
    bool TakesHigh;    // else nothing: too close to a midpoint to tell
};

void PrintTo(const SumCase& c, std::ostream* out) {
    *out << c.Name;
}

class DoubleLengthMargin : public testing::TestWithParam<SumCase> {};

// The double-length sum lies within 2^-8 units of the sine, so high is the nearest 64-bit
// number only while low stays that far inside the midpoints around it: half a unit away, but a
// quarter unit below a power of two (towards zero), where the numbers lie half as far apart.
TEST_P(DoubleLengthMargin, HighOnlyWhereNoMidpointLiesWithinTheError) {
    const SumCase& c = GetParam();
    const std::optional<X> nearest =
        reduced_sine::NearestOfSum(X(c.High), X(c.LowInUnits) * X(c.Unit));
    if (c.TakesHigh) {
        ASSERT_TRUE(nearest);
        EXPECT_EQ(nearest->Bits(), X(c.High).Bits());
    } else {
        EXPECT_EQ(nearest, std::nullopt);
    }
}

constexpr double kClear = 0x1p-7;  // beyond the sum's error of 2^-8 units
constexpr double kWithin = 0x1p-9; // inside it

INSTANTIATE_TEST_SUITE_P(
    Sums, DoubleLengthMargin,
    testing::Values(
        SumCase{"JustBelowAPowerOfTwoClearOfTheQuarter", 0.5, 0x1p-64, -(0.25 - kClear), true},
        SumCase{"JustBelowAPowerOfTwoWithinTheQuarter", 0.5, 0x1p-64, -(0.25 - kWithin), false},
        SumCase{"TowardZeroFromANegativePowerOfTwoWithinTheQuarter", -0x1p-20, 0x1p-83,
                0.25 - kWithin, false},
        SumCase{"TowardZeroFromANegativePowerOfTwoClearOfTheQuarter", -0x1p-20, 0x1p-83,
                0.25 - kClear, true},
        SumCase{"AboveAPowerOfTwoClearOfTheHalf", 0.5, 0x1p-64, 0.5 - kClear, true},
        SumCase{"AboveAPowerOfTwoWithinTheHalf", 0.5, 0x1p-64, 0.5 - kWithin, false},
        SumCase{"AwayFromZeroFromANegativePowerOfTwoClearOfTheHalf", -0.5, 0x1p-64, -(0.5 - kClear),
                true},
        SumCase{"BelowAnyOtherNumberClearOfTheHalf", 0.75, 0x1p-64, -(0.5 - kClear), true},
        SumCase{"BelowAnyOtherNumberWithinTheHalf", 0.75, 0x1p-64, -(0.5 - kWithin), false}),
    [](const testing::TestParamInfo<SumCase>& info) { return info.param.Name; });

void PrintTo(const ReducedRow& row, std::ostream* out) {
    *out << row.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ReducedSineAgainstMpfr,
    testing::Values(ReducedRow{"RunArguments1", Region::RunArguments, 1},
                    ReducedRow{"RunArguments2", Region::RunArguments, 2},
                    ReducedRow{"RunArguments3", Region::RunArguments, 3},
                    ReducedRow{"RunArguments4", Region::RunArguments, 4},
                    ReducedRow{"UpToTheLimit1", Region::UpToTheLimit, 5},
                    ReducedRow{"UpToTheLimit2", Region::UpToTheLimit, 6},
                    ReducedRow{"NearPiMultiples", Region::NearPiMultiples, 7},
                    ReducedRow{"NearTableMultiples", Region::NearTableMultiples, 8},
                    ReducedRow{"TableEdges1", Region::TableEdges, 9},
                    ReducedRow{"TableEdges2", Region::TableEdges, 10},
                    ReducedRow{"LimitEdge", Region::LimitEdge, 11}),
    [](const testing::TestParamInfo<ReducedRow>& info) { return info.param.Name; });

} // namespace
