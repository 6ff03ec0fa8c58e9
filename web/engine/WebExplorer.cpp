// SPDX-License-Identifier: MIT
#include "web/engine/WebExplorer.h"

#include "analysis/PointSession.h"
#include "analysis/StepSamples.h"
#include "analysis/TraceLines.h"
#include "chart/ColumnReduction.h"
#include "chart/Ticks.h"
#include "explorer/ExplorerCaptions.h"
#include "explorer/TraceCommand.h"
#include "text/NumberText.h"
#include "text/Utf8.h"
#include "web/engine/JsonText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <variant>

namespace {

// The text counts only if its first character is the whole of it: "," gives a comma, while ",," or
// bytes that do not decode fall back to the point.
char32_t SeparatorOf(const std::string& text) {
    const std::optional<DecodedCharacter> decoded = DecodeFirstCharacter(text);
    return decoded && decoded->Length == text.size() ? decoded->Character : U'.';
}

// A field number from the page (the slot of its text), or nothing when it names none.
std::optional<FieldInput> FieldAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kFieldInputCount) {
        return std::nullopt;
    }
    return static_cast<FieldInput>(index);
}

// Every field, by its number.
constexpr std::array<FieldInput, kFieldInputCount> kFieldSlots = [] {
    std::array<FieldInput, kFieldInputCount> slots{};
    for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
        slots[slot] = static_cast<FieldInput>(slot);
    }
    return slots;
}();

// The figures in numeric order, so that the position of a name in the page's "figures" list is the
// number a characteristics row sends as "figure".
constexpr std::array<Characteristic, kCharacteristicCount> kFigures = [] {
    std::array<Characteristic, kCharacteristicCount> figures{};
    for (std::size_t index = 0; index < kCharacteristicCount; ++index) {
        figures[index] = static_cast<Characteristic>(index);
    }
    return figures;
}();

// The slider of a field number, or nothing when the field has none.
std::optional<FieldInput> SliderAt(int index) {
    const std::optional<FieldInput> field = FieldAt(index);
    return field && HasSlider(*field) ? field : std::nullopt;
}

// A field a map can sweep, by its name, or the output bound, whose map is the request's problem.
std::optional<FieldInput> FieldNamed(const std::string& name) {
    const std::optional<FieldInput> field = FindInput(name);
    // A known field outside kMapFields is treated like an unknown name. The output bound passes so
    // that MapGrid can reject it with a problem of its own.
    if (!field || (*field != FieldInput::OutputBound &&
                   std::find(kMapFields.begin(), kMapFields.end(), *field) == kMapFields.end())) {
        return std::nullopt;
    }
    return field;
}

// Writes the brackets and commas; append must write exactly one JSON value for its item, to the
// same string. No items give "[]".
template <typename Items, typename Append>
void AppendArray(std::string& out, const Items& items, Append append) {
    out += '[';
    bool first = true;
    for (const auto& item : items) {
        out += first ? "" : ",";
        first = false;
        append(item);
    }
    out += ']';
}

// Step lines of one run, as pid-trace collects them: with the noise column where it has noise.
class StepLines final : public StepObserver {
public:
    // Keeps a reference to the text, which must outlive the observer. The noise flag has to be the
    // one given to StepHeader, or the lines would not match the header's columns.
    StepLines(std::string& out, std::uint64_t run, char32_t separator, bool noise)
        : out_(out), run_(run), separator_(separator), noise_(noise) {}
    void StepCompleted(const StepRecord& record) override {
        AppendStepLine(out_, run_, record, separator_, noise_);
    }

private:
    std::string& out_;
    std::uint64_t run_;
    char32_t separator_;
    bool noise_;
};

// These words are what the page receives as "problem" and tells the cases apart by, so changing
// one changes the interface. The final return serves a value outside the enumeration.
const char* ProblemName(MapProblem problem) {
    switch (problem) {
    case MapProblem::Text:
        return "text";
    case MapProblem::Count:
        return "count";
    case MapProblem::SameField:
        return "sameField";
    case MapProblem::OutputBound:
        return "outputBound";
    }
    return "text";
}

// The characters of a UTF-8 text: its bytes that do not continue a character.
std::size_t CharacterCount(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx. For "é", bytes C3 A9, the first masks to C0 and
    // counts, the second masks to 80 and does not, which makes one character.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
    }));
}

} // namespace

