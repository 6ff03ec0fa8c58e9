// SPDX-License-Identifier: MIT
#include "explorer/ExplorerModel.h"

#include "analysis/ScenarioInputs.h"
#include "analysis/SweepGrid.h"
#include "simulation/ChartFeed.h"
#include "simulation/Exceptions.h"
#include "simulation/ExtendedFloat.h"
#include "text/NumberText.h"
#include "text/ReportText.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

struct StartRange {
    double From;
    double To;
};
// Ranges that hold the start texts and the good gains around them. Near the start the output
// falls as the regulator's output grows, so the good gains are negative: a sweep of Kp over
// -10 .. 0, Ki over -100 .. 0 and Kd over -1 .. 1 from the start texts finds the least IAE (5.1,
// overshoot 10 %) at Kp -2.2, Ki -45 without Kd, and below 2 with a little Kd. The process's
// ranges hold its start parameters and none it cannot run with (τ and ωn above 0): from a fast
// process to one slower than the run (τ up to 20 s), from no damping to a slow creep (ζ up to
// 2); the load as large as the setpoint's range, either way.
constexpr std::array<StartRange, kSliderFields.size()> kStartRanges{{{-10.0, 0.0},
                                                                     {-100.0, 0.0},
                                                                     {-1.0, 1.0},
                                                                     {-10.0, 10.0},
                                                                     {0.1, 20.0},
                                                                     {0.0, 2.0},
                                                                     {0.1, 10.0},
                                                                     {-10.0, 10.0}}};

// What each of the chart's series shows after the run's chart operations, from empty.
class SeriesCapture final : public ChartFeed {
public:
    explicit SeriesCapture(std::array<std::optional<Curve>, 4>& series) : series_(series) {}
    void ClearSeries(SeriesIndex series) override {
        series_[static_cast<std::size_t>(series)].reset();
    }
    void ShowTrace(SeriesIndex series, std::span<const double> buffer) override {
        series_[static_cast<std::size_t>(series)].emplace(buffer.begin(), buffer.end());
    }

private:
    std::array<std::optional<Curve>, 4>& series_;
};

// The stored value of a text, or the error report the run would show for it.
std::optional<std::string> ReadError(const std::string& text, char32_t separator,
                                     double* value = nullptr) {
    try {
        const double stored = StoreDouble(ParseNumber(text, separator));
        if (value != nullptr) {
            *value = stored;
        }
        return std::nullopt;
    } catch (const Exception& error) {
        return ReportText(error.Message());
    }
}

// A field's text in a pin's label, which the legend shows in full: a long text cut after
// kLabelTextBytes bytes, at the end of a character, with an ellipsis.
std::string LabelText(const std::string& text) {
    constexpr std::size_t kLabelTextBytes = 40;
    if (text.size() <= kLabelTextBytes) {
        return text;
    }
    std::size_t end = kLabelTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end) + "…";
}

// The value with the fewest decimals within half a step of the j-th value of an axis (and within
// the axis), which a person would type for its cell on the map: 2,4 for 2,44897959183673 in a
// step of 0,1; the value itself on an axis of one value.
double ShortestInCell(const SweepAxis& axis, std::uint64_t j) {
    const double value = axis.Value(j);
    if (axis.Count < 2) {
        return value;
    }
    const double half = std::fabs(axis.To - axis.From) / static_cast<double>(axis.Count - 1) / 2;
    const double low = std::max(value - half, std::min(axis.From, axis.To));
    const double high = std::min(value + half, std::max(axis.From, axis.To));
    for (int digits = -15; digits <= 17; ++digits) {
        const double scale = std::pow(10.0, digits);
        const double candidate = std::round(value * scale) / scale;
        if (candidate >= low && candidate <= high) {
            return candidate;
        }
    }
    return value;
}

// A fresh start-up with the texts, then `presses` presses: what the last one showed.
ShownRun LastRun(const InputTexts& texts, int presses, char32_t separator) {
    ShownRun run;
    PointSession session(texts, separator, ExplorerModel::kMetrics);
    run.StartupError = session.StartupError();
    SeriesCapture capture(run.Series);
    for (int press = 1; press <= presses; ++press) {
        const bool last = press == presses;
        run.Last = session.Press(last ? &run.Samples : nullptr, last ? &capture : nullptr);
    }
    // A first press's previous signal is the zeros of the fresh start-up, no run's signal.
    if (presses == 1) {
        run.Series[static_cast<std::size_t>(SeriesIndex::PreviousPid)].reset();
    }
    return run;
}

