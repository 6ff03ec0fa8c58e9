// SPDX-License-Identifier: MIT
#include "ui/explorer/MapPanel.h"

#include "pictures/SweepHeatMap.h"
#include "text/NumberText.h"
#include "ui/explorer/ExplorerText.h"
#include "ui/explorer/FieldsPanel.h"
#include "ui/explorer/MapView.h"
#include "ui/explorer/NoticeLabel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// The metric box is filled in this order and request() uses the box's index to look the metric up
// here, so both must keep going by this one list.
constexpr std::array<TuneMetric, 11> kMapMetrics{
    TuneMetric::Iae,           TuneMetric::Ise,
    TuneMetric::Itae,          TuneMetric::RiseTime,
    TuneMetric::SettlingTime,  TuneMetric::Overshoot,
    TuneMetric::OvershootPct,  TuneMetric::SteadyStateError,
    TuneMetric::LoadPeak,      TuneMetric::LoadPeakTime,
    TuneMetric::LoadReturnTime};
// The map's size where the window has room for it; it shrinks to fit a small screen and grows
// with the window.
constexpr QSize kMapSize(380, 300);
constexpr QSize kSmallestMap(240, 120);

QString NameOf(FieldInput input) {
    return FromUtf8(std::string(InputName(input)));
}

// A map without a finite value, for a screen reader: how many cells are of each kind.
QString NoBestText(const MapComputation& map) {
    const std::vector<double>& values = map.Values();
    const auto count = [&](auto kind) {
        return static_cast<int>(std::count_if(values.begin(), values.end(), kind));
    };
    // The kind of a missing value is carried by the number itself: NaN for a stopped run,
    // +HUGE_VAL for an infinite metric, -HUGE_VAL for one that has no value. NaN equals nothing,
    // itself included, so it needs isnan and not a comparison.
    const int stopped = count([](double value) { return std::isnan(value); });
    if (stopped == static_cast<int>(values.size())) {
        return MapPanel::tr("каждый запуск остановлен ошибкой");
    }
    return MapPanel::tr("ни одного конечного значения: бесконечно в %1, нет значения в %2, "
                        "запуск остановлен ошибкой в %3")
        .arg(count([](double value) { return value == HUGE_VAL; }))
        .arg(count([](double value) { return value == -HUGE_VAL; }))
        .arg(stopped);
}

// What the map shows, for a screen reader: the metric, the two fields and the best point.
QString MapDescription(const MapComputation& map, char32_t separator) {
    // The text names axes[0] and axes[1], so the grid must have both.
    const std::vector<SweepAxis>& axes = map.Grid().Axes();
    const std::optional<std::uint64_t> best = map.BestPoint();
    // The count of missing values stands in unless the map has a best point, whose text then
    // replaces it.
    QString bestText = NoBestText(map);
    if (best) {
        InputTexts texts;
        // TextsAt writes the point's field texts into `texts`, where each is found by its field's
        // Slot; only the two fields on the axes are read.
        map.Grid().TextsAt(*best, texts);
        bestText = MapPanel::tr("лучшая клетка %1=%2, %3=%4, значение %5")
                       .arg(NameOf(axes[0].Input), FromUtf8(texts[Slot(axes[0].Input)]),
                            NameOf(axes[1].Input), FromUtf8(texts[Slot(axes[1].Input)]),
                            FromUtf8(FormatNumber(map.Values()[*best], separator)));
    }
    return MapPanel::tr("Карта %1 по полям %2 (%3 точек) и %4 (%5 точек); %6.")
        .arg(QString::fromUtf8(MetricName(map.Settings().Metric).data()), NameOf(axes[0].Input),
             QString::number(axes[0].Count), NameOf(axes[1].Input), QString::number(axes[1].Count),
             bestText);
}

// A metric's figure for a person: its value, NA, or that the run stopped.
QString FigureText(const RunMetrics& metrics, TuneMetric metric, char32_t separator) {
    // Stopped is asked first, so a run that stopped is told as such whatever figure it may hold.
    if (metrics.Stopped) {
        return MapPanel::tr("запуск остановлен ошибкой");
    }
    const std::optional<double> figure = MetricFigure(metrics, metric);
    return figure ? FromUtf8(FormatNumber(*figure, separator)) : MapPanel::tr("нет (NA)");
}

