// SPDX-License-Identifier: MIT
// Every operation of ExtendedFloat bit for bit against two oracles: MPFR at precision 64 with
// the x87 exponent range and its subnormals, and, where long double is the x87 format, the FPU
// itself (which also settles the signs of zeros and the NaNs). Random operands over the whole
// range and the edges: ties and their neighbours, near overflow and underflow, subnormals,
// cancellation, zeros, infinities and NaNs. The count per row is the build's; the environment
// variable PID_DIFFERENTIAL_OPERANDS raises it for a long run, and PID_DIFFERENTIAL_SEED gives
// every row other operands, so that a long run can be split over processes.
#include "simulation/ExtendedFloat.h"
#include "tests/support/ExtendedText.h"
#include "tests/support/ProcessSineReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mpfr.h>
#include <optional>
#include <random>
#include <string>

#ifndef PID_DIFFERENTIAL_OPERANDS_PER_ROW
#error "the build sets how many operands each row checks"
#endif

#if defined(__x86_64__) && defined(__GLIBC__)
#define PID_TEST_HAS_X87 1
#else
#define PID_TEST_HAS_X87 0
#endif

namespace {

using X = ExtendedFloat;

constexpr std::int32_t kSpecialExponent = 16384;
constexpr std::int32_t kMinNormalExponent = -16382;
constexpr std::int32_t kSmallestExponent = -16445;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

std::uint64_t OperandCount() {
    if (const char* text = std::getenv("PID_DIFFERENTIAL_OPERANDS")) {
        return std::strtoull(text, nullptr, 10);
    }
    return PID_DIFFERENTIAL_OPERANDS_PER_ROW;
}

// Added to every row's seed, above the bits the rows' own seeds use, so that no two runs with
// different values draw the same operands.
std::uint64_t SeedOffset() {
    const char* text = std::getenv("PID_DIFFERENTIAL_SEED");
    return text ? std::strtoull(text, nullptr, 10) << 32 : 0;
}

bool IsNaN(const ExtendedBits& bits) {
    return bits.Exponent == kSpecialExponent && bits.Significand != kTopBit;
}

// The number with these bits, made by exact operations; checked against its bits by every row.
X FromBits(const ExtendedBits& bits) {
    const double sign = bits.Negative ? -1.0 : 1.0;
    if (bits.Exponent == kSpecialExponent) {
        const X infinity(sign * std::numeric_limits<double>::infinity());
        if (bits.Significand == kTopBit) {
            return infinity;
        }
        // The indefinite NaN, negative; Abs makes it positive.
        const X indefinite = infinity - infinity;
        return bits.Negative ? indefinite : Abs(indefinite);
    }
    if (bits.Significand == 0) {
        return X(sign * 0.0);
    }
    X value = X(static_cast<double>(bits.Significand >> 32)) * X(0x1p32) +
              X(static_cast<double>(bits.Significand & 0xFFFFFFFF));
    int power = bits.Exponent - 63;
    for (; power > 1000; power -= 1000) {
        value = value * X(0x1p1000);
    }
    for (; power < -1000; power += 1000) {
        value = value * X(0x1p-1000);
    }
    value = value * X(std::ldexp(1.0, power));
    return bits.Negative ? X(-0.0) - value : value;
}

// Narrows MPFR's exponent range to the x87 one for as long as it lives (value = 0.1b... * 2^e).
class X87Range {
public:
    X87Range() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(-16444);
        mpfr_set_emax(16384);
    }
    ~X87Range() {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    X87Range(const X87Range&) = delete;
    X87Range& operator=(const X87Range&) = delete;

private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
};

// An MPFR result in the x87 range, subnormals rounded once, as bits (NaN as the indefinite).
ExtendedBits BitsOfMpfr(mpfr_ptr value, int inexact) {
    mpfr_subnormalize(value, inexact, MPFR_RNDN);
    ExtendedBits bits;
    bits.Negative = mpfr_signbit(value) != 0;
    if (mpfr_nan_p(value)) {
        return {true, kSpecialExponent, kTopBit | (kTopBit >> 1)};
    }
    if (mpfr_inf_p(value)) {
        bits.Exponent = kSpecialExponent;
        bits.Significand = kTopBit;
    } else if (!mpfr_zero_p(value)) {
        bits.Exponent = static_cast<std::int32_t>(mpfr_get_exp(value) - 1);
        ExactValue scaled(64);
        mpfr_mul_2si(scaled.get(), value, 63 - bits.Exponent, MPFR_RNDN);
        mpfr_abs(scaled.get(), scaled.get(), MPFR_RNDN);
        bits.Significand = mpfr_get_uj(scaled.get(), MPFR_RNDN);
    }
    return bits;
}

// An extended operand as MPFR takes it: exact, or infinite, or NaN.
class Operand {
public:
    explicit Operand(const ExtendedBits& bits) : value_(64) {
        if (bits.Exponent == kSpecialExponent) {
            if (IsNaN(bits)) {
                mpfr_set_nan(value_.get());
            } else {
                mpfr_set_inf(value_.get(), bits.Negative ? -1 : 1);
            }
            return;
        }
        mpfr_set_ui_2exp(value_.get(), 0, 0, MPFR_RNDN);
        if (bits.Significand != 0) {
            mpfr_set_uj_2exp(value_.get(), bits.Significand, bits.Exponent - 63, MPFR_RNDN);
        }
        mpfr_setsign(value_.get(), value_.get(), bits.Negative, MPFR_RNDN);
    }
    mpfr_ptr get() { return value_.get(); }

private:
    ExactValue value_;
};

// Whether an MPFR result agrees: every NaN alike, as MPFR keeps no payload.
bool SameAsMpfr(const ExtendedBits& actual, const ExtendedBits& expected) {
    return IsNaN(expected) ? IsNaN(actual) : actual == expected;
}

#if PID_TEST_HAS_X87
long double LongDoubleOf(const ExtendedBits& bits) {
    std::uint64_t significand = bits.Significand;
    std::uint16_t field = 0;
    if (bits.Exponent == kSpecialExponent) {
        field = 0x7FFF;
    } else if (significand != 0 && bits.Exponent < kMinNormalExponent) {
        significand >>= kMinNormalExponent - bits.Exponent;
    } else if (significand != 0) {
        field = static_cast<std::uint16_t>(bits.Exponent + 16383);
    }
    field |= bits.Negative ? 0x8000 : 0;
    long double value = 0.0L;
    std::memcpy(&value, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<char*>(&value) + sizeof significand, &field, sizeof field);
    return value;
}

ExtendedBits BitsOfLongDouble(long double value) {
    std::uint64_t significand;
    std::uint16_t field;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&field, reinterpret_cast<const char*>(&value) + sizeof significand, sizeof field);
    ExtendedBits bits;
    bits.Negative = (field & 0x8000) != 0;
    if (significand == 0) {
        return bits;
    }
    const int shift = std::countl_zero(significand);
    const int exponent = field & 0x7FFF;
    bits.Significand = significand << shift;
    bits.Exponent = (exponent == 0 ? 1 : exponent) - 16383 - shift;
    return bits;
}
#endif

