// SPDX-License-Identifier: MIT
#pragma once

// What screen readers are told of the explorer's own controls: a gain slider reads its gain, a
// combo box its label (its current item is its value), a notice its message and nothing when
// hidden. Installed once, before the first window.
void InstallExplorerAccessibility();
