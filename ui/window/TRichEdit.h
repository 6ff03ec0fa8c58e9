// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTextEdit>

// An editable, word-wrapping text box without scroll bars whose text separates paragraphs with a
// single carriage return.
class TRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;
};