// What a finished tune found, as pid-trace --tune reports it: the point, whether the metric is
// searched on the grid alone, a value at its range's edge, and the metric one percent to each
// side of each value.
QString TuneReportText(const MapComputation& map, char32_t separator) {
    const std::optional<TuneResult>& tuned = map.Tuned();
    // A map that was not tuned, or whose tune was interrupted, has no report; the empty text
    // clears the label.
    if (!tuned || tuned->Interrupted) {
        return {};
    }
    const QString metric = QString::fromUtf8(MetricName(map.Settings().Metric).data());
    QStringList lines;
    if (tuned->GridOnly) {
        lines << MapPanel::tr("%1 считает целые шаги по 0,1 с и между ними не меняется: подобрано "
                              "по клеткам карты (более частая карта ищет точнее).")
                     .arg(metric);
    }
    // With no metric at any point there is no best point or cost to tell, so the report ends here,
    // after the grid-only line if there was one. The count of points tried adds those of the grid
    // and those of the search.
    if (!tuned->HasMetric) {
        lines << MapPanel::tr("Ни у одного запуска в пределах карты нет показателя %1 (испытано "
                              "точек: %2, из них остановлено ошибкой: %3): подбирать нечего.")
                     .arg(metric)
                     .arg(tuned->GridPoints + tuned->SearchPoints)
                     .arg(tuned->StoppedPoints);
        return lines.join(QLatin1Char('\n'));
    }
    QStringList point;
    for (const SweepAxis& axis : map.Grid().Axes()) {
        point << NameOf(axis.Input) + QLatin1Char('=') + FromUtf8(tuned->Texts[Slot(axis.Input)]);
    }
    lines << MapPanel::tr("Подобрано: %1; %2 %3.")
                 .arg(point.join(QLatin1Char(' ')), metric,
                      FromUtf8(FormatNumber(tuned->Cost, separator)));
    for (const TunedNeighbourhood& n : map.TunedSurroundings()) {
        const QString name = NameOf(n.Input);
        // A value at an edge gets an extra line that advises widening the range; the line with the
        // metric on both sides follows in either case.
        if (n.Edge != TunedEdge::Inside) {
            lines << (n.Edge == TunedEdge::Top
                          ? MapPanel::tr("%1 у верхней границы диапазона: расширьте его.")
                          : MapPanel::tr("%1 у нижней границы диапазона: расширьте его."))
                         .arg(name);
        }
        const QString share = n.OfTheRange ? MapPanel::tr("% диапазона") : QStringLiteral("%");
        // All seven texts go to one arg call, which replaces the markers in a single pass. `share`
        // starts with a percent sign itself, and in chained calls a text already put in could be
        // searched for markers again.
        lines << MapPanel::tr("%1 при %2 −1 %3 (%4): %5, при +1 %3 (%6): %7.")
                     .arg(metric, name, share, FromUtf8(n.BelowText),
                          FigureText(n.Below, map.Settings().Metric, separator),
                          FromUtf8(n.AboveText),
                          FigureText(n.Above, map.Settings().Metric, separator));
    }
    return lines.join(QLatin1Char('\n'));
}

// A Text problem brings its own report, while the others are worded here. There is no default, so
// a compiler that warns of unhandled enum values can point out a new MapProblem; the empty text
// after the switch serves a value outside the enum.
QString ProblemText(const MapRequestError& error) {
    switch (error.Problem) {
    case MapProblem::Text:
        return FromUtf8(error.Report);
    case MapProblem::Count:
        return MapPanel::tr("Число точек по стороне карты: от 2 до %1.").arg(kMaxMapSide);
    case MapProblem::SameField:
        return MapPanel::tr("Поля карты должны различаться.");
    case MapProblem::OutputBound:
        return MapPanel::tr("Выход начальный не меняется по карте.");
    }
    return {};
}

} // namespace

