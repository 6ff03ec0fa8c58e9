// SPDX-License-Identifier: MIT
#include "ui/window/TEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// A caret this close to an edge of QLineEdit's part moves the part along, unless the edge is the
// text's. Word moves and word deletes reach at least this far.
constexpr qsizetype kEdgeRoom = TEdit::kShownSpan / 4;

bool SplitsSurrogatePair(const QString& text, qsizetype at) {
    return at > 0 && at < text.size() && text[at].isLowSurrogate() &&
           text[at - 1].isHighSurrogate();
}

// The end of QLineEdit's selection that stays when the caret moves.
qsizetype AnchorOf(const QLineEdit& edit) {
    const qsizetype caret = edit.QLineEdit::cursorPosition();
    if (!edit.QLineEdit::hasSelectedText())
        return caret;
    const qsizetype start = edit.QLineEdit::selectionStart();
    return caret == start ? edit.QLineEdit::selectionEnd() : start;
}

// The field as accessibility tools read it: its whole text, caret and selection, not only the
// part QLineEdit holds.
class FieldAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit FieldAccessible(TEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return field().text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !field().isReadOnly();
        state.selectableText = true;
        return state;
    }

    void selection(int index, int* startOffset, int* endOffset) const override {
        const bool selected = index == 0 && field().hasSelectedText();
        *startOffset = selected ? field().selectionStart() : 0;
        *endOffset = selected ? field().selectionEnd() : 0;
    }
    int selectionCount() const override { return field().hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override {
        if (index == 0)
            field().setCursorPosition(field().cursorPosition());
    }
    void setSelection(int index, int startOffset, int endOffset) override {
        if (index == 0)
            field().setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return field().cursorPosition(); }
    void setCursorPosition(int position) override { field().setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        return field().text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(field().text().size()); }
    // Only the caret's place is known outside QLineEdit's own drawing.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint& point) const override {
        return field().PositionAt(field().mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        field().setSelection(startIndex, endIndex - startIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    TEdit& field() const { return *static_cast<TEdit*>(widget()); }
};

QAccessibleInterface* FieldAccessibility(const QString& className, QObject* object) {
    if (className == QLatin1String("TEdit") && object != nullptr && object->isWidgetType())
        return new FieldAccessible(static_cast<TEdit*>(object));
    return nullptr;
}

// Replaces the characters from position on, without copying the text when all of it goes.
void Splice(QString& text, qsizetype position, qsizetype length, const QString& inserted) {
    if (position == 0 && length == text.size())
        text = inserted;
    else
        text.replace(position, length, inserted);
}

QString WithShortcut(const QString& caption, QKeySequence::StandardKey key) {
    const QKeySequence sequence(key);
    if (sequence.isEmpty())
        return caption;
    return caption + u'\t' + sequence.toString(QKeySequence::NativeText);
}

} // namespace

TEdit::TEdit(const QString& text, QWidget* parent) : QLineEdit(parent) {
    [[maybe_unused]] static const bool accessibilityInstalled = [] {
        QAccessible::installFactory(FieldAccessibility);
        return true;
    }();
    // QLineEdit would cut its part at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    setText(text);
}

void TEdit::setText(const QString& text) {
    text_ = text;
    anchor_ = caret_ = text_.size();
    steps_.clear();
    done_ = 0;
    stepCharacters_ = 0;
    stepClosed_ = true;
    holdAroundCaret(true);
}

int TEdit::PositionAt(const QPoint& point) {
    return static_cast<int>(heldFrom_) + cursorPositionAt(point);
}

void TEdit::setCursorPosition(int position) {
    moveCaret(std::clamp<qsizetype>(position, 0, text_.size()), false);
}

QString TEdit::selectedText() const {
    return text_.mid(std::min(anchor_, caret_), std::abs(anchor_ - caret_));
}

int TEdit::selectionStart() const {
    return hasSelectedText() ? static_cast<int>(std::min(anchor_, caret_)) : -1;
}

int TEdit::selectionEnd() const {
    return hasSelectedText() ? static_cast<int>(std::max(anchor_, caret_)) : -1;
}

int TEdit::selectionLength() const {
    return static_cast<int>(std::abs(anchor_ - caret_));
}

void TEdit::setSelection(int start, int length) {
    const qsizetype anchor = std::clamp<qsizetype>(start, 0, text_.size());
    anchor_ = anchor;
    moveCaret(std::clamp<qsizetype>(qsizetype{start} + length, 0, text_.size()), true);
}

void TEdit::selectAll() {
    anchor_ = 0;
    moveCaret(text_.size(), true);
}

void TEdit::moveCaret(qsizetype position, bool extendSelection) {
    caret_ = position;
    if (!extendSelection)
        anchor_ = position;
    stepClosed_ = true;
    holdAroundCaret(false);
}

// Every change QLineEdit makes to its part, whatever event made it, is taken over once the event
// is handled.
bool TEdit::event(QEvent* event) {
    const bool handled = QLineEdit::event(event);
    // Setting QLineEdit's part sends events of its own (input method queries).
    if (holding_)
        return handled;
    followHeldPart();
    holdAroundCaret(false);
    return handled;
}

void TEdit::focusInEvent(QFocusEvent* event) {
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

void TEdit::keyPressEvent(QKeyEvent* event) {
    if (takeKey(event)) {
        // After each key QLineEdit puts what is selected on the primary selection.
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection() && hasSelectedText())
            clipboard->setText(selectedText(), QClipboard::Selection);
        event->accept();
        return;
    }
    const bool withCommand =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Backspace && !withCommand)
        keyKind_ = EditKind::BackwardRemoval;
    else if (event->matches(QKeySequence::Delete))
        keyKind_ = EditKind::ForwardRemoval;
    else if (!event->text().isEmpty() && event->text().front().isPrint() && !withCommand)
        keyKind_ = EditKind::Typing;
    QLineEdit::keyPressEvent(event);
    followHeldPart();
    keyKind_ = EditKind::Other;
    completePrimarySelection();
}

