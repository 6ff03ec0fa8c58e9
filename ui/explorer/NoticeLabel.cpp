// SPDX-License-Identifier: MIT
#include "ui/explorer/NoticeLabel.h"

#include "ui/window/ReportBox.h"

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

void NoticeLabel::ShowMessage(const QString& message) {
    message_ = message;
    setText(WithLineBreaks(ElideMiddle(message, kShownCharacters)));
    setVisible(!message.isEmpty());
}
