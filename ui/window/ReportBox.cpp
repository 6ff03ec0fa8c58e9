// SPDX-License-Identifier: MIT
#include "ui/window/ReportBox.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace {

// How many characters of the box's font fill a third of the screen's height at the width the
// box gives its text (at most 400 pixels of a wide screen).
qsizetype ShownCharacters(const QFont& font) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableSize() : QSize(800, 600);
    const QFontMetrics metrics(font);
    const int width = std::min(400, area.width() / 2);
    const qsizetype perLine = std::max(1, width / std::max(1, metrics.averageCharWidth()));
    const qsizetype lines = std::max(1, area.height() / 3 / std::max(1, metrics.lineSpacing()));
    return std::max<qsizetype>(80, perLine * lines);
}

} // namespace

QString WithLineBreaks(const QString& text) {
    constexpr qsizetype kLongestRun = 64;
    QString shown;
    shown.reserve(text.size() + text.size() / kLongestRun);
    qsizetype run = 0;
    for (const QChar character : text) {
        run = character.isSpace() ? 0 : run + 1;
        if (run > kLongestRun && !character.isLowSurrogate()) {
            shown += QChar(0x200B);
            run = 1;
        }
        shown += character;
    }
    return shown;
}

QString ElideMiddle(const QString& text, qsizetype limit) {
    if (text.size() <= limit) {
        return text;
    }
    const QChar ellipsis(0x2026);
    qsizetype head = (limit - 1) / 2;
    qsizetype tail = limit - 1 - head;
    if (head > 0 && text.at(head - 1).isHighSurrogate()) {
        --head;
    }
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate()) {
        --tail;
    }
    return text.left(head) + ellipsis + text.right(tail);
}

ReportBox::ReportBox(const QString& caption, const QString& message)
    : QMessageBox(QMessageBox::Critical, caption, QString(), QMessageBox::Ok), message_(message) {
    // The message may quote a field text; markup typed by the user must show as typed.
    setTextFormat(Qt::PlainText);
    // Laying out a message of megabytes would take the box many seconds and more than the screen.
    setText(WithLineBreaks(ElideMiddle(message, ShownCharacters(font()))));
}

void ReportBox::keyPressEvent(QKeyEvent* event) {
    if (event != QKeySequence::Copy) {
        QMessageBox::keyPressEvent(event);
        return;
    }
    // As the standard box copies itself, but with the whole message.
    const QString rule = QStringLiteral("---------------------------\n");
    QString copied = rule + windowTitle() + u'\n' + rule + message_ + u'\n' + rule;
    for (const QAbstractButton* button : buttons()) {
        copied += button->text().remove(u'&') + QStringLiteral("   ");
    }
    copied += u'\n' + rule;
    QGuiApplication::clipboard()->setText(copied);
}
