// SPDX-License-Identifier: MIT
#include "ui/window/FieldAccessibility.h"

#include "ui/window/TEdit.h"

#include <QAccessibleWidget>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

// The field as accessibility tools read it: its whole text, caret and selection, not only the
// part QLineEdit holds.
class FieldAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit FieldAccessible(TEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The class has two interface bases at different addresses; the cast yields the pointer to
        // the text one, which a plain this turned into void* would not.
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
        // There is at most one selection, number 0; another index, or no selection, gives the
        // empty range 0 to 0.
        const bool selected = index == 0 && field().hasSelectedText();
        *startOffset = selected ? field().selectionStart() : 0;
        *endOffset = selected ? field().selectionEnd() : 0;
    }
    int selectionCount() const override { return field().hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override {
        // Setting the caret to where it already stands drops the selection without moving it.
        if (index == 0)
            field().setCursorPosition(field().cursorPosition());
    }
    void setSelection(int index, int startOffset, int endOffset) override {
        // Offsets become a start and a length: 3 and 7 select 4 characters from 3.
        if (index == 0)
            field().setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return field().cursorPosition(); }
    void setCursorPosition(int position) override { field().setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        const std::u16string_view text = field().Content().Text();
        // Offsets are forced into the text, and the end never falls before the start. With 5
        // characters, -2 and 9 give the whole text, while 4 and 2 give an empty one.
        const std::size_t start = std::min<std::size_t>(std::max(startOffset, 0), text.size());
        const std::size_t end = std::clamp<std::size_t>(std::max(endOffset, 0), start, text.size());
        return QStringView(text.substr(start, end - start)).toString();
    }
    int characterCount() const override {
        // Counts the same text that text(startOffset, endOffset) cuts from, so the offsets of both
        // agree.
        return static_cast<int>(field().Content().Text().size());
    }
    // Only the caret's place is known outside QLineEdit's own drawing.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint& point) const override {
        // Accessibility tools give points in screen coordinates, the field takes its own.
        return field().PositionAt(field().mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        field().setSelection(startIndex, endIndex - startIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        // An empty range at the offset, with no attributes, reports no formatting.
        return {};
    }

private:
    // The cast is unchecked; it holds because the constructor takes only a TEdit.
    TEdit& field() const { return *static_cast<TEdit*>(widget()); }
};

} // namespace

QAccessibleInterface* FieldAccessibility(const QString& className, QObject* object) {
    // The class name is what justifies the unchecked cast below. For other objects the null result
    // lets Qt go on to its other factories.
    if (className == QLatin1String("TEdit") && object != nullptr && object->isWidgetType())
        return new FieldAccessible(static_cast<TEdit*>(object));
    return nullptr;
}
