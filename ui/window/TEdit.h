// SPDX-License-Identifier: MIT
#pragma once

#include "text/WindowedText.h"

#include <QLineEdit>
#include <QString>

// A single-line field that selects its whole text when it receives the focus from the keyboard
// or the program. A mouse click places the caret instead, and getting the window back from
// another one leaves the selection as the user left it.
//
// It takes a text of any length. QLineEdit lays out and shapes its whole line at every change,
// which takes seconds for a text of megabytes, and keeps an undo entry for every character
// pasted. So the field's WindowedText keeps the whole text, its caret, selection and undo
// history, and QLineEdit holds only the part of it the model gives: the whole of a short text,
// the characters around the caret of a long one. In that part QLineEdit draws, moves the caret,
// selects and edits as it always does; the field reports each of its changes to the model and
// gives QLineEdit the part anew when the model moves it. What reaches beyond the part (Home and
// End, select all, copy, cut, paste, undo and redo) the field has the model do on the whole text.
//
// QLineEdit's own text(), cursorPosition(), selectionStart() … are those of the part it holds;
// the field's functions of the same names are the whole text's, and the program addresses the
// field as a TEdit.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    // The model's lengths, in QLineEdit's units: texts up to kLongTextLength characters
    // QLineEdit holds whole, kShownSpan characters of a longer one; the undo history keeps
    // kUndoCharacters besides its latest step.
    static constexpr qsizetype kLongTextLength = WindowedText::kLongTextLength;
    static constexpr qsizetype kShownSpan = WindowedText::kShownSpan;
    static constexpr qsizetype kUndoCharacters = WindowedText::kUndoCharacters;

    TEdit(const QString& text, QWidget* parent);

    // A copy of the whole text; Content() reads it in place.
    QString text() const;
    void setText(const QString& text);
    int cursorPosition() const { return static_cast<int>(model_.Caret()); }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return model_.HasSelection(); }
    QString selectedText() const;
    // -1 without a selection, as QLineEdit's.
    int selectionStart() const;
    int selectionEnd() const;
    int selectionLength() const;
    // From start over length characters, backwards for a negative length; the caret at its end.
    void setSelection(int start, int length);
    void selectAll();

    // The place in the whole text nearest to a point of the field.
    int PositionAt(const QPoint& point);

    // Whether QLineEdit holds only a part of the text, as it does for a long text.
    bool drawsShownPartOnly() const { return model_.HoldsPartOnly(); }
    // The whole text with its caret and selection, for reading without a copy of the text.
    const WindowedText& Content() const { return model_; }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool takeKey(QKeyEvent* event);
    void followHeldPart();
    void showModel();
    void completePrimarySelection();
    void moveCaret(qsizetype position, bool extendSelection);
    void undoStep(bool undo);
    void replaceSelection(const QString& inserted);
    void copySelection() const;
    void cutSelection();
    void paste(const QString& inserted);

    WindowedText model_;
    // QLineEdit's part as the field last gave or took it, to see cheaply whether it changed.
    QString held_;
    // Set while the field itself gives QLineEdit its part.
    bool holding_ = false;
    WindowedText::EditKind keyKind_ = WindowedText::EditKind::Other;
};
