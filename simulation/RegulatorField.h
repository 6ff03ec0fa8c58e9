// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The seven parameter fields, in the order a run reads them.
enum class RegulatorField { ErrorMax, ErrorMin, Kp, Ki, Kd, Setpoint, OutputBound };

// How each parameter field is named outside the window, and the text it starts with.
struct FieldText {
    RegulatorField Field;
    std::string_view Name;
    std::string_view DefaultText;
};

// Entry n belongs to the field whose RegulatorField value is n; FieldTextOf relies on it.
inline constexpr std::array<FieldText, 7> kFieldTexts{{
    {RegulatorField::ErrorMax, "ErrorMax", "1,2"},
    {RegulatorField::ErrorMin, "ErrorMin", "-1,2"},
    {RegulatorField::Kp, "Kp", "1"},
    {RegulatorField::Ki, "Ki", "0,3"},
    {RegulatorField::Kd, "Kd", "0,1"},
    {RegulatorField::Setpoint, "Setpoint", "10"},
    {RegulatorField::OutputBound, "OutputBound", "10,0"},
}};

constexpr bool EveryFieldAtItsIndex() {
    for (std::size_t index = 0; index < kFieldTexts.size(); ++index) {
        if (static_cast<std::size_t>(kFieldTexts[index].Field) != index) {
            return false;
        }
    }
    return kFieldTexts.size() == static_cast<std::size_t>(RegulatorField::OutputBound) + 1;
}
static_assert(EveryFieldAtItsIndex(), "kFieldTexts lists each field once, in RegulatorField order");

constexpr const FieldText& FieldTextOf(RegulatorField field) {
    return kFieldTexts[static_cast<std::size_t>(field)];
}
