// SPDX-License-Identifier: MIT
#include "simulation/ReducedSine.h"

#include <cmath>

namespace reduced_sine {

// High is sin(j pi/64) rounded to double, Low the rest rounded to double.
constexpr std::array<SineOfMultiple, 128> kSineOfMultiple = {{
    {0x0p+0, 0x0p+0},
    {0x1.91f65f10dd814p-5, -0x1.912bd0d569a9p-61},
    {0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60},
    {0x1.2c8106e8e613ap-3, 0x1.13000a89a11ep-58},
    {0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57},
    {0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57},
    {0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56},
    {0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf62p-62},
    {0x1.87de2a6aea963p-2, -0x1.72cedd3d5a61p-57},
    {0x1.b5d1009e15ccp-2, 0x1.5b362cb974183p-57},
    {0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58},
    {0x1.073879922ffeep-1, -0x1.a5a014347406cp-55},
    {0x1.1c73b39ae68c8p-1, 0x1.b25dd267f66p-55},
    {0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57},
    {0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57},
    {0x1.57d69348cecap-1, -0x1.75720992bfbb2p-55},
    {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55},
    {0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56},
    {0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55},
    {0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55},
    {0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60},
    {0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55},
    {0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56},
    {0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58},
    {0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56},
    {0x1.e212104f686e5p-1, -0x1.014c76c126527p-55},
    {0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55},
    {0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56},
    {0x1.f6297cff75cbp-1, 0x1.562172a361fd3p-56},
    {0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55},
    {0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55},
    {0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57},
    {0x1p+0, 0x0p+0},
    {0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57},
    {0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55},
    {0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55},
    {0x1.f6297cff75cbp-1, 0x1.562172a361fd3p-56},
    {0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56},
    {0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55},
    {0x1.e212104f686e5p-1, -0x1.014c76c126527p-55},
    {0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56},
    {0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58},
    {0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56},
    {0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55},
    {0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60},
    {0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55},
    {0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55},
    {0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56},
    {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55},
    {0x1.57d69348cecap-1, -0x1.75720992bfbb2p-55},
    {0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57},
    {0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57},
    {0x1.1c73b39ae68c8p-1, 0x1.b25dd267f66p-55},
    {0x1.073879922ffeep-1, -0x1.a5a014347406cp-55},
    {0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58},
    {0x1.b5d1009e15ccp-2, 0x1.5b362cb974183p-57},
    {0x1.87de2a6aea963p-2, -0x1.72cedd3d5a61p-57},
    {0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf62p-62},
    {0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56},
    {0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57},
    {0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57},
    {0x1.2c8106e8e613ap-3, 0x1.13000a89a11ep-58},
    {0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60},
    {0x1.91f65f10dd814p-5, -0x1.912bd0d569a9p-61},
    {0x0p+0, 0x0p+0},
    {-0x1.91f65f10dd814p-5, 0x1.912bd0d569a9p-61},
    {-0x1.917a6bc29b42cp-4, 0x1.e2718d26ed688p-60},
    {-0x1.2c8106e8e613ap-3, -0x1.13000a89a11ep-58},
    {-0x1.8f8b83c69a60bp-3, 0x1.26d19b9ff8d82p-57},
    {-0x1.f19f97b215f1bp-3, 0x1.42deef11da2c4p-57},
    {-0x1.294062ed59f06p-2, 0x1.5d28da2c4612dp-56},
    {-0x1.58f9a75ab1fddp-2, 0x1.efdc0d58cf62p-62},
    {-0x1.87de2a6aea963p-2, 0x1.72cedd3d5a61p-57},
    {-0x1.b5d1009e15ccp-2, -0x1.5b362cb974183p-57},
    {-0x1.e2b5d3806f63bp-2, -0x1.e0d891d3c6841p-58},
    {-0x1.073879922ffeep-1, 0x1.a5a014347406cp-55},
    {-0x1.1c73b39ae68c8p-1, -0x1.b25dd267f66p-55},
    {-0x1.30ff7fce17035p-1, 0x1.efcc626f74a6fp-57},
    {-0x1.44cf325091dd6p-1, -0x1.8076a2cfdc6b3p-57},
    {-0x1.57d69348cecap-1, 0x1.75720992bfbb2p-55},
    {-0x1.6a09e667f3bcdp-1, 0x1.bdd3413b26456p-55},
    {-0x1.7b5df226aafafp-1, 0x1.0f537acdf0ad7p-56},
    {-0x1.8bc806b151741p-1, 0x1.2c5e12ed1336dp-55},
    {-0x1.9b3e047f38741p-1, 0x1.30ee286712474p-55},
    {-0x1.a9b66290ea1a3p-1, -0x1.9f630e8b6dac8p-60},
    {-0x1.b728345196e3ep-1, 0x1.bc69f324e6d61p-55},
    {-0x1.c38b2f180bdb1p-1, 0x1.6e0b1757c8d07p-56},
    {-0x1.ced7af43cc773p-1, 0x1.e7b6bb5ab58aep-58},
    {-0x1.d906bcf328d46p-1, -0x1.457e610231ac2p-56},
    {-0x1.e212104f686e5p-1, 0x1.014c76c126527p-55},
    {-0x1.e9f4156c62ddap-1, -0x1.760b1e2e3f81ep-55},
    {-0x1.f0a7efb9230d7p-1, -0x1.52c7adc6b4989p-56},
    {-0x1.f6297cff75cbp-1, -0x1.562172a361fd3p-56},
    {-0x1.fa7557f08a517p-1, 0x1.7a0a8ca13571fp-55},
    {-0x1.fd88da3d12526p-1, 0x1.87df6378811c7p-55},
    {-0x1.ff621e3796d7ep-1, 0x1.c57bc2e24aa15p-57},
    {-0x1p+0, 0x0p+0},
    {-0x1.ff621e3796d7ep-1, 0x1.c57bc2e24aa15p-57},
    {-0x1.fd88da3d12526p-1, 0x1.87df6378811c7p-55},
    {-0x1.fa7557f08a517p-1, 0x1.7a0a8ca13571fp-55},
    {-0x1.f6297cff75cbp-1, -0x1.562172a361fd3p-56},
    {-0x1.f0a7efb9230d7p-1, -0x1.52c7adc6b4989p-56},
    {-0x1.e9f4156c62ddap-1, -0x1.760b1e2e3f81ep-55},
    {-0x1.e212104f686e5p-1, 0x1.014c76c126527p-55},
    {-0x1.d906bcf328d46p-1, -0x1.457e610231ac2p-56},
    {-0x1.ced7af43cc773p-1, 0x1.e7b6bb5ab58aep-58},
    {-0x1.c38b2f180bdb1p-1, 0x1.6e0b1757c8d07p-56},
    {-0x1.b728345196e3ep-1, 0x1.bc69f324e6d61p-55},
    {-0x1.a9b66290ea1a3p-1, -0x1.9f630e8b6dac8p-60},
    {-0x1.9b3e047f38741p-1, 0x1.30ee286712474p-55},
    {-0x1.8bc806b151741p-1, 0x1.2c5e12ed1336dp-55},
    {-0x1.7b5df226aafafp-1, 0x1.0f537acdf0ad7p-56},
    {-0x1.6a09e667f3bcdp-1, 0x1.bdd3413b26456p-55},
    {-0x1.57d69348cecap-1, 0x1.75720992bfbb2p-55},
    {-0x1.44cf325091dd6p-1, -0x1.8076a2cfdc6b3p-57},
    {-0x1.30ff7fce17035p-1, 0x1.efcc626f74a6fp-57},
    {-0x1.1c73b39ae68c8p-1, -0x1.b25dd267f66p-55},
    {-0x1.073879922ffeep-1, 0x1.a5a014347406cp-55},
    {-0x1.e2b5d3806f63bp-2, -0x1.e0d891d3c6841p-58},
    {-0x1.b5d1009e15ccp-2, -0x1.5b362cb974183p-57},
    {-0x1.87de2a6aea963p-2, 0x1.72cedd3d5a61p-57},
    {-0x1.58f9a75ab1fddp-2, 0x1.efdc0d58cf62p-62},
    {-0x1.294062ed59f06p-2, 0x1.5d28da2c4612dp-56},
    {-0x1.f19f97b215f1bp-3, 0x1.42deef11da2c4p-57},
    {-0x1.8f8b83c69a60bp-3, 0x1.26d19b9ff8d82p-57},
    {-0x1.2c8106e8e613ap-3, -0x1.13000a89a11ep-58},
    {-0x1.917a6bc29b42cp-4, 0x1.e2718d26ed688p-60},
    {-0x1.91f65f10dd814p-5, 0x1.912bd0d569a9p-61},
}};

#if PID_EXTENDED_SOFT

namespace {

// value 2^scale exactly, for a double whose last bit lies at 2^-scale or above; as a magnitude.
constexpr FixedWord FixedMagnitude(double value, int scale) {
    value = value < 0 ? -value : value;
    // Scaled up to an integer below 2^63 first: a double converts to no wider integer.
    int step = 0;
    while (value != static_cast<double>(static_cast<std::uint64_t>(value))) {
        value *= 2;
        ++step;
    }
    if (step > scale || !(value < 0x1p63)) {
        throw "not exact at this scale";
    }
    return static_cast<FixedWord>(static_cast<std::uint64_t>(value)) << (scale - step);
}

// High + Low at scale 2^-126 (both of one sign, or Low the smaller), and its sign.
struct FixedSum {
    FixedWord Magnitude;
    bool Negative;
};

constexpr FixedSum FixedOf(const SineOfMultiple& entry) {
    const FixedWord high = FixedMagnitude(entry.High, 126);
    const FixedWord low = FixedMagnitude(entry.Low, 126);
    const bool sameSign = (entry.High < 0) == (entry.Low < 0);
    return {sameSign ? high + low : high - low, entry.High < 0};
}

// round(2^132 pi/64).
constexpr FixedWord kStepOver2To132 =
    (static_cast<FixedWord>(0xc90fdaa22168c234) << 64) | 0xc4c6628b80dc1cd1;

constexpr std::array<FixedMultiple, 128> FixedTable() {
    std::array<FixedMultiple, 128> table{};
    for (std::size_t j = 0; j < table.size(); ++j) {
        const FixedSum sine = FixedOf(kSineOfMultiple[j]);
        const FixedSum cosine = FixedOf(kSineOfMultiple[(j + 32) % 128]);
        // 2^-126 times 2^-132 over 2^128 is 2^-130: two more bits for 2^-132.
        table[j] = {sine.Magnitude, MultiplyOver2To128(cosine.Magnitude, kStepOver2To132) << 2,
                    sine.Negative, cosine.Negative};
    }
    return table;
}

} // namespace

constexpr std::array<FixedMultiple, 128> kFixedMultiple = FixedTable();

#endif

} // namespace reduced_sine