// The outcome of checking a map request, shared by the map methods. UnknownName has to be looked
// at before Grid is reported on: when it is set, Grid holds just a placeholder error.
struct WebExplorer::Plan {
    MapRequest Request;
    std::variant<SweepGrid, MapRequestError> Grid;
    // The request named a field or a metric pid-trace does not know.
    bool UnknownName = false;
};

WebExplorer::WebExplorer(const std::string& separator) : model_(SeparatorOf(separator)) {}

// A field number out of range is ignored and the model stays as it was; the other setters that
// take a field number do the same.
void WebExplorer::SetText(int field, const std::string& text) {
    if (const auto which = FieldAt(field)) {
        model_.SetText(*which, text);
    }
}

void WebExplorer::MoveSlider(int field, int position) {
    if (const auto which = SliderAt(field)) {
        model_.MoveSlider(*which, std::clamp(position, 0, kSliderSteps));
    }
}

// The texts go to the model unchecked. The range's error, if it has one, reaches the page with the
// next View, in the "sliders" entry.
void WebExplorer::SetRange(int field, const std::string& fromText, const std::string& toText) {
    if (const auto which = SliderAt(field)) {
        model_.SetRange(*which, fromText, toText);
    }
}

// At least one press is kept because MapValues takes a point's value from its last press: with
// none, no value would be produced.
void WebExplorer::SetPresses(int presses) {
    model_.SetPresses(std::clamp(presses, 1, kMaxPresses));
}

bool WebExplorer::Pin(bool withRegulatorSignal) {
    return model_.PinShown(withRegulatorSignal);
}

void WebExplorer::Unpin(int id) {
    model_.Unpin(id);
}

