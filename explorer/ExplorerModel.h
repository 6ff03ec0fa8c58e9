// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/FieldInputs.h"
#include "analysis/PointSession.h"
#include "analysis/StepSamples.h"
#include "analysis/Tuner.h"
#include "explorer/MapComputation.h"
#include "simulation/Process.h"
#include "simulation/RegulatorField.h"
#include "simulation/SimulationState.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The explorer's fields in the order the window shows them: the main window's seven, with the
// initial output a field of its own beside the output bound, as pid-trace has them.
inline constexpr std::array<FieldInput, kWindowInputCount> kExplorerFields{
    FieldInput::Kp,
    FieldInput::Ki,
    FieldInput::Kd,
    FieldInput::Setpoint,
    FieldInput::InitialOutput,
    FieldInput::OutputBound,
    FieldInput::ErrorMax,
    FieldInput::ErrorMin};

// The scenario's number fields in the order the window shows them under its process chooser: the
// process's parameters, then the load disturbance, the setpoint step, the measurement noise and
// the run's length.
inline constexpr std::array<FieldInput, 12> kScenarioFields{FieldInput::Gain,
                                                            FieldInput::TimeConstant,
                                                            FieldInput::Damping,
                                                            FieldInput::NaturalFrequency,
                                                            FieldInput::DeadTime,
                                                            FieldInput::Disturbance,
                                                            FieldInput::DisturbanceStep,
                                                            FieldInput::SetpointStep,
                                                            FieldInput::Setpoint2,
                                                            FieldInput::Noise,
                                                            FieldInput::NoiseSeed,
                                                            FieldInput::Steps};

// The process a Process text names; none for a text that names none.
std::optional<ProcessKind> ProcessNamed(const std::string& text);

// Whether a run of the process reads the field: a parameter of another process it does not.
bool ReadBy(ProcessKind kind, FieldInput field);

// The texts the explorer starts with: a step of 5 from a process at rest, a bound the
// regulator's output can follow the process's drift with, and gains that make the step slowly,
// with overshoot and a lasting error, for a learner to improve. Their decimals are written with
// the separator the model reads, so that a reader of points starts with a run and not an error.
InputTexts ExplorerStartTexts(char32_t separator);

// The fields a map can sweep: the gains, the setpoint, the error bounds and the scenario's
// numbers; not the output bound, which is also the initial output in the main window.
inline constexpr std::array<FieldInput, 18> kMapFields = [] {
    std::array<FieldInput, 18> fields{FieldInput::Kp,       FieldInput::Ki,
                                      FieldInput::Kd,       FieldInput::Setpoint,
                                      FieldInput::ErrorMax, FieldInput::ErrorMin};
    std::copy(kScenarioFields.begin(), kScenarioFields.end(), fields.begin() + 6);
    return fields;
}();

// The fields that carry a slider, in the order the window shows them: the gains and the setpoint,
// then the process's parameters worth dragging (not its gain, which scales the gains' effect
// alone, nor its dead time, a whole number of steps) and the size of the load.
inline constexpr std::array<FieldInput, 8> kSliderFields{FieldInput::Kp,
                                                         FieldInput::Ki,
                                                         FieldInput::Kd,
                                                         FieldInput::Setpoint,
                                                         FieldInput::TimeConstant,
                                                         FieldInput::Damping,
                                                         FieldInput::NaturalFrequency,
                                                         FieldInput::Disturbance};

// Whether the field carries a slider.
bool HasSlider(FieldInput field);

// A slider's positions run from 0 (the range's From) to kSliderSteps (its To).
inline constexpr int kSliderSteps = 1000;
inline constexpr int kMaxPins = 8;
inline constexpr int kMaxPresses = 1000;
inline constexpr std::uint64_t kMaxMapSide = 1000;

// The editable range of a slider: the two texts as typed and, when both read as numbers, their
// values; otherwise the error report of the first that does not.
struct SliderRange {
    std::string FromText;
    std::string ToText;
    double From = 0.0;
    double To = 0.0;
    std::optional<std::string> Error;
};

// A curve of the chart: one value per step of its run, as long as the run.
using Curve = std::vector<double>;

// The run the explorer shows: a fresh start-up with the texts, then Presses presses. Series
// holds what each of the chart's four series shows after the last press (nothing: empty).
struct ShownRun {
    // The first, the regulator signal of the press before, only when there was one.
    std::array<std::optional<Curve>, 4> Series;
    // The last press's setpoints and measured outputs.
    StepSamples Samples;
    std::optional<std::string> StartupError;
    RunReport Last;
};

