// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <QString>

class QKeyEvent;

// The error report: a modal box with the stop icon and an OK button, the message shown as plain
// text. A message too long for the screen is shown with its middle left out, and long runs
// without a blank wrap; the box's message, which Ctrl+C copies, is always the whole one.
class ReportBox : public QMessageBox {
    Q_OBJECT
public:
    ReportBox(const QString& caption, const QString& message);

    QString Message() const { return message_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString message_;
};

// The text with at most `limit` characters: its middle replaced by an ellipsis when it is longer.
// A character outside the basic plane is never cut in two.
QString ElideMiddle(const QString& text, qsizetype limit);
// A label wraps only between words: a run of 64 characters without a blank gets a zero-width
// break opportunity, so that a long field text wraps inside its label instead of running off it.
QString WithLineBreaks(const QString& text);
