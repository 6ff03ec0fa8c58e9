// SPDX-License-Identifier: MIT
#include "ui/window/TEdit.h"

#include "ui/window/FieldAccessibility.h"

#include <QAccessible>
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
#include <cstddef>
#include <limits>
#include <string_view>

namespace {

// QString and the model count the same UTF-16 units, as QStringView reads the model's.
std::u16string_view ViewOf(const QString& text) {
    // The view borrows the string's buffer, so the QString must outlive the call it is passed to.
    return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

// The end of QLineEdit's selection that stays when the caret moves.
qsizetype AnchorOf(const QLineEdit& edit) {
    const qsizetype caret = edit.QLineEdit::cursorPosition();
    if (!edit.QLineEdit::hasSelectedText())
        return caret;
    const qsizetype start = edit.QLineEdit::selectionStart();
    // A selection from 3 to 8 with the caret at 3 was drawn backwards and gives 8; with the caret
    // at 8 it gives 3.
    return caret == start ? edit.QLineEdit::selectionEnd() : start;
}

QString WithShortcut(const QString& caption, QKeySequence::StandardKey key) {
    const QKeySequence sequence(key);
    // UnknownKey yields an empty sequence, so the menu's Delete entry gets its bare caption.
    // Otherwise the tab makes QMenu show the key in its shortcut column.
    if (sequence.isEmpty())
        return caption;
    return caption + u'\t' + sequence.toString(QKeySequence::NativeText);
}

} // namespace

TEdit::TEdit(const QString& text, QWidget* parent) : QLineEdit(parent) {
    // A static local is initialized once, so the factory is installed with the first field built
    // and not again for later ones.
    [[maybe_unused]] static const bool accessibilityInstalled = [] {
        QAccessible::installFactory(FieldAccessibility);
        return true;
    }();
    // QLineEdit would cut its part at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    setText(text);
}

QString TEdit::text() const {
    return QStringView(model_.Text()).toString();
}

// The programmatic changes share this order: the model changes first, then showModel brings
// QLineEdit into line with it.
void TEdit::setText(const QString& text) {
    model_.SetText(text.toStdU16String());
    showModel();
}

int TEdit::PositionAt(const QPoint& point) {
    // QLineEdit counts from the start of its part. With a part that starts at 5000, a point over
    // its character 12 gives 5012.
    return static_cast<int>(model_.PartStart()) + cursorPositionAt(point);
}

void TEdit::setCursorPosition(int position) {
    moveCaret(position, false);
}

QString TEdit::selectedText() const {
    return QStringView(model_.SelectedText()).toString();
}

int TEdit::selectionStart() const {
    return hasSelectedText() ? static_cast<int>(model_.SelectionStart()) : -1;
}

int TEdit::selectionEnd() const {
    return hasSelectedText() ? static_cast<int>(model_.SelectionEnd()) : -1;
}

int TEdit::selectionLength() const {
    return static_cast<int>(model_.SelectionEnd() - model_.SelectionStart());
}

void TEdit::setSelection(int start, int length) {
    // The end is reckoned from start as given, before clamping: start 2 with length -5 gives -3,
    // hence 0, and selects backwards from 2 to 0. Just the lower bound is clamped here.
    model_.Select(std::max(start, 0), std::max<qsizetype>(qsizetype{start} + length, 0));
    showModel();
}

void TEdit::selectAll() {
    model_.SelectAll();
    showModel();
}

void TEdit::moveCaret(qsizetype position, bool extendSelection) {
    model_.MoveCaret(std::max<qsizetype>(position, 0), extendSelection);
    showModel();
}

// Every change QLineEdit makes to its part, whatever event made it, is taken over once the event
// is handled.
bool TEdit::event(QEvent* event) {
    // The handlers below run inside this call, so a key or mouse release has already been followed
    // when control returns. The second followHeldPart then finds the text unchanged and reports
    // the caret and selection again.
    const bool handled = QLineEdit::event(event);
    // Setting QLineEdit's part sends events of its own (input method queries).
    if (holding_)
        return handled;
    // Following must come before showing. The other way round, showModel could replace QLineEdit's
    // part with the model's older one and lose the edit just made.
    followHeldPart();
    showModel();
    return handled;
}

void TEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A closing menu returns the focus with the popup reason; selecting everything then would
    // replace the selection the menu was opened for.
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
    using EditKind = WindowedText::EditKind;
    const bool withCommand =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // The kind is set before QLineEdit handles the key, because followHeldPart passes it to the
    // model with the resulting edit. With Ctrl, Alt or Meta held, Backspace and typed text stay
    // Other.
    if (event->key() == Qt::Key_Backspace && !withCommand)
        keyKind_ = EditKind::BackwardRemoval;
    else if (event->matches(QKeySequence::Delete))
        keyKind_ = EditKind::ForwardRemoval;
    else if (!event->text().isEmpty() && event->text().front().isPrint() && !withCommand)
        keyKind_ = EditKind::Typing;
    QLineEdit::keyPressEvent(event);
    // The edit is reported here, while keyKind_ still describes this key; left to event(), it
    // would reach the model as Other. The primary selection comes last because it is judged by the
    // model's updated selection.
    followHeldPart();
    keyKind_ = EditKind::Other;
    completePrimarySelection();
}

