// SPDX-License-Identifier: MIT
#include "ui/explorer/ExplorerWindow.h"

#include "chart/TChart.h"
#include "chart/TransientChart.h"
#include "explorer/TraceCommand.h"
#include "pictures/Picture.h"
#include "pictures/SweepHeatMap.h"
#include "text/NumberText.h"
#include "text/ReportText.h"
#include "ui/explorer/ExplorerSettings.h"
#include "ui/explorer/MapView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// The transient chart's size in the main window, which pid-trace's pictures share.
constexpr QSize kChartSize(769, 465);

// Colours of the pins, apart from the four series' red, blue, green and yellow.
const std::array<QColor, kMaxPins> kPinColours{
    QColor(255, 0, 255), QColor(0, 160, 160), QColor(255, 128, 0), QColor(128, 0, 128),
    QColor(128, 64, 0),  QColor(96, 96, 96),  QColor(0, 0, 128),   QColor(255, 105, 180)};

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The caption of a field with its mnemonic, the main window's label text.
QString FieldCaption(RegulatorField field) {
    switch (field) {
    case RegulatorField::Kp:
        return ExplorerWindow::tr("К &пропорц.");
    case RegulatorField::Ki:
        return ExplorerWindow::tr("К &интегр.");
    case RegulatorField::Kd:
        return ExplorerWindow::tr("К &диферен.");
    case RegulatorField::Setpoint:
        return ExplorerWindow::tr("&Входное воздействие");
    case RegulatorField::OutputBound:
        return ExplorerWindow::tr("Вы&ход начальный");
    case RegulatorField::ErrorMax:
        return ExplorerWindow::tr("Error_m&ax:");
    case RegulatorField::ErrorMin:
        return ExplorerWindow::tr("Error_m&in:");
    }
    return {};
}

// A caption as a screen reader names its control: without the mnemonic's ampersand.
QString Spoken(const QString& caption) {
    QString plain = caption;
    return plain.remove(QLatin1Char('&'));
}

// The fields top to bottom, which is also the order of the Tab key.
constexpr std::array<RegulatorField, kFieldTexts.size()> kScreenOrder{
    RegulatorField::Kp,       RegulatorField::Ki,          RegulatorField::Kd,
    RegulatorField::Setpoint, RegulatorField::OutputBound, RegulatorField::ErrorMax,
    RegulatorField::ErrorMin};

bool HasSlider(RegulatorField field) {
    return std::find(kSliderFields.begin(), kSliderFields.end(), field) != kSliderFields.end();
}

QLabel* ErrorLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(176, 0, 0));
    label->setPalette(palette);
    label->hide();
    return label;
}

void ShowError(QLabel& label, const std::optional<std::string>& error) {
    label.setText(error ? FromUtf8(*error) : QString());
    label.setVisible(error.has_value());
}

// Sets a text only when it differs, so the caret of a field being typed in stays where it is.
void SetTextKeepingCaret(QLineEdit& edit, const QString& text) {
    if (edit.text() != text) {
        edit.setText(text);
    }
}

// The fields a map can sweep: all but the output bound, which is also the initial output.
constexpr std::array<RegulatorField, 6> kMapFields{
    RegulatorField::Kp,       RegulatorField::Ki,       RegulatorField::Kd,
    RegulatorField::Setpoint, RegulatorField::ErrorMax, RegulatorField::ErrorMin};
constexpr std::array<TuneMetric, 8> kMapMetrics{
    TuneMetric::Iae,          TuneMetric::Ise,
    TuneMetric::Itae,         TuneMetric::RiseTime,
    TuneMetric::SettlingTime, TuneMetric::Overshoot,
    TuneMetric::OvershootPct, TuneMetric::SteadyStateError};
constexpr QSize kMapSize(380, 300);

// The heat map of a finished computation, as pid-trace draws the same grid.
HeatMap HeatMapOf(const MapComputation& map, char32_t separator) {
    HeatMap picture = SweepHeatMap(map.Grid(), map.Settings().Metric, map.Values(), separator);
    const std::optional<TuneResult>& tuned = map.Tuned();
    if (tuned && !tuned->Interrupted) {
        RingTunedPoint(picture, map.Grid(), tuned->Texts, tuned->Cost);
    }
    return picture;
}

