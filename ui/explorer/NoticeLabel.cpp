// SPDX-License-Identifier: MIT
#include "ui/explorer/NoticeLabel.h"

#include "ui/window/ReportBox.h"

// Shows a message shortened in the middle while keeping the whole of it in message_. The text is
// plain, so markup quoted in a message appears as written. KeepOneLine changes how later messages
// are laid out, so it belongs before the first ShowMessage.
NoticeLabel::NoticeLabel(Kind kind, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // The layout's width, whatever the text: a long one wraps or is shortened instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (kind == Kind::Error) {
        QPalette shade = palette();
        shade.setColor(QPalette::WindowText, QColor(176, 0, 0));
        setPalette(shade);
    }
    hide();
}

void NoticeLabel::KeepOneLine() {
    oneLine_ = true;
    setWordWrap(false);
    setFixedHeight(fontMetrics().height());
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

void NoticeLabel::ShowMessage(const QString& message) {
    message_ = message;
    const QString shown = ElideMiddle(message, kShownCharacters);
    // On one line, line breaks become spaces; the tooltip keeps them.
    setText(oneLine_ ? QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' '))
                     : WithLineBreaks(shown));
    if (oneLine_) {
        setToolTip(WithLineBreaks(shown));
    }
    // Decided after the text is set.
    setVisible(!message.isEmpty());
}
