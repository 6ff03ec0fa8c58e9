// SPDX-License-Identifier: MIT
#include "analysis/FieldInputs.h"

#include "simulation/RegulatorField.h"

namespace {

constexpr std::string_view kInitialOutputName = "InitialOutput";

} // namespace

std::string_view InputName(FieldInput input) {
    if (input == FieldInput::InitialOutput) {
        return kInitialOutputName;
    }
    return FieldTextOf(static_cast<RegulatorField>(input)).Name;
}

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
    for (const FieldText& f : kFieldTexts) {
        texts[Slot(InputOf(f.Field))] = f.DefaultText;
    }
    // The window's Edit5 is both the output bound and, at start-up, the initial process output.
    texts[Slot(FieldInput::InitialOutput)] = texts[Slot(FieldInput::OutputBound)];
    return texts;
}