// Random numbers of the format by region.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : engine_(seed + SeedOffset()) {}

    std::uint64_t Bits64() { return engine_(); }
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }
    bool Coin() { return (engine_() & 1) != 0; }

    // Exponent in [low, high]; a subnormal keeps only the bits its exponent allows.
    ExtendedBits Number(int low, int high) {
        ExtendedBits bits{Coin(), Between(std::max(low, kSmallestExponent), std::min(high, 16383)),
                          kTopBit | Bits64()};
        // A few significands with long runs of ones or zeros, where carries travel.
        if (Between(0, 7) == 0) {
            bits.Significand = Coin() ? ~std::uint64_t{0} << Between(0, 63)
                                      : kTopBit | (Bits64() >> Between(1, 63));
        }
        if (bits.Exponent < kMinNormalExponent) {
            const int dropped = kMinNormalExponent - bits.Exponent;
            bits.Significand = kTopBit | (bits.Significand >> dropped << dropped);
        }
        return bits;
    }
    ExtendedBits Anywhere() { return Number(kSmallestExponent, 16383); }
    ExtendedBits Near(const ExtendedBits& other, int spread) {
        return Number(std::max(kSmallestExponent, other.Exponent - spread),
                      std::min(16383, other.Exponent + spread));
    }
    ExtendedBits Special() {
        switch (Between(0, 7)) {
        case 0:
            return {Coin(), 0, 0};
        case 1:
            return {Coin(), kSpecialExponent, kTopBit};
        case 2:
            return {Coin(), kSpecialExponent, kTopBit | (kTopBit >> 1)};
        case 3:
            return {Coin(), kSmallestExponent, kTopBit};
        case 4:
            return {Coin(), 16383, ~std::uint64_t{0}};
        case 5:
            return {Coin(), kMinNormalExponent, kTopBit};
        default:
            return Number(-70, 70);
        }
    }