// What the map shows, for a screen reader: the metric, the two fields and the best point.
QString MapDescription(const MapComputation& map, char32_t separator) {
    const std::vector<SweepAxis>& axes = map.Grid().Axes();
    const std::optional<std::uint64_t> best = map.BestPoint();
    QString bestText = ExplorerWindow::tr("каждый запуск остановлен ошибкой");
    if (best) {
        InputTexts texts;
        map.Grid().TextsAt(*best, texts);
        bestText = ExplorerWindow::tr("лучшая клетка %1=%2, %3=%4, значение %5")
                       .arg(FromUtf8(std::string(InputName(axes[0].Input))),
                            FromUtf8(texts[Slot(axes[0].Input)]),
                            FromUtf8(std::string(InputName(axes[1].Input))),
                            FromUtf8(texts[Slot(axes[1].Input)]),
                            FromUtf8(FormatNumber(map.Values()[*best], separator)));
    }
    return ExplorerWindow::tr("Карта %1 по полям %2 (%3 точек) и %4 (%5 точек); %6.")
        .arg(QString::fromUtf8(MetricName(map.Settings().Metric).data()),
             FromUtf8(std::string(InputName(axes[0].Input))), QString::number(axes[0].Count),
             FromUtf8(std::string(InputName(axes[1].Input))), QString::number(axes[1].Count),
             bestText);
}

QString MapProblemText(const MapRequestError& error) {
    switch (error.Problem) {
    case MapProblem::Text:
        return FromUtf8(error.Report);
    case MapProblem::Count:
        return ExplorerWindow::tr("Число точек по стороне карты: от 2 до %1.").arg(kMaxMapSide);
    case MapProblem::SameField:
        return ExplorerWindow::tr("Поля карты должны различаться.");
    case MapProblem::OutputBound:
        return ExplorerWindow::tr("Выход начальный не меняется по карте.");
    }
    return {};
}

// A picture's format by its file's suffix; PNG unless it names SVG.
PictureFormat FormatOf(const QString& path) {
    return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ? PictureFormat::Svg
                                                                      : PictureFormat::Png;
}

// Writes the whole file or nothing: an existing file is replaced only once the new one is
// complete.
std::optional<QString> WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return ExplorerWindow::tr("Не удалось записать %1: %2").arg(path, file.errorString());
    }
    return std::nullopt;
}

// pid-trace lies beside the explorer, in the build as in the package.
QString TracePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pid-trace"));
}

// The value axis's title, written upwards beside the chart.
class VerticalTitle final : public QWidget {
public:
    VerticalTitle(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        setAccessibleName(text_);
        setMinimumWidth(fontMetrics().height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.translate(width() / 2 + fontMetrics().ascent() / 2, height() / 2);
        painter.rotate(-90);
        const int textWidth = fontMetrics().horizontalAdvance(text_);
        painter.drawText(-textWidth / 2, 0, text_);
    }

private:
    QString text_;
};

} // namespace