bool Finite(const Curve& curve) {
    return std::all_of(curve.begin(), curve.end(),
                       [](double value) { return std::isfinite(value); });
}

// Whether a kept curve is one of a run of its texts: a value for each of the run's steps.
bool FitsItsRun(const Curve& curve, const InputTexts& texts, char32_t separator) {
    try {
        return curve.size() == static_cast<std::size_t>(ReadScenario(texts, separator).Steps);
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

std::optional<ProcessKind> ProcessNamed(const std::string& text) {
    for (const ProcessDescription& process : kProcesses) {
        if (process.Name == text) {
            return process.Kind;
        }
    }
    return std::nullopt;
}

// The parameters' inputs follow ProcessParameter's order, from Gain on.
bool ReadBy(ProcessKind kind, FieldInput field) {
    const std::size_t first = Slot(FieldInput::Gain);
    if (Slot(field) < first || Slot(field) >= first + kProcessParameterCount) {
        return true;
    }
    return Uses(kind, static_cast<ProcessParameter>(Slot(field) - first));
}

bool HasSlider(FieldInput field) {
    return std::find(kSliderFields.begin(), kSliderFields.end(), field) != kSliderFields.end();
}

InputTexts ExplorerStartTexts(char32_t separator) {
    // The output has to follow the process's drift of about one unit a step: a bound of 100.
    constexpr std::array<std::pair<FieldInput, std::string_view>, 6> kChanged{{
        {FieldInput::Kp, "-1"},
        {FieldInput::Ki, "-10"},
        {FieldInput::Kd, "0"},
        {FieldInput::Setpoint, "5"},
        {FieldInput::OutputBound, "100"},
        {FieldInput::InitialOutput, "0"},
    }};
    InputTexts texts = DefaultInputTexts();
    for (const auto& [field, text] : kChanged) {
        texts[Slot(field)] = std::string(text);
    }
    const std::string written = EncodeUtf8(separator);
    for (std::string& text : texts) {
        for (std::size_t comma = text.find(','); comma != std::string::npos;
             comma = text.find(',', comma + written.size())) {
            text.replace(comma, 1, written);
        }
    }
    return texts;
}

ModelChanges ModelChanges::Everything() {
    ModelChanges changes;
    changes.Texts.set();
    changes.Checks.set();
    changes.Presses = true;
    changes.Run = true;
    return changes;
}

ModelChanges ModelChanges::Field(FieldInput field) {
    ModelChanges changes;
    changes.Checks.set(Slot(field));
    return changes;
}

ExplorerModel::ExplorerModel(char32_t separator)
    : separator_(separator), texts_(ExplorerStartTexts(separator)) {
    for (std::size_t index = 0; index < kSliderFields.size(); ++index) {
        setStartRange(index);
    }
    for (const FieldInput field : kExplorerFields) {
        checkField(field);
    }
    for (const FieldInput field : kScenarioFields) {
        checkField(field);
    }
    rerun();
}

void ExplorerModel::setStartRange(std::size_t index) {
    SliderRange& range = ranges_[index];
    range.FromText = FormatNumber(kStartRanges[index].From, separator_);
    range.ToText = FormatNumber(kStartRanges[index].To, separator_);
    range.From = kStartRanges[index].From;
    range.To = kStartRanges[index].To;
    range.Error.reset();
}

std::size_t ExplorerModel::sliderIndex(FieldInput field) {
    const auto found = std::find(kSliderFields.begin(), kSliderFields.end(), field);
    if (found == kSliderFields.end()) {
        throw std::invalid_argument("the field has no slider");
    }
    return static_cast<std::size_t>(found - kSliderFields.begin());
}

ModelChanges ExplorerModel::SetText(FieldInput field, std::string text) {
    texts_[Slot(field)] = std::move(text);
    checkField(field);
    rerun();
    ModelChanges changes = ModelChanges::Field(field);
    changes.Run = true;
    return changes;
}

ModelChanges ExplorerModel::MoveSlider(FieldInput field, int position) {
    const std::size_t index = sliderIndex(field);
    const SliderRange& range = ranges_[index];
    if (range.Error) {
        return {};
    }
    position = std::clamp(position, 0, kSliderSteps);
    const SweepAxis axis{field, range.From, range.To, kSliderSteps + 1};
    std::string& text = texts_[Slot(field)];
    text = FormatNumber(axis.Value(static_cast<std::uint64_t>(position)), separator_);
    // The slider stands where it was put; only whether the run can read the text is asked (15
    // digits of a value next to the largest double read as an overflow).
    fieldErrors_[Slot(field)] = ReadError(text, separator_);
    positions_[index] = position;
    beyond_[index] = false;
    rerun();
    ModelChanges changes = ModelChanges::Field(field);
    changes.Texts.set(Slot(field));
    changes.Run = true;
    return changes;
}

ModelChanges ExplorerModel::SetRange(FieldInput field, std::string fromText, std::string toText) {
    SliderRange& range = ranges_[sliderIndex(field)];
    range.FromText = std::move(fromText);
    range.ToText = std::move(toText);
    range.Error = ReadError(range.FromText, separator_, &range.From);
    if (!range.Error) {
        range.Error = ReadError(range.ToText, separator_, &range.To);
    }
    placeSlider(field);
    return ModelChanges::Field(field);
}

ModelChanges ExplorerModel::SetPresses(int presses) {
    presses_ = std::clamp(presses, 1, kMaxPresses);
    rerun();
    ModelChanges changes;
    changes.Presses = true;
    changes.Run = true;
    return changes;
}

// Typing a valid text moves the slider to the nearest position; outside the range it stops at
// the nearer end, and the model says the value lies beyond it.
void ExplorerModel::placeSlider(FieldInput field) {
    const std::size_t index = sliderIndex(field);
    const SliderRange& range = ranges_[index];
    beyond_[index] = false;
    double value = 0.0;
    if (range.Error || ReadError(Text(field), separator_, &value) || std::isnan(value)) {
        return;
    }
    const double low = std::min(range.From, range.To);
    const double high = std::max(range.From, range.To);
    beyond_[index] = value < low || value > high;
    if (range.From == range.To) {
        return;
    }
    const double place = (value - range.From) / (range.To - range.From) * kSliderSteps;
    positions_[index] = static_cast<int>(std::lround(std::clamp(place, 0.0, double{kSliderSteps})));
}

void ExplorerModel::checkField(FieldInput field) {
    // The process is chosen from a list; a name from elsewhere the run reports.
    if (field == FieldInput::Process) {
        return;
    }
    fieldErrors_[Slot(field)] = ReadError(Text(field), separator_);
    if (HasSlider(field)) {
        placeSlider(field);
    }
}

// The parameters another process reads keep their texts for when it is chosen again, but its
// run, pins, command and map take their start texts, as pid-trace is given none of them.
void ExplorerModel::rerun() {
    if (shownOnce_) {
        previous_ = shown_.Last.Metrics;
    }
    shownOnce_ = true;
    runTexts_ = texts_;
    if (const std::optional<ProcessKind> kind = Process()) {
        const InputTexts start = DefaultInputTexts();
        for (const FieldInput field : kScenarioFields) {
            if (!ReadBy(*kind, field)) {
                runTexts_[Slot(field)] = start[Slot(field)];
            }
        }
    }
    shown_ = LastRun(runTexts_, presses_, separator_);
}

bool ExplorerModel::HasLoad() const {
    double load = 0.0;
    return !ReadError(runTexts_[Slot(FieldInput::Disturbance)], separator_, &load) && load != 0.0;
}

// The gains first, then the other texts; the initial output only where it is not the bound, the
// scenario's texts only where they are not the start's, so a pin of another process names it.
std::string ExplorerModel::RunLabel() const {
    std::string label;
    for (const FieldInput input :
         {FieldInput::Kp, FieldInput::Ki, FieldInput::Kd, FieldInput::Setpoint,
          FieldInput::InitialOutput, FieldInput::OutputBound, FieldInput::ErrorMax,
          FieldInput::ErrorMin}) {
        const std::string& text = runTexts_[Slot(input)];
        if (input == FieldInput::InitialOutput &&
            text == runTexts_[Slot(FieldInput::OutputBound)]) {
            continue;
        }
        if (!label.empty()) {
            label += ' ';
        }
        label.append(InputName(input)).append(1, '=').append(LabelText(text));
    }
    const InputTexts start = DefaultInputTexts();
    for (std::size_t slot = Slot(kFirstScenarioInput); slot < kFieldInputCount; ++slot) {
        if (runTexts_[slot] != start[slot]) {
            label.append(1, ' ')
                .append(InputName(static_cast<FieldInput>(slot)))
                .append(1, '=')
                .append(LabelText(runTexts_[slot]));
        }
    }
    if (presses_ > 1) {
        label.append(" runs=").append(std::to_string(presses_));
    }
    return label;
}

const Pin* ExplorerModel::pinOf(int id) const {
    const auto found =
        std::find_if(pins_.begin(), pins_.end(), [id](const Pin& pin) { return pin.Id == id; });
    return found != pins_.end() ? &*found : nullptr;
}

bool ExplorerModel::ShownIsPinned() const {
    return std::any_of(pins_.begin(), pins_.end(), [this](const Pin& pin) {
        return pin.Texts == runTexts_ && pin.Presses == presses_;
    });
}

bool ExplorerModel::PinShown(bool withRegulatorSignal) {
    const auto& output = shown_.Series[static_cast<std::size_t>(SeriesIndex::Output)];
    if (pins_.size() >= kMaxPins || !output || ShownIsPinned()) {
        return false;
    }
    Pin pin;
    pin.Id = nextPinId_++;
    for (int colour = 0; colour < kMaxPins; ++colour) {
        if (std::none_of(pins_.begin(), pins_.end(),
                         [colour](const Pin& kept) { return kept.Colour == colour; })) {
            pin.Colour = colour;
            break;
        }
    }
    pin.Label = RunLabel();
    pin.Texts = runTexts_;
    pin.Presses = presses_;
    pin.Metrics = shown_.Last.Metrics;
    pin.Output = *output;
    if (withRegulatorSignal) {
        pin.Regulator = shown_.Series[static_cast<std::size_t>(SeriesIndex::Pid)];
    }
    pins_.push_back(std::move(pin));
    return true;
}

void ExplorerModel::Unpin(int id) {
    std::erase_if(pins_, [id](const Pin& pin) { return pin.Id == id; });
    if (baseline_ == id) {
        baseline_.reset();
    }
}

ModelChanges ExplorerModel::RestorePin(int id) {
    const Pin* pin = pinOf(id);
    if (pin == nullptr) {
        return {};
    }
    presses_ = pin->Presses;
    ModelChanges changes = setTexts(pin->Texts);
    changes.Presses = true;
    return changes;
}

void ExplorerModel::SetBaseline(std::optional<int> pinId) {
    baseline_ = pinId && pinOf(*pinId) != nullptr ? pinId : std::nullopt;
}

std::variant<SweepGrid, MapRequestError> MapGrid(const MapRequest& request, const InputTexts& texts,
                                                 char32_t separator) {
    std::vector<SweepAxis> axes;
    for (const MapAxisRequest* side : {&request.Across, &request.Up}) {
        SweepAxis axis{side->Field, 0.0, 0.0, side->Count};
        for (const auto& [text, value] :
             {std::pair{&side->FromText, &axis.From}, std::pair{&side->ToText, &axis.To}}) {
            if (auto error = ReadError(*text, separator, value)) {
                return MapRequestError{MapProblem::Text, *error};
            }
        }
        if (side->Count < 2 || side->Count > kMaxMapSide) {
            return MapRequestError{MapProblem::Count, {}};
        }
        axes.push_back(axis);
    }
    if (request.Across.Field == request.Up.Field) {
        return MapRequestError{MapProblem::SameField, {}};
    }
    // The map's fields are those of the main window, whose output bound is also its initial
    // output.
    if (request.Across.Field == FieldInput::OutputBound ||
        request.Up.Field == FieldInput::OutputBound) {
        return MapRequestError{MapProblem::OutputBound, {}};
    }
    return SweepGrid(texts, std::move(axes), separator);
}

std::optional<MapRequestError> ExplorerModel::RequestMap(const MapRequest& request, unsigned jobs) {
    auto grid = MapGrid(request, runTexts_, separator_);
    if (const auto* error = std::get_if<MapRequestError>(&grid)) {
        return *error;
    }
    // The computation running now stops before the next one starts.
    map_.reset();
    const TuneSettings settings{request.Metric,     1,
                                std::max(1u, jobs), static_cast<std::uint64_t>(presses_),
                                separator_,         kMetrics};
    mapRequest_ = request;
    map_ = std::make_unique<MapComputation>(std::get<SweepGrid>(std::move(grid)), settings,
                                            request.Tune);
    return std::nullopt;
}

void ExplorerModel::CancelMap() {
    if (map_) {
        map_->Cancel();
    }
}

bool ExplorerModel::MapStale() const {
    if (!map_) {
        return false;
    }
    InputTexts mapTexts;
    map_->Grid().TextsAt(0, mapTexts);
    for (const SweepAxis& axis : map_->Grid().Axes()) {
        mapTexts[Slot(axis.Input)] = runTexts_[Slot(axis.Input)];
    }
    return mapTexts != runTexts_ || map_->Settings().Runs != static_cast<std::uint64_t>(presses_);
}

ModelChanges ExplorerModel::setTexts(const InputTexts& texts) {
    ModelChanges changes;
    for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
        changes.Texts.set(slot, texts_[slot] != texts[slot]);
    }
    texts_ = texts;
    for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
        checkField(static_cast<FieldInput>(slot));
    }
    rerun();
    changes.Checks.set();
    changes.Run = true;
    return changes;
}