// The keys whose work reaches beyond QLineEdit's part.
bool TEdit::takeKey(QKeyEvent* event) {
    const auto is = [event](QKeySequence::StandardKey key) { return event->matches(key); };
    if (is(QKeySequence::Undo) || is(QKeySequence::Redo))
        undoStep(is(QKeySequence::Undo));
    else if (is(QKeySequence::SelectAll))
        selectAll();
    else if (is(QKeySequence::Copy))
        copySelection();
    else if (is(QKeySequence::Cut))
        cutSelection();
    else if (is(QKeySequence::Paste))
        paste(QGuiApplication::clipboard()->text());
    else if (is(QKeySequence::MoveToStartOfLine) || is(QKeySequence::MoveToStartOfBlock))
        moveCaret(0, false);
    else if (is(QKeySequence::MoveToEndOfLine) || is(QKeySequence::MoveToEndOfBlock))
        moveCaret(text_.size(), false);
    else if (is(QKeySequence::SelectStartOfLine) || is(QKeySequence::SelectStartOfBlock))
        moveCaret(0, true);
    else if (is(QKeySequence::SelectEndOfLine) || is(QKeySequence::SelectEndOfBlock))
        moveCaret(text_.size(), true);
    else if (is(QKeySequence::DeleteEndOfLine) && !isReadOnly()) {
        moveCaret(text_.size(), true);
        cutSelection();
    } else if (is(QKeySequence::DeleteCompleteLine) && !isReadOnly()) {
        selectAll();
        cutSelection();
    } else
        return false;
    return true;
}

// A middle click pastes the primary selection where it lands, as in QLineEdit.
void TEdit::mouseReleaseEvent(QMouseEvent* event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
        followHeldPart();
        anchor_ = caret_;
        paste(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    followHeldPart();
    completePrimarySelection();
}

// A long text dropped from elsewhere the field inserts itself where it lands, as QLineEdit would.
void TEdit::dropEvent(QDropEvent* event) {
    const QString dropped = event->mimeData()->text();
    if (dropped.size() <= kShownSpan || event->source() == this || isReadOnly()) {
        QLineEdit::dropEvent(event);
        return;
    }
    moveCaret(PositionAt(event->position().toPoint()), false);
    paste(dropped);
    event->acceptProposedAction();
}

// QLineEdit's menu, its actions the field's own.
void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !isReadOnly();
    const auto add = [&](const char* caption, QKeySequence::StandardKey key, bool enabled,
                         auto work) {
        QAction* action = menu->addAction(WithShortcut(QLineEdit::tr(caption), key), this, work);
        action->setEnabled(enabled);
    };
    add("&Undo", QKeySequence::Undo, editable && done_ > 0, [this] { undoStep(true); });
    add("&Redo", QKeySequence::Redo, editable && done_ < steps_.size(),
        [this] { undoStep(false); });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, editable && hasSelectedText(), [this] { cutSelection(); });
    add("&Copy", QKeySequence::Copy, hasSelectedText(), [this] { copySelection(); });
    add("&Paste", QKeySequence::Paste, editable && !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { paste(QGuiApplication::clipboard()->text()); });
    add("Delete", QKeySequence::UnknownKey, editable && hasSelectedText(),
        [this] { replaceSelection({}); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, !text_.isEmpty(), [this] { selectAll(); });
    menu->popup(event->globalPos());
    event->accept();
}