ExplorerWindow::ExplorerWindow(char32_t separator, QString settingsPath, QWidget* parent)
    : QWidget(parent), model_(separator), settingsPath_(std::move(settingsPath)) {
    setObjectName(QStringLiteral("ExplorerWindow"));
    setWindowTitle(tr("pid-explorer: подбор коэффициентов ПИД-регулятора"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/window-icon.svg")));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(makeFieldPanel());
    auto* middle = new QVBoxLayout;
    middle->addWidget(makeChartPanel());
    middle->addWidget(makePinPanel());
    middle->addWidget(makeExportPanel());
    middle->addStretch();
    layout->addLayout(middle);
    auto* right = new QVBoxLayout;
    right->addWidget(makeFiguresPanel());
    right->addWidget(makeMapPanel());
    layout->addLayout(right);
    mapTimer_ = new QTimer(this);
    mapTimer_->setInterval(30);
    connect(mapTimer_, &QTimer::timeout, this, &ExplorerWindow::pollMap);
    loadSettings();
    showPins();
    showModel();
    rows_[static_cast<std::size_t>(RegulatorField::Kp)].Edit->setFocus(Qt::OtherFocusReason);
}

void ExplorerWindow::loadSettings() {
    if (settingsPath_.isEmpty()) {
        return;
    }
    QSettings settings(settingsPath_, QSettings::IniFormat);
    LoadedState loaded = LoadState(settings);
    if (loaded.State && !model_.Restore(*loaded.State)) {
        loaded.Problem = DamagedNotice(settingsPath_);
    }
    if (!loaded.Problem.isEmpty()) {
        status_->setText(loaded.Problem);
    }
    restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray());
}

void ExplorerWindow::closeEvent(QCloseEvent* event) {
    if (!settingsPath_.isEmpty()) {
        QSettings settings(settingsPath_, QSettings::IniFormat);
        SaveState(settings, model_.Kept());
        settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
    }
    QWidget::closeEvent(event);
}

QWidget* ExplorerWindow::makeFieldPanel() {
    auto* box = new QGroupBox(tr("Параметры регулятора"), this);
    auto* panel = new QVBoxLayout(box);
    for (const RegulatorField field : kScreenOrder) {
        makeFieldRow(*panel, field);
        if (HasSlider(field)) {
            makeSliderRow(*panel, field);
        }
    }
    auto* pressesCaption = new QLabel(tr("&Нажатий кнопки запуска:"), box);
    presses_ = new QSpinBox(box);
    presses_->setRange(1, kMaxPresses);
    presses_->setAccessibleName(Spoken(pressesCaption->text()));
    pressesCaption->setBuddy(presses_);
    connect(presses_, &QSpinBox::valueChanged, this, [this](int presses) {
        model_.SetPresses(presses);
        showModel();
    });
    panel->addSpacing(8);
    panel->addWidget(pressesCaption);
    panel->addWidget(presses_);
    panel->addStretch();
    box->setFixedWidth(230);
    return box;
}

void ExplorerWindow::makeFieldRow(QVBoxLayout& panel, RegulatorField field) {
    FieldRow& row = rows_[static_cast<std::size_t>(field)];
    QWidget* box = panel.parentWidget();
    row.Caption = new QLabel(FieldCaption(field), box);
    row.Edit = new QLineEdit(box);
    row.Edit->setObjectName(FromUtf8(std::string(FieldTextOf(field).Name)));
    row.Edit->setAccessibleName(Spoken(row.Caption->text()));
    row.Caption->setBuddy(row.Edit);
    row.Error = ErrorLabel(box);
    connect(row.Edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { textEdited(field, text); });
    panel.addWidget(row.Caption);
    panel.addWidget(row.Edit);
    panel.addWidget(row.Error);
}

void ExplorerWindow::makeSliderRow(QVBoxLayout& panel, RegulatorField field) {
    FieldRow& row = rows_[static_cast<std::size_t>(field)];
    QWidget* box = panel.parentWidget();
    const QString name = Spoken(row.Caption->text());
    row.Slider = new QSlider(Qt::Horizontal, box);
    row.Slider->setRange(0, kSliderSteps);
    row.Slider->setSingleStep(kSliderSteps / 100);
    row.Slider->setPageStep(kSliderSteps / 10);
    row.Slider->setAccessibleName(name);
    connect(row.Slider, &QSlider::valueChanged, this,
            [this, field](int position) { sliderMoved(field, position); });
    auto* line = new QHBoxLayout;
    line->addWidget(row.Slider, 1);
    const auto addRangeEdit = [&](const QString& caption) {
        auto* label = new QLabel(caption, box);
        auto* edit = new QLineEdit(box);
        edit->setFixedWidth(44);
        edit->setAccessibleName(name + QLatin1Char(' ') + Spoken(caption));
        label->setBuddy(edit);
        connect(edit, &QLineEdit::textEdited, this, [this, field] { rangeEdited(field); });
        line->addWidget(label);
        line->addWidget(edit);
        return edit;
    };
    row.From = addRangeEdit(tr("от"));
    row.To = addRangeEdit(tr("до"));
    row.RangeError = ErrorLabel(box);
    panel.addLayout(line);
    panel.addWidget(row.RangeError);
}

QWidget* ExplorerWindow::makeChartPanel() {
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    grid->addWidget(new VerticalTitle(tr("значение"), panel), 0, 0);
    chartPlace_ = new QVBoxLayout;
    grid->addLayout(chartPlace_, 0, 1);
    auto* stepTitle = new QLabel(tr("шаг"), panel);
    stepTitle->setAlignment(Qt::AlignHCenter);
    grid->addWidget(stepTitle, 1, 1);
    runError_ = ErrorLabel(panel);
    grid->addWidget(runError_, 2, 1);
    return panel;
}

QWidget* ExplorerWindow::makePinPanel() {
    auto* box = new QGroupBox(tr("Закреплённые кривые"), this);
    auto* layout = new QGridLayout(box);
    pinButton_ = new QPushButton(tr("&Закрепить выход"), box);
    pinButton_->setAccessibleName(Spoken(pinButton_->text()));
    pinRegulator_ = new QCheckBox(tr("и &сигнал регулятора"), box);
    pinRegulator_->setAccessibleName(Spoken(pinRegulator_->text()));
    // Made in the order of the screen, which is the order of the Tab key.
    unpinButton_ = new QPushButton(tr("&Убрать"), box);
    unpinButton_->setAccessibleName(Spoken(unpinButton_->text()));
    pinList_ = new QListWidget(box);
    pinList_->setAccessibleName(Spoken(box->title()));
    pinList_->setMaximumHeight(90);
    connect(pinButton_, &QPushButton::clicked, this, &ExplorerWindow::pinShown);
    connect(unpinButton_, &QPushButton::clicked, this, &ExplorerWindow::unpinSelected);
    layout->addWidget(pinButton_, 0, 0);
    layout->addWidget(pinRegulator_, 0, 1);
    layout->addWidget(pinList_, 1, 0, 1, 3);
    layout->addWidget(unpinButton_, 0, 2);
    return box;
}

QWidget* ExplorerWindow::makeFiguresPanel() {
    auto* box = new QGroupBox(tr("Показатели переходного процесса"), this);
    auto* layout = new QVBoxLayout(box);
    characteristics_ = new QTableWidget(static_cast<int>(kCharacteristicCount), 3, box);
    characteristics_->setAccessibleName(Spoken(box->title()));
    characteristics_->setHorizontalHeaderLabels({tr("Показатель"), tr("Значение"), QString()});
    characteristics_->verticalHeader()->hide();
    characteristics_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    characteristics_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    characteristics_->setSelectionMode(QAbstractItemView::NoSelection);
    for (int row = 0; row < static_cast<int>(kCharacteristicCount); ++row) {
        characteristics_->setItem(
            row, 0, new QTableWidgetItem(CharacteristicCaption(static_cast<Characteristic>(row))));
        characteristics_->setItem(row, 1, new QTableWidgetItem);
        characteristics_->setItem(row, 2, new QTableWidgetItem);
    }
    characteristics_->resizeColumnToContents(0);
    characteristics_->setColumnWidth(1, 120);
    characteristics_->setColumnWidth(2, 44);
    characteristics_->setMinimumWidth(characteristics_->columnWidth(0) + 120 + 44 + 8);
    // Every row shows at once: the figures are read together.
    characteristics_->setFixedHeight(characteristics_->horizontalHeader()->sizeHint().height() +
                                     characteristics_->verticalHeader()->length() +
                                     2 * characteristics_->frameWidth());
    characteristics_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    characteristics_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(characteristics_);
    return box;
}

QString ExplorerWindow::CharacteristicCaption(Characteristic figure) {
    switch (figure) {
    case Characteristic::Steps:
        return tr("Выполнено шагов");
    case Characteristic::RiseTime:
        return tr("Время нарастания, с");
    case Characteristic::PeakTime:
        return tr("Время пика, с");
    case Characteristic::Overshoot:
        return tr("Перерегулирование");
    case Characteristic::OvershootPct:
        return tr("Перерегулирование, %");
    case Characteristic::SettlingTime:
        return tr("Время установления, с");
    case Characteristic::SteadyStateError:
        return tr("Установившаяся ошибка");
    case Characteristic::FinalError:
        return tr("Остаточная ошибка");
    case Characteristic::Iae:
        return tr("IAE, T·Σ|e|");
    case Characteristic::Ise:
        return tr("ISE, T·Σe²");
    case Characteristic::Itae:
        return tr("ITAE, T·Σ kT·|e|");
    case Characteristic::SaturatedSteps:
        return tr("Шагов в насыщении");
    case Characteristic::BandSteps:
        return tr("Шагов в полосе ошибки");
    }
    return {};
}

void ExplorerWindow::textEdited(RegulatorField field, const QString& text) {
    model_.SetText(field, ToUtf8(text));
    showModel();
}

void ExplorerWindow::rangeEdited(RegulatorField field) {
    const FieldRow& row = rowOf(field);
    model_.SetRange(field, ToUtf8(row.From->text()), ToUtf8(row.To->text()));
    showFields();
}

void ExplorerWindow::sliderMoved(RegulatorField field, int position) {
    model_.MoveSlider(field, position);
    showModel();
}

void ExplorerWindow::pinShown() {
    if (model_.PinShown(pinRegulator_->isChecked())) {
        showPins();
    }
}

void ExplorerWindow::unpinSelected() {
    const QListWidgetItem* item = pinList_->currentItem();
    if (item != nullptr) {
        model_.Unpin(item->data(Qt::UserRole).toInt());
        showPins();
    }
}

void ExplorerWindow::showModel() {
    showFields();
    showRun();
    showFigures();
    showMapState();
}

void ExplorerWindow::showFields() {
    for (const FieldText& text : kFieldTexts) {
        FieldRow& row = rows_[static_cast<std::size_t>(text.Field)];
        SetTextKeepingCaret(*row.Edit, FromUtf8(model_.Text(text.Field)));
        ShowError(*row.Error, model_.FieldError(text.Field));
        if (row.Slider == nullptr) {
            continue;
        }
        const SliderRange& range = model_.Range(text.Field);
        SetTextKeepingCaret(*row.From, FromUtf8(range.FromText));
        SetTextKeepingCaret(*row.To, FromUtf8(range.ToText));
        ShowError(*row.RangeError, range.Error);
        const QSignalBlocker quiet(row.Slider);
        row.Slider->setValue(model_.SliderPosition(text.Field));
        row.Slider->setEnabled(!range.Error);
        // A screen reader reads the field's value, not the slider's position.
        row.Slider->setAccessibleDescription(row.Edit->text());
    }
    const QSignalBlocker quiet(presses_);
    presses_->setValue(model_.Presses());
}

void ExplorerWindow::showRun() {
    const ShownRun& run = model_.Shown();
    for (std::size_t series = 0; series < run.Series.size(); ++series) {
        if (run.Series[series]) {
            ShowTrace(*chart_, static_cast<int>(series), *run.Series[series]);
        } else {
            chart_->Series(static_cast<int>(series)).Clear();
        }
    }
    QStringList errors;
    if (run.StartupError) {
        errors << tr("При запуске: %1").arg(FromUtf8(ReportText(*run.StartupError)));
    }
    if (run.Last.Error) {
        errors << tr("Последний запуск: %1").arg(FromUtf8(ReportText(*run.Last.Error)));
    }
    runError_->setText(errors.join(QLatin1Char('\n')));
    runError_->setVisible(!errors.isEmpty());
    pinButton_->setEnabled(model_.Pins().size() < kMaxPins &&
                           run.Series[static_cast<std::size_t>(SeriesIndex::Output)].has_value());
}

void ExplorerWindow::showFigures() {
    QStringList spoken;
    const QColor worseColour(176, 0, 0);
    for (const CharacteristicRow& figure : model_.Characteristics()) {
        const int row = static_cast<int>(figure.Figure);
        const QString value = FromUtf8(figure.Value);
        characteristics_->item(row, 1)->setText(value);
        characteristics_->item(row, 2)->setText(figure.Worse ? tr("хуже") : QString());
        const QBrush brush = figure.Worse ? QBrush(worseColour) : palette().text();
        for (int column = 0; column < 3; ++column) {
            characteristics_->item(row, column)->setForeground(brush);
        }
        spoken << CharacteristicCaption(figure.Figure) + QStringLiteral(": ") + value +
                      (figure.Worse ? QStringLiteral(" (") + tr("хуже") + QLatin1Char(')')
                                    : QString());
    }
    chart_->setAccessibleDescription(
        tr("Выход процесса, сигнал регулятора и ошибка по шагам; закреплённых кривых: %1. ")
            .arg(model_.Pins().size()) +
        spoken.join(QStringLiteral("; ")));
}

void ExplorerWindow::showPins() {
    delete chart_;
    chart_ = new TChart;
    chart_->setObjectName(QStringLiteral("Chart"));
    ConfigureTransientChart(*chart_);
    chart_->SetDecimalSeparator(model_.Separator());
    chart_->setFixedSize(kChartSize);
    chart_->setAccessibleName(tr("График переходного процесса"));
    pinList_->clear();
    for (const Pin& pin : model_.Pins()) {
        const QColor& colour = kPinColours[static_cast<std::size_t>(pin.Colour)];
        const QString label = FromUtf8(pin.Label);
        chart_->AddSeries(QStringLiteral("Pin%1").arg(pin.Id), label, colour, 2)
            .AddArray(pin.Output.data(), kTraceCapacity);
        if (pin.Regulator) {
            chart_
                ->AddSeries(QStringLiteral("PinSignal%1").arg(pin.Id), tr("сигнал, %1").arg(label),
                            colour, 1)
                .AddArray(pin.Regulator->data(), kTraceCapacity);
        }
        QPixmap swatch(12, 12);
        swatch.fill(colour);
        auto* item = new QListWidgetItem(QIcon(swatch), label, pinList_);
        item->setData(Qt::UserRole, pin.Id);
    }
    unpinButton_->setEnabled(!model_.Pins().empty());
    chartPlace_->addWidget(chart_);
    showRun();
    showFigures();
}

QWidget* ExplorerWindow::makeMapPanel() {
    auto* box = new QGroupBox(tr("Карта"), this);
    auto* grid = new QGridLayout(box);
    const MapRequest start;
    makeMapSide(*grid, 0, tr("По &горизонтали:"), start.Across);
    makeMapSide(*grid, 1, tr("По в&ертикали:"), start.Up);
    auto* metricCaption = new QLabel(tr("Пок&азатель:"), box);
    mapMetric_ = new QComboBox(box);
    for (const TuneMetric metric : kMapMetrics) {
        mapMetric_->addItem(QString::fromUtf8(MetricName(metric).data()));
    }
    mapMetric_->setAccessibleName(Spoken(metricCaption->text()));
    metricCaption->setBuddy(mapMetric_);
    grid->addWidget(metricCaption, 2, 0);
    grid->addWidget(mapMetric_, 2, 1, 1, 2);
    mapButton_ = new QPushButton(tr("Построить &карту"), box);
    tuneButton_ = new QPushButton(tr("Подо&брать"), box);
    cancelMapButton_ = new QPushButton(tr("&Отменить"), box);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {mapButton_, tuneButton_, cancelMapButton_}) {
        button->setAccessibleName(Spoken(button->text()));
        buttons->addWidget(button);
    }
    tuneButton_->setToolTip(tr("Ищет лучшие значения обоих полей в пределах карты"));
    connect(mapButton_, &QPushButton::clicked, this, [this] { requestMap(false); });
    connect(tuneButton_, &QPushButton::clicked, this, [this] { requestMap(true); });
    connect(cancelMapButton_, &QPushButton::clicked, this, [this] {
        model_.CancelMap();
        pollMap();
    });
    grid->addLayout(buttons, 3, 0, 1, 5);
    mapProgress_ = new QProgressBar(box);
    mapProgress_->setAccessibleName(tr("Ход построения карты"));
    grid->addWidget(mapProgress_, 4, 0, 1, 5);
    mapStatus_ = new QLabel(box);
    mapStatus_->setWordWrap(true);
    grid->addWidget(mapStatus_, 5, 0, 1, 5);
    mapView_ = new MapView(kMapSize, box);
    mapView_->setAccessibleName(tr("Карта показателя"));
    connect(mapView_, &MapView::PointHovered, this, &ExplorerWindow::mapPointHovered);
    connect(mapView_, &MapView::PointChosen, this, &ExplorerWindow::mapPointChosen);
    grid->addWidget(mapView_, 6, 0, 1, 5);
    showMapState();
    return box;
}

