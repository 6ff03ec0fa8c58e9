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

std::string StepHeader();
void AppendStepLine(std::string& out, std::uint64_t run, const StepRecord& step, char32_t separator,
                    std::string_view mark = ".");

// A figure in the shortest form that reads back to the same double, or NA when it has none.
void AppendFigure(std::string& out, std::optional<double> value, std::string_view mark = ".");

// Whether the grid's summaries carry the disturbance's columns: where Disturbance is swept or
// its text is not 0. The summaries of runs without a disturbance keep the columns they had
// before there was one.
bool SummaryShowsDisturbance(const SweepGrid& grid);

// The swept inputs' names, then the summary columns.
std::string SummaryHeader(const SweepGrid& grid);
// `swept` holds the swept texts of the point, each followed by a tab; `disturbance` is the
// grid's SummaryShowsDisturbance.
void AppendSummaryLine(std::string& out, std::string_view swept, std::uint64_t run,
                       const RunReport& report, bool disturbance, std::string_view mark = ".");