ModelChanges ExplorerModel::ShowMapPoint(std::uint64_t point) {
    if (!map_ || !map_->Finished() || point >= map_->Grid().PointCount()) {
        return {};
    }
    InputTexts texts;
    map_->Grid().TextsAt(point, texts);
    // The first axis varies slowest: the last one's index is the remainder.
    const std::vector<SweepAxis>& axes = map_->Grid().Axes();
    for (auto axis = axes.rbegin(); axis != axes.rend(); ++axis) {
        texts[Slot(axis->Input)] =
            FormatNumber(ShortestInCell(*axis, point % axis->Count), separator_);
        point /= axis->Count;
    }
    return setTexts(texts);
}

ModelChanges ExplorerModel::ShowTuned() {
    // A tune where no point has the metric found no texts to take.
    if (!map_ || !map_->Finished() || !map_->Tuned() || map_->Tuned()->Interrupted ||
        !map_->Tuned()->HasMetric) {
        return {};
    }
    return setTexts(map_->Tuned()->Texts);
}

ExplorerState ExplorerModel::Kept() const {
    ExplorerState state;
    state.Texts = texts_;
    for (std::size_t index = 0; index < kSliderFields.size(); ++index) {
        state.RangeFrom[index] = ranges_[index].FromText;
        state.RangeTo[index] = ranges_[index].ToText;
    }
    state.Presses = presses_;
    state.Pins = pins_;
    return state;
}

