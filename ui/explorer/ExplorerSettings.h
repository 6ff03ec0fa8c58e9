// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <QString>

#include <optional>

class QSettings;

// The explorer's state in its settings file, and back. A value that is missing, of the wrong
// kind or out of place makes the whole file count as damaged: the explorer then starts from
// its defaults, never from half a state.
void SaveState(QSettings& settings, const ExplorerState& state);

struct LoadedState {
    std::optional<ExplorerState> State; // nothing: start from the defaults
    QString Problem;                    // why, when the file was there but damaged
};
LoadedState LoadState(QSettings& settings);

// The one-line notice of a damaged settings file.
QString DamagedNotice(const QString& path);
