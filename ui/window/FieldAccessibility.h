// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QString>

// The accessibility factory of TEdit: a screen reader reads a field's whole text, caret and
// selection, not only the part its line edit holds.
QAccessibleInterface* FieldAccessibility(const QString& className, QObject* object);