MapPanel::MapPanel(ExplorerModel& model, QWidget* parent)
    : QGroupBox(tr("Карта"), parent), model_(model) {
    auto* grid = new QGridLayout(this);
    // A default MapRequest supplies the fields, ranges and counts the two sides start with, so
    // they are not repeated here.
    const MapRequest start;
    makeSide(*grid, 0, tr("По &горизонтали:"), start.Across);
    makeSide(*grid, 1, tr("По в&ертикали:"), start.Up);
    auto* metricCaption = new QLabel(tr("Пок&азатель:"), this);
    metric_ = new QComboBox(this);
    for (const TuneMetric metric : kMapMetrics) {
        metric_->addItem(QString::fromUtf8(MetricName(metric).data()));
    }
    metric_->setAccessibleName(Spoken(metricCaption->text()));
    metricCaption->setBuddy(metric_);
    grid->addWidget(metricCaption, 2, 0);
    grid->addWidget(metric_, 2, 1, 1, 2);
    makeButtons(*grid);
    progress_ = new QProgressBar(this);
    progress_->setAccessibleName(tr("Ход построения карты"));
    // The bar counts in thousandths of the map, the scale ShowState works out.
    progress_->setRange(0, 1000);
    grid->addWidget(progress_, 4, 0, 1, 5);
    status_ = new NoticeLabel(NoticeLabel::Kind::Notice, this);
    status_->KeepOneLine();
    grid->addWidget(status_, 5, 0, 1, 5);
    tuneReport_ = new NoticeLabel(NoticeLabel::Kind::Notice, this);
    grid->addWidget(tuneReport_, 6, 0, 1, 5);
    mapView_ = new MapView(kMapSize, kSmallestMap, this);
    mapView_->setAccessibleName(MapName());
    // The tip is shown at once at the pointer and also stored as the view's own tooltip, so the
    // two agree. While a map is being computed pointText is empty, and showing an empty tip hides
    // the one on screen.
    connect(mapView_, &MapView::PointHovered, this, [this](std::uint64_t point, QPoint at) {
        const QString text = pointText(point);
        QToolTip::showText(at, text, mapView_);
        mapView_->setToolTip(text);
    });
    // A screen reader hears the cell under the keyboard's cursor as the map's new name.
    connect(mapView_, &MapView::CursorMoved, this, [this](std::uint64_t point) {
        mapView_->setAccessibleName(MapName() + QStringLiteral(": ") + pointText(point));
    });
    // Choosing a cell changes the model first; listeners of Changed then learn from the returned
    // changes which fields to show.
    connect(mapView_, &MapView::PointChosen, this,
            [this](std::uint64_t point) { emit Changed(model_.ShowMapPoint(point)); });
    grid->addWidget(mapView_, 7, 0, 1, 5);
    // The panel learns of a map's progress and end by asking, every 30 ms. The timer is started by
    // a request that was accepted and stopped by the poll that finds the map finished.
    timer_ = new QTimer(this);
    timer_->setInterval(30);
    connect(timer_, &QTimer::timeout, this, &MapPanel::poll);
    // Comes last because it writes to the cancel button, the progress bar, both notices and the
    // map view, which must all exist by now.
    ShowState();
}

void MapPanel::makeSide(QGridLayout& grid, int side, const QString& caption,
                        const MapAxisRequest& start) {
    Side& controls = sides_[static_cast<std::size_t>(side)];
    auto* label = new QLabel(caption, this);
    controls.Field = new QComboBox(this);
    for (const FieldInput field : kMapFields) {
        // The field itself is kept as the item's data, so the choice is read back by value and
        // does not depend on the order of kMapFields.
        controls.Field->addItem(Spoken(FieldsPanel::Caption(field)), static_cast<int>(field));
    }
    controls.Field->setCurrentIndex(controls.Field->findData(static_cast<int>(start.Field)));
    // The longest captions of the process's parameters would widen the window beyond a
    // laptop's screen; the open list shows them whole.
    controls.Field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    controls.Field->setMinimumContentsLength(14);
    controls.From = new QLineEdit(FromUtf8(start.FromText), this);
    controls.To = new QLineEdit(FromUtf8(start.ToText), this);
    // A range as the start's reads whole in the narrowest window.
    for (QLineEdit* edit : {controls.From, controls.To}) {
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-100,5")) + 12);
    }
    controls.Count = new QSpinBox(this);
    // The range goes before the value because a spin box clamps what it is given to its present
    // limits, and a new one stops at 99.
    controls.Count->setRange(2, static_cast<int>(kMaxMapSide));
    controls.Count->setValue(static_cast<int>(start.Count));
    const QString name = Spoken(caption);
    controls.Field->setAccessibleName(name);
    controls.From->setAccessibleName(name + QLatin1Char(' ') + tr("от"));
    controls.To->setAccessibleName(name + QLatin1Char(' ') + tr("до"));
    controls.Count->setAccessibleName(name + QLatin1Char(' ') + tr("точек"));
    label->setBuddy(controls.Field);
    // The side's number is also its grid row: 0 for across, 1 for up, with the metric on row 2
    // beneath them.
    grid.addWidget(label, side, 0);
    grid.addWidget(controls.Field, side, 1);
    grid.addWidget(controls.From, side, 2);
    grid.addWidget(controls.To, side, 3);
    grid.addWidget(controls.Count, side, 4);
}