// A kept process output (and, when chosen, regulator signal), drawn over the shown run, with
// the texts and presses of its run, which can be shown again, and that run's figures.
struct Pin {
    int Id = 0;
    int Colour = 0;    // 0 .. kMaxPins - 1, distinct among the pins
    std::string Label; // every text of the run, and its presses when more than one
    Curve Output;
    std::optional<Curve> Regulator;
    InputTexts Texts{};
    int Presses = 1;
    RunMetrics Metrics;
};

// One side of a map: a field and Count values from From to To, as typed.
struct MapAxisRequest {
    FieldInput Field = FieldInput::Kp;
    std::string FromText = "0";
    std::string ToText = "1";
    std::uint64_t Count = 50;
};

// A map of a metric over two fields, around the other fields' current texts; a tune also
// searches the map's box for the best point.
struct MapRequest {
    MapAxisRequest Across{FieldInput::Kp, "-10", "0", 50};
    MapAxisRequest Up{FieldInput::Ki, "-100", "0", 50};
    TuneMetric Metric = TuneMetric::Iae;
    bool Tune = false;
};

// What the explorer keeps between starts: texts, ranges, presses and pins. A range without its
// texts (one kept before its slider existed) is the range the explorer starts with.
struct ExplorerState {
    InputTexts Texts;
    std::array<std::optional<std::string>, kSliderFields.size()> RangeFrom;
    std::array<std::optional<std::string>, kSliderFields.size()> RangeTo;
    int Presses = 1;
    std::vector<Pin> Pins;
};

// Why a map request cannot be computed.
enum class MapProblem { Text, Count, SameField, OutputBound };
struct MapRequestError {
    MapProblem Problem;
    std::string Report; // for MapProblem::Text: the error report of the text
    bool operator==(const MapRequestError&) const = default;
};

// The grid a map request sweeps around the given texts, or what is wrong with the request. The
// window computes it in the background, the web page in its workers.
std::variant<SweepGrid, MapRequestError> MapGrid(const MapRequest& request, const InputTexts& texts,
                                                 char32_t separator);

// The step-response figures beside the chart, in the order they are shown.
enum class Characteristic {
    Steps,
    RiseTime,
    PeakTime,
    Overshoot,
    OvershootPct,
    SettlingTime,
    SteadyStateError,
    FinalError,
    Iae,
    Ise,
    Itae,
    SaturatedSteps,
    BandSteps,
    // Of a load disturbance; shown only where the run has one.
    LoadPeak,
    LoadPeakTime,
    LoadReturnTime
};
inline constexpr std::size_t kCharacteristicCount = 16;

struct CharacteristicRow {
    Characteristic Figure;
    std::string Value;  // "—" where the figure does not exist
    bool Worse = false; // worse than in the baseline: the run shown before, or a chosen pin
};

// What an intent changed, so that a view shows that anew and leaves the rest as it is.
struct ModelChanges {
    using Fields = std::bitset<kFieldInputCount>; // by FieldInput
    // Fields whose text the model wrote itself (a slider, a map point, a restored state); a text
    // the user typed is not among them, since the field shows it already.
    Fields Texts;
    // Fields whose error, range or slider position may have changed.
    Fields Checks;
    bool Presses = false;
    // The shown run, its figures, and whether it can be pinned.
    bool Run = false;

    static ModelChanges Everything();
    static ModelChanges Field(FieldInput field);
};

// Everything the explorer window shows, without a toolkit: the field texts, the slider ranges
// and positions, the number of presses, the shown run, the pins. Each intent changes the state
// and, where the texts or presses changed, performs the shown run afresh on the exact core.
class ExplorerModel {
public:
    // The figures as pid-trace --summary computes them with its defaults.
    static constexpr MetricsSettings kMetrics{};

    explicit ExplorerModel(char32_t separator);

    // Intents; each says what it changed.
    ModelChanges SetText(FieldInput field, std::string text);
    ModelChanges SetText(RegulatorField field, std::string text) {
        return SetText(InputOf(field), std::move(text));
    }
    // Writes the slider's value into its field as the 15-digit text; ignored while the range
    // has an error.
    ModelChanges MoveSlider(FieldInput field, int position);
    ModelChanges MoveSlider(RegulatorField field, int position) {
        return MoveSlider(InputOf(field), position);
    }
    ModelChanges SetRange(FieldInput field, std::string fromText, std::string toText);
    ModelChanges SetRange(RegulatorField field, std::string fromText, std::string toText) {
        return SetRange(InputOf(field), std::move(fromText), std::move(toText));
    }
    ModelChanges SetPresses(int presses);
    // Keeps the shown process output as a pin; false when kMaxPins are kept, the run showed
    // no output, or a pin holds the same run already.
    bool PinShown(bool withRegulatorSignal);
    void Unpin(int id);
    // Shows a pin's run again, its texts and presses in the fields.
    ModelChanges RestorePin(int id);
    // The figures «хуже» compares with: a pin's, or (none, or a pin gone) the run shown before.
    void SetBaseline(std::optional<int> pinId);
    std::optional<int> Baseline() const { return baseline_; }
    // Whether a pin holds the shown run.
    bool ShownIsPinned() const;
    // Every text of the shown run and its presses when more than one, as a pin's label has them.
    std::string RunLabel() const;
    // Takes over a kept state; false, with nothing changed, when it cannot be one the explorer
    // kept (too many pins, colours twice, presses out of range, a pin's curve with a value no
    // run can show: infinite or not a number).
    bool Restore(const ExplorerState& state);

