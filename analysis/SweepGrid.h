// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/FieldInputs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One swept input: Count evenly spaced values from From to To inclusive.
struct SweepAxis {
    FieldInput Input;
    double From;
    double To;
    std::uint64_t Count;

    // The j-th value, From + (To - From) * j / (Count - 1) in extended precision, rounded once.
    double Value(std::uint64_t j) const;
};

// The grid of every combination of the axes' values, in row-major order: the first axis varies
// slowest. Without axes the grid is the single point of the base texts.
class SweepGrid {
public:
    static constexpr std::uint64_t kMaxPoints = 1'000'000'000;

    // The axes must hold at least one value each and at most kMaxPoints together.
    SweepGrid(InputTexts base, std::vector<SweepAxis> axes, char32_t separator);

    const std::vector<SweepAxis>& Axes() const { return axes_; }
    const InputTexts& BaseTexts() const { return base_; }
    char32_t Separator() const { return separator_; }
    std::uint64_t PointCount() const { return pointCount_; }

    // The texts of a point: the base texts with each swept input set to FormatNumber of its
    // value, which is the text the run parses and a person would type.
    void TextsAt(std::uint64_t point, InputTexts& texts) const;
    // The text of the j-th value of an axis.
    std::string ValueText(const SweepAxis& axis, std::uint64_t j) const;

private:
    InputTexts base_;
    std::vector<SweepAxis> axes_;
    char32_t separator_;
    std::uint64_t pointCount_ = 1;
};

// The texts of one point after another, as SweepGrid::TextsAt gives them: a swept text is
// formatted again only when its value changes, so the slower axes cost nothing between points.
class SweepTexts {
public:
    explicit SweepTexts(const SweepGrid& grid);
    // Valid until the next call.
    const InputTexts& At(std::uint64_t point);

private:
    const SweepGrid& grid_;
    InputTexts texts_;
    // The value index each axis's text now holds; none before the first point.
    std::vector<std::optional<std::uint64_t>> shown_;
};

// Whether the axes' product stays within SweepGrid::kMaxPoints.
bool GridFits(const std::vector<SweepAxis>& axes);

// The contiguous block [Begin, End) of points that shard `index` (1-based) of `count` performs;
// both counts at most SweepGrid::kMaxPoints.
struct PointRange {
    std::uint64_t Begin;
    std::uint64_t End;
};
PointRange ShardRange(std::uint64_t pointCount, std::uint64_t index, std::uint64_t count);
