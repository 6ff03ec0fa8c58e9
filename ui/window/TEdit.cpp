// SPDX-License-Identifier: MIT
#include "ui/window/TEdit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Beyond this many characters laying out and painting the whole line takes a noticeable part of
// a second.
constexpr qsizetype kLongTextLength = 100'000;

// QLineEdit's space between its contents rectangle and the text, left and right.
constexpr int kHorizontalMargin = 2;

// The desktop's caret blink, as it was before a field stopped it.
int desktopFlashTime = -1;

void layOut(QTextLayout& layout, const QString& text, const QFont& font,
            Qt::LayoutDirection direction) {
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

} // namespace

TEdit::TEdit(const QString& text, QWidget* parent) : QLineEdit(parent) {
    // QLineEdit would cut a pasted text at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    setText(text);
    connect(this, &QLineEdit::textChanged, this, [this] {
        followTextLength();
        recordEdit();
    });
    // QLineEdit gives a text it does not show to no selection; a long text's selection is the
    // primary one as a short text's is.
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        if (drawsShownPartOnly() && hasSelectedText())
            copySelection(QClipboard::Selection);
    });
    followTextLength();
    m_previousText = this->text();
}

// QLineEdit's undo only clears a text it does not show, so the field keeps the edits of a long
// text itself: each as the characters it replaced, found by comparing with the text before.
// Characters typed one after another are undone together, as QLineEdit does.
void TEdit::recordEdit() {
    const QString current = text();
    const QString previous = std::exchange(m_previousText, current);
    if (m_undoingEdit)
        return;
    if (!drawsShownPartOnly() || m_toolkitUndoing) {
        m_undoneEdits.clear();
        m_redoneEdits.clear();
        return;
    }
    const qsizetype shorter = std::min(previous.size(), current.size());
    qsizetype head = 0;
    while (head < shorter && previous[head] == current[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           previous[previous.size() - 1 - tail] == current[current.size() - 1 - tail])
        ++tail;
    LongTextEdit edit{head, previous.mid(head, previous.size() - head - tail),
                      current.mid(head, current.size() - head - tail)};
    m_redoneEdits.clear();
    if (!m_undoneEdits.empty()) {
        LongTextEdit& last = m_undoneEdits.back();
        if (last.removed.isEmpty() && edit.removed.isEmpty() &&
            edit.position == last.position + last.inserted.size()) {
            last.inserted += edit.inserted;
            return;
        }
    }
    m_undoneEdits.push_back(std::move(edit));
}

// Puts back the other side of an edit; the caret goes behind what was put back.
void TEdit::applyEdit(const LongTextEdit& edit, bool undo) {
    const QString& from = undo ? edit.inserted : edit.removed;
    const QString& to = undo ? edit.removed : edit.inserted;
    QString changed = text();
    changed.replace(edit.position, from.size(), to);
    m_undoingEdit = true;
    setText(changed);
    m_undoingEdit = false;
    setCursorPosition(static_cast<int>(edit.position + to.size()));
}

bool TEdit::canUndoOrRedo(bool undo) const {
    if (isReadOnly())
        return false;
    if (!(undo ? m_undoneEdits : m_redoneEdits).empty())
        return true;
    return !drawsShownPartOnly() && (undo ? isUndoAvailable() : isRedoAvailable());
}

// The field's own edits first; QLineEdit's history only for a text it shows. What QLineEdit's
// undo brings back is not recorded again, so a second undo does not take it away once more.
void TEdit::undoOrRedo(bool undo) {
    if (isReadOnly())
        return;
    std::vector<LongTextEdit>& from = undo ? m_undoneEdits : m_redoneEdits;
    if (!from.empty()) {
        LongTextEdit edit = std::move(from.back());
        from.pop_back();
        applyEdit(edit, undo);
        (undo ? m_redoneEdits : m_undoneEdits).push_back(std::move(edit));
    } else if (!drawsShownPartOnly()) {
        m_toolkitUndoing = true;
        undo ? QLineEdit::undo() : QLineEdit::redo();
        m_toolkitUndoing = false;
    }
}

// The blink period is the application's; only the focused field shows a caret, so it decides.
void TEdit::followTextLength() {
    const bool longText = text().size() > kLongTextLength;
    if (longText != drawsShownPartOnly()) {
        setEchoMode(longText ? QLineEdit::NoEcho : QLineEdit::Normal);
        m_shownFrom = 0;
        m_scroll = 0;
    }
    QStyleHints* hints = QGuiApplication::styleHints();
    const bool steady = hasFocus() && longText;
    if (steady && desktopFlashTime < 0) {
        desktopFlashTime = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
    } else if (!steady && desktopFlashTime >= 0) {
        hints->setCursorFlashTime(desktopFlashTime);
        desktopFlashTime = -1;
    }
}

// Hides a text that is about to become long from QLineEdit's layout before it is inserted.
void TEdit::expectInsertion(qsizetype length) {
    if (text().size() - selectionLength() + length > kLongTextLength && !drawsShownPartOnly()) {
        setEchoMode(QLineEdit::NoEcho);
        m_shownFrom = 0;
        m_scroll = 0;
    }
}

void TEdit::copySelection(QClipboard::Mode mode) const {
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText(), mode);
}