namespace {

// The texts the page translates: each field's caption by field number (the slot of its text: the
// window's seven fields, the initial output, then the scenario's), each figure's name as the
// window writes them in Russian, and the processes by their pid-trace names.
void AppendNames(std::string& out) {
    // Each section starts with a comma, so it can only follow a member already written; View
    // writes the separator first for that reason.
    out += ",\"captions\":";
    AppendArray(out, kFieldSlots,
                [&](FieldInput field) { AppendJsonString(out, std::string(FieldCaption(field))); });
    out += ",\"figures\":";
    AppendArray(out, kFigures, [&](Characteristic figure) {
        AppendJsonString(out, std::string(FigureCaption(figure)));
    });
    out += ",\"processes\":";
    AppendArray(out, kProcesses, [&](const ProcessDescription& process) {
        AppendJsonString(out, std::string(process.Name));
    });
}

// What the user set: the chosen process's number (null for a text that names none), its
// difference equation and which fields its run reads; the texts with their errors, the sliders
// and the presses.
void AppendSettings(std::string& out, const ExplorerModel& model) {
    const std::optional<ProcessKind> kind = model.Process();
    out += ",\"process\":" + (kind ? std::to_string(static_cast<int>(*kind)) : "null");
    out += ",\"equation\":";
    AppendJsonString(out, kind ? std::string(DescriptionOf(*kind).Equation) : std::string());
    out += ",\"reads\":";
    // With no process chosen, each field counts as read. Testing kind first also keeps the empty
    // optional from being dereferenced. This list, the texts and the errors all run over
    // kFieldSlots, so the page can index them by field number.
    AppendArray(out, kFieldSlots,
                [&](FieldInput field) { out += !kind || ReadBy(*kind, field) ? "true" : "false"; });
    out += ",\"texts\":";
    AppendArray(out, kFieldSlots,
                [&](FieldInput field) { AppendJsonString(out, model.Text(field)); });
    out += ",\"errors\":";
    AppendArray(out, kFieldSlots,
                [&](FieldInput field) { AppendJsonOptional(out, model.FieldError(field)); });
    out += ",\"sliders\":";
    // The sliders cover a subset of the fields, so a position in this list is not a field number
    // and each entry carries its own.
    AppendArray(out, kSliderFields, [&](FieldInput field) {
        const SliderRange& range = model.Range(field);
        out += "{\"field\":" + std::to_string(Slot(field)) + ",\"fromText\":";
        AppendJsonString(out, range.FromText);
        out += ",\"toText\":";
        AppendJsonString(out, range.ToText);
        out += ",\"error\":";
        AppendJsonOptional(out, range.Error);
        out += ",\"position\":" + std::to_string(model.SliderPosition(field)) + '}';
    });
    out += ",\"sliderSteps\":" + std::to_string(kSliderSteps);
    out += ",\"presses\":" + std::to_string(model.Presses());
    out += ",\"maxPresses\":" + std::to_string(kMaxPresses);
}

// The shown run, its figures, the pins and the pid-trace command that reproduces the view; of the
// curves only how many entries each has, their points coming from Curves.
void AppendRun(std::string& out, const ExplorerModel& model) {
    const ShownRun& shown = model.Shown();
    out += ",\"series\":";
    // A series that is absent is sent as null, which the page can tell from one that is present
    // with 0 entries.
    AppendArray(out, shown.Series, [&](const auto& series) {
        out += series ? std::to_string(series->size()) : std::string("null");
    });
    // The completed steps of the last press, each with its setpoint and measured output.
    out += ",\"steps\":" + std::to_string(shown.Samples.Setpoints.size());
    out += shown.Samples.Noisy ? ",\"measured\":true" : ",\"measured\":false";
    out += ",\"startupError\":";
    AppendJsonOptional(out, shown.StartupError);
    out += ",\"runError\":";
    AppendJsonOptional(out, shown.Last.Error);
    out += ",\"outputText\":";
    AppendJsonString(out, shown.Last.OutputText);
    out += ",\"characteristics\":";
    AppendArray(out, model.Characteristics(), [&](const CharacteristicRow& row) {
        out += "{\"figure\":" + std::to_string(static_cast<int>(row.Figure)) + ",\"value\":";
        AppendJsonString(out, row.Value);
        out += row.Worse ? ",\"worse\":true}" : ",\"worse\":false}";
    });
    out += ",\"pins\":";
    AppendArray(out, model.Pins(), [&](const ::Pin& pin) {
        out += "{\"id\":" + std::to_string(pin.Id) + ",\"colour\":" + std::to_string(pin.Colour) +
               ",\"label\":";
        AppendJsonString(out, pin.Label);
        out += pin.Regulator ? ",\"regulator\":true}" : ",\"regulator\":false}";
    });
    out += ",\"maxPins\":" + std::to_string(kMaxPins);
    out += ",\"command\":";
    AppendJsonString(out, ShellCommand(RunTraceArguments(model)));
}

} // namespace

// A complete snapshot on each call, with no record of what the page already has. The order of the
// pieces matters only in that the separator opens the object. Curve points and map values travel
// separately, through Curves and MapValues.
std::string WebExplorer::View() const {
    std::string out = "{\"separator\":";
    AppendJsonString(out, EncodeUtf8(model_.Separator()));
    AppendNames(out);
    AppendSettings(out, model_);
    AppendRun(out, model_);
    out += '}';
    return out;
}

