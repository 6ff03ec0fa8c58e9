// SPDX-License-Identifier: MIT
#pragma once

#include <QPalette>

// The fonts and colours the window and its chart are drawn with. The window and every picture of
// the chart drawn without it (pid-trace --plot) take them from here, so they match.

// Metric stand-ins for the fonts the window and the chart are laid out with (MS Sans Serif,
// Arial -> Liberation Sans, then DejaVu Sans).
void InstallFontStandIns();

// Grey button faces (clBtnFace) with white and dark grey bevel edges, white fields, a navy
// selection.
QPalette WindowPalette();
