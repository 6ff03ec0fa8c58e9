// SPDX-License-Identifier: MIT
#include "chart/Ticks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

bool FitsDouble(long double value) {
    return std::fabs(value) <= DBL_MAX;
}

bool IsFinite(AxisRange range) {
    return std::isfinite(range.Minimum) && std::isfinite(range.Maximum);
}

struct Multiples {
    long double First;
    long double Count;
};

// The first multiple and how many there are. Inside, a multiple a rounding error beyond an end
// still counts; around, the ends must be covered exactly.
Multiples MultiplesOf(AxisRange range, long double increment, TickEnds ends) {
    constexpr long double tolerance = 1e-9L;
    const long double low = range.Minimum / increment;
    const long double high = range.Maximum / increment;
    const long double first =
        ends == TickEnds::Inside ? std::ceil(low - tolerance) : std::floor(low);
    const long double last =
        ends == TickEnds::Inside ? std::floor(high + tolerance) : std::ceil(high);
    return {first, last - first + 1.0L};
}

// The exponent of the largest power of ten at or below a value above 0, and of the smallest at
// or above it. The logarithm is rounded (log10 of 1e6 may come out a little above 6), so the
// neighbouring exponent is checked against the power itself.
long double DecadeAtOrBelow(double value) {
    const long double decade = std::floor(std::log10(static_cast<long double>(value)));
    if (std::pow(10.0L, decade) > value) {
        return decade - 1.0L;
    }
    return std::pow(10.0L, decade + 1.0L) <= value ? decade + 1.0L : decade;
}

long double DecadeAtOrAbove(double value) {
    const long double decade = std::ceil(std::log10(static_cast<long double>(value)));
    if (std::pow(10.0L, decade) < value) {
        return decade + 1.0L;
    }
    return std::pow(10.0L, decade - 1.0L) >= value ? decade - 1.0L : decade;
}

} // namespace

long double RoundStep(long double needed, const TickSteps& steps) {
    if (!(needed > 0.0L) || !std::isfinite(needed)) {
        return 0.0L;
    }
    const long double power = std::pow(10.0L, std::floor(std::log10(needed)));
    long double step = 10.0L * power;
    for (const long double factor : steps.Factors) {
        if (factor * power * steps.Slack >= needed) {
            step = factor * power;
            break;
        }
    }
    return std::isfinite(step) ? step : 0.0L;
}

long double LabelIncrement(AxisRange range, double axisPixels, double labelPixels,
                           const TickSteps& steps) {
    const long double span = static_cast<long double>(range.Maximum) - range.Minimum;
    if (!IsFinite(range) || !(span > 0.0L)) {
        return 0.0L;
    }
    const long double pixels = std::max(axisPixels, 1.0);
    return RoundStep(span * std::max(labelPixels, 1.0) / pixels, steps);
}

std::vector<double> LabelValues(AxisRange range, long double increment, TickEnds ends,
                                int maximumCount) {
    if (!IsFinite(range) || range.Maximum < range.Minimum || maximumCount < 1) {
        return {};
    }
    if (range.Minimum == range.Maximum || !(increment > 0.0L) || !std::isfinite(increment)) {
        return {range.Minimum};
    }
    // Both ends are finite, so a tenfold larger increment soon leaves at most two multiples.
    Multiples multiples = MultiplesOf(range, increment, ends);
    while (!(multiples.Count <= maximumCount)) {
        increment *= 10.0L;
        multiples = MultiplesOf(range, increment, ends);
    }
    // Multiples computed as k * increment rather than by repeated addition: an increment below
    // the resolution of the values could never advance a running sum.
    std::vector<double> values;
    for (long double k = 0.0L; k < multiples.Count; k += 1.0L) {
        const long double value = (multiples.First + k) * increment;
        if (!FitsDouble(value)) {
            continue;
        }
        const double stored = static_cast<double>(value) + 0.0;
        if (values.empty() || values.back() != stored) {
            values.push_back(stored);
        }
    }
    return values;
}