    // Starts computing the map in the background, in place of one still computing; what is
    // wrong with the request when it cannot be computed.
    std::optional<MapRequestError> RequestMap(const MapRequest& request, unsigned jobs);
    void CancelMap();
    // Sets the texts of a point of the map (a finished one) and shows its run: each swept field
    // gets the shortest text that lies in the point's cell.
    ModelChanges ShowMapPoint(std::uint64_t point);
    // Sets the texts a finished tune found and shows their run.
    ModelChanges ShowTuned();

    // The process the Process text names; none when it names none.
    std::optional<ProcessKind> Process() const { return ProcessNamed(Text(FieldInput::Process)); }

    char32_t Separator() const { return separator_; }
    const std::string& Text(FieldInput field) const { return texts_[Slot(field)]; }
    const std::string& Text(RegulatorField field) const { return Text(InputOf(field)); }
    // The error report of a field whose text the run cannot read.
    const std::optional<std::string>& FieldError(FieldInput field) const {
        return fieldErrors_[Slot(field)];
    }
    const std::optional<std::string>& FieldError(RegulatorField field) const {
        return FieldError(InputOf(field));
    }
    const SliderRange& Range(FieldInput field) const { return ranges_[sliderIndex(field)]; }
    const SliderRange& Range(RegulatorField field) const { return Range(InputOf(field)); }
    int SliderPosition(FieldInput field) const { return positions_[sliderIndex(field)]; }
    int SliderPosition(RegulatorField field) const { return SliderPosition(InputOf(field)); }
    // Whether the field's value lies outside its slider's range, the slider standing at the end
    // nearest to it.
    bool BeyondSlider(FieldInput field) const { return beyond_[sliderIndex(field)]; }
    bool BeyondSlider(RegulatorField field) const { return BeyondSlider(InputOf(field)); }
    int Presses() const { return presses_; }
    // The texts of the shown run's start-up: the fields' texts, but the start texts for the
    // parameters the chosen process does not read.
    const InputTexts& Inputs() const { return runTexts_; }
    const ShownRun& Shown() const { return shown_; }
    const std::vector<Pin>& Pins() const { return pins_; }
    // The shown run's figures, the load's only where the run has a load.
    std::vector<CharacteristicRow> Characteristics() const;
    // Whether the shown run adds a load to the process input: a Disturbance that reads as a
    // number other than 0.
    bool HasLoad() const;
    // A pin's figures, the same rows, none of them marked.
    std::vector<CharacteristicRow> Characteristics(const Pin& pin) const;
    ExplorerState Kept() const;
    // The map computing or computed last; nothing before the first request.
    const MapComputation* Map() const { return map_.get(); }
    // The request of that map, as typed.
    const MapRequest& MapRequested() const { return mapRequest_; }
    // Whether a text the map does not sweep, or the number of presses, changed since.
    bool MapStale() const;

private:
    static std::size_t sliderIndex(FieldInput field);
    void checkField(FieldInput field);
    void placeSlider(FieldInput field);
    void setStartRange(std::size_t index);
    std::size_t shownFigureCount() const;
    void rerun();
    const Pin* pinOf(int id) const;
    ModelChanges setTexts(const InputTexts& texts);

    char32_t separator_;
    InputTexts texts_;
    InputTexts runTexts_;
    std::array<std::optional<std::string>, kFieldInputCount> fieldErrors_;
    std::array<SliderRange, kSliderFields.size()> ranges_;
    std::array<int, kSliderFields.size()> positions_{};
    std::array<bool, kSliderFields.size()> beyond_{};
    int presses_ = 1;
    ShownRun shown_;
    bool shownOnce_ = false;
    std::optional<RunMetrics> previous_;
    std::vector<Pin> pins_;
    int nextPinId_ = 1;
    std::optional<int> baseline_;
    std::unique_ptr<MapComputation> map_;
    MapRequest mapRequest_;
};