// The keys whose work reaches beyond QLineEdit's part.
bool TEdit::takeKey(QKeyEvent* event) {
    // A matched key counts as taken even when its command has nothing to do, such as Cut without a
    // selection. QLineEdit therefore doesn't apply it to its part alone.
    const auto is = [event](QKeySequence::StandardKey key) { return event->matches(key); };
    const qsizetype end = model_.Text().size();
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
        moveCaret(end, false);
    else if (is(QKeySequence::SelectStartOfLine) || is(QKeySequence::SelectStartOfBlock))
        moveCaret(0, true);
    else if (is(QKeySequence::SelectEndOfLine) || is(QKeySequence::SelectEndOfBlock))
        moveCaret(end, true);
    else if (is(QKeySequence::DeleteEndOfLine) && !isReadOnly()) {
        // With the caret at 2 in "abcdef", this selects "cdef" and cuts it, leaving "ab" and
        // putting the removed text on the clipboard.
        moveCaret(end, true);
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
        // Collapsing the selection at the caret leaves the paste nothing to replace.
        model_.MoveCaret(model_.Caret(), false);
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
    // A drag within the field stays with QLineEdit, as do short drops; event() reports their
    // outcome to the model afterwards.
    if (dropped.size() <= kShownSpan || event->source() == this || isReadOnly()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // The point is translated while the part on display is still the one the user dropped on;
    // moving the caret may shift it.
    moveCaret(PositionAt(event->position().toPoint()), false);
    paste(dropped);
    event->acceptProposedAction();
}

// QLineEdit's menu, its actions the field's own.
void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to outlive this function and deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !isReadOnly();
    const auto add = [&](const char* caption, QKeySequence::StandardKey key, bool enabled,
                         auto work) {
        // Captions are looked up in QLineEdit's translation context, so Qt's own translations
        // apply to them.
        QAction* action = menu->addAction(WithShortcut(QLineEdit::tr(caption), key), this, work);
        action->setEnabled(enabled);
    };
    add("&Undo", QKeySequence::Undo, editable && model_.CanUndo(), [this] { undoStep(true); });
    add("&Redo", QKeySequence::Redo, editable && model_.CanRedo(), [this] { undoStep(false); });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, editable && hasSelectedText(), [this] { cutSelection(); });
    add("&Copy", QKeySequence::Copy, hasSelectedText(), [this] { copySelection(); });
    add("&Paste", QKeySequence::Paste, editable && !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { paste(QGuiApplication::clipboard()->text()); });
    // Unlike Cut, this removes the selection without touching the clipboard.
    add("Delete", QKeySequence::UnknownKey, editable && hasSelectedText(),
        [this] { replaceSelection({}); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, !model_.Text().empty(), [this] { selectAll(); });
    menu->popup(event->globalPos());
    event->accept();
}

// Reports what QLineEdit did in its part to the model: an edit, or a caret move or a selection.
void TEdit::followHeldPart() {
    const QString held = QLineEdit::text();
    const qsizetype caret = QLineEdit::cursorPosition();
    const qsizetype anchor = AnchorOf(*this);
    // QString shares its buffer until written to, and held_ keeps a reference, so an edit by
    // QLineEdit moves its text to another buffer. Equal pointers thus prove the text unchanged
    // without comparing characters.
    if (held.constData() != held_.constData() && held != held_)
        model_.TakePartEdit(ViewOf(held), caret, anchor, keyKind_);
    else
        model_.TakePartSelection(caret, anchor);
    held_ = held;
}

// Gives QLineEdit the part the model places around the caret, if it moved, and the model's
// caret and selection in it.
void TEdit::showModel() {
    // QLineEdit's calls below can send events back into event(); without the flag, a half-placed
    // part would be taken for the user's edit.
    holding_ = true;
    if (model_.FitPart())
        QLineEdit::setText(QStringView(model_.Part()).toString());
    // QLineEdit::setText leaves the caret at the end of the new part, so caret and selection are
    // compared and restored after it.
    const qsizetype caret = model_.PartCaret();
    const qsizetype anchor = model_.PartAnchor();
    if (caret != QLineEdit::cursorPosition() || anchor != AnchorOf(*this)) {
        // A negative length keeps the direction: anchor 8 and caret 3 become setSelection(8, -5),
        // which leaves the caret at 3.
        if (caret == anchor)
            QLineEdit::setCursorPosition(static_cast<int>(caret));
        else
            QLineEdit::setSelection(static_cast<int>(anchor), static_cast<int>(caret - anchor));
    }
    holding_ = false;
    // Reading the text back makes held_ share QLineEdit's buffer, which lets the next
    // followHeldPart settle on the pointer comparison.
    held_ = QLineEdit::text();
}

// QLineEdit puts its part of a selection on the primary selection; one that reaches beyond the
// part goes there whole.
void TEdit::completePrimarySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Equal lengths mean the part holds the whole selection and QLineEdit's copy is complete
    // already.
    if (!clipboard->supportsSelection() || !hasSelectedText() ||
        selectionLength() == QLineEdit::selectedText().size() || !clipboard->ownsSelection())
        return;
    // Owning the selection isn't enough, since another widget of the program may have set it. It
    // is replaced just when it holds exactly the portion QLineEdit would have put there.
    if (clipboard->text(QClipboard::Selection) == QLineEdit::selectedText())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void TEdit::undoStep(bool undo) {
    if (isReadOnly() || !(undo ? model_.Undo() : model_.Redo()))
        return;
    showModel();
}

void TEdit::replaceSelection(const QString& inserted) {
    if (isReadOnly())
        return;
    model_.ReplaceSelection(ViewOf(inserted));
    showModel();
}

void TEdit::copySelection() const {
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TEdit::cutSelection() {
    if (isReadOnly() || !hasSelectedText())
        return;
    // Copying comes first because the replacement removes the selected text.
    copySelection();
    replaceSelection({});
}

void TEdit::paste(const QString& inserted) {
    if (isReadOnly())
        return;
    model_.Paste(ViewOf(inserted));
    showModel();
}
