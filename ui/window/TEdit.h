#pragma once

#include <QLineEdit>

// A single-line field that selects its whole text when it receives the focus from the keyboard
// or the program. A mouse click places the caret instead, and getting the window back from
// another one leaves the selection as the user left it.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};
