// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"
#include "chart/TransientChart.h"
#include "ui/window/TEdit.h"
#include "ui/window/TRichEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

// Checks the window as the user meets it: places, texts, fonts, colours, icon, tab order, caret
// and scroll bars. A fresh form is built before each test or data row and destroyed after it, so a
// text or size changed by one row does not reach the next; the decimal separator belongs to the
// application object and outlives the form. Slots ending in _data supply the rows for the slot of
// the same name. Slots that depend on layout or focus show the form first, then read the widgets.
// ControlText picks the getter by widget type and gives an empty string for other types.
QString ControlText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        return button->text();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
        return box->title();
    }
    if (const auto* rich = qobject_cast<const TRichEdit*>(control)) {
        return rich->Text();
    }
    return {};
}

} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each slot and, for a slot with data, before each row.
    void init() { form_ = std::make_unique<TForm1>(); }
    void cleanup() { form_.reset(); }

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        // An empty text, as for Chart1, means that the control's text is not compared.
        QTest::addColumn<QString>("text");

        // Places in the window's client area; those inside the group box are given relative to
        // it, as the window's layout lists them.
        const QPoint window;
        // The same point as the top left corner of GroupBox1. Edit1, listed at (24, 40), is thus
        // expected at (40, 56) in the window.
        const QPoint box(16, 16);
        const struct {
            const char* Name;
            QPoint Origin;
            QRect Place;
            QString Text;
        } rows[] = {
            {"Chart1", window, {208, 20, 769, 465}, {}},
            {"GroupBox1", window, {16, 16, 177, 425}, "  Параметры регулятора  "},
            {"Button1", window, {48, 456, 121, 25}, "Запуск регулятора"},
            {"RichEdit1", window, {8, 496, 969, 49}, "RichEdit1"},
            {"Label4", box, {16, 24, 55, 13}, "К пропорц."},
            {"Edit1", box, {24, 40, 129, 21}, "1"},
            {"Label5", box, {16, 80, 47, 13}, "К интегр."},
            {"Edit2", box, {24, 96, 129, 21}, "0,3"},
            {"Label10", box, {40, 132, 50, 13}, "Error_max:"},
            {"Edit6", box, {96, 128, 57, 21}, "1,2"},
            {"Label11", box, {44, 162, 47, 13}, "Error_min:"},
            {"Edit7", box, {96, 160, 57, 21}, "-1,2"},
            {"Label6", box, {16, 184, 57, 13}, "К диферен."},
            {"Edit3", box, {24, 208, 129, 21}, "0,1"},
            {"Label1", box, {16, 248, 110, 13}, "Входное воздействие"},
            {"Edit4", box, {24, 272, 129, 21}, "10"},
            {"Label2", box, {16, 312, 90, 13}, "Выход начальный"},
            {"Edit5", box, {24, 336, 129, 21}, "10,0"},
            {"Label3", box, {16, 368, 81, 13}, "Выход текущий:"},
            {"Label7", box, {112, 368, 33, 13}, "0,0"},
            {"Label8", box, {16, 384, 89, 13}, "Ошибка текущая:"},
            {"Label9", box, {112, 384, 33, 13}, "0,0"},
        };
        for (const auto& row : rows) {
            QTest::newRow(row.Name)
                << QString::fromLatin1(row.Name) << row.Place.translated(row.Origin) << row.Text;
        }
    }

    // What the user finds at each control's place in the open window: that control, on top of
    // anything else there, with its text; beside the place, something else. A caption grows to
    // the right when the stand-in font is wider than MS Sans Serif, and shows its whole text.
    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);

        form_->show();
        // childAt finds visible widgets only, so the window must be open before any place is
        // probed.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        auto* control = form_->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        // childAt returns the innermost widget, which may be a part of the control, such as the
        // viewport of a text box. Climbing through the parents counts such a part as the control
        // itself, while a widget lying over it leads to false.
        const auto controlAt = [&](QPoint point) {
            for (QWidget* w = form_->widget()->childAt(point); w != nullptr;
                 w = w->parentWidget()) {
                if (w == control) {
                    return true;
                }
            }
            return false;
        };
        // Label7 and Label9 are left out because they have a fixed size; the other labels may grow
        // with the font.
        const bool caption = qobject_cast<QLabel*>(control) != nullptr &&
                             name != QLatin1String("Label7") && name != QLatin1String("Label9");
        // The corners of a QRect are the last pixels inside it: Button1 starts at 48 and is 121
        // wide, so its right corners lie at x = 168.
        for (const QPoint point : {place.topLeft(), place.topRight(), place.bottomLeft(),
                                   place.bottomRight(), place.center()}) {
            if (name == QLatin1String("GroupBox1") && point == place.center()) {
                continue; // the fields cover the box's middle
            }
            QVERIFY2(controlAt(point),
                     qPrintable(QStringLiteral("not at %1,%2").arg(point.x()).arg(point.y())));
        }
        const int middle = place.center().y();
        // One pixel outside must belong to something else, which catches a control that is too
        // large or shifted. For a control in the group box that may be the box itself: the climb
        // goes from child to parent, so the box does not count as the control.
        QVERIFY(!controlAt(QPoint(place.left() - 1, middle)));
        QVERIFY(!controlAt(QPoint(place.center().x(), place.top() - 1)));
        QVERIFY(!controlAt(QPoint(place.center().x(), place.bottom() + 1)));
        // A grown caption may cover the pixel to its right, so its width is compared with the
        // width its text needs instead.
        if (caption) {
            QVERIFY(control->width() >= control->sizeHint().width());
        } else {
            QVERIFY(!controlAt(QPoint(place.right() + 1, middle)));
        }
        if (!text.isEmpty()) {
            QCOMPARE(ControlText(control), text);
        }
    }

    void window() {
        // The flags are compared as a whole set, so an additional one, such as a maximize button,
        // fails just as a missing one does.
        const Qt::WindowFlags expected = Qt::Window | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowCloseButtonHint;
        QCOMPARE(form_->windowFlags(), expected);
        QVERIFY(form_->windowTitle().startsWith(
            QStringLiteral("ПИД-регулятор для функции 10*sin((i-pid)/40). ")));
        QVERIFY(!form_->windowIcon().isNull());
        // QFont::family gives the name that was asked for, QFontInfo the font really used.
        // Together they show that the form asks for MS Sans Serif and is drawn with Liberation
        // Sans.
        QCOMPARE(form_->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(form_->font().pixelSize(), 11);
        QCOMPARE(QFontInfo(form_->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"))).family(),
                 QStringLiteral("Liberation Sans"));
        QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    }

    // The icon is the installed SVG, drawn by Qt's SVG icon engine: a framed white square with
    // one period of the red regulator signal. A missing engine leaves it blank.
    void icon() {
        const QImage image = form_->windowIcon().pixmap(QSize(32, 32)).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        // The limits leave room for smoothed edges, where the red mixes a little with the white
        // around it.
        const auto isRed = [](QColor c) {
            return c.red() > 200 && c.green() < 80 && c.blue() < 80;
        };
        // y grows downwards, so the crest has the smaller y: 5 against 26 for the trough.
        QVERIFY(isRed(image.pixelColor(9, 5)));   // crest
        QVERIFY(isRed(image.pixelColor(22, 26))); // trough
        // A point inside the frame and off the curve. A transparent pixel is not equal to opaque
        // white, so a blank icon fails here.
        QCOMPARE(image.pixelColor(4, 24), QColor(Qt::white));
        // A transparent pixel would count as dark too, so this check means something only after
        // the red and white ones.
        QVERIFY(image.pixelColor(0, 16).lightness() < 128); // frame
    }

    // The chart's labels write decimals with the window's separator, whatever it is.
    void chartLabelsUseTheWindowsDecimalSeparator() {
        Application& application = Application::Instance();
        const char32_t regional = application.DecimalSeparator();
        application.SetDecimalSeparator(U'\u066B');
        // init built form_ before the separator changed, so a second form is built here, wholly
        // under the new one.
        const auto form = std::make_unique<TForm1>();

        TraceBuffer values{};
        // A single small value keeps the axis range small, so that labels between whole numbers
        // appear.
        values[50] = 0.01;
        ShowTrace(*form->Chart1, 2, values);
        int fractions = 0;
        for (const TAxisLabel& label : form->Chart1->LeftAxisLabels()) {
            // Only labels with a fraction need a separator: 0.005 differs from its whole part 0,
            // while 0 or 1 equals its own and is passed over.
            if (label.Value != std::trunc(label.Value)) {
                ++fractions;
                QVERIFY2(label.Text.contains(QChar(u'\u066B')), qPrintable(label.Text));
            }
        }
        application.SetDecimalSeparator(regional);
        // Without a single fractional label the loop would have checked nothing and still passed.
        QVERIFY(fractions > 0);
    }

    void displays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color");
        QTest::newRow("Label7 output") << "Label7" << QColor(0xFF, 0xFF, 0x00);
        QTest::newRow("Label9 error") << "Label9" << QColor(0x00, 0x80, 0x00);
    }

    void displays() {
        QFETCH(QString, name);
        QFETCH(QColor, color);
        auto* label = form_->findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(label->font().pixelSize(), 11);
        QCOMPARE(label->palette().color(QPalette::WindowText), color);
        // Equal minimum and maximum sizes fix the label at 33 by 13 pixels, whatever text it is
        // given.
        QCOMPARE(label->minimumSize(), QSize(33, 13));
        QCOMPARE(label->maximumSize(), QSize(33, 13));
        QVERIFY(label->alignment() & Qt::AlignLeft);
        QVERIFY(!label->wordWrap());
        // Plain text keeps the label from guessing whether its text is rich text.
        QCOMPARE(label->textFormat(), Qt::PlainText);

        // A long number keeps the label's size: only its first characters show.
        form_->show();
        label->setText(QStringLiteral("-1,23456789012346E-100"));
        QCOMPARE(label->size(), QSize(33, 13));
        const QImage image = label->grab().toImage();
        QCOMPARE(image.size(), QSize(33, 13));
        // Text colour in the last pixel column shows that the number runs up to the edge and is
        // cut there, not shrunk or shortened to fit.
        bool inkAtRightEdge = false;
        for (int y = 0; y < image.height(); ++y) {
            inkAtRightEdge |= image.pixelColor(image.width() - 1, y) == color;
        }
        QVERIFY(inkAtRightEdge);
    }

    // The description box wraps its lines at its width, shows no scroll bar however long its text
    // grows, and takes what the user types.
    void richEdit() {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        TRichEdit* rich = form_->RichEdit1;
        // 300 words of six characters make 1800 characters, far more than one line of a box 969
        // pixels wide can hold.
        const QString paragraph = QStringLiteral("слово ").repeated(300);
        rich->SetText(paragraph + QChar(u'\r') + paragraph);
        // Lets pending layout and scroll bar events run, so that the checks below see the settled
        // state.
        QCoreApplication::processEvents();
        QVERIFY(rich->document()->firstBlock().layout()->lineCount() > 1);
        QVERIFY(rich->document()->size().width() <= rich->viewport()->width());
        QVERIFY(!rich->horizontalScrollBar()->isVisible());
        QVERIFY(!rich->verticalScrollBar()->isVisible());

        rich->SetText(QString());
        // The viewport, not the outer widget, receives the mouse in a scrolling text box; the
        // click must bring the focus to the box before the keys are sent.
        QTest::mouseClick(rich->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), rich);
        QTest::keyClicks(rich, QStringLiteral("abc"));
        QCOMPARE(rich->Text(), QStringLiteral("abc"));
    }

    void description() {
        const QString text = Description();
        // The 365 characters include the two carriage returns, which split the text into the three
        // blocks counted below.
        QCOMPARE(text.size(), 365);
        QCOMPARE(text.count(QChar(u'\r')), 2);
        QVERIFY(!text.contains(QChar(u'\n')));
        QVERIFY(!text.contains(QStringLiteral(" \r")));
        // U+0456 is a Cyrillic letter that looks like the Latin i. The escape makes visible which
        // of the two the text must contain.
        QVERIFY(text.contains(QStringLiteral("\"\u0456\" выполняет")));

        form_->RichEdit1->SetText(text);
        // Reading the text back must give the same string, with carriage returns still between the
        // paragraphs.
        QCOMPARE(form_->RichEdit1->Text(), text);
        QCOMPARE(form_->RichEdit1->document()->blockCount(), 3);
        QCOMPARE(form_->RichEdit1->document()->firstBlock().text(),
                 QStringLiteral("В основу регулятора вложена функция 10*sin((i-pid)/40)"));
    }

    void tabOrderAndSelection() {
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QCOMPARE(QApplication::focusWidget(), form_->Edit1);
        QCOMPARE(form_->Edit1->selectedText(), QStringLiteral("1"));

        // Edit1 has the focus already, so the list starts with Edit2 and ends with Edit1: nine
        // presses close the circle. Tab must therefore also leave RichEdit1 instead of being typed
        // into it.
        const QList<QWidget*> order = {form_->Edit2,   form_->Edit3,     form_->Edit4,
                                       form_->Edit5,   form_->Edit6,     form_->Edit7,
                                       form_->Button1, form_->RichEdit1, form_->Edit1};
        for (QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
            // Button1 and RichEdit1 are not line edits, so only their focus is checked.
            if (auto* edit = qobject_cast<QLineEdit*>(expected)) {
                QCOMPARE(edit->selectedText(), edit->text());
            }
        }
    }

    void clickPlacesTheCaret_data() {
        QTest::addColumn<bool>("atRightEdge");
        QTest::addColumn<int>("caret");
        QTest::newRow("before the text") << false << 0;
        // The text is "10", so a caret behind it stands at position 2.
        QTest::newRow("after the text") << true << 2;
    }

    // A click in a field that has no focus places the caret where the user clicked and never
    // selects the text, not even for a moment; focus by Tab selects it all (tabOrderAndSelection).
    void clickPlacesTheCaret() {
        QFETCH(bool, atRightEdge);
        QFETCH(int, caret);
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        // Edit1 takes the focus when the window opens (tabOrderAndSelection), so Edit4 is still
        // without it when the click comes.
        TEdit* edit = form_->Edit4;
        QCOMPARE(edit->text(), QStringLiteral("10"));
        bool everSelected = false;
        // The signal also catches a selection that is made and dropped again during the click,
        // which the check afterwards could not see.
        connect(edit, &QLineEdit::selectionChanged, this,
                [&] { everSelected |= edit->hasSelectedText(); });

        const QPoint at(atRightEdge ? edit->width() - 3 : 3, edit->height() / 2);
        QTest::mouseClick(edit, Qt::LeftButton, {}, at);
        QCOMPARE(QApplication::focusWidget(), edit);
        QVERIFY(!everSelected);
        QVERIFY(!edit->hasSelectedText());
        QCOMPARE(edit->cursorPosition(), caret);
    }

    void scrollBars_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        // An invalid size keeps the size the window opens with.
        QTest::newRow("as opened") << QSize() << false << false;
        // The extent follows from the controls: RichEdit1 ends at 8 + 969 = 977 across and 496 +
        // 49 = 545 down.
        QTest::newRow("exactly the extent") << QSize(977, 545) << false << false;
        // The width lacks one pixel, so the horizontal bar appears; it takes height from a view
        // that had none to spare, and the vertical bar follows.
        QTest::newRow("one pixel narrower than the extent, so both bars")
            << QSize(976, 545) << true << true;
        QTest::newRow("one pixel lower than the extent, so both bars")
            << QSize(977, 544) << true << true;
        // The height of 567 leaves 22 pixels beyond the 545 needed, enough for the horizontal bar,
        // so no vertical one follows.
        QTest::newRow("narrower") << QSize(700, 567) << true << false;
        QTest::newRow("lower") << QSize(1100, 400) << false << true;
        // The width of 991 leaves only 14 pixels beyond 977, less than the vertical bar takes, so
        // the horizontal one follows. At 1100 there are 123 to spare.
        QTest::newRow("lower, so the vertical bar narrows the view")
            << QSize(991, 400) << true << true;
        QTest::newRow("smaller") << QSize(500, 300) << true << true;
    }

    void scrollBars() {
        QFETCH(QSize, size);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        form_->show();
        if (size.isValid()) {
            form_->resize(size);
        }
        // The bars settle through events after the resize, so the check is repeated until it holds
        // or times out. Both bars stand in one condition because they must be right at the same
        // moment.
        QTRY_VERIFY(form_->horizontalScrollBar()->isVisible() == horizontal &&
                    form_->verticalScrollBar()->isVisible() == vertical);
        // Controls keep their places in the client area.
        QCOMPARE(form_->Chart1->geometry(), QRect(208, 20, 769, 465));
        // The view starts unscrolled, even when bars are shown.
        QCOMPARE(form_->widget()->pos(), QPoint(0, 0));
    }

private:
    // Owned here: made by init and destroyed by cleanup, so it is set while a test slot runs.
    std::unique_ptr<TForm1> form_;
};

PID_WINDOW_TEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
