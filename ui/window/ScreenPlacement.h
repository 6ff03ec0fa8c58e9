// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

// The window's outer rectangle moved just enough to lie inside the screen's available area; a
// rectangle that fits stays where it is. One too large for the area keeps its top-left corner
// inside it, so the window's title bar and first controls can be reached.
QRect PlaceInside(QRect frame, const QRect& available);
