// SPDX-License-Identifier: MIT
#include "chart/ColumnReduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Checks which points of a curve survive when it is thinned to a few per pixel column, and from
// what length thinning starts. Picks turns a list of points into the column and value functions
// that ColumnPicks takes, and the table compares the returned indices with the expected ones.
struct Point {
    double X;
    double Y;
};

std::vector<std::size_t> Picks(const std::vector<Point>& points) {
    return ColumnPicks(
        points.size(),
        [&](std::size_t i) -> std::optional<double> {
            // The column is the whole part of X, so 0.1 and 0.9 share column 0. A point with
            // either coordinate not finite has no column.
            return std::isfinite(points[i].X) && std::isfinite(points[i].Y)
                       ? std::optional(std::floor(points[i].X))
                       : std::nullopt;
        },
        [&](std::size_t i) { return points[i].Y; });
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PickCase {
    const char* Name;
    std::vector<Point> Points;
    std::vector<std::size_t> Kept;
};

class ColumnPicksCase : public testing::TestWithParam<PickCase> {};

TEST_P(ColumnPicksCase, KeepsTheFirstLowestHighestAndLastOfEachColumnInOrder) {
    EXPECT_EQ(Picks(GetParam().Points), GetParam().Kept);
}

// In the last case the NaN at index 2 ends one run and starts another. Indices 3 and 4 are kept as
// first and highest of the second run, though 0 and 1 already outdo them in the same column. The
// names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    ColumnReduction, ColumnPicksCase,
    testing::Values(PickCase{"NothingFromNothing", {}, {}},
                    PickCase{"APointAloneInItsColumn", {{0.5, 1}}, {0}},
                    PickCase{"TheHighestBeforeTheLowestKeepsItsPlace",
                             {{0.1, 0}, {0.2, 5}, {0.3, 2}, {0.4, -3}, {0.5, 1}, {0.9, 0}},
                             {0, 1, 3, 5}},
                    PickCase{"AFirstThatIsAlsoTheLowestIsKeptOnce",
                             {{1.0, -1}, {1.3, 2}, {1.6, 0}, {1.9, 1}},
                             {0, 1, 3}},
                    PickCase{"EqualValuesKeepTheFirstOfThem",
                             {{2.0, 1}, {2.2, 4}, {2.4, 4}, {2.6, -2}, {2.8, -2}, {2.9, 0}},
                             {0, 1, 3, 5}},
                    PickCase{"EachColumnOnItsOwn",
                             {{0.1, 0}, {0.5, 9}, {0.7, 1}, {1.1, 3}, {1.5, -9}, {1.8, 3}},
                             {0, 1, 2, 3, 4, 5}},
                    PickCase{
                        "APointWithoutAPlaceIsKeptAndSplitsItsColumn",
                        {{0.1, 0}, {0.2, 7}, {0.3, kNaN}, {0.4, 1}, {0.5, 6}, {0.6, 2}, {0.7, 3}},
                        {0, 1, 2, 3, 4, 6}}),
    [](const testing::TestParamInfo<PickCase>& info) { return info.param.Name; });

// A long curve is drawn reduced only past four points a column: a curve as long as the plot is
// wide keeps every point, so a zoom that brings a few steps to the full width shows all of them.
TEST(ColumnReduction, ReducesOnlyPastFourPointsAColumn) {
    EXPECT_FALSE(DrawnReduced(4 * 600, 600));
    EXPECT_TRUE(DrawnReduced(4 * 600 + 1, 600));
    // A width of 0 counts as one column, so the limit is still four points.
    EXPECT_FALSE(DrawnReduced(4, 0));
    EXPECT_TRUE(DrawnReduced(5, 0));
}

} // namespace