void MapPanel::makeButtons(QGridLayout& grid) {
    mapButton_ = new QPushButton(tr("Построить &карту"), this);
    tuneButton_ = new QPushButton(tr("Подо&брать"), this);
    cancelButton_ = new QPushButton(tr("&Отменить"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {mapButton_, tuneButton_, cancelButton_}) {
        button->setAccessibleName(Spoken(button->text()));
        buttons->addWidget(button);
    }
    tuneButton_->setToolTip(tr("Ищет лучшие значения обоих полей в пределах карты"));
    // Both buttons take the same path with the same controls; only the Tune flag of the request
    // differs.
    connect(mapButton_, &QPushButton::clicked, this, [this] { request(false); });
    connect(tuneButton_, &QPushButton::clicked, this, [this] { request(true); });
    // Polls right after cancelling, without waiting for the next tick. If the map has not finished
    // by then, poll only refreshes the state and the timer goes on until it has.
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        model_.CancelMap();
        poll();
    });
    grid.addLayout(buttons, 3, 0, 1, 5);
}

void MapPanel::request(bool tune) {
    MapRequest request;
    request.Tune = tune;
    request.Metric = kMapMetrics[static_cast<std::size_t>(metric_->currentIndex())];
    // Pairs each side of the request with the controls of the same index in sides_, so the order
    // must match the two makeSide calls in the constructor.
    MapAxisRequest* sides[2] = {&request.Across, &request.Up};
    for (std::size_t side = 0; side < 2; ++side) {
        const Side& controls = sides_[side];
        sides[side]->Field = static_cast<FieldInput>(controls.Field->currentData().toInt());
        sides[side]->FromText = ToUtf8(controls.From->text());
        sides[side]->ToText = ToUtf8(controls.To->text());
        sides[side]->Count = static_cast<std::uint64_t>(controls.Count->value());
    }
    // hardware_concurrency may return 0 when the number is not known, so at least one thread is
    // asked for. The result replaces error_ each time, and an accepted request thereby clears the
    // error of the one before.
    error_ = model_.RequestMap(request, std::max(1u, std::thread::hardware_concurrency()));
    // The old picture goes only when a new map has been accepted; after a refusal the view keeps
    // what it shows and the timer is not started.
    if (!error_) {
        mapView_->Clear();
        timer_->start();
    }
    ShowState();
    emit StateChanged();
}

void MapPanel::poll() {
    const MapComputation* map = model_.Map();
    // Until the map is finished a tick only refreshes the progress and status, and the timer keeps
    // running.
    if (map == nullptr || !map->Finished()) {
        ShowState();
        return;
    }
    // Stopped before anything is emitted, so a finished map is shown and announced once and not
    // again at the next tick.
    timer_->stop();
    if (!map->Cancelled()) {
        mapView_->Show(Picture(*map, model_.Separator()));
        // The name may still end with a cell of the map before, put there by the cursor's handler,
        // so it goes back to the plain one.
        mapView_->setAccessibleName(MapName());
        // A tune also puts its result into the model. This is done before ShowState, so the status
        // and the report are written from the model as the tune left it.
        if (map->Tuning()) {
            emit Changed(model_.ShowTuned());
        }
    }
    ShowState();
    emit StateChanged();
}

std::span<const TuneMetric> MapPanel::Metrics() {
    // The span refers to a constant that lives as long as the program, so callers may keep it.
    return kMapMetrics;
}

