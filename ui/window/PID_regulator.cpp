// SPDX-License-Identifier: MIT
#include "ui/window/PID_regulator.h"

#include "chart/TChart.h"
#include "chart/TransientChart.h"
#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorField.h"
#include "simulation/RegulatorRun.h"
#include "ui/window/Application.h"
#include "ui/window/LiveDisplay.h"
#include "ui/window/ScreenPlacement.h"
#include "ui/window/TButton.h"
#include "ui/window/TEdit.h"
#include "ui/window/TRichEdit.h"
#include "ui/window/TaskbarText.h"
#include "ui/window/WindowAccessibility.h"
#include "ui/window/WindowHost.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <string_view>

TForm1* Form1 = nullptr;
SimulationState Simulation;

namespace {

const QColor clYellow(0xFF, 0xFF, 0x00);
const QColor clGreen(0x00, 0x80, 0x00);

// A caption: a label that names the control beside or below it. Places are in the group box.
struct CaptionControl {
    QLabel* TForm1::*Member;
    const char* Name;
    const char* Text;
    QRect Place;
};

// A parameter field's edit and the field it holds.
struct EditControl {
    TEdit* TForm1::*Member;
    const char* Name;
    RegulatorField Field;
    QRect Place;
};

// A live display, in the colour of its curve.
struct DisplayControl {
    LiveDisplay* TForm1::*Member;
    const char* Name;
    QRect Place;
    const QColor* Colour;
};

// Each parameter field with its caption, which names it for screen readers too.
const struct {
    CaptionControl Caption;
    EditControl Edit;
} kFieldControls[] = {
    {{&TForm1::Label4, "Label4", "К пропорц.", {16, 24, 55, 13}},
     {&TForm1::Edit1, "Edit1", RegulatorField::Kp, {24, 40, 129, 21}}},
    {{&TForm1::Label5, "Label5", "К интегр.", {16, 80, 47, 13}},
     {&TForm1::Edit2, "Edit2", RegulatorField::Ki, {24, 96, 129, 21}}},
    {{&TForm1::Label10, "Label10", "Error_max:", {40, 132, 50, 13}},
     {&TForm1::Edit6, "Edit6", RegulatorField::ErrorMax, {96, 128, 57, 21}}},
    {{&TForm1::Label11, "Label11", "Error_min:", {44, 162, 47, 13}},
     {&TForm1::Edit7, "Edit7", RegulatorField::ErrorMin, {96, 160, 57, 21}}},
    {{&TForm1::Label6, "Label6", "К диферен.", {16, 184, 57, 13}},
     {&TForm1::Edit3, "Edit3", RegulatorField::Kd, {24, 208, 129, 21}}},
    {{&TForm1::Label1, "Label1", "Входное воздействие", {16, 248, 110, 13}},
     {&TForm1::Edit4, "Edit4", RegulatorField::Setpoint, {24, 272, 129, 21}}},
    {{&TForm1::Label2, "Label2", "Выход начальный", {16, 312, 90, 13}},
     {&TForm1::Edit5, "Edit5", RegulatorField::OutputBound, {24, 336, 129, 21}}},
};

// Each live display with its caption on the left.
const struct {
    CaptionControl Caption;
    DisplayControl Display;
} kDisplayControls[] = {
    {{&TForm1::Label3, "Label3", "Выход текущий:", {16, 368, 81, 13}},
     {&TForm1::Label7, "Label7", {112, 368, 33, 13}, &clYellow}},
    {{&TForm1::Label8, "Label8", "Ошибка текущая:", {16, 384, 89, 13}},
     {&TForm1::Label9, "Label9", {112, 384, 33, 13}, &clGreen}},
};

void PlaceLabel(QLabel* label, const char* name, const QRect& place) {
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
}

// A caption sizes itself to its text: the layout's widths fit MS Sans Serif, the stand-in font may
// be a few pixels wider, and a caption is never cut off.
QLabel* MakeCaption(QWidget* parent, const CaptionControl& caption) {
    auto* label = new QLabel(QString::fromUtf8(caption.Text), parent);
    PlaceLabel(label, caption.Name, caption.Place);
    label->resize(std::max(caption.Place.width(), label->sizeHint().width()),
                  caption.Place.height());
    return label;
}

// A live display: bold, in the colour of its curve, fixed in size, so a long number is cut off.
// Screen readers hear it by its caption.
LiveDisplay* MakeDisplay(QWidget* parent, const CaptionControl& caption,
                         const DisplayControl& display) {
    auto* label = new LiveDisplay(QString::fromUtf8(caption.Text), QStringLiteral("0,0"), parent);
    PlaceLabel(label, display.Name, display.Place);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, *display.Colour);
    label->setPalette(palette);
    label->setFixedSize(33, 13);
    label->setWordWrap(false);
    return label;
}

