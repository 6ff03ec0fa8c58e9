// SPDX-License-Identifier: MIT
#pragma once

#include <QPalette>

// The classic Windows look the window and its chart were designed in. The window and every
// picture of the chart drawn without it (pid-trace --plot) take it from here, so they match.

// Metric stand-ins for the classic fonts the window and the chart are laid out with
// (MS Sans Serif, Arial -> Liberation Sans, then DejaVu Sans).
void InstallClassicFontSubstitutions();

// Grey button faces (clBtnFace) with white and dark grey bevel edges, white fields, a navy
// selection.
QPalette ClassicPalette();
