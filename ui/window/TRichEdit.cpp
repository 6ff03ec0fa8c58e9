// SPDX-License-Identifier: MIT
#include "ui/window/TRichEdit.h"

#include <QMimeData>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// SetText and Text carry a string in and out of the document, which holds each paragraph as a
// block. Both use this one separator, so the paragraphs survive the round trip.
constexpr QChar kParagraphEnd = u'\r';

} // namespace

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as in every other field of the window.
    setTabChangesFocus(true);
}

void TRichEdit::SetText(const QString& text) {
    // "a\rb" becomes "a\nb", which the document takes as two blocks.
    setPlainText(text.split(kParagraphEnd).join(u'\n'));
}

QString TRichEdit::Text() const {
    QStringList paragraphs;
    // Lines made by word wrap are not blocks, so they add no separator.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        paragraphs.append(block.text());
    }
    return paragraphs.join(kParagraphEnd);
}

bool TRichEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source != nullptr && source->hasText() && QTextEdit::canInsertFromMimeData(source);
}

void TRichEdit::insertFromMimeData(const QMimeData* source) {
    // Tested again for a caller that inserts without asking first.
    if (canInsertFromMimeData(source)) {
        QTextEdit::insertFromMimeData(source);
    }
}