void ExplorerWindow::makeMapSide(QGridLayout& grid, int side, const QString& caption,
                                 const MapAxisRequest& start) {
    MapSide& controls = mapSides_[static_cast<std::size_t>(side)];
    QWidget* box = grid.parentWidget();
    auto* label = new QLabel(caption, box);
    controls.Field = new QComboBox(box);
    for (const RegulatorField field : kMapFields) {
        controls.Field->addItem(Spoken(FieldCaption(field)), static_cast<int>(field));
    }
    controls.Field->setCurrentIndex(controls.Field->findData(static_cast<int>(start.Field)));
    controls.From = new QLineEdit(FromUtf8(start.FromText), box);
    controls.To = new QLineEdit(FromUtf8(start.ToText), box);
    controls.Count = new QSpinBox(box);
    controls.Count->setRange(2, static_cast<int>(kMaxMapSide));
    controls.Count->setValue(static_cast<int>(start.Count));
    const QString name = Spoken(caption);
    controls.Field->setAccessibleName(name);
    controls.From->setAccessibleName(name + QLatin1Char(' ') + tr("от"));
    controls.To->setAccessibleName(name + QLatin1Char(' ') + tr("до"));
    controls.Count->setAccessibleName(name + QLatin1Char(' ') + tr("точек"));
    label->setBuddy(controls.Field);
    grid.addWidget(label, side, 0);
    grid.addWidget(controls.Field, side, 1);
    grid.addWidget(controls.From, side, 2);
    grid.addWidget(controls.To, side, 3);
    grid.addWidget(controls.Count, side, 4);
}

