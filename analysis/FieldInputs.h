// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/RegulatorHost.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Everything a person types before pressing the start button: the seven parameter fields, in the
// order of RegulatorField, the text the output display starts from at start-up, and the
// scenario beyond the window: the process with its parameters, a load disturbance and a
// setpoint step, measurement noise and the run's length (ScenarioInputs reads them).
enum class FieldInput {
    ErrorMax,
    ErrorMin,
    Kp,
    Ki,
    Kd,
    Setpoint,
    OutputBound,
    InitialOutput,
    Process,
    Gain,
    TimeConstant,
    Damping,
    NaturalFrequency,
    DeadTime,
    Disturbance,
    DisturbanceStep,
    SetpointStep,
    Setpoint2,
    Noise,
    NoiseSeed,
    Steps,
};

inline constexpr std::size_t kFieldInputCount = 21;

// One text per input, indexed by FieldInput.
using InputTexts = std::array<std::string, kFieldInputCount>;

std::string_view InputName(FieldInput input);
std::optional<FieldInput> FindInput(std::string_view name);

// The texts the window starts with; InitialOutput is Edit5's text at start-up.
InputTexts DefaultInputTexts();

inline FieldInput InputOf(RegulatorField field) {
    return static_cast<FieldInput>(field);
}

constexpr std::size_t Slot(FieldInput input) {
    return static_cast<std::size_t>(input);
}

// The first of the scenario's inputs; the window has none of them.
inline constexpr FieldInput kFirstScenarioInput = FieldInput::Process;

// The inputs a person types into the window, its seven fields and the initial output: the ones
// before the scenario's.
inline constexpr std::size_t kWindowInputCount = Slot(kFirstScenarioInput);