namespace {

using X = ExtendedFloat;
using namespace reduced_sine;

// A value as an unevaluated sum High + Low.
struct Pair {
    X High;
    X Low;
};

// a + b exactly (Knuth), every operation rounded to nearest.
Pair TwoSum(X a, X b) {
    const X sum = a + b;
    const X bPart = sum - a;
    return {sum, (a - (sum - bPart)) + (b - bPart)};
}

// a as 32 high bits and the rest (Veltkamp), so that products of the parts are exact.
Pair Split(X a) {
    const X scaled = X(0x1p32 + 1.0) * a;
    const X high = scaled - (scaled - a);
    return {high, a - high};
}

// a * b exactly (Dekker).
Pair TwoProduct(X a, X b) {
    const X product = a * b;
    const Pair x = Split(a);
    const Pair y = Split(b);
    return {product,
            (((x.High * y.High - product) + x.High * y.Low) + x.Low * y.High) + x.Low * y.Low};
}

// -1/6 rounded to 64 bits, as a double and the bits beyond it; 1/10! rounded to double.
const X kSine3Extended = X(-0x1.5555555555555p-3) + X(-0x1.5580000000000p-57);
constexpr double kCosine10 = -0x1.27e4fb7789f5cp-22;

} // namespace

// Why |high + low - sin x| < 2^-72 |sin x| (u = 2^-64, rho = x - n pi/64, A = |sin x|, the
// reduction as ReducedSine's; TwoSum and TwoProduct are exact):
// 1. rh + rl is rho within 2^-125 (the rounding of n * kPart3 and the tail n t), below 2^-95 |rho|.
// 2. sin rho = sh + sl: w = rh z P(z) with z = rh^2 has five roundings and kSine3Extended's error
//    (5.1u relative) on |w| <= 1.004e-4 |r|; the omitted terms of the series, of rl (cos rh - 1)
//    and of rl^2 are below 2^-78 |r|: sh + sl within 2^-74.8 |r|.
// 3. cos rho - 1 = ch + cl with ch = -zh / 2 exact: the double 1/24 costs 2^-79 of z^2 / 24 <=
//    1.52e-8, the omitted terms 2^-85: within 2^-78.9.
// 4. C (sh + sl) and S (ch + cl): the leading products exact, the others (each below 2^-26)
//    rounded at 2^-90, the omitted Sl cl below 2^-80; the six sums of the low parts round at 2^-88.
// 5. n a multiple of 64: S = 0, C = +-1, the sine is +-(sh + sl): 2^-74.7 relative. Otherwise
//    A >= 0.02454 >= |r| / 1.0002: (2^-74.8 * 1.0002 |r| + 2^-78.9 + 2^-80 + 2^-86) / A < 2^-72.
// So sin x is within 2^-8 units in the last place of high + low (A < 2^64 units of high), and
// rounds to high when low lies more than that within the midpoints around high: half a unit,
// or a quarter below a power of two.
std::optional<ExtendedFloat> ReducedNearestSine(ExtendedFloat x) {
    if (!(Abs(x) < X(kLimit))) {
        return std::nullopt;
    }
    const X n = NearestMultiple(x);
    const Pair first = TwoSum(x - n * X(kPart1), X(0.0) - n * X(kPart2));
    const Pair second = TwoSum(first.High, X(0.0) - n * X(kPart3));
    const X rh = second.High;
    const X rl = first.Low + second.Low;
    if (Abs(rh) < X(kSmallestReduced)) {
        return std::nullopt;
    }
    const TableEntries entries = EntriesOf(n);
    const SineOfMultiple& s = *entries.Sine;
    const SineOfMultiple& c = *entries.Cosine;

    const Pair square = TwoProduct(rh, rh);
    const X z = square.High;
    const X ch = z * X(-0.5);
    const X w = rh * (z * (kSine3Extended + z * (X(kSine5) + z * (X(kSine7) + z * X(kSine9)))));
    const Pair sine = TwoSum(rh, w);
    const X sl = (sine.Low + rl) + rl * ch;
    const X cl = (square.Low * X(-0.5) - rh * rl) +
                 (z * z) * (X(kCosine4) + z * (X(kCosine6) + z * (X(kCosine8) + z * X(kCosine10))));

    const Pair cosineTerm = TwoProduct(X(c.High), sine.High);
    const Pair sineTerm = TwoProduct(X(s.High), ch);
    const Pair lead = TwoSum(X(s.High), cosineTerm.High);
    const Pair next = TwoSum(lead.High, sineTerm.High);
    const X low = (((((lead.Low + next.Low) + cosineTerm.Low) + sineTerm.Low) + X(s.Low)) +
                   (X(c.High) * sl + X(c.Low) * sine.High)) +
                  (X(s.High) * cl + X(s.Low) * ch);
    const Pair sum = TwoSum(next.High, low);
    return NearestOfSum(sum.High, sum.Low);
}

std::optional<ExtendedFloat> reduced_sine::NearestOfSum(ExtendedFloat high, ExtendedFloat low) {
    const ExtendedBits bits = high.Bits();
    const X unit(std::ldexp(1.0, bits.Exponent - 63));
    const bool powerOfTwo = bits.Significand == std::uint64_t{1} << 63;
    const bool towardZero = (low < X(0.0)) != bits.Negative;
    const X margin = powerOfTwo && towardZero ? X(0.25 - 0x1p-8) : X(0.5 - 0x1p-8);
    if (!(Abs(low) < margin * unit)) {
        return std::nullopt;
    }
    return high;
}
