// SPDX-License-Identifier: MIT
#pragma once

#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPoint>
#include <QString>

#include <vector>

class QTextLayout;

// A single-line field that selects its whole text when it receives the focus from the keyboard
// or the program. A mouse click places the caret instead, and getting the window back from
// another one leaves the selection as the user left it.
//
// It takes a text of any length. QLineEdit lays out and shapes its whole line at every change
// and paint, which takes seconds for a text of megabytes; so while the text is long the field
// keeps QLineEdit's text, caret, selection and undo, hides the text from QLineEdit's own layout
// (no echo) and lays out and draws only the part in view itself, with the caret and word moves,
// hit tests and copies that depend on that layout. Its caret does not blink then, since every
// blink would repaint the field.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    // The most characters laid out on either side of the caret: far more than the widest field
    // shows.
    static constexpr qsizetype kShownSpan = 2'000;

    TEdit(const QString& text, QWidget* parent);

    // Whether the field draws its text itself, as it does for a long text.
    bool drawsShownPartOnly() const { return echoMode() == QLineEdit::NoEcho; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct LongTextEdit {
        qsizetype position;
        QString removed;
        QString inserted;
    };

    void followTextLength();
    void recordEdit();
    void applyEdit(const LongTextEdit& edit, bool undo);
    bool canUndoOrRedo(bool undo) const;
    void undoOrRedo(bool undo);
    void expectInsertion(qsizetype length);
    void copySelection(QClipboard::Mode mode) const;
    void cutSelection();
    QRect lineRect() const;
    qsizetype layOutShownPart(QTextLayout& layout) const;
    void scrollToCaret();
    qsizetype positionAt(const QPoint& point) const;
    qsizetype neighbourPosition(qsizetype position, bool forward, bool byWord) const;
    qsizetype selectionAnchor() const;
    void moveCaret(qsizetype position, bool extendSelection);

    // The shown part of a long text: the character its layout starts at, and how many pixels of
    // that layout lie left of the view (QLineEdit's horizontal scroll, counted from there).
    qsizetype m_shownFrom = 0;
    int m_scroll = 0;
    QString m_previousText;
    std::vector<LongTextEdit> m_undoneEdits;
    std::vector<LongTextEdit> m_redoneEdits;
    bool m_undoingEdit = false;
    bool m_toolkitUndoing = false;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickPoint;
};