// A parameter field, starting with the same text that pid-trace takes as the field's default.
TEdit* MakeFieldEdit(QWidget* parent, const EditControl& control) {
    const std::string_view text = FieldTextOf(control.Field).DefaultText;
    auto* edit =
        new TEdit(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), parent);
    edit->setObjectName(QString::fromLatin1(control.Name));
    edit->setGeometry(control.Place);
    return edit;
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
    Chart1->setAccessibleName(Chart1->Title().Text);
    Chart1->setAccessibleDescription(ChartDescription(*Chart1));

    makeParameters(client);

    Button1 = new TButton(QStringLiteral("Запуск регулятора"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(48, 456, 121, 25);
    connect(Button1, &QPushButton::clicked, this,
            [this] { HandleEvent([this] { Button1Click(); }); });

    RichEdit1 = new TRichEdit(client);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->SetText(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(8, 496, 969, 49);
    // The description has no caption on screen; screen readers still say what it is.
    RichEdit1->setAccessibleName(QStringLiteral("Описание"));

    QWidget* const tabOrder[] = {Edit1, Edit2, Edit3,   Edit4,    Edit5,
                                 Edit6, Edit7, Button1, RichEdit1};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }

    setWidget(client);
    placeOnScreen();

    // The first field of the tab order starts with the focus and its text selected.
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

TForm1::~TForm1() {
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

// The group box with the fields, their captions and the live displays, in the order a screen
// reader lists them.
void TForm1::makeParameters(QWidget* client) {
    GroupBox1 = new QGroupBox(QStringLiteral("  Параметры регулятора  "), client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 16, 177, 425);
    for (const auto& [caption, control] : kFieldControls) {
        QLabel* label = MakeCaption(GroupBox1, caption);
        TEdit* edit = MakeFieldEdit(GroupBox1, control);
        // The caption names its field; the toolkit would otherwise name it by the group box.
        label->setBuddy(edit);
        this->*caption.Member = label;
        this->*control.Member = edit;
        fieldEdits_[static_cast<std::size_t>(control.Field)] = edit;
    }
    for (const auto& [caption, display] : kDisplayControls) {
        this->*caption.Member = MakeCaption(GroupBox1, caption);
        this->*display.Member = MakeDisplay(GroupBox1, caption, display);
    }
}

// The designed outer rectangle, unless the screen is too small for it there; the client area is
// what the classic frame (a 4-pixel border, a 19-pixel title bar) would leave of it.
void TForm1::placeOnScreen() {
    const QRect designedFrame(399, 270, 999, 594);
    const QMargins classicFrame(4, 23, 4, 4);
    const QScreen* screen = QGuiApplication::screenAt(designedFrame.topLeft());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect frame =
        screen ? PlaceInside(designedFrame, screen->availableGeometry()) : designedFrame;
    setGeometry(frame.marginsRemoved(classicFrame));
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
    WindowHost host(fieldEdits_, *Label7, *Label9, *Chart1);
    // However the run ends, screen readers hear where it left the displays and the chart.
    const struct AnnounceAtEnd {
        WindowHost& Host;
        ~AnnounceAtEnd() { Host.Announce(); }
    } announce{host};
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