private:
    std::mt19937_64 engine_;
};

enum class Region { Random, Ties, NearOverflow, NearUnderflow, Cancellation, Specials };
enum class Operation { Add, Subtract, Multiply, Divide, Less };

struct Pair {
    ExtendedBits A;
    ExtendedBits B;
};

// A significand of `bits` random bits, the lowest set, at the top of 64.
std::uint64_t ShortOdd(Generator& g, int bits) {
    return ((g.Bits64() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1)) | 1) << (64 - bits);
}

// Operands whose exact result lies on or next to a midpoint between neighbouring numbers.
Pair TiePair(Generator& g, Operation operation) {
    const ExtendedBits a = g.Number(-16000, 16000);
    switch (operation) {
    case Operation::Add:
    case Operation::Subtract:
    case Operation::Less: {
        // b about half a unit of a: 2^(e-64) exactly, or one of its neighbours.
        ExtendedBits b{g.Coin(), a.Exponent - 64 + g.Between(-1, 1), kTopBit};
        const int kind = g.Between(0, 2);
        b.Significand = kind == 0   ? kTopBit
                        : kind == 1 ? kTopBit | (g.Bits64() >> g.Between(1, 63))
                                    : ~std::uint64_t{0} << g.Between(0, 8);
        return {a, b};
    }
    case Operation::Multiply: {
        // 33 and 32 significant bits, both odd: a product of 65 bits is a tie.
        ExtendedBits x{g.Coin(), g.Between(-8000, 8000), ShortOdd(g, 33)};
        ExtendedBits y{g.Coin(), g.Between(-8000, 8000), ShortOdd(g, 32)};
        return {x, y};
    }
    case Operation::Divide: {
        // Exact quotients (a = b c) and their neighbours one unit away.
        const std::uint64_t b = ShortOdd(g, 32) >> 32;
        const std::uint64_t c = ShortOdd(g, 32) >> 32;
        std::uint64_t product = b * c;
        product += static_cast<std::uint64_t>(g.Between(-1, 1));
        const int zeros = std::countl_zero(product);
        return {{g.Coin(), g.Between(-8000, 8000), product << zeros},
                {g.Coin(), g.Between(-8000, 8000), b << std::countl_zero(b)}};
    }
    }
    return {a, a};
}

Pair MakePair(Generator& g, Operation operation, Region region) {
    switch (region) {
    case Region::Random: {
        const ExtendedBits a = g.Anywhere();
        return {a, g.Coin() ? g.Anywhere() : g.Near(a, 70)};
    }
    case Region::Ties:
        return TiePair(g, operation);
    case Region::NearOverflow: {
        const ExtendedBits a = g.Number(16300, 16383);
        if (operation == Operation::Multiply) {
            return {a, g.Number(-4, 80)};
        }
        if (operation == Operation::Divide) {
            return {a, g.Number(-80, 4)};
        }
        return {a, g.Number(16370, 16383)};
    }
    case Region::NearUnderflow: {
        if (operation == Operation::Multiply) {
            const ExtendedBits a = g.Number(-16445, 0);
            return {a, g.Number(-16460 - a.Exponent, -16360 - a.Exponent)};
        }
        if (operation == Operation::Divide) {
            const ExtendedBits a = g.Number(-16445, 0);
            return {a, g.Number(std::max(-16445, a.Exponent + 16360), a.Exponent + 16460)};
        }
        return {g.Number(-16445, -16370), g.Number(-16445, -16370)};
    }
    case Region::Cancellation: {
        // b within a few units of a, or of -a: results lose most of their bits.
        ExtendedBits a = g.Number(-16000, 16000);
        ExtendedBits b = a;
        b.Negative = operation == Operation::Subtract ? a.Negative : !a.Negative;
        if (g.Coin()) {
            b.Significand =
                a.Significand + (g.Bits64() >> g.Between(1, 63)) - (g.Bits64() >> g.Between(1, 63));
            b.Significand |= kTopBit;
        } else {
            b.Exponent += g.Between(-1, 1);
            b.Significand = ~std::uint64_t{0} << g.Between(0, 63);
        }
        return {a, b};
    }
    case Region::Specials:
        return {g.Special(), g.Special()};
    }
    return {};
}