namespace {

// A curve's points in the window: `count` entries whose times, increasing, are timeOf(j). Where
// the window holds many more of them than it has columns, they are picked by the desktop chart's
// rule, so the page's chart draws the same strokes.
template <typename TimeOf, typename ValueOf>
WebChartPoints WindowPoints(std::size_t count, TimeOf timeOf, ValueOf valueOf,
                            const WebChartWindow& window) {
    // A window the page cannot mean (empty, reversed or not finite) shows nothing.
    if (!std::isfinite(window.From) || !std::isfinite(window.To) || !(window.To > window.From) ||
        !(window.Columns >= 1.0)) {
        // The comparisons are negated because each of them is false for NaN: a NaN column count
        // ends here too, instead of reaching the conversion to an integer below.
        return {};
    }
    // A binary search for the first entry at or after the given time, or count when there is none.
    // It relies on times that never decrease; of several equal times, as at a stair's riser, it
    // finds the first. Times are computed on demand, so no array of them is needed.
    const auto firstFrom = [&](double time) {
        std::size_t low = 0, high = count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (timeOf(middle) < time) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    };
    // One point outside on each side, so the curve reaches the plot's edges.
    const std::size_t begin = std::max<std::size_t>(firstFrom(window.From), 1) - 1;
    // Stepping to the next double above To makes an entry exactly at To count as inside. With five
    // entries at 0, 0.1 ... 0.4 and a window from 0.1 to 0.2, begin is 1 - 1 = 0 and end is 3 + 1
    // = 4: entries 0 to 3, one extra on each side. The maximum with 1 above keeps the unsigned
    // subtraction from wrapping at the first entry.
    const std::size_t end = std::min(count, firstFrom(std::nextafter(window.To, INFINITY)) + 1);
    // An empty trace gives 0. A window wholly before or after the entries still gets the nearest
    // one.
    const std::size_t shown = end > begin ? end - begin : 0;
    // Columns per unit of time: a window from 10 to 20 with 500 columns gives 50, which puts time
    // 12.35 in column 117.
    const double scale = window.Columns / (window.To - window.From);
    const auto columnOf = [&](std::size_t i) -> std::optional<double> {
        const double value = valueOf(begin + i);
        // Rounding down rather than towards zero matters for the extra point on the left: at -0.5
        // it belongs to column -1 and must not mix with column 0. A value that is not finite gets
        // no column.
        return std::isfinite(value)
                   ? std::optional(std::floor((timeOf(begin + i) - window.From) * scale))
                   : std::nullopt;
    };
    // The cap keeps the conversion within std::size_t, which has 32 bits in WebAssembly, even for
    // an infinite column count.
    const auto columns = static_cast<std::size_t>(std::min(window.Columns, 1e9));
    WebChartPoints points;
    // Points are stored flat, so point n has its time at 2n and its value at 2n + 1.
    const auto add = [&](std::size_t j) {
        points.push_back(timeOf(j));
        points.push_back(valueOf(j));
    };
    // ColumnPicks works with indices relative to begin, as do the two functions handed to it;
    // timeOf and valueOf take absolute ones. Hence the offset when a pick is added.
    if (DrawnReduced(shown, columns)) {
        for (const std::size_t pick :
             ColumnPicks(shown, columnOf, [&](std::size_t i) { return valueOf(begin + i); })) {
            add(begin + pick);
        }
    } else {
        for (std::size_t j = begin; j < end; ++j) {
            add(j);
        }
    }
    return points;
}

// A trace's entries at their times as the desktop chart over time places them: step j + 1's
// output at its end, its error and regulator signal, setpoint and measured output at its start,
// when the output they came from was measured.
WebChartPoints TracePoints(const std::vector<double>& trace, bool atStepEnd,
                           const WebChartWindow& window) {
    // Ten steps make one unit of time. Entry 4 of the output stands at (4 + 1) / 10 = 0.5, while
    // entry 4 of the error stands at 0.4.
    const double shift = atStepEnd ? 1.0 : 0.0;
    return WindowPoints(
        trace.size(), [&](std::size_t j) { return (static_cast<double>(j) + shift) / 10.0; },
        [&](std::size_t j) { return trace[j]; }, window);
}

std::optional<WebChartPoints> OptionalTracePoints(const std::optional<Curve>& trace, bool atStepEnd,
                                                  const WebChartWindow& window) {
    // An absent trace stays absent instead of becoming an empty curve, and the binding turns it
    // into null.
    return trace ? std::optional(TracePoints(*trace, atStepEnd, window)) : std::nullopt;
}

// The setpoint as the desktop chart draws it, a staircase.
WebChartPoints SetpointPoints(const std::vector<double>& setpoints, const WebChartWindow& window) {
    // The stairs already carry their own times, so no shift by a step applies. They are built for
    // the whole run, and the window is cut from them afterwards.
    const std::vector<std::pair<double, double>> stairs = SetpointStairs(setpoints);
    return WindowPoints(
        stairs.size(), [&](std::size_t j) { return stairs[j].first; },
        [&](std::size_t j) { return stairs[j].second; }, window);
}

} // namespace

