// SPDX-License-Identifier: MIT
#include "ui/explorer/RunChartPanel.h"

#include "analysis/RunMetrics.h"
#include "chart/TChart.h"
#include "chart/TimeChart.h"
#include "pictures/Picture.h"
#include "text/NumberText.h"
#include "text/ReportText.h"
#include "ui/explorer/ExplorerText.h"
#include "ui/explorer/NoticeLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The transient chart's size in the main window, which pid-trace's pictures share: the chart's
// size where the window has room for it. It shrinks to fit a small screen and grows with the
// window.
constexpr QSize kChartSize(769, 465);
// Below the preferred size, so that the layout has room to shrink the chart.
constexpr QSize kSmallestChart(400, 260);

// Laid out as pid-trace --plot lays out a picture of its size, so that it stays that picture.
class ShownChart final : public TChart {
public:
    QSize sizeHint() const override { return kChartSize; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // Set before the base class handles the resize, so that it already works with the growth
        // of the new size.
        SetGrowth(PictureGrowth(size()));
        TChart::resizeEvent(event);
    }
};

// Colours of the pins, apart from the four series' red, blue, green and yellow.
const std::array<QColor, kMaxPins> kPinColours{
    QColor(255, 0, 255), QColor(0, 160, 160), QColor(255, 128, 0), QColor(128, 0, 128),
    QColor(128, 64, 0),  QColor(96, 96, 96),  QColor(0, 0, 128),   QColor(255, 105, 180)};

// The value axis's title, written upwards beside the chart.
class VerticalTitle final : public QWidget {
public:
    VerticalTitle(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        setAccessibleName(text_);
        // Turned text takes its line height as width; the 4 pixels are a margin.
        setMinimumWidth(fontMetrics().height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // After the turn the letters reach left from the baseline by their ascent, so the baseline
        // goes half an ascent right of the middle. In a width of 20 with an ascent of 12 it lies
        // at 16, and the letters span 4 to 16.
        painter.translate(width() / 2 + fontMetrics().ascent() / 2, height() / 2);
        painter.rotate(-90);
        const int textWidth = fontMetrics().horizontalAdvance(text_);
        painter.drawText(-textWidth / 2, 0, text_);
    }

private:
    QString text_;
};

// Tells whether a series needs drawing again. Two absent curves are the same, and an absent one
// differs from an empty one.
bool SameCurve(const std::optional<Curve>& a, const std::optional<Curve>& b) {
    if (a.has_value() != b.has_value() || (a && a->size() != b->size())) {
        return false;
    }
    return !a || std::equal(a->begin(), a->end(), b->begin(), [](double x, double y) {
        // Compares bits rather than values: a NaN then equals the same NaN, where == would report
        // a change each time, while 0.0 and -0.0 count as different.
        return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    });
}

} // namespace

// Lays out the titles, the error line and an empty place for the chart, which ShowPins makes.
// ShowRun, HoverText and Describe use the chart without a check, so ShowPins must be called first.
RunChartPanel::RunChartPanel(const ExplorerModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    grid->addWidget(new VerticalTitle(ValueTitle(), this), 0, 0);
    chartPlace_ = new QVBoxLayout;
    grid->addLayout(chartPlace_, 0, 1);
    auto* stepTitle = new QLabel(StepTitle(), this);
    stepTitle->setAlignment(Qt::AlignHCenter);
    grid->addWidget(stepTitle, 1, 1);
    runError_ = new NoticeLabel(NoticeLabel::Kind::Error, this);
    runError_->KeepOneLine();
    grid->addWidget(runError_, 2, 1);
}

QString RunChartPanel::StepTitle() {
    return tr("время, с");
}

QString RunChartPanel::ValueTitle() {
    return tr("значение");
}

QString RunChartPanel::ZoomHint() {
    return tr("Протяните мышью вправо вниз — увеличить выделенное, влево или вверх — вернуть "
              "масштаб; правой кнопкой — сдвинуть");
}

QColor RunChartPanel::PinColour(const Pin& pin) {
    // The colour index is kept in the pin and does not follow its place in the list, so the other
    // pins keep their colours when one is removed. It must be below kMaxPins.
    return kPinColours[static_cast<std::size_t>(pin.Colour)];
}

// Makes the whole chart anew with the pins' curves, then lets ShowRun add the current run.
// Anything set on the old chart from outside, such as the description given by Describe, is lost
// and has to be set again.
void RunChartPanel::ShowPins() {
    // A zoom or pan outlasts the chart made afresh.
    std::optional<std::pair<AxisRange, AxisRange>> zoomed;
    // Only ranges set by hand are carried over; an automatically scaled chart fits itself to the
    // new curves.
    if (chart_ != nullptr && !chart_->AutomaticScaling()) {
        zoomed.emplace(chart_->BottomAxisRange(), chart_->LeftAxisRange());
    }
    // Deleting the widget also takes it out of the layout and ends its event filter.
    delete chart_;
    chart_ = new ShownChart;
    chart_->setObjectName(QStringLiteral("Chart"));
    ConfigureTimeChart(*chart_);
    chart_->SetDecimalSeparator(model_.Separator());
    chart_->setMinimumSize(kSmallestChart);
    chart_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chart_->setAccessibleName(tr("График переходного процесса"));
    chart_->setToolTip(ZoomHint());
    // Without tracking, moves arrive only while a button is held, and the hover text in
    // eventFilter would never show.
    chart_->setMouseTracking(true);
    chart_->installEventFilter(this);
    // The new chart holds no curves yet. Were the old ones remembered, ShowRun would find them
    // unchanged and leave them out.
    shown_ = {};
    for (const Pin& pin : model_.Pins()) {
        const QColor colour = PinColour(pin);
        const QString label = FromUtf8(pin.Label);
        chart_->AddSeries(QStringLiteral("Pin%1").arg(pin.Id), label, colour, 2)
            .AddPoints(TimePoints(SeriesIndex::Output, pin.Output));
        // The signal shares its pin's colour and is told from the output by its thinner line, 1
        // against 2.
        if (pin.Regulator) {
            chart_
                ->AddSeries(QStringLiteral("PinSignal%1").arg(pin.Id), tr("сигнал, %1").arg(label),
                            colour, 1)
                .AddPoints(TimePoints(SeriesIndex::Pid, *pin.Regulator));
        }
    }
    chartPlace_->addWidget(chart_);
    ShowRun();
    // Put back last, once the pins and the run are all in the chart.
    if (zoomed) {
        chart_->ShowRanges(zoomed->first, zoomed->second);
    }
}