HeatMap MapPanel::Picture(const MapComputation& map, char32_t separator) {
    HeatMap picture = SweepHeatMap(map.Grid(), map.Settings().Metric, map.Values(), separator);
    const std::optional<TuneResult>& tuned = map.Tuned();
    // Only a tune that ran to its end gets its point ringed; a plain map, or an interrupted tune,
    // is returned as the heat map alone.
    if (tuned && !tuned->Interrupted) {
        RingTunedPoint(picture, map.Grid(), tuned->Texts, tuned->Cost);
    }
    return picture;
}

// True only for a map that exists, has finished and was not cancelled. ShowState relies on this
// when it dereferences the map after asking.
bool MapPanel::Drawn() const {
    const MapComputation* map = model_.Map();
    return map != nullptr && map->Finished() && !map->Cancelled();
}

void MapPanel::ShowState() {
    const MapComputation* map = model_.Map();
    cancelButton_->setEnabled(map != nullptr && !map->Finished());
    const std::uint64_t total = map != nullptr ? map->Grid().PointCount() : 1;
    // Multiplied before dividing, because the division is a whole one: 45 points done of 180 give
    // 45000 / 180 = 250 thousandths, while 45 / 180 alone would be 0.
    progress_->setValue(map != nullptr ? static_cast<int>(map->Done() * 1000 / total) : 0);
    const QString status = statusText();
    status_->ShowMessage(status);
    // After a refused request the status tells the error, and the report of an earlier tune is
    // hidden so that it is not taken for the answer.
    tuneReport_->ShowMessage(Drawn() && !error_ ? TuneReportText(*map, model_.Separator())
                                                : QString());
    // The status is part of the description in every state; a drawn map has its contents told
    // before it.
    mapView_->setAccessibleDescription(
        Drawn() ? MapDescription(*map, model_.Separator()) + ' ' + status : status);
}

QString MapPanel::statusText() const {
    const MapComputation* map = model_.Map();
    // The order of the checks decides what is told: a refused request goes before the state of any
    // map there is, and a map counts as out of date only once it has finished without being
    // cancelled.
    if (error_) {
        return ProblemText(*error_);
    }
    if (map == nullptr) {
        return {};
    }
    if (!map->Finished()) {
        return map->Tuning() ? tr("Идёт подбор…") : tr("Карта строится…");
    }
    if (map->Cancelled()) {
        return tr("Построение отменено.");
    }
    if (model_.MapStale()) {
        return tr("Карта устарела: другие поля изменились. Постройте её заново.");
    }
    return tr("Выберите клетку мышью или клавишами; щелчок или Enter — в поля.");
}

QString MapPanel::CellValueText(double value, char32_t separator) {
    // The kinds of a missing value as the heat map's legend names them.
    if (std::isnan(value)) {
        return tr("запуск остановлен ошибкой");
    }
    if (value == HUGE_VAL) {
        return tr("бесконечен");
    }
    if (value == -HUGE_VAL) {
        return tr("нет (NA)");
    }
    // Only finite values get here; the missing kinds have been put into words above.
    return FromUtf8(FormatNumber(value, separator));
}

QString MapPanel::MapName() {
    return tr("Карта показателя");
}

QString MapPanel::pointText(std::uint64_t point) const {
    const MapComputation* map = model_.Map();
    // The mouse or the cursor can ask for a cell while a map is still being computed; the answer
    // is then an empty text.
    if (map == nullptr || !map->Finished()) {
        return {};
    }
    InputTexts texts;
    map->Grid().TextsAt(point, texts);
    QStringList parts;
    for (const SweepAxis& axis : map->Grid().Axes()) {
        parts << NameOf(axis.Input) + QLatin1Char('=') + FromUtf8(texts[Slot(axis.Input)]);
    }
    // Reads as both fields with their values, a colon, then the metric and its figure, in the form
    // "a=1 b=2: m 0.5".
    return parts.join(QLatin1Char(' ')) + QStringLiteral(": ") +
           QString::fromUtf8(MetricName(map->Settings().Metric).data()) + QLatin1Char(' ') +
           CellValueText(map->Values()[point], model_.Separator());
}
