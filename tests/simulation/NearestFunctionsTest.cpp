// SPDX-License-Identifier: MIT
// The noise's functions bit for bit against MPFR (correctly rounded at precision 64), on random
// arguments and the edges: the ends of each range, the powers of two, the points where an
// argument reduction changes branch and their neighbours. The count per row is the build's; the
// environment variable PID_DIFFERENTIAL_OPERANDS raises it for a long run and
// PID_DIFFERENTIAL_SEED draws other arguments, as for the arithmetic.
#include "simulation/NearestFunctions.h"
#include "simulation/WideFunctions.h"
#include "tests/support/ProcessSineReference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mpfr.h>
#include <random>
#include <string>
#include <vector>

#ifndef PID_FUNCTION_ARGUMENTS_PER_ROW
#error "the build sets how many arguments each row checks"
#endif

namespace {

constexpr std::uint64_t kTwo52 = std::uint64_t{1} << 52;
constexpr std::uint64_t kTwo53 = std::uint64_t{1} << 53;

std::uint64_t ArgumentCount(std::uint64_t perRow) {
    if (const char* text = std::getenv("PID_DIFFERENTIAL_OPERANDS")) {
        return std::strtoull(text, nullptr, 10);
    }
    return perRow;
}

std::uint64_t Seed(std::uint64_t row) {
    const char* text = std::getenv("PID_DIFFERENTIAL_SEED");
    return row + (text ? std::strtoull(text, nullptr, 10) << 32 : 0);
}

// MPFR's value rounded to 64 bits, as bits.
ExtendedBits BitsOf(mpfr_srcptr value) {
    ExtendedBits bits;
    if (mpfr_zero_p(value)) {
        return bits;
    }
    mpz_t significand;
    mpz_init(significand);
    const mpfr_exp_t exponent = mpfr_get_z_2exp(significand, value);
    bits.Negative = mpz_sgn(significand) < 0;
    mpz_abs(significand, significand);
    bits.Significand = static_cast<std::uint64_t>(mpz_get_ui(significand));
    bits.Exponent = static_cast<std::int32_t>(exponent + 63);
    mpz_clear(significand);
    return bits;
}

std::string Shown(const ExtendedBits& b) {
    return std::string(b.Negative ? "-" : "+") + "0x" + std::to_string(b.Significand) + "p" +
           std::to_string(b.Exponent);
}

// One function of one unsigned argument: the program's, MPFR's, the edges and a random draw.
struct FunctionRow {
    std::string Name;
    std::function<ExtendedBits(std::uint64_t)> Program;
    std::function<void(mpfr_ptr, std::uint64_t)> Oracle;
    std::vector<std::uint64_t> Edges;
    std::function<std::uint64_t(std::mt19937_64&)> Draw;
    std::uint64_t PerRow = PID_FUNCTION_ARGUMENTS_PER_ROW;
};

void PrintTo(const FunctionRow& row, std::ostream* out) {
    *out << row.Name;
}

// The points and their neighbours within [first, last].
std::vector<std::uint64_t> Around(const std::vector<std::uint64_t>& points, std::uint64_t first,
                                  std::uint64_t last) {
    std::vector<std::uint64_t> edges;
    for (const std::uint64_t p : points) {
        for (const std::uint64_t d : {0, 1, 2}) {
            if (p >= first + d) {
                edges.push_back(p - d);
            }
            if (p + d <= last) {
                edges.push_back(p + d);
            }
        }
    }
    return edges;
}

// The ends of a uniform's units, the powers of two and 3/2 of them.
std::vector<std::uint64_t> LogEdges() {
    std::vector<std::uint64_t> points{1, kTwo53};
    for (int e = 1; e < 53; ++e) {
        points.push_back(std::uint64_t{1} << e);
        points.push_back(std::uint64_t{3} << (e - 1));
    }
    return Around(points, 1, kTwo53);
}

// The wide rung's logarithm takes n < 2^53: ln 1 = 0 is the caller's.
std::vector<std::uint64_t> WideLogEdges() {
    std::vector<std::uint64_t> edges = LogEdges();
    std::erase_if(edges, [](std::uint64_t n) { return n >= kTwo53; });
    return edges;
}

// The ends of the angle's units, the octants' ends, and powers of two from 0 and below 1/2.
std::vector<std::uint64_t> CosPiEdges() {
    std::vector<std::uint64_t> points{0, kTwo53 - 1};
    for (std::uint64_t q = 1; q < 8; ++q) {
        points.push_back(q * (kTwo52 / 4));
    }
    for (int e = 0; e < 52; ++e) {
        points.push_back(std::uint64_t{1} << e);
        points.push_back(kTwo52 / 2 - (std::uint64_t{1} << e));
    }
    return Around(points, 0, kTwo53 - 1);
}

// Mostly uniform, now and then near 1 (tiny logarithms) or near 0.
std::uint64_t DrawUniformUnits(std::mt19937_64& random) {
    const std::uint64_t word = random();
    switch (word % 8) {
    case 0:
        return kTwo53 - (random() >> (11 + random() % 53));
    case 1:
        return 1 + (random() >> (11 + random() % 53));
    default:
        return (word >> 11) + 1;
    }
}

// A significand of 64 bits, now and then a square's or with long runs of ones or zeros, and an
// exponent of either parity over the noise's range and beyond.
std::uint64_t DrawSqrtArgument(std::mt19937_64& random) {
    std::uint64_t significand = random() | (std::uint64_t{1} << 63);
    switch (random() % 4) {
    case 0: {
        const std::uint64_t root = (random() >> 32) | (std::uint64_t{1} << 31);
        significand = root * root;
        significand <<= std::countl_zero(significand);
        break;
    }
    case 1:
        significand = ~std::uint64_t{0} << (random() % 63);
        break;
    default:
        break;
    }
    return significand;
}

ExtendedBits SqrtOf(std::uint64_t significand, std::int32_t exponent) {
    ExtendedBits x;
    x.Significand = significand;
    x.Exponent = exponent;
    return NearestSqrt(x);
}

class NearestFunction : public testing::TestWithParam<FunctionRow> {};

TEST_P(NearestFunction, RoundsAsMpfrOnEdgesAndRandomArguments) {
    const FunctionRow& row = GetParam();
    std::vector<std::uint64_t> arguments = row.Edges;
    std::mt19937_64 random(Seed(std::hash<std::string>{}(row.Name) & 0xFFFF));
    for (std::uint64_t n = ArgumentCount(row.PerRow); n > 0; --n) {
        arguments.push_back(row.Draw(random));
    }
    int mismatches = 0;
    ExactValue expected(64);
    for (const std::uint64_t argument : arguments) {
        row.Oracle(expected.get(), argument);
        const ExtendedBits want = BitsOf(expected.get());
        const ExtendedBits got = row.Program(argument);
        if (!(got == want) && ++mismatches <= 5) {
            ADD_FAILURE() << row.Name << "(" << argument << "): " << Shown(got) << ", MPFR "
                          << Shown(want);
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << arguments.size();
}

void OracleLog(mpfr_ptr out, std::uint64_t n) {
    mpfr_set_uj_2exp(out, n, -53, MPFR_RNDN);
    mpfr_log(out, out, MPFR_RNDN);
}

void OracleCosPi(mpfr_ptr out, std::uint64_t j) {
    mpfr_set_uj_2exp(out, j, -52, MPFR_RNDN);
    mpfr_cospi(out, out, MPFR_RNDN);
}

// The square root's argument is the significand drawn with an exponent from its low bits.
std::int32_t SqrtExponent(std::uint64_t significand) {
    return static_cast<std::int32_t>(significand % 97) - 80;
}

void OracleSqrt(mpfr_ptr out, std::uint64_t significand) {
    mpfr_set_uj_2exp(out, significand, SqrtExponent(significand) - 63, MPFR_RNDN);
    mpfr_sqrt(out, out, MPFR_RNDN);
}

// The wide rung alone: in the program it is asked only where the fast one does not decide.
constexpr std::uint64_t kWidePerRow = PID_FUNCTION_ARGUMENTS_PER_ROW / 100;

std::uint64_t DrawOctantUnits(std::mt19937_64& random) {
    return 1 + random() % (kTwo52 / 4);
}

std::vector<std::uint64_t> OctantEdges() {
    std::vector<std::uint64_t> edges{1, 2, 3, kTwo52 / 4 - 1, kTwo52 / 4};
    for (int e = 2; e < 50; e += 3) {
        edges.push_back(std::uint64_t{1} << e);
    }
    return edges;
}

void OracleWide(mpfr_ptr out, std::uint64_t i, bool sine) {
    mpfr_set_uj_2exp(out, i, -52, MPFR_RNDN);
    sine ? mpfr_sinpi(out, out, MPFR_RNDN) : mpfr_cospi(out, out, MPFR_RNDN);
}

INSTANTIATE_TEST_SUITE_P(
    Functions, NearestFunction,
    testing::Values(
        FunctionRow{"LogOfUniform", NearestLogOfUniform, OracleLog, LogEdges(), DrawUniformUnits},
        FunctionRow{"CosPi", NearestCosPi, OracleCosPi, CosPiEdges(),
                    [](std::mt19937_64& r) { return r() >> 11; }},
        FunctionRow{"Sqrt",
                    [](std::uint64_t s) { return SqrtOf(s, SqrtExponent(s)); },
                    OracleSqrt,
                    {std::uint64_t{1} << 63, ~std::uint64_t{0}, (std::uint64_t{1} << 63) + 1,
                     ~std::uint64_t{0} - 1, 0xB504F333F9DE6484u, 0xB504F333F9DE6485u},
                    DrawSqrtArgument},
        FunctionRow{"WideLogOfUniform", WideLogOfUniform, OracleLog, WideLogEdges(),
                    [](std::mt19937_64& r) {
                        std::uint64_t n = DrawUniformUnits(r);
                        return n == kTwo53 ? n - 1 : n;
                    },
                    kWidePerRow},
        FunctionRow{"WideCosPi", [](std::uint64_t i) { return WideCosPiOrSinPi(i, false); },
                    [](mpfr_ptr out, std::uint64_t i) { OracleWide(out, i, false); }, OctantEdges(),
                    DrawOctantUnits, kWidePerRow},
        FunctionRow{"WideSinPi", [](std::uint64_t i) { return WideCosPiOrSinPi(i, true); },
                    [](mpfr_ptr out, std::uint64_t i) { OracleWide(out, i, true); }, OctantEdges(),
                    DrawOctantUnits, kWidePerRow}),
    [](const testing::TestParamInfo<FunctionRow>& info) { return info.param.Name; });

// The conversion the noise ends with keeps every bit, of either sign.
TEST(NearestFunctionBits, BecomeTheExtendedFloatOfTheSameBits) {
    for (const ExtendedBits bits :
         {ExtendedBits{false, 0, std::uint64_t{1} << 63},
          ExtendedBits{true, -60, ~std::uint64_t{0}}, ExtendedBits{false, 5, 0x8000000100000001u},
          ExtendedBits{true, 1, 0xFFFFFFFF00000000u}, ExtendedBits{}}) {
        EXPECT_EQ(FromBits(bits).Bits(), bits) << Shown(bits);
    }
}

} // namespace