void ExplorerWindow::requestMap(bool tune) {
    MapRequest request;
    request.Tune = tune;
    request.Metric = kMapMetrics[static_cast<std::size_t>(mapMetric_->currentIndex())];
    MapAxisRequest* sides[2] = {&request.Across, &request.Up};
    for (std::size_t side = 0; side < 2; ++side) {
        const MapSide& controls = mapSides_[side];
        sides[side]->Field = static_cast<RegulatorField>(controls.Field->currentData().toInt());
        sides[side]->FromText = ToUtf8(controls.From->text());
        sides[side]->ToText = ToUtf8(controls.To->text());
        sides[side]->Count = static_cast<std::uint64_t>(controls.Count->value());
    }
    mapError_ = model_.RequestMap(request, std::max(1u, std::thread::hardware_concurrency()));
    if (!mapError_) {
        mapView_->Clear();
        mapTimer_->start();
    }
    showMapState();
}

void ExplorerWindow::pollMap() {
    const MapComputation* map = model_.Map();
    if (map == nullptr || !map->Finished()) {
        showMapState();
        return;
    }
    mapTimer_->stop();
    if (!map->Cancelled()) {
        mapView_->Show(HeatMapOf(*map, model_.Separator()));
        if (map->Tuning()) {
            model_.ShowTuned();
            showModel();
        }
    }
    showMapState();
}

