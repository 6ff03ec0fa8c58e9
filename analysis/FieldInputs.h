// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/RegulatorHost.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Everything a person types before pressing the start button: the seven parameter fields, in the
// order of RegulatorField, and the text the output display starts from at start-up.
enum class FieldInput { ErrorMax, ErrorMin, Kp, Ki, Kd, Setpoint, OutputBound, InitialOutput };

inline constexpr std::size_t kFieldInputCount = 8;

// One text per input, indexed by FieldInput.
using InputTexts = std::array<std::string, kFieldInputCount>;

std::string_view InputName(FieldInput input);
std::optional<FieldInput> FindInput(std::string_view name);

// The texts the window starts with; InitialOutput is Edit5's text at start-up.
InputTexts DefaultInputTexts();

inline FieldInput InputOf(RegulatorField field) {
    return static_cast<FieldInput>(field);
}

inline std::size_t Slot(FieldInput input) {
    return static_cast<std::size_t>(input);
}
