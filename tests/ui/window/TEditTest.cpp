// SPDX-License-Identifier: MIT
#include "ui/window/TEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QStyleFactory>
#include <QTest>

namespace {

// Long enough for the field to draw only the part in view.
constexpr qsizetype kLongLength = 110'000;

// Words, a combining accent, a character outside the BMP and the separators a line edit shows
// as spaces (line, paragraph, LF) at both ends of a long text.
QString LongText() {
    return QStringLiteral("Kp e\u0301 \U0001F600 alpha,\u2028beta\nnu\u2029mu ") +
           QString(kLongLength, u'x') + QStringLiteral(" gamma delta\u2028eta");
}

// The same field as the program's, and a plain QLineEdit showing the same text as reference.
struct FieldPair {
    FieldPair(const QString& text) : field(text, nullptr), reference(text) {
        reference.setMaxLength(field.maxLength());
        field.resize(121, 21);
        reference.resize(field.size());
    }
    TEdit field;
    QLineEdit reference;
};

void Press(QWidget& widget, const QString& keys) {
    for (const QString& key : keys.split(u' ', Qt::SkipEmptyParts)) {
        const QKeySequence sequence(key);
        const QKeyCombination combination = sequence[0];
        QTest::keyClick(&widget, combination.key(), combination.keyboardModifiers());
    }
}

} // namespace

