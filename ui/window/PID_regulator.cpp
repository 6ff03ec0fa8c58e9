// SPDX-License-Identifier: MIT
#include "ui/window/PID_regulator.h"

#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorField.h"
#include "simulation/RegulatorRun.h"
#include "ui/chart/TChart.h"
#include "ui/chart/TransientChart.h"
#include "ui/window/Application.h"
#include "ui/window/ScreenPlacement.h"
#include "ui/window/TEdit.h"
#include "ui/window/TRichEdit.h"
#include "ui/window/TaskbarText.h"
#include "ui/window/WindowHost.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <string_view>

TForm1* Form1 = nullptr;
SimulationState Simulation;

namespace {

const QColor clYellow(0xFF, 0xFF, 0x00);
const QColor clGreen(0x00, 0x80, 0x00);

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

// A caption sizes itself to its text: the layout's widths fit MS Sans Serif, the stand-in font may
// be a few pixels wider, and a caption is never cut off.
QLabel* MakeCaption(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    QLabel* label = MakeLabel(parent, name, caption, place);
    label->resize(std::max(place.width(), label->sizeHint().width()), place.height());
    return label;
}

// A live display: bold, in the colour of its curve, fixed in size, so a long number is cut off.
void MakeDisplay(QLabel* label, const QColor& color) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setFixedSize(33, 13);
    label->setWordWrap(false);
}

} // namespace

QString Description() {
    return QStringLiteral("В основу регулятора вложена функция 10*sin((i-pid)/40)\r"
                          "Это сделано с целью подачи сигнала ПИД на вход в виде обратной связи. "
                          "\"\u0456\" выполняет роль временной переменной для отображения "
                          "динамики процесса.\r"
                          "В проге нужно изменять коефициенты регулятора и смотреть на выход ПИД "
                          "(синий сигнал). Воздействие ПИДа будет говорить об уровене "
                          "управляющего воздайствия (0...100%).");
}