// MPFR's result and the implementation's, for one operation.
struct Outcome {
    ExtendedBits Actual;
    ExtendedBits Expected;
};

Outcome Apply(Operation operation, const Pair& p) {
    const X a = FromBits(p.A);
    const X b = FromBits(p.B);
    Operand x(p.A);
    Operand y(p.B);
    ExactValue result(64);
    int inexact = 0;
    X actual(0.0);
    switch (operation) {
    case Operation::Add:
        actual = a + b;
        inexact = mpfr_add(result.get(), x.get(), y.get(), MPFR_RNDN);
        break;
    case Operation::Subtract:
        actual = a - b;
        inexact = mpfr_sub(result.get(), x.get(), y.get(), MPFR_RNDN);
        break;
    case Operation::Multiply:
        actual = a * b;
        inexact = mpfr_mul(result.get(), x.get(), y.get(), MPFR_RNDN);
        break;
    case Operation::Divide:
        actual = a / b;
        inexact = mpfr_div(result.get(), x.get(), y.get(), MPFR_RNDN);
        break;
    case Operation::Less:
        return {{a < b, 0, 0}, {mpfr_less_p(x.get(), y.get()) != 0, 0, 0}};
    }
    return {actual.Bits(), BitsOfMpfr(result.get(), inexact)};
}

#if PID_TEST_HAS_X87
ExtendedBits ApplyOnTheFpu(Operation operation, const Pair& p) {
    const volatile long double a = LongDoubleOf(p.A);
    const volatile long double b = LongDoubleOf(p.B);
    switch (operation) {
    case Operation::Add:
        return BitsOfLongDouble(a + b);
    case Operation::Subtract:
        return BitsOfLongDouble(a - b);
    case Operation::Multiply:
        return BitsOfLongDouble(a * b);
    case Operation::Divide:
        return BitsOfLongDouble(a / b);
    case Operation::Less:
        return {a < b, 0, 0};
    }
    return {};
}
#endif

struct ArithmeticRow {
    const char* Name;
    Operation What;
    Region Where;
};

class ExtendedArithmetic : public testing::TestWithParam<ArithmeticRow> {};

// The MPFR implementation keeps MPFR's own exponent range and has no signed NaNs; it is checked
// where those do not enter.
constexpr bool kFullX87Range = !PID_EXTENDED_MPFR;

// The sanitized build traps every floating division by zero, which IEEE defines and the FPU
// gives: there neither the FPU nor an implementation on it is asked for one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kDivisionByZeroTraps = true;
#else
constexpr bool kDivisionByZeroTraps = false;
#endif

TEST_P(ExtendedArithmetic, EqualsMpfrAndTheFpuBitForBit) {
    const ArithmeticRow& row = GetParam();
    if (!kFullX87Range && row.Where != Region::Ties && row.Where != Region::Cancellation) {
        GTEST_SKIP() << "the MPFR implementation keeps MPFR's exponent range";
    }
    const X87Range range;
    Generator g(0x5eed0000u + static_cast<std::uint64_t>(row.What) * 16 +
                static_cast<std::uint64_t>(row.Where));
    int failures = 0;
    const std::uint64_t count = OperandCount();
    for (std::uint64_t k = 0; k < count && failures < 5; ++k) {
        const Pair p = MakePair(g, row.What, row.Where);
        if (kDivisionByZeroTraps && row.What == Operation::Divide && p.B.Significand == 0) {
            continue;
        }
        ASSERT_EQ(FromBits(p.A).Bits(), p.A) << "operand " << HexText(p.A);
        ASSERT_EQ(FromBits(p.B).Bits(), p.B) << "operand " << HexText(p.B);
        const Outcome o = Apply(row.What, p);
        bool same = SameAsMpfr(o.Actual, o.Expected);
        std::string fpu;
#if PID_TEST_HAS_X87
        const ExtendedBits onTheFpu = ApplyOnTheFpu(row.What, p);
        same = same && o.Actual == onTheFpu;
        fpu = ", the FPU " + HexText(onTheFpu);
#endif
        if (!same) {
            ++failures;
            ADD_FAILURE() << HexText(p.A) << " and " << HexText(p.B) << ": " << HexText(o.Actual)
                          << ", MPFR " << HexText(o.Expected) << fpu;
        }
    }
    std::printf("%s: %llu operand pairs\n", row.Name, static_cast<unsigned long long>(count));
}

