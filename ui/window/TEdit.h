// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <QString>

#include <cstddef>
#include <deque>

// A single-line field that selects its whole text when it receives the focus from the keyboard
// or the program. A mouse click places the caret instead, and getting the window back from
// another one leaves the selection as the user left it.
//
// It takes a text of any length. QLineEdit lays out and shapes its whole line at every change,
// which takes seconds for a text of megabytes, and keeps an undo entry for every character
// pasted. So the field keeps the whole text, its caret, selection and undo history itself and
// lets QLineEdit hold only the part around the caret: the whole of a text up to kLongTextLength
// characters, kShownSpan characters of a longer one. In that part QLineEdit draws, moves the
// caret, selects and edits as it always does; the field takes each of its edits into the whole
// text and moves the part along when the caret nears its edge. What reaches beyond the part
// (Home and End, select all, copy, cut, paste, undo and redo) the field does on the whole text.
//
// QLineEdit's own text(), cursorPosition(), selectionStart() … are those of the part it holds;
// the field's functions of the same names are the whole text's, and the program addresses the
// field as a TEdit.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    // Texts up to this length QLineEdit holds whole.
    static constexpr qsizetype kLongTextLength = 100'000;
    // How many characters of a longer text QLineEdit holds: far more than the widest field shows.
    static constexpr qsizetype kShownSpan = 4'000;
    // The characters the undo history keeps at most besides its latest step (each step counting
    // a few more): a few steps of a megabyte, never twenty of ten.
    static constexpr qsizetype kUndoCharacters = qsizetype{4} << 20;

    TEdit(const QString& text, QWidget* parent);

    QString text() const { return text_; }
    void setText(const QString& text);
    int cursorPosition() const { return static_cast<int>(caret_); }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return anchor_ != caret_; }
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
    bool drawsShownPartOnly() const { return held_.size() < text_.size(); }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // How the edit of a key continues the undo step before it, as in QLineEdit: characters typed
    // one after another, or removed one after another with Backspace or with Delete, are undone
    // together.
    enum class EditKind { Typing, BackwardRemoval, ForwardRemoval, Other };

    struct Step {
        qsizetype position;
        QString removed;
        QString inserted;
        // The caret and the selection before the step, which undoing it puts back.
        qsizetype anchorBefore;
        qsizetype caretBefore;
        EditKind kind;
    };

    bool takeKey(QKeyEvent* event);
    void followHeldPart();
    void takeHeldEdit(const QString& held, qsizetype caret);
    void placeFromHeld(qsizetype caret, qsizetype anchor, bool edited);
    void holdAroundCaret(bool textChanged);
    bool caretHasRoom() const;
    void completePrimarySelection();
    void changeText(qsizetype position, qsizetype length, const QString& inserted, EditKind kind);
    static qsizetype stepSize(const Step& step);
    bool continuesLastStep(const Step& step) const;
    void record(Step step);
    void replaceSelection(const QString& inserted);
    void undoStep(bool undo);
    void moveCaret(qsizetype position, bool extendSelection);
    void copySelection() const;
    void cutSelection();
    void paste(const QString& inserted);

    QString text_;
    qsizetype anchor_ = 0;
    qsizetype caret_ = 0;
    // QLineEdit's part: where it starts in the whole text, and the part, its caret and its
    // selection's anchor as the field last took them over.
    qsizetype heldFrom_ = 0;
    QString held_;
    qsizetype heldCaret_ = 0;
    qsizetype heldAnchor_ = 0;
    // Set while the field itself gives QLineEdit its part.
    bool holding_ = false;
    // The steps before done_ can be undone, those from done_ on redone.
    std::deque<Step> steps_;
    std::size_t done_ = 0;
    qsizetype stepCharacters_ = 0;
    // The next edit starts a step of its own (after a caret move, a paste, an undo).
    bool stepClosed_ = true;
    EditKind keyKind_ = EditKind::Other;
};