bool ExplorerModel::Restore(const ExplorerState& state) {
    std::array<bool, kMaxPins> taken{};
    for (const Pin& pin : state.Pins) {
        if (pin.Colour < 0 || pin.Colour >= kMaxPins ||
            taken[static_cast<std::size_t>(pin.Colour)]) {
            return false;
        }
        taken[static_cast<std::size_t>(pin.Colour)] = true;
        if (!Finite(pin.Output) || (pin.Regulator && !Finite(*pin.Regulator)) || pin.Presses < 1 ||
            pin.Presses > kMaxPresses || !FitsItsRun(pin.Output, pin.Texts, separator_) ||
            (pin.Regulator && pin.Regulator->size() != pin.Output.size())) {
            return false;
        }
    }
    if (state.Pins.size() > kMaxPins || state.Presses < 1 || state.Presses > kMaxPresses) {
        return false;
    }
    for (std::size_t index = 0; index < kSliderFields.size(); ++index) {
        if (state.RangeFrom[index] && state.RangeTo[index]) {
            SetRange(kSliderFields[index], *state.RangeFrom[index], *state.RangeTo[index]);
        } else {
            setStartRange(index);
        }
    }
    presses_ = state.Presses;
    pins_ = state.Pins;
    baseline_.reset();
    for (Pin& pin : pins_) {
        pin.Id = nextPinId_++;
        pin.Metrics = LastRun(pin.Texts, pin.Presses, separator_).Last.Metrics;
    }
    shownOnce_ = false;
    previous_.reset();
    setTexts(state.Texts);
    return true;
}
