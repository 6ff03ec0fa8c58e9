// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/FieldInputs.h"
#include "explorer/ExplorerModel.h"

#include <string_view>

// The explorer's captions in Russian, as written: the window translates them in their contexts
// with QCoreApplication::translate, the web page by its table of the same translation file.
// lupdate reads EXPLORER_CAPTION(context, text) as QT_TRANSLATE_NOOP.
#define EXPLORER_CAPTION(context, text) text

// The context of the fields' and the figures' captions in the translation file.
inline constexpr const char* kFieldCaptionContext = "FieldsPanel";
inline constexpr const char* kFigureCaptionContext = "FiguresTable";

// A field's caption with its mnemonic (the main window's label text for the window's fields);
// empty for the process, which has its chooser's.
std::string_view FieldCaption(FieldInput field);
std::string_view FigureCaption(Characteristic figure);
