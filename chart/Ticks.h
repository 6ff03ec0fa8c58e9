// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

// Round tick values for every scale the program draws: the chart's axes, the heat maps' axes and
// their colour scales. A tick is a multiple of a step, a round factor times a power of ten; the
// users differ only in their options (which factors, which ends), so one engine serves them all.
// Intermediates are long double: the x87 exponent range holds differences and quotients of
// doubles near the double limits (1e308 - -1e308, 1e308 / 1e-300) without overflowing. Every
// function terminates on any input and gives a defined answer for an infinite or NaN one.

struct AxisRange {
    double Minimum = 0.0;
    double Maximum = 0.0;

    bool operator==(const AxisRange&) const = default;
};

// The factors a step may have, ascending in [1, 10), and how far below the needed step a
// candidate may fall and still be taken (1: not at all).
struct TickSteps {
    std::span<const long double> Factors;
    long double Slack = 1.0L;
};

inline constexpr long double kChartFactors[] = {1.0L, 2.0L, 5.0L};
inline constexpr long double kRoundFactors[] = {1.0L, 2.0L, 2.5L, 5.0L};
// The chart's: 1, 2 or 5 times a power of ten. The logarithm and the power are rounded, so a step
// that is round only up to that rounding still counts as round.
inline constexpr TickSteps kChartSteps{kChartFactors, 1.0L + 1e-12L};
// The heat maps': 1, 2, 2.5 or 5 times a power of ten, exactly.
inline constexpr TickSteps kRoundSteps{kRoundFactors, 1.0L};

// The smallest step of the given factors that is at least `needed`; 0 where `needed` is not a
// finite number above 0.
long double RoundStep(long double needed, const TickSteps& steps);

// The step that keeps labelPixels between neighbouring labels on an axis of axisPixels; 0 for an
// empty range or one with an end that is not finite.
long double LabelIncrement(AxisRange range, double axisPixels, double labelPixels,
                           const TickSteps& steps);

// Which multiples of a step a scale carries: those inside its range (to within rounding), or
// those from the last at or below its minimum to the first at or above its maximum, so that
// the ticks cover every value of the range.
enum class TickEnds { Inside, Around };

// The multiples of the increment, ascending, never more than maximumCount: an increment that
// gives more is made ten times larger until they fit. The single value of a zero range, and the
// minimum alone for an increment that is not a finite number above 0; none for a reversed range
// or one with an end that is not finite. Multiples beyond the double range are left out.
std::vector<double> LabelValues(AxisRange range, long double increment, TickEnds ends,
                                int maximumCount);

// Powers of ten from the last at or below the minimum to the first at or above the maximum:
// every one over up to six decades, every few over more, with 2 and 5 times them over up to two
// decades. None unless both ends are finite and above 0 and the maximum is above the minimum.
std::vector<double> LogValues(AxisRange range);

// An axis never carries more labels than this, however small the step.
constexpr int kMaximumTicks = 1000;

// The label values inside the range of an axis whose labels stand one above the other,
// labelHeight pixels each with half as much again between neighbours.
std::vector<double> StackedTicks(AxisRange range, double axisPixels, int labelHeight,
                                 const TickSteps& steps);

// The label values inside the range of an axis whose labels stand side by side,
// labelWidth(value) pixels wide with gap pixels between neighbours. The widest label is known
// only once the values are, so the step is chosen for the range's ends first and chosen again,
// at most twice, while the labels came out wider than that.
std::vector<double> SideBySideTicks(AxisRange range, double axisPixels, int gap,
                                    const std::function<int(double)>& labelWidth,
                                    const TickSteps& steps);

// Where a value lies among `count` evenly spaced grid values from `first` to `last`, in steps of
// the grid from the first: 0 at the first, count - 1 at the last; 0 for a grid of one value.
double GridStep(double value, double first, double last, std::size_t count);

// The labelled values of a heat map's axis over `count` evenly spaced grid values from `first` to
// `last`, cells cellPixels long each centred on its value: the first and the last, and between
// them round values (1, 2, 2.5 or 5 times a power of ten) as many as fit, each labelSize(value)
// pixels along the axis with `gap` to its neighbours. A round value that would crowd an end gives
// way to it.
std::vector<double> GridAxisTicks(double first, double last, std::size_t count, double cellPixels,
                                  int gap, const std::function<int(double)>& labelSize);
