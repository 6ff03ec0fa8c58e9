// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/PointSession.h"
#include "analysis/SweepGrid.h"
#include "simulation/RegulatorRun.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The lines pid-trace prints, tab-separated; the web page's exports write the same bytes. The
// stored doubles and the metrics are written in the shortest form that reads back to the same
// double, with `mark` as the decimal mark: a point, as programs read numbers, or the decimal
// separator (pid-trace --numbers regional), as a spreadsheet under the regional settings reads
// them.

// Whether the grid's points may have `input` other than 0: it is swept, or its text does not
// read as 0. The lines of runs without a disturbance or noise keep the columns they had before
// either existed: the disturbance's summary columns and the step lines' noise column are
// printed only where this holds.
bool GridMayHave(const SweepGrid& grid, FieldInput input);

// `noise`: the step lines end with the noise column (GridMayHave Noise).
std::string StepHeader(bool noise);
void AppendStepLine(std::string& out, std::uint64_t run, const StepRecord& step, char32_t separator,
                    bool noise, std::string_view mark = ".");

// A figure in the shortest form that reads back to the same double, or NA when it has none.
void AppendFigure(std::string& out, std::optional<double> value, std::string_view mark = ".");

// The swept inputs' names, then the summary columns, the disturbance's where GridMayHave it.
std::string SummaryHeader(const SweepGrid& grid);
// `swept` holds the swept texts of the point, each followed by a tab; `disturbance`: the grid
// may have a Disturbance.
void AppendSummaryLine(std::string& out, std::string_view swept, std::uint64_t run,
                       const RunReport& report, bool disturbance, std::string_view mark = ".");