TForm1::TForm1(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("ПИД-регулятор для функции 10*sin((i-pid)/40). "
                                  "Программу написали разработчики проекта pid-regulator."));
    setWindowIcon(QIcon(QStringLiteral(":/icons/window-icon.svg")));
    // The taskbar shows the application title, not the caption.
    SetTaskbarText(*this, Application::Instance().Title());
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setBackgroundRole(QPalette::Window);

    // The controls' extent; beyond it the window shows scroll bars.
    auto* client = new QWidget;
    client->setFixedSize(977, 545);

    Chart1 = new TChart(client);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    // Its settings and series come with the chart set-up; its place is the window's.
    ConfigureTransientChart(*Chart1);
    Chart1->setGeometry(208, 20, 769, 465);
    // The axis labels use the separator of the number texts, also after a locale change.
    Chart1->SetDecimalSeparator(Application::Instance().DecimalSeparator());
    connect(&Application::Instance(), &Application::DecimalSeparatorChanged, Chart1,
            &TChart::SetDecimalSeparator);

    GroupBox1 = new QGroupBox(QStringLiteral("  Параметры регулятора  "), client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 16, 177, 425);

    QWidget* box = GroupBox1;
    Label4 = MakeCaption(box, "Label4", QStringLiteral("К пропорц."), {16, 24, 55, 13});
    Edit1 = makeFieldEdit("Edit1", RegulatorField::Kp, {24, 40, 129, 21});
    Label5 = MakeCaption(box, "Label5", QStringLiteral("К интегр."), {16, 80, 47, 13});
    Edit2 = makeFieldEdit("Edit2", RegulatorField::Ki, {24, 96, 129, 21});
    Label10 = MakeCaption(box, "Label10", QStringLiteral("Error_max:"), {40, 132, 50, 13});
    Edit6 = makeFieldEdit("Edit6", RegulatorField::ErrorMax, {96, 128, 57, 21});
    Label11 = MakeCaption(box, "Label11", QStringLiteral("Error_min:"), {44, 162, 47, 13});
    Edit7 = makeFieldEdit("Edit7", RegulatorField::ErrorMin, {96, 160, 57, 21});
    Label6 = MakeCaption(box, "Label6", QStringLiteral("К диферен."), {16, 184, 57, 13});
    Edit3 = makeFieldEdit("Edit3", RegulatorField::Kd, {24, 208, 129, 21});
    Label1 = MakeCaption(box, "Label1", QStringLiteral("Входное воздействие"), {16, 248, 110, 13});
    Edit4 = makeFieldEdit("Edit4", RegulatorField::Setpoint, {24, 272, 129, 21});
    Label2 = MakeCaption(box, "Label2", QStringLiteral("Выход начальный"), {16, 312, 90, 13});
    Edit5 = makeFieldEdit("Edit5", RegulatorField::OutputBound, {24, 336, 129, 21});
    Label3 = MakeCaption(box, "Label3", QStringLiteral("Выход текущий:"), {16, 368, 81, 13});
    Label7 = MakeLabel(box, "Label7", QStringLiteral("0,0"), {112, 368, 33, 13});
    Label8 = MakeCaption(box, "Label8", QStringLiteral("Ошибка текущая:"), {16, 384, 89, 13});
    Label9 = MakeLabel(box, "Label9", QStringLiteral("0,0"), {112, 384, 33, 13});
    MakeDisplay(Label7, clYellow);
    MakeDisplay(Label9, clGreen);

    Button1 = new QPushButton(QStringLiteral("Запуск регулятора"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(48, 456, 121, 25);
    connect(Button1, &QPushButton::clicked, this,
            [this] { HandleEvent([this] { Button1Click(); }); });

    RichEdit1 = new TRichEdit(client);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->SetText(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(8, 496, 969, 49);

    QWidget::setTabOrder(Edit1, Edit2);
    QWidget::setTabOrder(Edit2, Edit3);
    QWidget::setTabOrder(Edit3, Edit4);
    QWidget::setTabOrder(Edit4, Edit5);
    QWidget::setTabOrder(Edit5, Edit6);
    QWidget::setTabOrder(Edit6, Edit7);
    QWidget::setTabOrder(Edit7, Button1);
    QWidget::setTabOrder(Button1, RichEdit1);

    setWidget(client);
    // The designed outer rectangle, unless the screen is too small for it there; the client area
    // is what the classic frame (a 4-pixel border, a 19-pixel title bar) would leave of it.
    const QRect designedFrame(399, 270, 999, 594);
    const QMargins classicFrame(4, 23, 4, 4);
    const QScreen* screen = QGuiApplication::screenAt(designedFrame.topLeft());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect frame =
        screen ? PlaceInside(designedFrame, screen->availableGeometry()) : designedFrame;
    setGeometry(frame.marginsRemoved(classicFrame));

    // The first field of the tab order starts with the focus and its text selected.
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

TForm1::~TForm1() {
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

// A parameter field, starting with the same text that pid-trace takes as the field's default.
TEdit* TForm1::makeFieldEdit(const char* name, RegulatorField field, const QRect& place) {
    const std::string_view text = FieldTextOf(field).DefaultText;
    auto* edit =
        new TEdit(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), GroupBox1);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(place);
    fieldEdits_[static_cast<std::size_t>(field)] = edit;
    return edit;
}

void TForm1::FormCreate() {
    Simulation.Reset();
    Simulation.ProcessOutput = StoreDouble(ParseFieldText(*Edit5));
    RichEdit1->SetText(Description());
}

void TForm1::Button1Click() {
    // A press during a run nests a run; beyond the stack's room for that it is ignored, so the
    // runs under way finish instead of the program crashing.
    if (!Application::Instance().StackHasRoomForARun()) {
        return;
    }
    WindowHost host(*this);
    RunRegulator(Simulation, host);
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->ignore();
    Application::Instance().Terminate();
}

TForm1* CreateForm1() {
    Form1 = new TForm1;
    HandleEvent([] { Form1->FormCreate(); });
    return Form1;
}