constexpr ArithmeticRow kArithmeticRows[] = {
    {"AddRandom", Operation::Add, Region::Random},
    {"AddTies", Operation::Add, Region::Ties},
    {"AddNearOverflow", Operation::Add, Region::NearOverflow},
    {"AddSubnormals", Operation::Add, Region::NearUnderflow},
    {"AddCancelling", Operation::Add, Region::Cancellation},
    {"AddSpecials", Operation::Add, Region::Specials},
    {"SubtractRandom", Operation::Subtract, Region::Random},
    {"SubtractTies", Operation::Subtract, Region::Ties},
    {"SubtractNearOverflow", Operation::Subtract, Region::NearOverflow},
    {"SubtractSubnormals", Operation::Subtract, Region::NearUnderflow},
    {"SubtractCancelling", Operation::Subtract, Region::Cancellation},
    {"SubtractSpecials", Operation::Subtract, Region::Specials},
    {"MultiplyRandom", Operation::Multiply, Region::Random},
    {"MultiplyTies", Operation::Multiply, Region::Ties},
    {"MultiplyNearOverflow", Operation::Multiply, Region::NearOverflow},
    {"MultiplyIntoSubnormals", Operation::Multiply, Region::NearUnderflow},
    {"MultiplySpecials", Operation::Multiply, Region::Specials},
    {"DivideRandom", Operation::Divide, Region::Random},
    {"DivideExactAndNextToIt", Operation::Divide, Region::Ties},
    {"DivideNearOverflow", Operation::Divide, Region::NearOverflow},
    {"DivideIntoSubnormals", Operation::Divide, Region::NearUnderflow},
    {"DivideSpecials", Operation::Divide, Region::Specials},
    {"LessRandom", Operation::Less, Region::Random},
    {"LessNeighbours", Operation::Less, Region::Cancellation},
    {"LessSpecials", Operation::Less, Region::Specials},
};

INSTANTIATE_TEST_SUITE_P(Table, ExtendedArithmetic, testing::ValuesIn(kArithmeticRows),
                         [](const testing::TestParamInfo<ArithmeticRow>& info) {
                             return std::string(info.param.Name);
                         });

// Doubles in: every kind of bit pattern, subnormals and NaNs included. Doubles out: numbers
// around the double range's ends and ties of the 11 dropped bits.
TEST(ExtendedConversion, FromAndToDoubleEqualMpfrAndTheFpu) {
    if (!kFullX87Range) {
        GTEST_SKIP() << "the MPFR implementation has no signed NaNs";
    }
    const X87Range range;
    Generator g(0xd0b1e);
    int failures = 0;
    const std::uint64_t count = OperandCount();
    for (std::uint64_t k = 0; k < count && failures < 5; ++k) {
        std::uint64_t pattern = g.Bits64();
        constexpr std::uint64_t kExponentField = 0x7FF0000000000000;
        const int kind = g.Between(0, 7);
        pattern = kind == 0   ? pattern & ~kExponentField
                  : kind == 1 ? pattern | kExponentField
                              : pattern;
        const double in = std::bit_cast<double>(pattern);
        ExactValue exact(64);
        const int inexact = mpfr_set_d(exact.get(), in, MPFR_RNDN);
        ExtendedBits expectedIn = BitsOfMpfr(exact.get(), inexact);
        ExtendedBits bits = g.Number(-1100, 1030);
        if (g.Coin()) {
            bits.Significand = (bits.Significand & ~std::uint64_t{0x7FF}) | 0x400;
        }
        if (g.Between(0, 7) == 0) {
            bits = g.Special();
        }
        double expectedOut = mpfr_get_d(Operand(bits).get(), MPFR_RNDN);
        const X x(in);
        const double out = FromBits(bits).RoundToDouble();
        bool same = SameAsMpfr(x.Bits(), expectedIn) &&
                    (std::isnan(expectedOut) ? std::isnan(out)
                                             : std::bit_cast<std::uint64_t>(out) ==
                                                   std::bit_cast<std::uint64_t>(expectedOut));
#if PID_TEST_HAS_X87
        const volatile double fpuOut = static_cast<double>(LongDoubleOf(bits));
        const volatile long double fpuIn = in;
        same = same && x.Bits() == BitsOfLongDouble(fpuIn) &&
               std::bit_cast<std::uint64_t>(out) == std::bit_cast<std::uint64_t>(double{fpuOut});
#endif
        if (!same) {
            ++failures;
            ADD_FAILURE() << "double " << std::hexfloat << in << " reads " << HexText(x) << "; "
                          << HexText(bits) << " stores " << out;
        }
    }
}