void ExplorerWindow::showMapState() {
    const MapComputation* map = model_.Map();
    const bool computing = map != nullptr && !map->Finished();
    const bool drawn = map != nullptr && map->Finished() && !map->Cancelled();
    for (QPushButton* button : {saveMap_, saveMapLines_, copyMapCommand_}) {
        button->setEnabled(drawn);
    }
    cancelMapButton_->setEnabled(computing);
    mapProgress_->setRange(0, 1000);
    const std::uint64_t total = map != nullptr ? map->Grid().PointCount() : 1;
    mapProgress_->setValue(map != nullptr ? static_cast<int>(map->Done() * 1000 / total) : 0);
    QString status;
    if (mapError_) {
        status = MapProblemText(*mapError_);
    } else if (computing) {
        status = map->Tuning() ? tr("Идёт подбор…") : tr("Карта строится…");
    } else if (map != nullptr && map->Cancelled()) {
        status = tr("Построение отменено.");
    } else if (model_.MapStale()) {
        status = tr("Карта устарела: другие поля изменились. Постройте её заново.");
    } else if (map != nullptr) {
        status = tr("Наведите указатель на клетку; щелчок переносит её значения в поля.");
    }
    mapStatus_->setText(status);
    mapView_->setAccessibleDescription(
        drawn ? MapDescription(*map, model_.Separator()) + ' ' + status : status);
}