void TEdit::cutSelection() {
    if (isReadOnly() || !hasSelectedText())
        return;
    copySelection(QClipboard::Clipboard);
    del();
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    followTextLength();
}

void TEdit::focusInEvent(QFocusEvent* event) {
    followTextLength();
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
        break;
    default:
        selectAll();
        break;
    }
}

qsizetype TEdit::selectionAnchor() const {
    if (!hasSelectedText())
        return cursorPosition();
    return cursorPosition() == selectionStart() ? selectionEnd() : selectionStart();
}

void TEdit::moveCaret(qsizetype position, bool extendSelection) {
    if (!extendSelection) {
        setCursorPosition(static_cast<int>(position));
        return;
    }
    const qsizetype anchor = selectionAnchor();
    setSelection(static_cast<int>(anchor), static_cast<int>(position - anchor));
}

// The next or previous caret place (a whole character or a word) by the same rules QLineEdit's
// layout follows, looked for among the characters around the position.
qsizetype TEdit::neighbourPosition(qsizetype position, bool forward, bool byWord) const {
    const QString all = text();
    const qsizetype from = std::max<qsizetype>(0, position - TEdit::kShownSpan);
    const qsizetype to = std::min(all.size(), position + kShownSpan);
    QTextLayout layout;
    layOut(layout, all.mid(from, to - from), font(), layoutDirection());
    const auto mode = byWord ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    const int inside = static_cast<int>(position - from);
    return from + (forward ? layout.nextCursorPosition(inside, mode)
                           : layout.previousCursorPosition(inside, mode));
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste))
        expectInsertion(QGuiApplication::clipboard()->text().size());
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        undoOrRedo(event->matches(QKeySequence::Undo));
        event->accept();
        return;
    }
    if (!drawsShownPartOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The keys whose work QLineEdit does with the layout of the text it shows.
    const auto step = [&](bool forward, bool byWord, bool extend) {
        moveCaret(neighbourPosition(cursorPosition(), forward, byWord), extend);
    };
    const auto deleteTo = [&](bool forward, bool byWord) {
        if (isReadOnly())
            return;
        if (!hasSelectedText())
            moveCaret(neighbourPosition(cursorPosition(), forward, byWord), true);
        del();
    };
    if (event->matches(QKeySequence::MoveToNextChar))
        step(true, false, false);
    else if (event->matches(QKeySequence::MoveToPreviousChar))
        step(false, false, false);
    else if (event->matches(QKeySequence::SelectNextChar))
        step(true, false, true);
    else if (event->matches(QKeySequence::SelectPreviousChar))
        step(false, false, true);
    else if (event->matches(QKeySequence::MoveToNextWord))
        step(true, true, false);
    else if (event->matches(QKeySequence::MoveToPreviousWord))
        step(false, true, false);
    else if (event->matches(QKeySequence::SelectNextWord))
        step(true, true, true);
    else if (event->matches(QKeySequence::SelectPreviousWord))
        step(false, true, true);
    else if (event->matches(QKeySequence::Delete))
        deleteTo(true, false);
    else if (event->matches(QKeySequence::DeleteEndOfWord))
        deleteTo(true, true);
    else if (event->matches(QKeySequence::DeleteStartOfWord))
        deleteTo(false, true);
    else if (event->matches(QKeySequence::Copy))
        copySelection(QClipboard::Clipboard);
    else if (event->matches(QKeySequence::Cut))
        cutSelection();
    else {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TEdit::mousePressEvent(QMouseEvent* event) {
    if (!drawsShownPartOnly() || event->button() == Qt::RightButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (event->position().toPoint() - m_doubleClickPoint).manhattanLength() <
            QGuiApplication::styleHints()->startDragDistance()) {
        m_sinceDoubleClick.invalidate();
        selectAll();
        return;
    }
    moveCaret(positionAt(event->position().toPoint()),
              event->modifiers().testFlag(Qt::ShiftModifier));
}

void TEdit::mouseMoveEvent(QMouseEvent* event) {
    if (!drawsShownPartOnly()) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    if (event->buttons().testFlag(Qt::LeftButton))
        moveCaret(positionAt(event->position().toPoint()), true);
}

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton)
        expectInsertion(QGuiApplication::clipboard()->text(QClipboard::Selection).size());
    QLineEdit::mouseReleaseEvent(event);
}

void TEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!drawsShownPartOnly() || event->button() != Qt::LeftButton) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    const qsizetype position = positionAt(event->position().toPoint());
    const qsizetype start = neighbourPosition(std::min(position + 1, text().size()), false, true);
    const qsizetype end = neighbourPosition(start, true, true);
    setSelection(static_cast<int>(start), static_cast<int>(end - start));
    m_sinceDoubleClick.start();
    m_doubleClickPoint = event->position().toPoint();
}