// Decimal texts in: short and long digit strings (beyond the 11520 that decide, now and then),
// exponents over the whole range and at its ends, ties of the 64-bit format written out exactly.
TEST(ExtendedConversion, FromDecimalEqualsMpfrAndStrtold) {
    const X87Range range;
    Generator g(0xdec1);
    int failures = 0;
    const std::uint64_t count = std::max<std::uint64_t>(OperandCount() / 20, 2000);
    for (std::uint64_t k = 0; k < count && failures < 5; ++k) {
        const int length = g.Between(0, 15) == 0 ? g.Between(20, 12000) : g.Between(1, 30);
        std::string digits;
        for (int d = 0; d < length; ++d) {
            digits += static_cast<char>('0' + g.Between(0, 9));
        }
        const int kind = g.Between(0, 3);
        const std::int64_t exponent = kind == 0   ? g.Between(-30, 30)
                                      : kind == 1 ? g.Between(4900, 4935) - length
                                      : kind == 2 ? g.Between(-4960, -4930) - length
                                                  : g.Between(-5000, 5000);
        const bool negative = g.Coin();
        const std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
        ExactValue exact(64);
        const int inexact = mpfr_strtofr(exact.get(), text.c_str(), nullptr, 10, MPFR_RNDN);
        const ExtendedBits expected = BitsOfMpfr(exact.get(), inexact);
        const std::optional<X> actual = X::FromDecimal(negative, digits, exponent);
        const bool infinite = expected.Exponent == kSpecialExponent;
        bool same = infinite ? !actual : actual && actual->Bits() == expected;
#if PID_TEST_HAS_X87
        same =
            same && (infinite || BitsOfLongDouble(std::strtold(text.c_str(), nullptr)) == expected);
#endif
        if (!same) {
            ++failures;
            ADD_FAILURE() << text.substr(0, 80) << (text.size() > 80 ? "..." : "") << " reads "
                          << (actual ? HexText(*actual) : "nothing") << ", MPFR "
                          << HexText(expected);
        }
    }
}

TEST(ExtendedConversion, FromIntegersIsExact) {
    for (const std::int32_t value : {0, 1, -1, 40, 100, -2147483647 - 1, 2147483647}) {
        EXPECT_EQ(X(value).Bits(), X(static_cast<double>(value)).Bits()) << value;
    }
}

// The sine rounded to nearest against MPFR's, with the arguments where the double-length sine
// cannot decide among them (every argument within 2^-30 of a multiple of pi/64 goes there).
TEST(ExtendedSine, NearestSineEqualsMpfr) {
    Generator g(0x51e);
    int failures = 0;
    const std::uint64_t count = std::max<std::uint64_t>(OperandCount() / 100, 1000);
    for (std::uint64_t k = 0; k < count && failures < 5; ++k) {
        ExtendedBits bits = g.Number(-80, 70);
        if (g.Between(0, 3) == 0) {
            bits = g.Number(-16445, 1000);
        }
        const X x = FromBits(bits);
        ExactValue sine(64);
        mpfr_sin(sine.get(), Operand(bits).get(), MPFR_RNDN);
        const ExtendedBits expected = BitsOfMpfr(sine.get(), 0);
        const ExtendedBits actual = NearestSine(x).Bits();
        if (!(actual == expected)) {
            ++failures;
            ADD_FAILURE() << "sin " << HexText(bits) << " is " << HexText(actual) << ", MPFR "
                          << HexText(expected);
        }
    }
}

} // namespace
