// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

// A single-line field that selects its whole text when it receives the focus from the keyboard
// or the program. A mouse click places the caret instead, and getting the window back from
// another one leaves the selection as the user left it. It takes a text of any length; while it
// holds a huge one and has the focus, its caret does not blink, since every blink would lay out
// and paint the whole text again.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    TEdit(const QString& text, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateCaretBlinking();
};