void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Actions whose QLineEdit slots a long text would not reach or would make slow.
    const auto takeOver = [&](const char* name, auto work) {
        if (auto* action = menu->findChild<QAction*>(QString::fromLatin1(name))) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, work);
            return action;
        }
        return static_cast<QAction*>(nullptr);
    };
    takeOver("edit-paste", [this] {
        expectInsertion(QGuiApplication::clipboard()->text().size());
        paste();
    });
    if (QAction* undo = takeOver("edit-undo", [this] { undoOrRedo(true); }))
        undo->setEnabled(canUndoOrRedo(true));
    if (QAction* redo = takeOver("edit-redo", [this] { undoOrRedo(false); }))
        redo->setEnabled(canUndoOrRedo(false));
    if (drawsShownPartOnly()) {
        if (QAction* copy = takeOver("edit-copy", [this] { copySelection(QClipboard::Clipboard); }))
            copy->setEnabled(hasSelectedText());
        if (QAction* cut = takeOver("edit-cut", [this] { cutSelection(); }))
            cut->setEnabled(hasSelectedText() && !isReadOnly());
    }
    menu->popup(event->globalPos());
}

// Where QLineEdit puts its line of text inside the frame, with the text centred vertically.
QRect TEdit::lineRect() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    const int height = fontMetrics().height();
    return {contents.x() + kHorizontalMargin, contents.y() + (contents.height() - height + 1) / 2,
            contents.width() - 2 * kHorizontalMargin, height};
}

// Lays out the characters from the shown part's origin on.
qsizetype TEdit::layOutShownPart(QTextLayout& layout) const {
    layOut(layout, text().mid(m_shownFrom, 2 * kShownSpan), font(), layoutDirection());
    return m_shownFrom;
}

// QLineEdit's scroll rules, with the pixels counted from the shown part's origin instead of the
// text's start. The origin moves only when the caret leaves the characters laid out around it.
void TEdit::scrollToCaret() {
    const int width = lineRect().width();
    const qsizetype length = text().size();
    const qsizetype caret = cursorPosition();
    m_shownFrom = std::min(m_shownFrom, length);
    bool caretAtRightEdge = false;
    if (caret < m_shownFrom) {
        m_shownFrom = std::max<qsizetype>(0, caret - kShownSpan);
        m_scroll = std::numeric_limits<int>::max(); // the caret at the left edge, as below
    } else if (caret - m_shownFrom > kShownSpan) {
        m_shownFrom = caret - kShownSpan;
        caretAtRightEdge = true;
    }
    // A second pass only when too few characters lie behind the origin to fill the view.
    for (int pass = 0; pass < 2; ++pass) {
        QTextLayout layout;
        layOutShownPart(layout);
        const QTextLine line = layout.lineAt(0);
        const int caretX = qRound(line.cursorToX(static_cast<int>(caret - m_shownFrom)));
        const bool endShown = m_shownFrom + layout.text().size() == length;
        const int widthUsed = qRound(line.naturalTextWidth()) + 1;
        if (caretAtRightEdge || caretX - m_scroll >= width) {
            m_scroll = caretX - width + 1;
        } else if (caretX - m_scroll < 0) {
            m_scroll = caretX;
        } else if (endShown && widthUsed - m_scroll < width) {
            m_scroll = widthUsed - width + 1;
        }
        if (m_scroll >= 0 || m_shownFrom == 0 || pass > 0)
            break;
        const qsizetype before = std::max<qsizetype>(0, length - kShownSpan);
        m_shownFrom = std::min(caret, before);
        caretAtRightEdge = caret == length;
    }
    m_scroll = std::max(0, m_scroll);
}

qsizetype TEdit::positionAt(const QPoint& point) const {
    QTextLayout layout;
    const qsizetype first = layOutShownPart(layout);
    const int x = point.x() - lineRect().x() + m_scroll;
    return first + layout.lineAt(0).xToCursor(x);
}

void TEdit::paintEvent(QPaintEvent* event) {
    if (!drawsShownPartOnly()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    painter.setClipRect(contents);

    scrollToCaret();
    QTextLayout layout;
    const qsizetype first = layOutShownPart(layout);
    const QTextLine line = layout.lineAt(0);
    const QRect place = lineRect();
    const QPointF topLeft(place.x() - m_scroll,
                          place.y() - (qRound(line.ascent()) - fontMetrics().ascent()));
    const QPalette& colours = palette();
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        const qsizetype start = std::max(first, qsizetype{selectionStart()}) - first;
        const qsizetype end =
            std::min(first + layout.text().size(), qsizetype{selectionEnd()}) - first;
        if (start < end) {
            QTextLayout::FormatRange selection;
            selection.start = static_cast<int>(start);
            selection.length = static_cast<int>(end - start);
            selection.format.setBackground(colours.brush(QPalette::Highlight));
            selection.format.setForeground(colours.brush(QPalette::HighlightedText));
            selections.append(selection);
        }
    }
    painter.setPen(colours.text().color());
    layout.draw(&painter, topLeft, selections, contents);
    const bool caretShown =
        hasFocus() && !isReadOnly() &&
        (!hasSelectedText() ||
         style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &panel, this));
    const qsizetype caret = cursorPosition() - first;
    if (caretShown && caret >= 0 && caret <= layout.text().size()) {
        layout.drawCursor(&painter, topLeft, static_cast<int>(caret),
                          style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this));
    }
}
