// SPDX-License-Identifier: MIT
#include "analysis/SweepGrid.h"

#include "simulation/ExtendedFloat.h"
#include "text/NumberText.h"

#include <utility>

// Maps a point number to the field texts of its run. A point splits into one value index per axis,
// each index becomes a double, and FormatNumber turns that into the text. SweepTexts keeps its
// last texts between calls, while TextsAt starts afresh each time.
double SweepAxis::Value(std::uint64_t j) const {
    if (Count == 1) {
        return From;
    }
    // Both indices are below 10^9, so they are exact as doubles.
    using E = ExtendedFloat;
    const E index(static_cast<double>(j));
    const E last(static_cast<double>(Count - 1));
    return (E(From) + (E(To) - E(From)) * index / last).RoundToDouble();
}

bool GridFits(const std::vector<SweepAxis>& axes) {
    std::uint64_t points = 1;
    for (const SweepAxis& axis : axes) {
        // Dividing the limit keeps the product from overflowing: after 100000 points only 10000
        // more values fit. The zero test also protects the next division.
        if (axis.Count == 0 || axis.Count > SweepGrid::kMaxPoints / points) {
            return false;
        }
        points *= axis.Count;
    }
    return true;
}

SweepGrid::SweepGrid(InputTexts base, std::vector<SweepAxis> axes, char32_t separator)
    : base_(std::move(base)), axes_(std::move(axes)), separator_(separator) {
    for (const SweepAxis& axis : axes_) {
        pointCount_ *= axis.Count;
    }
}

void SweepGrid::TextsAt(std::uint64_t point, InputTexts& texts) const {
    texts = SweepTexts(*this).At(point);
}

std::string SweepGrid::ValueText(const SweepAxis& axis, std::uint64_t j) const {
    return FormatNumber(axis.Value(j), separator_);
}

SweepTexts::SweepTexts(const SweepGrid& grid)
    : grid_(grid), texts_(grid.BaseTexts()), shown_(grid.Axes().size()) {}

const InputTexts& SweepTexts::At(std::uint64_t point) {
    const std::vector<SweepAxis>& axes = grid_.Axes();
    for (std::size_t a = axes.size(); a-- > 0;) {
        // The last axis is the lowest digit. With counts 2 and 3, point 4 gives index 1 on both.
        const std::uint64_t j = point % axes[a].Count;
        point /= axes[a].Count;
        if (shown_[a] != j) {
            texts_[Slot(axes[a].Input)] = grid_.ValueText(axes[a], j);
            shown_[a] = j;
        }
    }
    return texts_;
}

PointRange ShardRange(std::uint64_t pointCount, std::uint64_t index, std::uint64_t count) {
    // Both counts are at most 10^9, so the products stay far below 2^64.
    const auto edge = [&](std::uint64_t k) { return pointCount * k / count; };
    // Neighbours share an edge, so no point is lost or repeated: 10 points in 3 shards split at 0,
    // 3, 6 and 10.
    return {edge(index - 1), edge(index)};
}
