// SPDX-License-Identifier: MIT
#include "analysis/FieldInputs.h"

#include "simulation/RegulatorField.h"

#include <array>

namespace {

// Maps each input to its name and start text, and a name back to its input. Names come from three
// places: the window's field table, the scenario table below, and this constant for the one input
// in neither. Lookup by name goes through the forward mapping, so the two directions can't
// disagree.
constexpr std::string_view kInitialOutputName = "InitialOutput";

struct InputText {
    FieldInput Input;
    std::string_view Name;
    std::string_view DefaultText;
};

// The scenario's inputs from kFirstScenarioInput on, in FieldInput order. The defaults carry no
// decimal mark, so they read under any separator; the exercise's sine ignores the parameters.
constexpr std::array<InputText, 13> kScenarioTexts{{
    {FieldInput::Process, "Process", "sine"},
    {FieldInput::Gain, "Gain", "1"},
    {FieldInput::TimeConstant, "TimeConstant", "1"},
    {FieldInput::Damping, "Damping", "1"},
    {FieldInput::NaturalFrequency, "NaturalFrequency", "1"},
    {FieldInput::DeadTime, "DeadTime", "1"},
    {FieldInput::Disturbance, "Disturbance", "0"},
    {FieldInput::DisturbanceStep, "DisturbanceStep", "50"},
    {FieldInput::SetpointStep, "SetpointStep", "0"},
    {FieldInput::Setpoint2, "Setpoint2", "10"},
    {FieldInput::Noise, "Noise", "0"},
    {FieldInput::NoiseSeed, "NoiseSeed", "1"},
    {FieldInput::Steps, "Steps", "100"},
}};

// Lets ScenarioTextOf index the table instead of searching it; a swapped or missing row stops the
// build.
constexpr bool EveryScenarioInputAtItsIndex() {
    for (std::size_t index = 0; index < kScenarioTexts.size(); ++index) {
        if (Slot(kScenarioTexts[index].Input) != Slot(kFirstScenarioInput) + index) {
            return false;
        }
    }
    // Eight inputs precede the scenario, so 8 + 13 rows must give 21.
    return Slot(kFirstScenarioInput) + kScenarioTexts.size() == kFieldInputCount;
}
static_assert(EveryScenarioInputAtItsIndex(), "kScenarioTexts lists the scenario in order");

// Needs a scenario input: Steps gives 20 - 8 = 12, the last row, but a smaller slot would wrap
// around as unsigned.
const InputText& ScenarioTextOf(FieldInput input) {
    return kScenarioTexts[Slot(input) - Slot(kFirstScenarioInput)];
}

} // namespace

std::string_view InputName(FieldInput input) {
    if (input == FieldInput::InitialOutput) {
        return kInitialOutputName;
    }
    if (Slot(input) >= Slot(kFirstScenarioInput)) {
        return ScenarioTextOf(input).Name;
    }
    // Only slots 0 to 6 get here, where both enums share their values.
    return FieldTextOf(static_cast<RegulatorField>(input)).Name;
}

// Matches the exact spelling, case included; an unknown name gives nullopt.
std::optional<FieldInput> FindInput(std::string_view name) {
    for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
        const auto input = static_cast<FieldInput>(slot);
        if (InputName(input) == name) {
            return input;
        }
    }
    return std::nullopt;
}

InputTexts DefaultInputTexts() {
    InputTexts texts;
    // Must run before the InitialOutput copy, which would otherwise take an empty text.
    for (const FieldText& f : kFieldTexts) {
        texts[Slot(InputOf(f.Field))] = f.DefaultText;
    }
    // The window's Edit5 is both the output bound and, at start-up, the initial process output.
    texts[Slot(FieldInput::InitialOutput)] = texts[Slot(FieldInput::OutputBound)];
    for (const InputText& t : kScenarioTexts) {
        texts[Slot(t.Input)] = t.DefaultText;
    }
    return texts;
}