// Takes over what QLineEdit did in its part: an edit becomes an edit of the whole text, a caret
// move or a selection one in the whole text.
void TEdit::followHeldPart() {
    const QString held = QLineEdit::text();
    const qsizetype caret = QLineEdit::cursorPosition();
    const qsizetype anchor = AnchorOf(*this);
    const bool edited = held.constData() != held_.constData() && held != held_;
    if (edited) {
        takeHeldEdit(held, caret);
    } else if (caret == heldCaret_ && anchor == heldAnchor_) {
        return;
    } else {
        stepClosed_ = true;
    }
    placeFromHeld(caret, anchor, edited);
    held_ = held;
    heldCaret_ = caret;
    heldAnchor_ = anchor;
}

// An edit with a selection replaced the selection, which may reach beyond the part; any other
// ends at the caret.
void TEdit::takeHeldEdit(const QString& held, qsizetype caret) {
    const qsizetype start = std::min(heldAnchor_, heldCaret_);
    const qsizetype end = std::max(heldAnchor_, heldCaret_);
    const qsizetype kept = held_.size() - end;
    const QStringView before(held_);
    if (start != end && held.size() >= start + kept && held.startsWith(before.left(start)) &&
        held.endsWith(before.mid(end))) {
        const qsizetype wholeStart = std::min(anchor_, caret_);
        heldFrom_ = std::min(heldFrom_, wholeStart);
        changeText(wholeStart, std::abs(anchor_ - caret_),
                   held.mid(start, held.size() - start - kept), keyKind_);
        return;
    }
    const qsizetype shorter = std::min(held.size(), held_.size());
    qsizetype head = 0;
    while (head < shorter && held[head] == held_[head])
        ++head;
    const qsizetype tailRoom = std::min(shorter - head, held.size() - std::max(caret, head));
    qsizetype tail = 0;
    while (tail < tailRoom && held[held.size() - 1 - tail] == held_[held_.size() - 1 - tail])
        ++tail;
    changeText(heldFrom_ + head, held_.size() - head - tail,
               held.mid(head, held.size() - head - tail), keyKind_);
}

// QLineEdit's caret and anchor in the whole text. An anchor beyond the part stands at the part's
// edge in QLineEdit, so it stays while QLineEdit's does; a caret that lands on it (Left or Right
// ending a selection) lands on the real one. A selection of the whole part is a selection of the
// whole text (a triple click).
void TEdit::placeFromHeld(qsizetype caret, qsizetype anchor, bool edited) {
    const qsizetype heldSize = QLineEdit::text().size();
    const bool partSelected = std::min(caret, anchor) == 0 && std::max(caret, anchor) == heldSize &&
                              heldSize < text_.size();
    if (edited) {
        anchor_ = heldFrom_ + anchor;
        caret_ = heldFrom_ + caret;
    } else if (partSelected && anchor != heldAnchor_) {
        anchor_ = anchor == 0 ? 0 : text_.size();
        caret_ = caret == 0 ? 0 : text_.size();
    } else if (anchor == heldAnchor_ && anchor != caret) {
        caret_ = heldFrom_ + caret;
    } else if (anchor == caret && heldAnchor_ != heldCaret_ && caret == heldAnchor_) {
        caret_ = anchor_;
    } else {
        anchor_ = heldFrom_ + anchor;
        caret_ = heldFrom_ + caret;
    }
}

bool TEdit::caretHasRoom() const {
    const qsizetype heldEnd = heldFrom_ + held_.size();
    if (text_.size() <= kLongTextLength)
        return heldFrom_ == 0 && heldEnd == text_.size();
    return held_.size() <= 2 * kShownSpan && caret_ >= heldFrom_ && caret_ <= heldEnd &&
           (heldFrom_ == 0 || caret_ - heldFrom_ >= kEdgeRoom) &&
           (heldEnd == text_.size() || heldEnd - caret_ >= kEdgeRoom);
}