void ExplorerWindow::mapPointHovered(std::uint64_t point, QPoint globalPosition) {
    const MapComputation* map = model_.Map();
    if (map == nullptr || !map->Finished()) {
        return;
    }
    InputTexts texts;
    map->Grid().TextsAt(point, texts);
    QStringList parts;
    for (const SweepAxis& axis : map->Grid().Axes()) {
        parts << FromUtf8(std::string(InputName(axis.Input))) + QLatin1Char('=') +
                     FromUtf8(texts[Slot(axis.Input)]);
    }
    const double value = map->Values()[point];
    const QString valueText = std::isfinite(value)
                                  ? FromUtf8(FormatNumber(value, model_.Separator()))
                                  : tr("запуск остановлен ошибкой");
    const QString text = parts.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                         QString::fromUtf8(MetricName(map->Settings().Metric).data()) +
                         QLatin1Char(' ') + valueText;
    QToolTip::showText(globalPosition, text, mapView_);
    mapView_->setToolTip(text);
}

void ExplorerWindow::mapPointChosen(std::uint64_t point) {
    model_.ShowMapPoint(point);
    showModel();
    showMapState();
}

QWidget* ExplorerWindow::makeExportPanel() {
    auto* box = new QGroupBox(tr("Сохранить и повторить"), this);
    auto* layout = new QGridLayout(box);
    const auto add = [&](const QString& caption, int row, int column, auto action) {
        auto* button = new QPushButton(caption, box);
        button->setAccessibleName(Spoken(caption));
        connect(button, &QPushButton::clicked, this, action);
        layout->addWidget(button, row, column);
        return button;
    };
    add(tr("Сохранить гра&фик…"), 0, 0, [this] { saveWithDialog(true, false); });
    add(tr("Сохранить с&троки…"), 0, 1, [this] { saveWithDialog(false, false); });
    copyCommand_ = add(tr("Копировать ко&манду"), 0, 2, [this] {
        QGuiApplication::clipboard()->setText(TraceCommandText(false));
        status_->setText(tr("Команда pid-trace скопирована."));
    });
    saveMap_ = add(tr("Сохранить ка&рту…"), 1, 0, [this] { saveWithDialog(true, true); });
    saveMapLines_ = add(tr("Строки карт&ы…"), 1, 1, [this] { saveWithDialog(false, true); });
    copyMapCommand_ = add(tr("Команда д&ля карты"), 1, 2, [this] {
        QGuiApplication::clipboard()->setText(TraceCommandText(true));
        status_->setText(tr("Команда pid-trace для карты скопирована."));
    });
    status_ = new QLabel(box);
    status_->setWordWrap(true);
    layout->addWidget(status_, 2, 0, 1, 3);
    return box;
}

