// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/RegulatorHost.h"

#include <array>
#include <string_view>

// How each parameter field is named outside the window, and the text it starts with; in the
// order of RegulatorField.
struct FieldText {
    RegulatorField Field;
    std::string_view Name;
    std::string_view DefaultText;
};

inline constexpr std::array<FieldText, 7> kFieldTexts{{
    {RegulatorField::ErrorMax, "ErrorMax", "1,2"},
    {RegulatorField::ErrorMin, "ErrorMin", "-1,2"},
    {RegulatorField::Kp, "Kp", "1"},
    {RegulatorField::Ki, "Ki", "0,3"},
    {RegulatorField::Kd, "Kd", "0,1"},
    {RegulatorField::Setpoint, "Setpoint", "10"},
    {RegulatorField::OutputBound, "OutputBound", "10,0"},
}};