WebCurves WebExplorer::Curves(const WebChartWindow& window) const {
    // The output's index in ShownRun::Series, the one series placed at the end of its step. It
    // must follow any reordering of that list, or the output would be drawn a step early.
    constexpr std::size_t kOutput = 3;
    const ShownRun& shown = model_.Shown();
    WebCurves curves;
    for (std::size_t series = 0; series < shown.Series.size(); ++series) {
        // Slots keep the model's series order, so an absent series leaves an empty slot and does
        // not move the later ones.
        curves.Series[series] =
            OptionalTracePoints(shown.Series[series], series == kOutput, window);
    }
    curves.Setpoint = SetpointPoints(shown.Samples.Setpoints, window);
    // Without noise Measured stays unset, which the page sees as null.
    if (shown.Samples.Noisy) {
        curves.Measured = TracePoints(shown.Samples.Measured, false, window);
    }
    // Inside this class the plain name Pin is the method, so the type needs the global qualifier.
    for (const ::Pin& pin : model_.Pins()) {
        // A pin's curves use the same placement as the shown run's, output at step ends and
        // regulator signal at step starts, so that the two can be compared point by point.
        curves.Pins.push_back({TracePoints(pin.Output, true, window),
                               OptionalTracePoints(pin.Regulator, false, window)});
    }
    return curves;
}

// Returns NaN for a series or entry number out of range and for an absent series. The sign tests
// come before the conversions to unsigned, and the presence test before the series is
// dereferenced.
double WebExplorer::ShownValue(int series, int entry) const {
    const auto& shown = model_.Shown().Series;
    if (series < 0 || static_cast<std::size_t>(series) >= shown.size() || !shown[series] ||
        entry < 0 || static_cast<std::size_t>(entry) >= shown[series]->size()) {
        return std::nan("");
    }
    return (*shown[series])[static_cast<std::size_t>(entry)];
}

std::string WebExplorer::NumberText(double value) const {
    return FormatNumber(value, model_.Separator());
}

std::string WebExplorer::AxisTicks(double low, double high, double axisPixels,
                                   double labelPixels) const {
    const AxisRange range{low, high};
    const std::vector<double> values =
        LabelValues(range, LabelIncrement(range, axisPixels, labelPixels, kChartSteps),
                    TickEnds::Inside, kMaximumTicks);
    std::string out = "[";
    for (const double value : values) {
        // A length above 1 means that something already follows the opening bracket. Each tick is
        // a pair: the number in JSON form for placing it, then its label in the user's number
        // format.
        out += out.size() > 1 ? ",[" : "[";
        AppendJsonNumber(out, value);
        out += ',';
        AppendJsonString(out, FormatNumber(value, model_.Separator()));
        out += ']';
    }
    return out + "]";
}

// Runs the presses afresh, because the model's shown samples cover just the last one. Whether
// there is a noise column is decided once for the whole text, so the header and the lines of each
// run agree.
std::string WebExplorer::RunLines() const {
    const bool noise =
        GridMayHave(SweepGrid(model_.Inputs(), {}, model_.Separator()), FieldInput::Noise);
    std::string lines = StepHeader(noise);
    PointSession session(model_.Inputs(), model_.Separator(), ExplorerModel::kMetrics);
    // One session takes all the presses in order, and runs are numbered from 1.
    for (int run = 1; run <= model_.Presses(); ++run) {
        StepLines steps(lines, static_cast<std::uint64_t>(run), model_.Separator(), noise);
        session.Press(&steps);
    }
    return lines;
}

WebExplorer::Plan WebExplorer::plan(const WebMapSide& across, const WebMapSide& up,
                                    const std::string& metric) const {
    // The variant needs some value before the names are checked; this error is replaced by
    // MapGrid's result once they are known.
    Plan plan{{}, MapRequestError{MapProblem::Text, {}}, false};
    const auto acrossField = FieldNamed(across.Field);
    const auto upField = FieldNamed(up.Field);
    const auto tuneMetric = FindMetric(metric);
    if (!acrossField || !upField || !tuneMetric) {
        plan.UnknownName = true;
        return plan;
    }
    // A count below 2 (negative ones too) is the request's count problem.
    const auto count = [](int value) { return static_cast<std::uint64_t>(std::max(value, 0)); };
    plan.Request.Across = {*acrossField, across.FromText, across.ToText, count(across.Count)};
    plan.Request.Up = {*upField, up.FromText, up.ToText, count(up.Count)};
    plan.Request.Metric = *tuneMetric;
    // The names are settled by now, so what remains wrong with the request, such as its texts or
    // counts, comes back as a MapRequestError in place of the grid.
    plan.Grid = MapGrid(plan.Request, model_.Inputs(), model_.Separator());
    return plan;
}