void ExplorerWindow::saveWithDialog(bool picture, bool ofTheMap) {
    const QString filter = picture ? tr("Рисунки (*.png *.svg)") : tr("Таблицы (*.tsv)");
    const QString path = QFileDialog::getSaveFileName(this, QString(), QString(), filter);
    if (path.isEmpty()) {
        return;
    }
    if (!picture) {
        SaveLines(path, ofTheMap);
        return;
    }
    const std::optional<QString> error = ofTheMap ? SaveMap(path) : SaveChart(path);
    status_->setText(error ? *error : tr("Записано: %1").arg(path));
}

std::optional<QString> ExplorerWindow::SaveChart(const QString& path) {
    const QSize size = chart_->size();
    const QByteArray bytes = RenderPicture(size, FormatOf(path), [this](QPainter& painter) {
        chart_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    });
    return WriteWhole(path, bytes);
}

std::optional<QString> ExplorerWindow::SaveMap(const QString& path) {
    const MapComputation* map = model_.Map();
    if (map == nullptr || !map->Finished() || map->Cancelled()) {
        return tr("Карты пока нет.");
    }
    // The size pid-trace --plot draws by default, so the copied command gives the same picture.
    return WriteWhole(path,
                      DrawHeatMap(HeatMapOf(*map, model_.Separator()), kChartSize, FormatOf(path)));
}

void ExplorerWindow::SaveLines(const QString& path, bool ofTheMap) {
    const std::vector<std::string> arguments =
        ofTheMap ? MapTraceArguments(model_) : RunTraceArguments(model_);
    if (arguments.empty() || saving_ != nullptr) {
        linesSaved(path,
                   arguments.empty() ? tr("Карты пока нет.") : tr("Строки ещё записываются."));
        return;
    }
    // The lines go into a file beside the chosen one, made with the user's usual permissions,
    // which replaces it once pid-trace has written everything.
    const QString part =
        path + QStringLiteral(".part") + QString::number(QCoreApplication::applicationPid());
    const int made = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (made < 0) {
        linesSaved(path, tr("Не удалось записать %1: %2").arg(part, std::strerror(errno)));
        return;
    }
    ::close(made);
    QStringList list;
    for (std::size_t a = 1; a < arguments.size(); ++a) {
        list << FromUtf8(arguments[a]);
    }
    savingPath_ = path;
    savingPart_ = part;
    saving_ = new QProcess(this);
    saving_->setStandardOutputFile(part);
    connect(saving_, &QProcess::finished, this, &ExplorerWindow::linesWritten);
    connect(saving_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            linesWritten(-1, QProcess::CrashExit);
        }
    });
    saving_->start(TracePath(), list);
    status_->setText(tr("Строки записываются…"));
}

void ExplorerWindow::linesWritten(int exitCode, QProcess::ExitStatus status) {
    const QString problem = QString::fromUtf8(saving_->readAllStandardError()).trimmed();
    saving_->deleteLater();
    saving_ = nullptr;
    QString error;
    // pid-trace ends with 1 when a run reported an error, whose lines it still printed in full.
    if (status != QProcess::NormalExit || exitCode > 1 || exitCode < 0) {
        error = tr("pid-trace не выполнился: %1").arg(problem);
    } else if (std::rename(QFile::encodeName(savingPart_).constData(),
                           QFile::encodeName(savingPath_).constData()) != 0) {
        error = tr("Не удалось записать %1: %2").arg(savingPath_, std::strerror(errno));
    }
    if (!error.isEmpty()) {
        QFile::remove(savingPart_);
    }
    linesSaved(savingPath_, error);
}

void ExplorerWindow::linesSaved(const QString& path, const QString& error) {
    status_->setText(error.isEmpty() ? tr("Записано: %1").arg(path) : error);
    emit LinesSaved(path, error);
}

ExplorerWindow::~ExplorerWindow() {
    // Lines still being written are not kept half done.
    if (saving_ != nullptr) {
        saving_->disconnect(this);
        saving_->kill();
        saving_->waitForFinished();
        QFile::remove(savingPart_);
    }
}

QString ExplorerWindow::TraceCommandText(bool ofTheMap) const {
    return FromUtf8(ShellCommand(ofTheMap ? MapTraceArguments(model_) : RunTraceArguments(model_)));
}
