// SPDX-License-Identifier: MIT
#pragma once
// A curve of many more points than its plot has pixel columns (a long run) is drawn through the
// first, the lowest, the highest and the last of its points in each column, in their order: the
// same strokes at the cost of the columns instead of the points. Plain C++, so that the desktop
// chart and the web page's engine reduce their curves by the one rule.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

constexpr std::size_t kPointsPerColumn = 4;

// Whether a curve of `points` over a plot `columns` pixels wide is drawn reduced.
constexpr bool DrawnReduced(std::size_t points, std::size_t columns) {
    return points > kPointsPerColumn * std::max<std::size_t>(columns, 1);
}

// The points of [0, count) the curve is drawn through, in their order. `columnOf(i)` is point
// i's pixel column, nothing for a point without a place (an infinite or NaN value), which is
// kept, as it breaks the curve; `valueOf(i)` is its place across the columns.
template <typename ColumnOf, typename ValueOf>
std::vector<std::size_t> ColumnPicks(std::size_t count, ColumnOf columnOf, ValueOf valueOf) {
    std::vector<std::size_t> kept;
    std::size_t i = 0;
    while (i < count) {
        const auto column = columnOf(i);
        if (!column) {
            kept.push_back(i++);
            continue;
        }
        std::size_t end = i;
        std::size_t lowest = i;
        std::size_t highest = i;
        for (; end < count; ++end) {
            const auto next = columnOf(end);
            if (!next || *next != *column) {
                break;
            }
            lowest = valueOf(end) < valueOf(lowest) ? end : lowest;
            highest = valueOf(end) > valueOf(highest) ? end : highest;
        }
        std::array<std::size_t, 4> picks{i, lowest, highest, end - 1};
        std::sort(picks.begin(), picks.end());
        kept.insert(kept.end(), picks.begin(), std::unique(picks.begin(), picks.end()));
        i = end;
    }
    return kept;
}
