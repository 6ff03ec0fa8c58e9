// SPDX-License-Identifier: MIT
#include "ui/window/ScreenPlacement.h"

#include <algorithm>

// Moves without resizing; left and top are corrected last, so they win when the frame is too
// large.
QRect PlaceInside(QRect frame, const QRect& available) {
    frame.moveRight(std::min(frame.right(), available.right()));
    frame.moveBottom(std::min(frame.bottom(), available.bottom()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    return frame;
}
