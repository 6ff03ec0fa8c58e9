// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTextEdit>

class QMimeData;

// An editable, word-wrapping text box without scroll bars whose text separates paragraphs with a
// single carriage return.
class TRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;

protected:
    // Only text is pasted or dropped. A source without text (an empty clipboard or selection)
    // is ignored: the toolkit's own insertion crashes on one that offers no format at all.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