// The answer has one of three shapes: the problem "name" alone; another problem with its report
// and the largest side; or a null problem with the point count, both axes' value texts, the
// command and the header. The page has to look at "problem" before reading the rest.
std::string WebExplorer::MapPlan(const WebMapSide& across, const WebMapSide& up,
                                 const std::string& metric) const {
    // The local variable hides the method of the same name even within its own initializer, so the
    // call has to go through this.
    const Plan plan = this->plan(across, up, metric);
    if (plan.UnknownName) {
        return "{\"problem\":\"name\"}";
    }
    if (const auto* error = std::get_if<MapRequestError>(&plan.Grid)) {
        std::string out = "{\"problem\":\"";
        out += ProblemName(error->Problem);
        out += "\",\"report\":";
        AppendJsonString(out, error->Report);
        out += ",\"maxSide\":" + std::to_string(kMaxMapSide) + '}';
        return out;
    }
    const SweepGrid& grid = std::get<SweepGrid>(plan.Grid);
    std::string out = "{\"problem\":null,\"points\":" + std::to_string(grid.PointCount());
    for (const auto& [name, axis] :
         {std::pair{"across", &grid.Axes()[0]}, std::pair{"up", &grid.Axes()[1]}}) {
        out += ",\"";
        out += name;
        out += "\":[";
        for (std::uint64_t j = 0; j < axis->Count; ++j) {
            out += j == 0 ? "" : ",";
            AppendJsonString(out, grid.ValueText(*axis, j));
        }
        out += ']';
    }
    out += ",\"command\":";
    AppendJsonString(out, ShellCommand(MapTraceArguments(
                              model_.Separator(), static_cast<std::uint64_t>(model_.Presses()),
                              plan.Request, grid)));
    out += ",\"header\":";
    // MapLines writes no header. The page gets it here once and can put the lines of successive
    // slices beneath it.
    AppendJsonString(out, SummaryHeader(grid));
    out += '}';
    return out;
}

// A request that cannot be planned gives two empty lists and no error; MapPlan is where the reason
// is reported.
std::string WebExplorer::MapTicks(const WebMapSide& across, const WebMapSide& up,
                                  const std::string& metric, double acrossPixels, double upPixels,
                                  double charPixels, double lineHeight) const {
    // Labels keep twice the heat maps' gap between them, as those do.
    constexpr int kLabelGap = 8;
    const Plan plan = this->plan(across, up, metric);
    const auto* grid = std::get_if<SweepGrid>(&plan.Grid);
    const auto text = [this](double value) { return FormatNumber(value, model_.Separator()); };
    std::string out = "{";
    for (const bool isAcross : {true, false}) {
        out += isAcross ? "\"across\":[" : ",\"up\":[";
        if (!plan.UnknownName && grid != nullptr) {
            const SweepAxis& axis = grid->Axes()[isAcross ? 0 : 1];
            // A planned grid has at least two values on an axis, since smaller counts are
            // rejected, so Count - 1 does not wrap.
            const double first = axis.Value(0), last = axis.Value(axis.Count - 1);
            const auto labelSize = [&](double value) {
                // Across, labels compete for width: four characters of 7.3 pixels make 29.2,
                // rounded up to 30. Up the side they compete for height, which is the same for
                // each value.
                return static_cast<int>(std::ceil(
                    isAcross ? static_cast<double>(CharacterCount(text(value))) * charPixels
                             : lineHeight));
            };
            const std::vector<double> ticks = GridAxisTicks(
                first, last, axis.Count, isAcross ? acrossPixels : upPixels, kLabelGap, labelSize);
            for (std::size_t t = 0; t < ticks.size(); ++t) {
                out += t == 0 ? "[" : ",[";
                // The tick's place is sent as a position in grid steps, not as a value, so the
                // page can set it against the map's cells directly.
                AppendJsonNumber(out, GridStep(ticks[t], first, last, axis.Count));
                out += ',';
                AppendJsonString(out, text(ticks[t]));
                out += ']';
            }
        }
        out += ']';
    }
    return out + '}';
}