std::vector<double> LogValues(AxisRange range) {
    if (!IsFinite(range) || !(range.Minimum > 0.0) || !(range.Maximum > range.Minimum)) {
        return {};
    }
    const long double first = DecadeAtOrBelow(range.Minimum);
    const long double last = std::max(first + 1.0L, DecadeAtOrAbove(range.Maximum));
    const long double every = std::max(1.0L, std::ceil((last - first) / 6.0L));
    std::vector<double> ticks;
    for (long double decade = first; decade < last + every; decade += every) {
        const long double power = std::pow(10.0L, decade);
        for (const long double factor : {1.0L, 2.0L, 5.0L}) {
            const double tick = static_cast<double>(factor * power);
            // Powers beyond the double range either way have no place on a scale of doubles.
            if ((factor == 1.0L || last - first <= 2.0L) && tick > 0.0 && std::isfinite(tick)) {
                ticks.push_back(tick);
            }
        }
    }
    // Only from the last tick at or below the minimum to the first at or above the maximum.
    const auto from = std::upper_bound(ticks.begin(), ticks.end(), range.Minimum);
    ticks.erase(ticks.begin(), from == ticks.begin() ? from : from - 1);
    const auto to = std::lower_bound(ticks.begin(), ticks.end(), range.Maximum);
    if (to != ticks.end()) {
        ticks.erase(to + 1, ticks.end());
    }
    return ticks;
}

std::vector<double> StackedTicks(AxisRange range, double axisPixels, int labelHeight,
                                 const TickSteps& steps) {
    const long double increment = LabelIncrement(range, axisPixels, labelHeight * 1.5, steps);
    return LabelValues(range, increment, TickEnds::Inside, kMaximumTicks);
}

std::vector<double> SideBySideTicks(AxisRange range, double axisPixels, int gap,
                                    const std::function<int(double)>& labelWidth,
                                    const TickSteps& steps) {
    const auto widest = [&](const std::vector<double>& values) {
        int width = 0;
        for (const double value : values) {
            width = std::max(width, labelWidth(value));
        }
        return width;
    };
    int assumedWidth = widest({range.Minimum, range.Maximum});
    std::vector<double> values;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const long double increment = LabelIncrement(range, axisPixels, assumedWidth + gap, steps);
        values = LabelValues(range, increment, TickEnds::Inside, kMaximumTicks);
        const int width = widest(values);
        if (width <= assumedWidth) {
            break;
        }
        assumedWidth = width;
    }
    return values;
}

double GridStep(double value, double first, double last, std::size_t count) {
    if (count < 2) {
        return 0.0;
    }
    const long double span = static_cast<long double>(last) - first;
    if (span == 0.0L) {
        return 0.0;
    }
    return static_cast<double>((value - static_cast<long double>(first)) / span *
                               static_cast<long double>(count - 1));
}

std::vector<double> GridAxisTicks(double first, double last, std::size_t count, double cellPixels,
                                  int gap, const std::function<int(double)>& labelSize) {
    if (count == 0) {
        return {};
    }
    const AxisRange range{std::min(first, last), std::max(first, last)};
    const double pixels = static_cast<double>(count - 1) * cellPixels;
    const std::vector<double> round = SideBySideTicks(range, pixels, gap, labelSize, kRoundSteps);
    const auto place = [&](double value) {
        return (GridStep(value, first, last, count) + 0.5) * cellPixels;
    };
    const auto apart = [&](double a, double b) {
        return std::abs(place(a) - place(b)) >= (labelSize(a) + labelSize(b)) / 2.0 + gap;
    };
    std::vector<double> ticks{range.Minimum};
    for (const double value : round) {
        if (apart(value, range.Minimum) && apart(value, range.Maximum)) {
            ticks.push_back(value);
        }
    }
    if (range.Maximum != range.Minimum && apart(range.Minimum, range.Maximum)) {
        ticks.push_back(range.Maximum);
    }
    return ticks;
}