// Gives QLineEdit the part around the caret, unless the part it holds still has room around the
// caret and the text did not change beyond it; then QLineEdit's caret and selection follow the
// field's.
void TEdit::holdAroundCaret(bool textChanged) {
    holding_ = true;
    if (textChanged || !caretHasRoom()) {
        const qsizetype length = text_.size();
        qsizetype from = 0;
        qsizetype span = length;
        if (length > kLongTextLength) {
            from = std::clamp<qsizetype>(caret_ - kShownSpan / 2, 0, length - kShownSpan);
            span = kShownSpan;
            if (SplitsSurrogatePair(text_, from))
                --from;
            if (SplitsSurrogatePair(text_, from + span))
                ++span;
        }
        QLineEdit::setText(text_.mid(from, span));
        heldFrom_ = from;
    }
    const qsizetype caret = caret_ - heldFrom_;
    const qsizetype anchor =
        std::clamp<qsizetype>(anchor_ - heldFrom_, 0, QLineEdit::text().size());
    if (caret != QLineEdit::cursorPosition() || anchor != AnchorOf(*this)) {
        if (caret == anchor)
            QLineEdit::setCursorPosition(static_cast<int>(caret));
        else
            QLineEdit::setSelection(static_cast<int>(anchor), static_cast<int>(caret - anchor));
    }
    holding_ = false;
    held_ = QLineEdit::text();
    heldCaret_ = caret;
    heldAnchor_ = anchor;
}

// QLineEdit puts its part of a selection on the primary selection; one that reaches beyond the
// part goes there whole.
void TEdit::completePrimarySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || !hasSelectedText() ||
        selectionLength() == QLineEdit::selectedText().size() || !clipboard->ownsSelection())
        return;
    if (clipboard->text(QClipboard::Selection) == QLineEdit::selectedText())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void TEdit::changeText(qsizetype position, qsizetype length, const QString& inserted,
                       EditKind kind) {
    Step step{position, text_.mid(position, length), inserted, anchor_, caret_, kind};
    Splice(text_, position, length, inserted);
    record(std::move(step));
}

// Each step counts its characters and what keeping a step costs besides them, so that many
// small steps are bounded too.
qsizetype TEdit::stepSize(const Step& step) {
    constexpr qsizetype kStepCost = 32;
    return step.removed.size() + step.inserted.size() + kStepCost;
}

bool TEdit::continuesLastStep(const Step& step) const {
    if (stepClosed_ || steps_.empty() || steps_.back().kind != step.kind)
        return false;
    const Step& last = steps_.back();
    switch (step.kind) {
    case EditKind::Typing:
        return step.removed.isEmpty() && step.position == last.position + last.inserted.size();
    case EditKind::BackwardRemoval:
        return last.inserted.isEmpty() && step.position + step.removed.size() == last.position;
    case EditKind::ForwardRemoval:
        return last.inserted.isEmpty() && step.position == last.position;
    case EditKind::Other:
        break;
    }
    return false;
}

void TEdit::record(Step step) {
    while (steps_.size() > done_) {
        stepCharacters_ -= stepSize(steps_.back());
        steps_.pop_back();
    }
    if (continuesLastStep(step)) {
        Step& last = steps_.back();
        stepCharacters_ -= stepSize(last);
        last.inserted += step.inserted;
        if (step.kind == EditKind::BackwardRemoval) {
            last.position = step.position;
            last.removed.prepend(step.removed);
        } else {
            last.removed += step.removed;
        }
    } else {
        steps_.push_back(std::move(step));
    }
    stepCharacters_ += stepSize(steps_.back());
    stepClosed_ = steps_.back().kind == EditKind::Other;
    // The oldest steps go first; the latest stays whatever its size.
    while (steps_.size() > 1 && stepCharacters_ - stepSize(steps_.back()) > kUndoCharacters) {
        stepCharacters_ -= stepSize(steps_.front());
        steps_.pop_front();
    }
    done_ = steps_.size();
}

// Puts back the text, caret and selection from before the step, or makes the step again with the
// caret behind what it inserted.
void TEdit::undoStep(bool undo) {
    if (isReadOnly() || (undo ? done_ == 0 : done_ == steps_.size()))
        return;
    const Step& step = steps_[undo ? --done_ : done_++];
    const QString& from = undo ? step.inserted : step.removed;
    const QString& to = undo ? step.removed : step.inserted;
    Splice(text_, step.position, from.size(), to);
    anchor_ = undo ? step.anchorBefore : step.position + to.size();
    caret_ = undo ? step.caretBefore : step.position + to.size();
    stepClosed_ = true;
    holdAroundCaret(true);
}

void TEdit::replaceSelection(const QString& inserted) {
    if (isReadOnly())
        return;
    const qsizetype start = std::min(anchor_, caret_);
    changeText(start, std::abs(anchor_ - caret_), inserted, EditKind::Other);
    anchor_ = caret_ = start + inserted.size();
    holdAroundCaret(true);
}

void TEdit::copySelection() const {
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TEdit::cutSelection() {
    if (isReadOnly() || !hasSelectedText())
        return;
    copySelection();
    replaceSelection({});
}

void TEdit::paste(const QString& inserted) {
    if (isReadOnly() || (inserted.isEmpty() && !hasSelectedText()))
        return;
    stepClosed_ = true;
    replaceSelection(inserted);
}
