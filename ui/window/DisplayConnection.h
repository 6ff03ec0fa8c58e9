// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Why the window could not open on the display the toolkit will choose, as one line for the
// user ("cannot open display ':89'"), or an empty text when it can. The toolkit itself aborts
// with advice to reinstall the program in that case.
//
// The display is the one the toolkit takes: its -platform option or QT_QPA_PLATFORM (a list
// separated by ';', tried in order), else a Wayland display named by WAYLAND_DISPLAY and then the
// X display; -display or DISPLAY names the X display. Other platforms (offscreen, vnc, ...) need
// no connection here.
std::string DisplayProblem(int argc, char** argv);