// Brings the chart to the model's shown run, redrawing only the series that differ from those
// remembered in shown_. It relies on shown_ matching what the chart holds, so the two are updated
// together.
void RunChartPanel::ShowRun() {
    const ShownRun& run = model_.Shown();
    for (std::size_t series = 0; series < run.Series.size(); ++series) {
        if (SameCurve(shown_[series], run.Series[series])) {
            continue;
        }
        const auto index = static_cast<SeriesIndex>(series);
        if (run.Series[series]) {
            ShowTimeTrace(*chart_, index, *run.Series[series]);
        } else {
            ClearTimeTrace(*chart_, index);
        }
        shown_[series] = run.Series[series];
    }
    // Passed on each time, as the samples are not compared with the earlier ones.
    ShowStepSamples(*chart_, run.Samples);
    QStringList errors;
    if (run.StartupError) {
        errors << tr("При запуске: %1").arg(FromUtf8(ReportText(*run.StartupError)));
    }
    if (run.Last.Error) {
        errors << tr("Последний запуск: %1").arg(FromUtf8(ReportText(*run.Last.Error)));
    }
    // Both errors can stand at once. The one-line label puts a space between them, and its tooltip
    // a line break; with neither, the message is empty and the label hides.
    runError_->ShowMessage(errors.join(QLatin1Char('\n')));
}

// Gives the values at the step nearest to a position in the chart widget, or an empty text outside
// the plot or without an output. Pinned curves are not read, only the shown run.
QString RunChartPanel::HoverText(QPoint position) const {
    const ShownRun& run = model_.Shown();
    const auto& output = run.Series[static_cast<std::size_t>(SeriesIndex::Output)];
    // The plot rectangle and the axis map are in the chart's layout coordinates, so the widget's
    // position is converted first.
    const QPoint place = chart_->LayoutPosition(position);
    if (!output || !chart_->HasPoints() || !chart_->PlotRect().contains(place)) {
        return {};
    }
    const int step =
        StepNearest(chart_->BottomAxisMap().ToValue(place.x()), static_cast<int>(output->size()));
    // Entry j of a trace is step j + 1, whose output lies at t = (j + 1) * T.
    const auto entry = static_cast<std::size_t>(step - 1);
    const auto number = [this](double value) {
        return FromUtf8(FormatNumber(value, model_.Separator()));
    };
    QString text = tr("Шаг %1, t = %2 с: выход %3")
                       .arg(step)
                       .arg(number(StepsTime(step)), number((*output)[entry]));
    // The signal and the error are read at the output's entry, so where present they must be as
    // long as the output.
    if (const auto& signal = run.Series[static_cast<std::size_t>(SeriesIndex::Pid)]) {
        text += tr(", сигнал ПИД %1").arg(number((*signal)[entry]));
    }
    if (const auto& error = run.Series[static_cast<std::size_t>(SeriesIndex::Error)]) {
        text += tr(", ошибка %1").arg(number((*error)[entry]));
    }
    if (run.Samples.Noisy && entry < run.Samples.Measured.size()) {
        text += tr(", измерено %1").arg(number(run.Samples.Measured[entry]));
    }
    return text;
}

bool RunChartPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chart_ && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        // A move with a button held is a drag that zooms or shifts the chart, and no tooltip
        // should cover it.
        if (move->buttons() == Qt::NoButton) {
            const QString text = HoverText(move->position().toPoint());
            // Away from the curves the tooltip says how to zoom.
            chart_->setToolTip(text.isEmpty() ? ZoomHint() : text);
            if (text.isEmpty()) {
                QToolTip::hideText();
            } else {
                // Shown at once at the pointer, so that the text follows it from step to step
                // without the usual tooltip delay.
                QToolTip::showText(move->globalPosition().toPoint(), text, chart_);
            }
        }
    }
    // The event is only watched, not consumed, so the chart still handles its own mouse moves.
    return QWidget::eventFilter(watched, event);
}

// Written onto the current chart, so it has to follow ShowPins, and it counts the pins as they are
// at the call.
void RunChartPanel::Describe(const QString& figures) {
    chart_->setAccessibleDescription(
        tr("Выход процесса, сигнал регулятора и ошибка по шагам; закреплённых кривых: %1. ")
            .arg(model_.Pins().size()) +
        figures);
}
