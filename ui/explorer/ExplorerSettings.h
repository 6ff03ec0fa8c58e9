// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The explorer's state, the window's geometry and the folder its file dialogs last saved into in
// its settings file (INI), and back. A value
// that is missing, of the wrong kind or out of place makes the whole file count as damaged, and
// so does anything but a regular file at the path: the explorer then starts from its defaults,
// never from half a state. The file is opened without waiting, so that nothing at the path (a
// FIFO without a writer, a device) can hold the start.
struct LoadedState {
    std::optional<ExplorerState> State; // nothing: start from the defaults
    QByteArray Geometry;
    QString Folder;  // empty when none was kept
    QString Problem; // why, when the file was there but damaged
};
LoadedState LoadState(const QString& path);

// Writes the file whole or not at all; the error to show when it could not be written.
std::optional<QString> SaveState(const QString& path, const ExplorerState& state,
                                 const QByteArray& geometry, const QString& savedInto);

// The one-line notice of a damaged settings file.
QString DamagedNotice(const QString& path);
