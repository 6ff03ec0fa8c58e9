// SPDX-License-Identifier: MIT
// The process output 10 * sin(argument) against MPFR, argument by argument: the stored double
// must be the one that the nearest extended sine gives, whichever path computed it.
#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorRun.h"
#include "tests/support/ExtendedText.h"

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

// An MPFR number holding an extended value exactly.
class Exact {
public:
    explicit Exact(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
    explicit Exact(X x) : Exact(64) {
        const ExtendedBits bits = x.Bits();
        mpfr_set_ui_2exp(value_, 0, 0, MPFR_RNDN);
        if (bits.Significand != 0) {
            mpfr_set_uj_2exp(value_, bits.Significand, bits.Exponent - 63, MPFR_RNDN);
        }
        mpfr_setsign(value_, value_, bits.Negative, MPFR_RNDN);
    }
    ~Exact() { mpfr_clear(value_); }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;
    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

// What the process model must store: the sine rounded to nearest at 64 bits (MPFR rounds
// correctly at any precision), times 10 rounded to 64 bits, then to double; 0 from 2^63 on.
double ExpectedOutput(Exact& argument, Exact& nearestSine) {
    Exact limit(64);
    mpfr_set_ui_2exp(limit.get(), 1, 63, MPFR_RNDN);
    if (mpfr_cmpabs(argument.get(), limit.get()) >= 0) {
        return 0.0;
    }
    mpfr_sin(nearestSine.get(), argument.get(), MPFR_RNDN);
    Exact product(64);
    mpfr_mul_ui(product.get(), nearestSine.get(), 10, MPFR_RNDN);
    return mpfr_get_d(product.get(), MPFR_RNDN);
}

enum class Region { Ordinary, Large, NearHalfPiMultiples };

struct SineRow {
    const char* Name;
    Region Where;
    std::uint64_t Seed;
};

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
        const double u = uniformInt(0, 3) == 0 ? uniform(-2.0, 2.0) : uniform(-300.0, 300.0);
        return (X(step) - X(u)) / X(40);
    }

    // Any magnitude up to 2^63, a few beyond; the sum fills all 64 bits of the significand.
    X large() {
        const int exponent = uniformInt(3, 64);
        const double high = std::ldexp(uniform(1.0, 2.0), exponent);
        const double low = std::ldexp(uniform(-1.0, 1.0), exponent - 53);
        return sign(X(high) + X(low));
    }

    // A few grid steps from k * pi / 2, where the sine is close to 0 or to +-1.
    X nearHalfPiMultiple() {
        const int bits = uniformInt(1, 61);
        const std::uint64_t k = (engine_() >> (64 - bits)) | 1;
        Exact multiple(192);
        mpfr_const_pi(multiple.get(), MPFR_RNDN);
        Exact factor(64);
        mpfr_set_uj(factor.get(), k, MPFR_RNDN);
        mpfr_mul(multiple.get(), multiple.get(), factor.get(), MPFR_RNDN);
        mpfr_div_2ui(multiple.get(), multiple.get(), 1, MPFR_RNDN);
        const double high = mpfr_get_d(multiple.get(), MPFR_RNDN);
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
int GridDistance(Exact& a, Exact& b) {
    if (mpfr_equal_p(a.get(), b.get())) {
        return 0;
    }
    Exact neighbour(64);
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
        Exact exactArgument(argument);
        Exact nearestSine(64);
        const double expected = ExpectedOutput(exactArgument, nearestSine);
        const double actual = ProcessOutputAt(argument);
        if (std::bit_cast<std::uint64_t>(actual) != std::bit_cast<std::uint64_t>(expected)) {
            ++failures;
            ADD_FAILURE() << "argument " << HexText(argument) << ": " << actual << ", expected "
                          << expected;
        }
        if (!(Abs(argument) < X(0x1p63))) {
            continue;
        }
        // The fast path's premise: FastSine is at most one step from the nearest sine.
        if (const std::optional<X> fast = FastSine(argument)) {
            Exact fastSine(*fast);
            if (GridDistance(fastSine, nearestSine) > 1) {
                ++failures;
                ADD_FAILURE() << "FastSine of " << HexText(argument) << " is " << HexText(*fast)
                              << ", more than one step from the nearest";
            }
        }
        slowPaths += !FastProcessOutput(argument).has_value();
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

// An argument written as HexText writes it.
X ArgumentOf(const std::string& text) {
    const bool negative = text[0] == '-';
    const std::size_t point = text.find('.');
    const std::size_t power = text.find('p');
    const std::uint64_t fraction =
        std::stoull(text.substr(point + 1, power - point - 1), nullptr, 16);
    const std::uint64_t significand = (std::uint64_t{1} << 63) | (fraction >> 1);
    const int exponent = std::stoi(text.substr(power + 1));
    // Two exact doubles: the top 53 bits of the significand and the 11 below them.
    const double high = std::ldexp(static_cast<double>(significand >> 11), exponent - 52);
    const double low = std::ldexp(static_cast<double>(significand & 0x7FF), exponent - 63);
    const X magnitude = X(high) + X(low);
    return negative ? X(0.0) - magnitude : magnitude;
}

// Arguments at which the C library's sine, one unit off the nearest, stores another double
// (found by the slow suite with the sine taken from sinl alone).
class ProcessSineWhereTheLibraryIsOff : public testing::TestWithParam<const char*> {};

TEST_P(ProcessSineWhereTheLibraryIsOff, StoresTheNearestSinesOutput) {
    const X argument = ArgumentOf(GetParam());
    ASSERT_EQ(HexText(argument), GetParam());
    Exact exactArgument(argument);
    Exact nearestSine(64);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ProcessOutputAt(argument)),
              std::bit_cast<std::uint64_t>(ExpectedOutput(exactArgument, nearestSine)));
}

INSTANTIATE_TEST_SUITE_P(Found, ProcessSineWhereTheLibraryIsOff,
                         testing::Values("0x1.a4e46363f5e76666p+1", "-0x1.9a7eec36850b3334p+1",
                                         "0x1.8e379da50f78999ap+1", "0x1.2cf8e43e7d843334p+3",
                                         "-0x1.fe1e1241ebba2c16p+12", "0x1.5bbc06088a235adep+22",
                                         "0x1.9953c7dbab5cf9dep+53", "-0x1.ac50aa201afe61a8p+61"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return "Argument" + std::to_string(info.index);
                         });

} // namespace
