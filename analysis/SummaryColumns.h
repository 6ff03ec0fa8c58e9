// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The summary columns' names and definitions, written once: the header, --help (and so the
// manual page) and the README's table all come from them.

// The columns' names in output order; the disturbance's columns come last and are counted only
// with `disturbance`.
std::size_t SummaryColumnCount(bool disturbance = true);
std::string_view SummaryColumnName(std::size_t index);

// What the definitions share, before the table: the time of a step, y0 and the step.
std::string SummaryPreface();

// The preface and the columns as --help lists them: names in a column, definitions wrapped
// beside them.
std::string SummaryHelp();

// The preface and the columns as a Markdown table, as the README shows them.
std::string SummaryMarkdown();
