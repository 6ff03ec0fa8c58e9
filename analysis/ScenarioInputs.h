// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/FieldInputs.h"
#include "simulation/ProcessRun.h"

#include <string>

// The scenario of a point's texts: the process, its parameters, the disturbance and the
// setpoint step, checked before any run. Raises Exception with the one message a person reads
// for the first problem found: an unknown process, a parameter out of its range, a dead time
// that is no whole number of steps or not shorter than the run, a parameter the process does not
// use, a step that is no whole number, a process this build cannot compute.
Scenario ReadScenario(const InputTexts& texts, char32_t separator);

// The table of processes as --help lists it, and as the README shows it in Markdown.
std::string ProcessHelp();
std::string ProcessMarkdown();