// Runs the points numbered from begin up to but not including end, and calls point for each press:
// points in ascending order, and within a point its presses from 1. Disjoint ranges together cover
// a map, so it can be computed in slices.
template <typename PointReports>
void WebExplorer::runPoints(const Plan& plan, double begin, double end, PointReports point) const {
    // Nothing is run or reported without a grid, which is why MapValues and MapLines return empty
    // results for a rejected request.
    const auto* grid = std::get_if<SweepGrid>(&plan.Grid);
    if (plan.UnknownName || grid == nullptr) {
        return;
    }
    // Numbers from JavaScript arrive as doubles, and converting one outside the integer's range is
    // undefined, so they are limited first. A begin of -3 becomes 0 and one of 2.7 becomes 2; an
    // end beyond the grid is cut to its point count.
    const auto first = static_cast<std::uint64_t>(std::clamp(begin, 0.0, 1e18));
    const std::uint64_t last =
        std::min(grid->PointCount(), static_cast<std::uint64_t>(std::clamp(end, 0.0, 1e18)));
    // As pid-trace's sweep runs them: up to kMostTogether points pressed side by side, their
    // traces not kept, each point's reports handed on with all its presses done.
    constexpr std::size_t kLanes = PointSession::kMostTogether;
    const auto presses = static_cast<std::size_t>(model_.Presses());
    SweepTexts points(*grid);
    // Indexed by press and then by lane, because PressTogether fills one press for the whole group
    // and needs its reports side by side.
    std::vector<std::array<RunReport, kLanes>> reports(presses);
    for (std::uint64_t group = first; group < last; group += kLanes) {
        // The last group may be short. If kLanes were 4, points 0 to 9 would run as groups of 4, 4
        // and 2.
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kLanes, last - group));
        // New sessions for each group, so nothing carries over from one point's presses to
        // another's.
        std::vector<PointSession> sessions;
        sessions.reserve(count);
        for (std::size_t l = 0; l < count; ++l) {
            sessions.emplace_back(points.At(group + l), model_.Separator(), ExplorerModel::kMetrics,
                                  PointSession::Traces::Unkept);
        }
        // The sessions advance together, one press per round, which keeps each point's own presses
        // in order.
        for (std::size_t run = 0; run < presses; ++run) {
            PointSession::PressTogether(sessions, std::span(reports[run].data(), count));
        }
        // Swaps the order back from press by press to point by point. It has to wait until the
        // rounds above are done, since a point's reports are spread over them.
        for (std::size_t l = 0; l < count; ++l) {
            for (std::size_t run = 0; run < presses; ++run) {
                point(*grid, sessions[l].Texts(), run + 1, reports[run][l]);
            }
        }
    }
}

std::vector<double> WebExplorer::MapValues(const WebMapSide& across, const WebMapSide& up,
                                           const std::string& metric, double begin,
                                           double end) const {
    const Plan plan = this->plan(across, up, metric);
    std::vector<double> values;
    runPoints(plan, begin, end,
              [&](const SweepGrid&, const InputTexts&, std::uint64_t run, const RunReport& report) {
                  // A point's value is that of its last press.
                  if (run == static_cast<std::uint64_t>(model_.Presses())) {
                      // Adds one value per point in point order, so element k belongs to point
                      // begin + k for a whole begin within the grid.
                      values.push_back(MapValue(report.Metrics, plan.Request.Metric));
                  }
              });
    return values;
}

// Unlike MapValues, this reports each press: three points with two presses give six lines.
std::string WebExplorer::MapLines(const WebMapSide& across, const WebMapSide& up,
                                  const std::string& metric, double begin, double end) const {
    std::string lines;
    runPoints(this->plan(across, up, metric), begin, end,
              [&](const SweepGrid& grid, const InputTexts& texts, std::uint64_t run,
                  const RunReport& report) {
                  std::string prefix;
                  // The swept texts lead the line in the grid's axis order, across before up, each
                  // followed by a tab.
                  for (const SweepAxis& axis : grid.Axes()) {
                      prefix += texts[Slot(axis.Input)];
                      prefix += '\t';
                  }
                  // The disturbance column is decided from the whole grid, not from the point, so
                  // the lines keep the same columns even where a single point has no disturbance.
                  AppendSummaryLine(lines, prefix, run, report,
                                    GridMayHave(grid, FieldInput::Disturbance));
              });
    return lines;
}