// A field with a long text lets QLineEdit hold only the part around the caret, and edits,
// moves, selects, copies, undoes and looks as QLineEdit does with the same text.
class TEditTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    }

    void keysActAsInQLineEdit_data() {
        QTest::addColumn<QString>("keys");
        QTest::newRow("typing at the start") << QStringLiteral("Home 5 ,");
        QTest::newRow("right over a combined character, then delete it")
            << QStringLiteral("Home Right Right Right Delete");
        QTest::newRow("right over a character outside the BMP, then backspace")
            << QStringLiteral("Home Right Right Right Right Right Right Backspace");
        QTest::newRow("shift+right selects, typing replaces")
            << QStringLiteral("Home Shift+Right Shift+Right 7");
        QTest::newRow("left with a selection goes to its start")
            << QStringLiteral("Home Shift+Right Shift+Right Left 8");
        QTest::newRow("right with a selection goes to its end")
            << QStringLiteral("Home Shift+Right Shift+Right Right 8");
        QTest::newRow("ctrl+right moves by words")
            << QStringLiteral("Home Ctrl+Right Ctrl+Right 9");
        QTest::newRow("ctrl+shift+right selects words, delete removes them")
            << QStringLiteral("Home Ctrl+Shift+Right Ctrl+Shift+Right Delete");
        QTest::newRow("ctrl+backspace removes one word, not the text before it")
            << QStringLiteral("End Ctrl+Backspace");
        QTest::newRow("ctrl+delete removes one word") << QStringLiteral("Home Ctrl+Delete");
        QTest::newRow("ctrl+left from the end") << QStringLiteral("End Ctrl+Left Ctrl+Left 1");
        QTest::newRow("shift+left at the end, then delete")
            << QStringLiteral("End Shift+Left Shift+Left Shift+Left Delete");
        QTest::newRow("shift+home selects to the start") << QStringLiteral("End Left Shift+Home");
        QTest::newRow("left with a selection at the end")
            << QStringLiteral("End Shift+Left Shift+Left Shift+Left Right 8");
        QTest::newRow("left after select all") << QStringLiteral("Ctrl+A Left 8");
        QTest::newRow("right after select all") << QStringLiteral("Ctrl+A Right 8");
        QTest::newRow("shift+left after select all") << QStringLiteral("Ctrl+A Shift+Left 8");
        QTest::newRow("undo and redo") << QStringLiteral("Home 5 6 Ctrl+Z Ctrl+Shift+Z");
        QTest::newRow("undo after a paste removes only the typing after it")
            << QStringLiteral("End Ctrl+V a b c Ctrl+Z");
        QTest::newRow("undo twice after a paste removes the paste too")
            << QStringLiteral("End Ctrl+V a b c Ctrl+Z Ctrl+Z");
        QTest::newRow("undo after a caret move removes only the typing after it")
            << QStringLiteral("Home 5 Right Left 6 Ctrl+Z");
        QTest::newRow("undo of backspaces") << QStringLiteral("End Backspace Backspace Ctrl+Z");
        QTest::newRow("undo of a delete after backspaces")
            << QStringLiteral("End Left Left Backspace Backspace Delete Ctrl+Z");
        QTest::newRow("undo of typing over a selection")
            << QStringLiteral("Home Shift+Right Shift+Right 4 5 Ctrl+Z");
        QTest::newRow("undo of a paste over everything")
            << QStringLiteral("Ctrl+A Ctrl+V Ctrl+Z Ctrl+Shift+Z Ctrl+Z");
        QTest::newRow("select all and type leaves a short text") << QStringLiteral("Ctrl+A 3");
        // Far enough for the field to move QLineEdit's part along.
        const QString across = QStringLiteral(" Right").repeated(3'100);
        QTest::newRow("right across the part's edge, then typing")
            << QStringLiteral("Home") + across + QStringLiteral(" 7");
        // (Each selection change lays out the reference's whole text again: a hundred only.)
        QTest::newRow("shift+right across the part's edge, then delete")
            << QStringLiteral("Home") + QStringLiteral(" Right").repeated(2'950) +
                   QStringLiteral(" Shift+Right").repeated(100) + QStringLiteral(" Delete");
        QTest::newRow("left across the part's edge, then backspace")
            << QStringLiteral("End") + QStringLiteral(" Left").repeated(3'100) +
                   QStringLiteral(" Backspace");
        QTest::newRow("undo after the part moved along")
            << QStringLiteral("Home 5") + across + QStringLiteral(" 7 8 Ctrl+Z Ctrl+Z");
    }

    void keysActAsInQLineEdit() {
        QFETCH(QString, keys);
        QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
        FieldPair pair(LongText());
        QVERIFY(pair.field.drawsShownPartOnly());
        Press(pair.field, keys);
        Press(pair.reference, keys);
        QCOMPARE(pair.field.text().size(), pair.reference.text().size());
        QVERIFY2(pair.field.text() == pair.reference.text(), "the texts differ");
        QCOMPARE(pair.field.cursorPosition(), pair.reference.cursorPosition());
        QCOMPARE(pair.field.selectionStart(), pair.reference.selectionStart());
        QCOMPARE(pair.field.selectionLength(), pair.reference.selectionLength());
        QCOMPARE(pair.field.drawsShownPartOnly(), pair.field.text().size() > 100'000);
    }

    void copyAndCutTakeTheWholeSelection() {
        FieldPair pair(LongText());
        QClipboard* clipboard = QGuiApplication::clipboard();
        Press(pair.field, QStringLiteral("Ctrl+A Ctrl+C"));
        QVERIFY2(clipboard->text() == LongText(), "Ctrl+C copied another text");
        Press(pair.field, QStringLiteral("Home Ctrl+Shift+Right Ctrl+X"));
        QCOMPARE(clipboard->text(), QStringLiteral("Kp "));
        QVERIFY(pair.field.text() == LongText().mid(3));
    }

    // The cause of seconds per keystroke: QLineEdit laying out its whole text. It must never
    // hold more than a part of a long text, not even at the paste that makes the text long.
    void aLongTextStaysOutOfQLineEditsLayout() {
        TEdit field(QStringLiteral("0,5"), nullptr);
        qsizetype largestShown = 0;
        connect(&field, &QLineEdit::textChanged, &field,
                [&] { largestShown = std::max(largestShown, field.displayText().size()); });
        QGuiApplication::clipboard()->setText(QString(1'000'000, u'7'));
        Press(field, QStringLiteral("Ctrl+A Ctrl+V End 1 Home 2 Backspace Delete"));
        field.grab();
        QVERIFY2(field.text() == QString(999'999, u'7') + u'1', "the edits went elsewhere");
        QVERIFY2(largestShown <= 2 * TEdit::kShownSpan, "QLineEdit held the long text");
        Press(field, QStringLiteral("Ctrl+A 4"));
        QCOMPARE(field.text(), QStringLiteral("4"));
        QCOMPARE(field.displayText(), QStringLiteral("4"));
    }

    // The undo history keeps the latest paste of megabytes, never all of them.
    void undoForgetsOldLargePastes() {
        TEdit field(QStringLiteral("0,5"), nullptr);
        for (const char16_t digit : {u'1', u'2', u'3'}) {
            QGuiApplication::clipboard()->setText(QString(3'000'000, QChar(digit)));
            Press(field, QStringLiteral("Ctrl+A Ctrl+V"));
        }
        Press(field, QStringLiteral("Ctrl+Z"));
        QVERIFY2(field.text() == QString(3'000'000, u'2'), "the latest paste was not undone");
        Press(field, QStringLiteral("Ctrl+Z Ctrl+Z"));
        QVERIFY2(field.text() == QString(3'000'000, u'2'), "older pastes were kept");
        Press(field, QStringLiteral("Ctrl+Shift+Z"));
        QVERIFY2(field.text() == QString(3'000'000, u'3'), "the paste was not redone");
    }

    // A long text dropped onto the field lands where it is dropped, not in QLineEdit's part.
    void aDroppedLongTextStaysOutOfQLineEditsLayout() {
        TEdit field(QStringLiteral("0,5"), nullptr);
        field.resize(121, 21);
        qsizetype largestShown = 0;
        connect(&field, &QLineEdit::textChanged, &field,
                [&] { largestShown = std::max(largestShown, field.displayText().size()); });
        QMimeData dropped;
        dropped.setText(QString(1'000'000, u'7'));
        QDropEvent drop(QPointF(2, 10), Qt::CopyAction, &dropped, Qt::LeftButton, {});
        // Straight to the field: the application delivers drops only during a drag.
        static_cast<QObject&>(field).event(&drop);
        QVERIFY(drop.isAccepted());
        QVERIFY2(field.text() == QString(1'000'000, u'7') + QStringLiteral("0,5"),
                 "the drop landed elsewhere");
        QVERIFY2(largestShown <= 2 * TEdit::kShownSpan, "QLineEdit held the long text");
    }

    // Near the end of a long text a drop lands where a click there would place the caret, in the
    // whole text: the reference holds what the field lays out there, as in the pictures below.
    void aDropNearTheEndLandsUnderThePointer() {
        FieldPair pair(LongText());
        pair.reference.setText(LongText().right(TEdit::kShownSpan));
        const QPoint point(40, 10);
        for (QLineEdit* edit : {static_cast<QLineEdit*>(&pair.field), &pair.reference}) {
            Press(*edit, QStringLiteral("End"));
            edit->grab(); // QLineEdit scrolls as it paints
        }
        const qsizetype landing =
            LongText().size() - TEdit::kShownSpan + pair.reference.cursorPositionAt(point);
        QMimeData dropped;
        dropped.setText(QString(TEdit::kShownSpan + 1, u'7'));
        QDropEvent drop(point, Qt::CopyAction, &dropped, Qt::LeftButton, {});
        static_cast<QObject&>(pair.field).event(&drop);
        QVERIFY(drop.isAccepted());
        QVERIFY2(pair.field.text() == LongText().insert(landing, dropped.text()),
                 "the drop landed elsewhere");
    }

    // Near the end the field's QLineEdit holds the last kShownSpan characters, so there it looks
    // as a QLineEdit holding just those does: glyphs keep their place within the pixels only
    // relative to the start of a layout.
    void looksAsQLineEditDrawsIt_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("nearTheEnd");
        QTest::newRow("at the start") << QStringLiteral("Home") << false;
        QTest::newRow("a selection at the start")
            << QStringLiteral("Home Ctrl+Shift+Right Ctrl+Shift+Right") << false;
        QTest::newRow("scrolled to the caret")
            << QStringLiteral("Home Ctrl+Right Ctrl+Right "
                              "Ctrl+Right Ctrl+Right Right Right")
            << false;
        QTest::newRow("at the end") << QStringLiteral("End") << true;
        QTest::newRow("back from the end")
            << QStringLiteral("End Ctrl+Left Ctrl+Left Left") << true;
        QTest::newRow("a selection at the end")
            << QStringLiteral("End Ctrl+Shift+Left Ctrl+Shift+Left") << true;
    }

    void looksAsQLineEditDrawsIt() {
        QFETCH(QString, keys);
        QFETCH(bool, nearTheEnd);
        QWidget window;
        window.resize(300, 100);
        FieldPair pair(LongText());
        if (nearTheEnd)
            pair.reference.setText(LongText().right(TEdit::kShownSpan));
        pair.field.setParent(&window);
        pair.reference.setParent(&window);
        pair.reference.move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Each with the focus, as a user sees the caret; focus from the mouse keeps the caret.
        pair.reference.setFocus(Qt::MouseFocusReason);
        Press(pair.reference, keys);
        const QImage reference = pair.reference.grab().toImage();
        pair.field.setFocus(Qt::MouseFocusReason);
        Press(pair.field, keys);
        const QImage field = pair.field.grab().toImage();
        QCOMPARE(field, reference);
    }

    void mouseActsAsInQLineEdit_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("doubleClick");
        // A click at every third pixel, at both ends of the text.
        for (const char* keys : {"Home", "End"}) {
            for (int x = 2; x < 121; x += 3) {
                QTest::addRow("click at %s, %d pixels in", keys, x)
                    << QString::fromLatin1(keys) << QPoint(x, 10) << QPoint(x, 10) << false;
            }
        }
        QTest::newRow("double click on the last but one word")
            << QStringLiteral("End") << QPoint(40, 10) << QPoint(40, 10) << true;
        QTest::newRow("click places the caret")
            << QStringLiteral("Home") << QPoint(40, 10) << QPoint(40, 10) << false;
        QTest::newRow("click in a selection places the caret")
            << QStringLiteral("Ctrl+A") << QPoint(27, 10) << QPoint(27, 10) << false;
        QTest::newRow("click after scrolling")
            << QStringLiteral("End") << QPoint(60, 10) << QPoint(60, 10) << false;
        QTest::newRow("drag selects")
            << QStringLiteral("Home") << QPoint(10, 10) << QPoint(70, 10) << false;
        QTest::newRow("double click selects a word")
            << QStringLiteral("Home") << QPoint(80, 10) << QPoint(80, 10) << true;
    }

    // Near the end the reference holds what the field lays out there, as in the pictures above, so
    // that a click meets the same glyphs.
    void mouseActsAsInQLineEdit() {
        QFETCH(QString, keys);
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(bool, doubleClick);
        FieldPair pair(LongText());
        const bool nearTheEnd = keys == QStringLiteral("End");
        const int offset = nearTheEnd ? int(LongText().size() - TEdit::kShownSpan) : 0;
        if (nearTheEnd)
            pair.reference.setText(LongText().right(TEdit::kShownSpan));
        for (QLineEdit* edit : {static_cast<QLineEdit*>(&pair.field), &pair.reference}) {
            Press(*edit, keys);
            edit->grab(); // QLineEdit scrolls as it paints
            if (doubleClick) {
                QTest::mouseDClick(edit, Qt::LeftButton, {}, press);
            } else {
                QTest::mousePress(edit, Qt::LeftButton, {}, press);
                QTest::mouseMove(edit, release);
                QTest::mouseRelease(edit, Qt::LeftButton, {}, release);
            }
        }
        QCOMPARE(pair.field.cursorPosition(), pair.reference.cursorPosition() + offset);
        QCOMPARE(pair.field.selectedText(), pair.reference.selectedText());
    }

    // A screen reader reads the whole text, the caret and the selection, not the part in view.
    void aLongTextIsReadableThroughAccessibility() {
        TEdit field(LongText(), nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY2(accessible->text(QAccessible::Value) == LongText(), "the value is another text");
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->characterCount(), LongText().size());
        QVERIFY2(text->text(0, text->characterCount()) == LongText(), "the text is another");
        QCOMPARE(text->text(LongText().size() - 3, LongText().size()), QStringLiteral("eta"));
        Press(field, QStringLiteral("End Ctrl+Left Ctrl+Shift+Left"));
        QCOMPARE(text->cursorPosition(), field.cursorPosition());
        QCOMPARE(text->selectionCount(), 1);
        int start = 0;
        int end = 0;
        text->selection(0, &start, &end);
        QCOMPARE(text->text(start, end), field.selectedText());
        text->setCursorPosition(2);
        QCOMPARE(field.cursorPosition(), 2);
        QCOMPARE(text->selectionCount(), 0);
    }
};

QTEST_MAIN(TEditTest)
#include "TEditTest.moc"
