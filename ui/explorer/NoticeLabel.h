// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QString>

// A label for a message of any length, such as an error report quoting a field text of
// megabytes: it wraps within the width its layout gives it and never asks for more, so no text
// widens the window; a message too long for a few lines is shown with its middle left out, as
// the main window's error report shows it. Empty, it is hidden.
class NoticeLabel final : public QLabel {
    Q_OBJECT
public:
    enum class Kind { Notice, Error };
    explicit NoticeLabel(Kind kind, QWidget* parent);

    // The characters of a message shown at most.
    static constexpr qsizetype kShownCharacters = 300;

    // Holds one line of room whether a message is shown or not, so that nothing below moves
    // when one comes or goes; a longer message is cut at the label's edge and given whole as its
    // tooltip.
    void KeepOneLine();

    void ShowMessage(const QString& message);
    // The message as given, of which text() may show a part.
    const QString& Message() const { return message_; }

private:
    QString message_;
    bool oneLine_ = false;
};
