// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <string>
#include <vector>

// The pid-trace arguments that reproduce what the explorer shows: the shown run (its step lines,
// or with --plot its chart) or the map (its summary lines, or with --plot its heat map). Only
// the texts that differ from the start texts are named; the separator is always named, so the
// command does the same under any locale.
std::vector<std::string> RunTraceArguments(const ExplorerModel& model);
// Nothing when there is no map. A tuned map's arguments repeat the tune, or with `gridOnly`
// print the lines of the grid it shows.
std::vector<std::string> MapTraceArguments(const ExplorerModel& model, bool gridOnly = false);
// The same for a map of `request` over `grid` with `runs` presses at every point.
std::vector<std::string> MapTraceArguments(char32_t separator, std::uint64_t runs,
                                           const MapRequest& request, const SweepGrid& grid);

// Whether a program can receive every argument as it is: a NUL would end an argument early, so
// the explorer neither runs nor copies a command with a text that holds one.
bool PassableArguments(const std::vector<std::string>& arguments);

// A command line for a POSIX shell: every argument that is not plainly safe is single-quoted, so
// no text typed into a field is ever read by the shell as anything but that text.
std::string ShellCommand(const std::vector<std::string>& arguments);
