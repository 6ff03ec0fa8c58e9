// SPDX-License-Identifier: MIT
#pragma once

#include "ui/window/TEdit.h"

#include <string>

// A field of the explorer: the main window's field, which takes a text of any length, telling
// when the user changed its whole text. QLineEdit's own signals speak of the part it holds, and
// come before the field's model has taken the edit over.
class ExplorerField final : public TEdit {
    Q_OBJECT
public:
    explicit ExplorerField(QWidget* parent);

    // Shows a text the program set, which is no edit of the user's.
    void ShowText(const QString& text);

signals:
    void Edited(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    // The whole text as last told or shown, so that only a change is told.
    std::u16string known_;
};
