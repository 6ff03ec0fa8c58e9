// SPDX-License-Identifier: MIT
#pragma once

#include "ui/window/TEdit.h"

// A field of the explorer: the main window's field, which takes a text of any length, telling
// when the user changed its whole text. QLineEdit's own signals speak of the part it holds, and
// come before the field has taken the edit over.
class ExplorerField final : public TEdit {
    Q_OBJECT
public:
    explicit ExplorerField(QWidget* parent);

signals:
    void Edited(const QString& text);

protected:
    bool event(QEvent* event) override;
};
