// SPDX-License-Identifier: MIT
#include "explorer/ExplorerModel.h"
#include "explorer/TraceCommand.h"
#include "text/NumberText.h"
#include "text/UserLanguage.h"

#include "tests/support/TraceBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The run a tool performs from start-up with the same texts: the reference for the shown run.
RunState PressedState(const InputTexts& texts, int presses) {
    // The session is built from the texts, the decimal separator and the metrics the model uses
    // itself, so a difference in the traces can only come from how the model drives the run.
    PointSession session(texts, U',', ExplorerModel::kMetrics);
    for (int press = 0; press < presses; ++press) {
        // Pressing again on the same session carries the output over from the run before, so the
        // state returned afterwards holds the traces of the last press, not of the first.
        session.Press();
    }
    return session.State();
}

// A run that stopped early has no curve in this slot. The check then records a failure without
// ending the test, and an empty curve is returned in its place, which spares the callers a test of
// the optional. That curve is static because the function returns a reference. A caller that needs
// the curve after a further change to the model has to copy it.
const Curve& SeriesOf(const ExplorerModel& model, SeriesIndex series) {
    const auto& points = model.Shown().Series[static_cast<std::size_t>(series)];
    EXPECT_TRUE(points.has_value());
    static const Curve none;
    return points ? *points : none;
}

// Searches by figure rather than by index because the rows of the load are not there for each run.
// The text for a missing row differs from the dash that marks a figure without a value, so the two
// cases cannot be mixed up in a failure message.
std::string ValueOf(const ExplorerModel& model, Characteristic figure) {
    for (const CharacteristicRow& row : model.Characteristics()) {
        if (row.Figure == figure) {
            return row.Value;
        }
    }
    return "no such row";
}

// A missing row counts as not worse, so a false result alone does not prove that the row exists;
// ValueOf tells the two apart.
bool WorseOf(const ExplorerModel& model, Characteristic figure) {
    for (const CharacteristicRow& row : model.Characteristics()) {
        if (row.Figure == figure) {
            return row.Worse;
        }
    }
    return false;
}

// Puts the model at the main window's start texts with ranges around them, from which most
// cases below are worked out: they are about what the model does with any texts.
void StartLikeTheWindow(ExplorerModel& model) {
    // Starting from the kept state leaves its other parts as they are. The four pairs of range
    // ends belong to the first four sliders: Kp 0 to 5, Ki 0 to 2, Kd 0 to 1 and Setpoint -10 to
    // 10. Positions in later cases follow from these, for example Kp 3,75 at 750.
    ExplorerState state = model.Kept();
    state.Texts = DefaultInputTexts();
    state.RangeFrom = {"0", "0", "0", "-10"};
    state.RangeTo = {"5", "2", "1", "10"};
    // A failed assertion here returns from this helper only; the calling test goes on with
    // whatever the model then holds.
    ASSERT_TRUE(model.Restore(state));
}

} // namespace

// One slider move: the range typed for the field, the position asked for and the text the field
// must then hold. The position may lie outside 0 to kSliderSteps, which tests the clamping.
struct SliderCase {
    const char* Name;
    FieldInput Field;
    const char* From;
    const char* To;
    int Position;
    const char* Text;
    // Parameters such as TimeConstant or Damping are read by certain processes only, so their
    // cases name one that reads them; the others run the sine.
    const char* Process = "sine";
};

class SliderToText : public testing::TestWithParam<SliderCase> {};

// Drives one move from process to range to slider, then compares the shown run with a session that
// was given the expected text by hand. Equal bits show that the run is computed from the written
// text and not from a more exact slider value.
TEST_P(SliderToText, WritesTheFifteenDigitTextAndShowsItsRun) {
    const SliderCase& c = GetParam();
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    // The process has to be one that reads the moved field. Inputs leaves out parameters the
    // process does not read, so with another process the comparison with the typed texts below
    // would not hold.
    model.SetText(FieldInput::Process, c.Process);
    model.SetRange(c.Field, c.From, c.To);
    const ModelChanges changes = model.MoveSlider(c.Field, c.Position);
    EXPECT_EQ(model.Text(c.Field), c.Text);
    // The model keeps the clamped position, not the requested one: 5000 becomes 1000 and -3
    // becomes 0.
    EXPECT_EQ(model.SliderPosition(c.Field), std::clamp(c.Position, 0, kSliderSteps));
    EXPECT_TRUE(changes.Texts[Slot(c.Field)]);
    EXPECT_TRUE(changes.Run);

    // Typing the same text anywhere gives the same run, bit for bit.
    InputTexts typed = DefaultInputTexts();
    typed[Slot(FieldInput::Process)] = c.Process;
    typed[Slot(c.Field)] = c.Text;
    EXPECT_EQ(model.Inputs(), typed);
    const RunState reference = PressedState(typed, 1);
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Output), reference.OutputTrace));
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Pid), reference.PidTrace));
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Error), reference.ErrorTrace));
}

// The value is From + (To - From) * Position / 1000, rounded to fifteen significant digits. From
// 10 to -10 at 250 this gives 10 - 20 * 0,25 = 5, so a reversed range needs no case of its own.
// From 0,1 to 10 at 100 it gives 0,1 + 0,99 = 1,09. For Kd, 0,7 of 0,333333333333333333 is cut to
// 0,233333333333333.
INSTANTIATE_TEST_SUITE_P(
    ExplorerModel, SliderToText,
    testing::Values(
        SliderCase{"MiddleOfTheStartRange", FieldInput::Kp, "0", "5", 500, "2,5"},
        SliderCase{"ThirdsNeedAllFifteenDigits", FieldInput::Ki, "0", "1,3", 1, "0,0013"},
        SliderCase{"ValueRoundedToFifteenDigits", FieldInput::Kd, "0", "0,333333333333333333", 700,
                   "0,233333333333333"},
        SliderCase{"ReversedRangeRunsDown", FieldInput::Setpoint, "10", "-10", 250, "5"},
        SliderCase{"BeyondTheEndStopsThere", FieldInput::Kp, "1", "2", 5000, "2"},
        SliderCase{"BelowTheStartStopsThere", FieldInput::Kp, "1", "2", -3, "1"},
        SliderCase{"TimeConstantOfAFirstOrderLag", FieldInput::TimeConstant, "0,1", "20", 1000,
                   "20", "lag1"},
        SliderCase{"DampingOfASecondOrderLag", FieldInput::Damping, "0", "2", 250, "0,5", "lag2"},
        SliderCase{"NaturalFrequencyOfASecondOrderLag", FieldInput::NaturalFrequency, "0,1", "10",
                   100, "1,09", "lag2"},
        SliderCase{"TimeConstantOfAnIntegrator", FieldInput::TimeConstant, "0,1", "20", 500,
                   "10,05", "integrator"},
        SliderCase{"LoadOnTheExercisesProcess", FieldInput::Disturbance, "-10", "10", 750, "5"},
        SliderCase{"LoadOnADeadTimeProcess", FieldInput::Disturbance, "-10", "10", 0, "-10",
                   "fopdt"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Compares a fresh model with the start texts for the same separator and then looks at what the
// run shows. The window's texts are not applied here, because the start state itself is under
// test.
TEST(ExplorerModel, StartsWithAStepItsFiguresMeasure) {
    ExplorerModel model(U',');
    const InputTexts start = ExplorerStartTexts(U',');
    for (const FieldInput field : kExplorerFields) {
        EXPECT_EQ(model.Text(field), start[Slot(field)]) << InputName(field);
        EXPECT_FALSE(model.FieldError(field));
    }
    EXPECT_EQ(model.Presses(), 1);
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Output), PressedState(start, 1).OutputTrace));
    // A step from the initial output to the setpoint, which the run rises over and overshoots.
    EXPECT_NE(model.Text(FieldInput::Setpoint), model.Text(FieldInput::InitialOutput));
    // These three figures are a dash when the run has no rise or no peak over the setpoint, so a
    // value in each of them shows that the start run really is a step response.
    for (const Characteristic figure :
         {Characteristic::RiseTime, Characteristic::PeakTime, Characteristic::OvershootPct}) {
        EXPECT_NE(ValueOf(model, figure), "—") << static_cast<int>(figure);
    }
    EXPECT_EQ(ValueOf(model, Characteristic::RiseTime), "1,6");
    EXPECT_EQ(ValueOf(model, Characteristic::SaturatedSteps), "0");
    // Every slider starts inside its range.
    for (const FieldInput field : kSliderFields) {
        // The bounds are strict: a slider that starts at 0 or at kSliderSteps could be moved in
        // one direction only.
        EXPECT_FALSE(model.BeyondSlider(field)) << static_cast<int>(field);
        EXPECT_GT(model.SliderPosition(field), 0) << static_cast<int>(field);
        EXPECT_LT(model.SliderPosition(field), kSliderSteps) << static_cast<int>(field);
    }
}

// A reader of points (or of another separator) starts with the same run, not with an error in
// each field whose start text has a decimal comma.
TEST(ExplorerModel, StartsWithTheSameRunWhateverItsSeparator) {
    const ExplorerModel comma(U',');
    // U+066B is the Arabic decimal separator and takes two bytes in UTF-8. It covers code that
    // would treat the separator as a single byte, which a point or a comma would not reveal.
    for (const auto& [separator, errorMax] :
         {std::pair{U'.', "1.2"}, std::pair{U'\u066B', "1\u066B2"}}) {
        const ExplorerModel model(separator);
        // The text identifies the separator in the message of a check that fails further down in
        // this pass, including those in the inner loops.
        SCOPED_TRACE(errorMax);
        EXPECT_EQ(model.Text(FieldInput::ErrorMax), errorMax);
        for (const FieldInput field : kExplorerFields) {
            EXPECT_FALSE(model.FieldError(field)) << InputName(field);
        }
        for (const FieldInput field : kScenarioFields) {
            EXPECT_FALSE(model.FieldError(field)) << InputName(field);
        }
        EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Output),
                             SeriesOf(comma, SeriesIndex::Output)));
    }
}

// The process's output falls as the regulator's output grows near the start, so good gains are
// negative: the start's map holds its best cell inside, away from no control at all (Kp = 0).
TEST(ExplorerModel, TheStartMapHoldsItsBestGainsInside) {
    // Only the two counts are set, so the axes, the box and the metric are the request's own
    // defaults, and the texts are those of a fresh model.
    ExplorerModel model(U',');
    MapRequest request;
    request.Across.Count = 11;
    request.Up.Count = 11;
    // RequestMap returns a problem or nothing, so a false result means that the computation has
    // started. The second argument is the number of jobs.
    ASSERT_FALSE(model.RequestMap(request, 2));
    while (!model.Map()->Finished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::optional<std::uint64_t> best = model.Map()->BestPoint();
    ASSERT_TRUE(best);
    // Points are numbered along the up side first: point = across * up count + up. With 11 by 11
    // points, point 60 is across 5 and up 5.
    const std::uint64_t across = *best / 11;
    const std::uint64_t up = *best % 11;
    // Indices 0 and 10 are the edges of the box. A best cell on an edge would mean that better
    // gains may lie outside the map.
    EXPECT_GT(across, 0u);
    EXPECT_LT(across, 10u);
    EXPECT_GT(up, 0u);
    EXPECT_LT(up, 10u);
    // The map's values are IAE here, the same figure as in the shown run's metrics, so the two can
    // be compared directly.
    EXPECT_LT(model.Map()->Values()[*best], model.Shown().Last.Metrics.Iae);
    // The sliders' ranges hold the map's box.
    for (const MapAxisRequest* side : {&request.Across, &request.Up}) {
        // The cast relies on both enumerations numbering the regulator's fields alike. Comparing
        // the texts rather than the numbers also requires both places to write the ends in the
        // same way.
        EXPECT_EQ(model.Range(static_cast<RegulatorField>(side->Field)).FromText, side->FromText);
        EXPECT_EQ(model.Range(static_cast<RegulatorField>(side->Field)).ToText, side->ToText);
    }
}

// Follows one field through values below, inside and above its range. The slider stops at the
// nearer end for a value outside, so its position alone cannot tell such a value from one exactly
// at the end; BeyondSlider adds that information.
TEST(ExplorerModel, AValueBeyondTheSliderIsSaid) {
    ExplorerModel model(U',');
    model.SetText(RegulatorField::Kp, "-25");
    EXPECT_TRUE(model.BeyondSlider(RegulatorField::Kp));
    EXPECT_EQ(model.SliderPosition(RegulatorField::Kp), 0);
    model.SetText(RegulatorField::Kp, "-2,5");
    EXPECT_FALSE(model.BeyondSlider(RegulatorField::Kp));
    EXPECT_EQ(model.SliderPosition(RegulatorField::Kp), 750);
    model.SetText(RegulatorField::Kp, "3");
    EXPECT_TRUE(model.BeyondSlider(RegulatorField::Kp));
    EXPECT_EQ(model.SliderPosition(RegulatorField::Kp), kSliderSteps);
    // A range widened over the value takes the notice back; so does moving the slider.
    model.SetRange(RegulatorField::Kp, "-10", "5");
    EXPECT_FALSE(model.BeyondSlider(RegulatorField::Kp));
    model.SetText(RegulatorField::Kp, "9");
    ASSERT_TRUE(model.BeyondSlider(RegulatorField::Kp));
    // The move writes a text computed from the range, which replaces the 9 that lay outside it.
    model.MoveSlider(RegulatorField::Kp, 10);
    EXPECT_FALSE(model.BeyondSlider(RegulatorField::Kp));
    // Neither an unreadable text nor a reversed range says so wrongly.
    model.SetText(RegulatorField::Kp, "x");
    // There is no number to compare with the range, so nothing can be said about lying beyond it.
    EXPECT_FALSE(model.BeyondSlider(RegulatorField::Kp));
    // With the ends reversed, a test of from <= value <= to would reject -3, since 5 <= -3 is
    // false. The value lies between the two ends all the same and must not be reported.
    model.SetRange(RegulatorField::Kp, "5", "-10");
    model.SetText(RegulatorField::Kp, "-3");
    EXPECT_FALSE(model.BeyondSlider(RegulatorField::Kp));
}

// A model set to three presses must show what a session shows after being pressed three times in a
// row. If each press began again from the initial output, the curve would be that of a single
// press.
TEST(ExplorerModel, PressesCarryTheOutputOverFromOneRunToTheNext) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    model.SetPresses(3);
    const RunState reference = PressedState(DefaultInputTexts(), 3);
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Output), reference.OutputTrace));
    // The previous regulator signal is the second press's.
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::PreviousPid),
                         PressedState(DefaultInputTexts(), 2).PidTrace));
    // A literal with all fifteen digits ties the result to a known number; the comparisons above
    // would still hold if the model and the session changed together.
    EXPECT_EQ(model.Shown().Last.OutputText, "6,63603898316085");
}

// The slider follows the text only while the text is a number. 3,75 in a range of 0 to 5 lies at
// 750, and the unreadable text after it leaves the slider there.
TEST(ExplorerModel, TypingAValidTextMovesTheSliderAndAnInvalidOneLeavesIt) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    model.SetText(RegulatorField::Kp, "3,75");
    EXPECT_EQ(model.SliderPosition(RegulatorField::Kp), 750);
    EXPECT_FALSE(model.FieldError(RegulatorField::Kp));

    // The model was made with a comma as its separator, so a point is not read as a decimal sign
    // and the text is no number.
    model.SetText(RegulatorField::Kp, "3.75");
    EXPECT_EQ(model.SliderPosition(RegulatorField::Kp), 750);
    EXPECT_EQ(model.FieldError(RegulatorField::Kp), "'3.75' is not a valid floating point value.");
    // The run stops where the window's would, on the same message.
    EXPECT_EQ(model.Shown().Last.Error, "'3.75' is not a valid floating point value");
    // A run that stops on an unreadable text has no output curve at all, rather than an empty or
    // an earlier one.
    EXPECT_FALSE(model.Shown().Series[static_cast<std::size_t>(SeriesIndex::Output)]);

    // The text is well formed but exceeds the largest double, about 1,8E308, so it gets a message
    // of its own instead of the one for an invalid number.
    model.SetText(RegulatorField::Kp, "1E400");
    EXPECT_EQ(model.FieldError(RegulatorField::Kp), "Floating point overflow.");
    // A readable value below the range moves the slider to its nearer end, here 0, and the text
    // stays as typed.
    model.SetText(RegulatorField::Kp, "-7");
    EXPECT_EQ(model.SliderPosition(RegulatorField::Kp), 0);
}

TEST(ExplorerModel, ARangeThatIsNoNumberHoldsTheSlider) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    model.SetRange(RegulatorField::Ki, "0", "x");
    EXPECT_EQ(model.Range(RegulatorField::Ki).Error, "'x' is not a valid floating point value.");
    // While an end of the range is unreadable there is no value to work out for a position, so the
    // move is ignored and the field keeps its start text 0,3.
    model.MoveSlider(RegulatorField::Ki, 900);
    EXPECT_EQ(model.Text(RegulatorField::Ki), "0,3");
    model.SetRange(RegulatorField::Ki, "0", "0,6");
    EXPECT_FALSE(model.Range(RegulatorField::Ki).Error);
    // Once both ends can be read, the position is worked out from the text again: 0,3 in a range
    // of 0 to 0,6 is 500. The earlier request for 900 is not made up for.
    EXPECT_EQ(model.SliderPosition(RegulatorField::Ki), 500);
}

// Both fields start with the text 10,0, so a model that tied one to the other would look right
// until one of them changes. The test edits them in both directions and then checks the run that
// uses the two different values.
TEST(ExplorerModel, TheInitialOutputIsAFieldOfItsOwn) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    model.SetText(RegulatorField::OutputBound, "4");
    EXPECT_EQ(model.Text(FieldInput::InitialOutput), "10,0");
    model.SetText(FieldInput::InitialOutput, "2");
    EXPECT_EQ(model.Text(RegulatorField::OutputBound), "4");
    InputTexts typed = DefaultInputTexts();
    typed[Slot(FieldInput::OutputBound)] = "4";
    typed[Slot(FieldInput::InitialOutput)] = "2";
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Output), PressedState(typed, 1).OutputTrace));
    model.SetText(FieldInput::InitialOutput, "x");
    EXPECT_EQ(model.FieldError(FieldInput::InitialOutput),
              "'x' is not a valid floating point value.");
    // An unreadable initial output is reported as the start-up error, while an unreadable gain is
    // reported in Last.Error, so a reader of the shown run has to look at both.
    EXPECT_EQ(model.Shown().StartupError, "'x' is not a valid floating point value");
}

TEST(ExplorerModel, PinsSurviveSliderMovesInDistinctColoursUpToEight) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    // The argument decides whether the pin keeps the regulator's curve beside the output; the pins
    // made with false below have none.
    ASSERT_TRUE(model.PinShown(true));
    // A copy, not a reference: the slider move that follows replaces the curve the model shows.
    const Curve first = SeriesOf(model, SeriesIndex::Output);
    model.MoveSlider(RegulatorField::Kp, 600);
    ASSERT_EQ(model.Pins().size(), 1u);
    EXPECT_TRUE(SameBits(model.Pins()[0].Output, first));
    ASSERT_TRUE(model.Pins()[0].Regulator);
    EXPECT_EQ(model.Pins()[0].Label,
              "Kp=1 Ki=0,3 Kd=0,1 Setpoint=10 OutputBound=10,0 ErrorMax=1,2 ErrorMin=-1,2");

    // Adds seven pins to the first one, at positions 150, 250 and so on up to 750, which makes Kp
    // 0,75 to 3,75. The values have to differ, because a run that is already pinned is refused.
    for (int more = 1; more < kMaxPins; ++more) {
        model.MoveSlider(RegulatorField::Kp, more * 100 + 50);
        ASSERT_TRUE(model.PinShown(false));
    }
    // Position 10 gives Kp = 0,05, a run that is not pinned yet, so the refusal that follows is
    // due to the limit of kMaxPins and not to a repeated run.
    model.MoveSlider(RegulatorField::Kp, 10);
    EXPECT_FALSE(model.PinShown(false));
    EXPECT_EQ(model.Pins()[1].Label,
              "Kp=0,75 Ki=0,3 Kd=0,1 Setpoint=10 OutputBound=10,0 ErrorMax=1,2 ErrorMin=-1,2");
    EXPECT_FALSE(model.Pins()[1].Regulator);
    for (int pin = 0; pin < kMaxPins; ++pin) {
        // Colours are handed out from 0 in the order of pinning as long as no pin has been
        // removed.
        EXPECT_EQ(model.Pins()[static_cast<std::size_t>(pin)].Colour, pin);
    }

    // A removed pin's colour goes to the next one.
    model.Unpin(model.Pins()[3].Id);
    // The run refused at the limit is accepted now that there is room. Colour 3 is the only one
    // free, and the new pin stands last in the list, so a pin's colour and its index may differ
    // from here on.
    ASSERT_TRUE(model.PinShown(false));
    EXPECT_EQ(model.Pins().back().Colour, 3);
}

// A pin tells its run apart from the shown one by every text and the presses, and keeps that
// run: pinned twice it is refused, restored it is the shown run again, bit for bit.
TEST(ExplorerModel, APinKeepsItsRunWhichComesBackAndIsNotPinnedTwice) {
    ExplorerModel model(U',');
    model.SetText(RegulatorField::Setpoint, "7");
    model.SetPresses(3);
    ASSERT_TRUE(model.PinShown(false));
    // Copied because the model changes below, while the label, the curve and the id are still
    // needed for comparison.
    const Pin pin = model.Pins()[0];
    EXPECT_EQ(pin.Label, "Kp=-1 Ki=-10 Kd=0 Setpoint=7 InitialOutput=0 OutputBound=100 "
                         "ErrorMax=1,2 ErrorMin=-1,2 runs=3");
    EXPECT_TRUE(model.ShownIsPinned());
    // Asking for the regulator's curve as well does not make it another pin: a repeat is
    // recognised by the run, not by what the pin would keep of it.
    EXPECT_FALSE(model.PinShown(true));
    ASSERT_EQ(model.Pins().size(), 1u);

    model.SetText(RegulatorField::Kp, "2");
    model.SetPresses(1);
    EXPECT_FALSE(model.ShownIsPinned());
    const ModelChanges changes = model.RestorePin(pin.Id);
    // Restoring sets the texts and the presses together, so one result reports both changes and
    // the run, and a view needs no second call.
    EXPECT_TRUE(changes.Run && changes.Presses);
    EXPECT_TRUE(changes.Texts[static_cast<std::size_t>(RegulatorField::Kp)]);
    EXPECT_EQ(model.Text(RegulatorField::Kp), "-1");
    EXPECT_EQ(model.Text(RegulatorField::Setpoint), "7");
    EXPECT_EQ(model.Presses(), 3);
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Output), pin.Output));
    EXPECT_TRUE(model.ShownIsPinned());
    // Its figures are those of the run it shows again.
    const std::vector<CharacteristicRow> shown = model.Characteristics();
    const std::vector<CharacteristicRow> pinned = model.Characteristics(pin);
    ASSERT_EQ(pinned.size(), shown.size());
    for (std::size_t row = 0; row < shown.size(); ++row) {
        // Only the values are compared. The marks for worse depend on the run each list is
        // compared with, so they are no property of the run itself.
        EXPECT_EQ(pinned[row].Value, shown[row].Value) << row;
    }
    // An id that belongs to no pin changes no text.
    EXPECT_TRUE(model.RestorePin(pin.Id + 100).Texts.none());
}

// «хуже» compares with the run shown before, or with a chosen pin until it is gone.
TEST(ExplorerModel, WorseComparesWithTheChosenPin) {
    // IAE at Setpoint 5: 32,6 at Kp = 0, 33,9 at Kp = 1, 36,3 at Kp = 5.
    ExplorerModel model(U',');
    model.SetText(RegulatorField::Setpoint, "5");
    model.SetText(RegulatorField::Kp, "0");
    ASSERT_TRUE(model.PinShown(false));
    const int pin = model.Pins()[0].Id;
    // Takes the row by the figure's number, which works because the rows stand in the order of
    // Characteristic and the load's rows come last.
    const auto iaeWorse = [&model] {
        return model.Characteristics()[static_cast<std::size_t>(Characteristic::Iae)].Worse;
    };
    // The order of the two texts sets up the case. The run before Kp = 1 is then Kp = 5 with 36,3,
    // so 33,9 is an improvement, while against the pinned 32,6 the same run is worse.
    model.SetText(RegulatorField::Kp, "5");
    model.SetText(RegulatorField::Kp, "1");
    EXPECT_FALSE(iaeWorse());
    model.SetBaseline(pin);
    EXPECT_EQ(model.Baseline(), pin);
    EXPECT_TRUE(iaeWorse());
    model.Unpin(pin);
    // Removing the pin also clears the choice, and the marks go back to the comparison with the
    // run before.
    EXPECT_EQ(model.Baseline(), std::nullopt);
    EXPECT_FALSE(iaeWorse());
    // The id is that of the removed pin, so it is not accepted as a baseline and none is set.
    model.SetBaseline(pin);
    EXPECT_EQ(model.Baseline(), std::nullopt);
}

TEST(ExplorerModel, NoPinOfARunThatShowedNoOutput) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    // An empty text is no number, so the run stops without an output and there would be no curve
    // for a pin to keep.
    model.SetText(RegulatorField::Kd, "");
    EXPECT_FALSE(model.PinShown(false));
    EXPECT_TRUE(model.Pins().empty());
}

TEST(ExplorerModel, CharacteristicsMarkWhatGotWorseThanInTheRunBefore) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    // Each text shows a new run, and the marks compare with the one directly before. These three
    // are therefore set first, so that the change of Kp alone separates the two runs compared
    // below.
    model.SetText(RegulatorField::Setpoint, "5");
    model.SetText(RegulatorField::Kd, "0");
    model.SetText(RegulatorField::Ki, "2");
    // From Kp = 1 to 4 (figures as pid-trace --summary prints them for both): the sums of the
    // error, the overshoot and the saturation grow; ITAE and the final error shrink.
    model.SetText(RegulatorField::Kp, "4");
    EXPECT_EQ(ValueOf(model, Characteristic::Iae), "36,37527863983");
    // A figure that is unchanged, that shrinks or that has no worse direction is expected to be
    // false.
    const std::vector<std::pair<Characteristic, bool>> marks{{Characteristic::Steps, false},
                                                             {Characteristic::PeakTime, false},
                                                             {Characteristic::Overshoot, true},
                                                             {Characteristic::SettlingTime, false},
                                                             {Characteristic::FinalError, false},
                                                             {Characteristic::Iae, true},
                                                             {Characteristic::Ise, true},
                                                             {Characteristic::Itae, false},
                                                             {Characteristic::SaturatedSteps, true},
                                                             {Characteristic::BandSteps, false}};
    for (const auto& [figure, worse] : marks) {
        EXPECT_EQ(WorseOf(model, figure), worse) << static_cast<int>(figure);
    }
    // And back: only what grows again is marked.
    model.SetText(RegulatorField::Kp, "1");
    // With the two runs swapped the marks swap as well: IAE falls and is clear, while ITAE and the
    // final error rise and are marked.
    EXPECT_FALSE(WorseOf(model, Characteristic::Iae));
    EXPECT_TRUE(WorseOf(model, Characteristic::Itae));
    EXPECT_TRUE(WorseOf(model, Characteristic::FinalError));
}

TEST(ExplorerModel, AFigureThatDoesNotExistIsADash) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    // The start texts never settle: the setpoint lies at the edge of what the process reaches.
    EXPECT_EQ(ValueOf(model, Characteristic::SettlingTime), "—");
    EXPECT_EQ(ValueOf(model, Characteristic::PeakTime), "—");
    // No overshoot is a measured amount of 0, whereas a peak time without a peak has no value and
    // stays a dash.
    EXPECT_EQ(ValueOf(model, Characteristic::Overshoot), "0");

    // A run that stops before its first step has no figures but its steps, which got worse.
    model.SetText(RegulatorField::Kp, "x");
    EXPECT_EQ(ValueOf(model, Characteristic::Steps), "0");
    // The earlier run took its steps and this one took none, so fewer steps count as worse. The
    // figures below have no value to compare and must stay unmarked.
    EXPECT_TRUE(WorseOf(model, Characteristic::Steps));
    for (const Characteristic figure :
         {Characteristic::Iae, Characteristic::FinalError, Characteristic::SaturatedSteps}) {
        EXPECT_EQ(ValueOf(model, figure), "—");
        EXPECT_FALSE(WorseOf(model, figure));
    }
}

// The load's figures are rows of their own while the shown run has a load, pid-trace's
// load_peak, load_peak_time and load_return_time of the same run; a pin's figures have the
// same rows as the shown run's.
TEST(ExplorerModel, TheLoadsFiguresAreShownWhileTheRunHasALoad) {
    // The rows of the load stand at the end, beginning with LoadPeak, so the number of that first
    // one is also the number of rows shown without a load.
    constexpr auto kWithoutLoad = static_cast<std::size_t>(Characteristic::LoadPeak);
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    ASSERT_TRUE(model.PinShown(false));
    EXPECT_FALSE(model.HasLoad());
    EXPECT_EQ(model.Characteristics().size(), kWithoutLoad);
    // The rows given for a pin depend on the shown run, not on the pin, so that the two lists can
    // be laid side by side row by row.
    EXPECT_EQ(model.Characteristics(model.Pins()[0]).size(), kWithoutLoad);

    model.SetText(FieldInput::Disturbance, "2");
    model.SetText(FieldInput::DisturbanceStep, "40");
    ASSERT_TRUE(model.HasLoad());
    const std::vector<CharacteristicRow> rows = model.Characteristics();
    ASSERT_EQ(rows.size(), kCharacteristicCount);
    const RunMetrics& m = model.Shown().Last.Metrics;
    ASSERT_TRUE(m.DisturbancePeak && m.DisturbancePeakTime);
    EXPECT_EQ(ValueOf(model, Characteristic::LoadPeak), FormatNumber(*m.DisturbancePeak, U','));
    EXPECT_EQ(ValueOf(model, Characteristic::LoadPeakTime),
              FormatNumber(*m.DisturbancePeakTime, U','));
    // The output need not come back after the load, in which case the metric is empty and the row
    // shows a dash.
    EXPECT_EQ(ValueOf(model, Characteristic::LoadReturnTime),
              m.DisturbanceReturnTime ? FormatNumber(*m.DisturbanceReturnTime, U',') : "—");
    // The pin without a load has none of its figures.
    const std::vector<CharacteristicRow> pinned = model.Characteristics(model.Pins()[0]);
    ASSERT_EQ(pinned.size(), kCharacteristicCount);
    EXPECT_EQ(pinned[static_cast<std::size_t>(Characteristic::LoadPeak)].Value, "—");
    EXPECT_EQ(RunTraceArguments(model).back(), "DisturbanceStep=40");

    // On a PI loop of a first-order lag a larger load peaks higher, which is worse, and later.
    for (const auto& [field, text] : {std::pair{FieldInput::Process, "lag1"},
                                      {FieldInput::Kp, "1"},
                                      {FieldInput::Ki, "1"},
                                      {FieldInput::Kd, "0"},
                                      {FieldInput::Setpoint, "1"},
                                      {FieldInput::InitialOutput, "0"},
                                      {FieldInput::OutputBound, "100"},
                                      {FieldInput::Disturbance, "2"}}) {
        // Each text is applied by itself, so a run is shown after every one of them. The last pair
        // sets the load to 2 once more, which makes the lag with load 2 the run that load 4 is
        // compared with. DisturbanceStep keeps its 40.
        model.SetText(field, text);
    }
    EXPECT_EQ(ValueOf(model, Characteristic::LoadPeakTime), "1");
    model.SetText(FieldInput::Disturbance, "4");
    EXPECT_TRUE(WorseOf(model, Characteristic::LoadPeak));
    EXPECT_EQ(ValueOf(model, Characteristic::LoadPeakTime), "6,1");
    // The peak moves from 1 to 6,1 and is still not marked: the time of the load's peak has no
    // direction that counts as worse.
    EXPECT_FALSE(WorseOf(model, Characteristic::LoadPeakTime));
    // No load, or a load that is no number, has no rows of it.
    for (const char* text : {"0", "-0", "0,0", "x"}) {
        // Whether there is a load is decided by the number and not by the text, so -0 and 0,0 are
        // the same as 0.
        model.SetText(FieldInput::Disturbance, text);
        EXPECT_FALSE(model.HasLoad()) << text;
        EXPECT_EQ(model.Characteristics().size(), kWithoutLoad) << text;
    }
}

namespace {

// Polls because the map is computed by other threads. Values, BestPoint and Tuned are read by the
// tests after this returns, when the computation no longer changes them.
void WaitUntilFinished(const MapComputation& map) {
    // Bounded by the test's timeout; a map that never finishes fails the test there.
    while (!map.Finished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Three values of Kp (0, 1, 2) by two of Ki (0 and 0,5) make 6 points, numbered across * 2 + up.
// Point 5 is therefore Kp = 2 with Ki = 0,5. The remaining settings are the request's defaults,
// which the tests change one at a time.
MapRequest SmallMap() {
    MapRequest request;
    request.Across = {FieldInput::Kp, "0", "2", 3};
    request.Up = {FieldInput::Ki, "0", "0,5", 2};
    return request;
}

} // namespace

// A cell's click types the shortest text within half a step of its value, inside the map.
TEST(ExplorerModelMap, ACellGivesTheShortestTextWithinIt) {
    // The index is that of a column across the map; the expected text is what Kp must hold after
    // its cell is shown.
    struct Case {
        const char* from;
        const char* to;
        std::uint64_t count;
        std::uint64_t index;
        const char* text;
    };
    // The step is (to - from) / (count - 1). For 0 to 5 with 50 points it is about 0,102, so
    // column 24 lies at 2,449, and 2,4 is within half a step, 0,051. For 0 to 2 with 7 points,
    // column 1 lies at 0,333 and 0,3 is near enough. The reversed range 5 to 0 reaches the same
    // 2,449 at column 25.
    for (const Case& c :
         {Case{"0", "5", 50, 24, "2,4"}, Case{"0", "5", 50, 0, "0"}, Case{"0", "5", 50, 49, "5"},
          Case{"-1", "1", 3, 1, "0"}, Case{"0", "1000", 11, 3, "300"}, Case{"0", "2", 7, 1, "0,3"},
          Case{"5", "0", 50, 25, "2,4"}, Case{"0,001", "0,002", 4, 1, "0,0013"}}) {
        ExplorerModel model(U',');
        MapRequest request;
        request.Across = {FieldInput::Kp, c.from, c.to, c.count};
        request.Up = {FieldInput::Ki, "0", "1", 2};
        ASSERT_FALSE(model.RequestMap(request, 2));
        WaitUntilFinished(*model.Map());
        // The up side has two points, so index * 2 is the first cell of the column and + 1 the
        // second, where Ki is 1.
        model.ShowMapPoint(c.index * 2 + 1);
        EXPECT_EQ(model.Text(RegulatorField::Kp), c.text)
            << c.from << ":" << c.to << " " << c.index;
        EXPECT_EQ(model.Text(RegulatorField::Ki), "1");
    }
}

TEST(ExplorerModelMap, ACellsTextsShowTheRunTheMapValued) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    // Set before the request, because the map takes the texts of the fields it does not sweep from
    // the model at that time.
    model.SetText(RegulatorField::Setpoint, "5");
    ASSERT_FALSE(model.RequestMap(SmallMap(), 2));
    WaitUntilFinished(*model.Map());
    ASSERT_EQ(model.Map()->Values().size(), 6u);
    EXPECT_FALSE(model.Map()->Cancelled());

    // Point 5: Kp = 2 (the last across), Ki = 0,5 (the last up).
    model.ShowMapPoint(5);
    EXPECT_EQ(model.Text(RegulatorField::Kp), "2");
    EXPECT_EQ(model.Text(RegulatorField::Ki), "0,5");
    EXPECT_EQ(model.Text(RegulatorField::Setpoint), "5");
    // Compared by bits: the value in the map and the figure of the run shown from the cell's texts
    // must come from the same computation, not merely lie close together.
    EXPECT_EQ(Bits(model.Map()->Values()[5]), Bits(model.Shown().Last.Metrics.Iae));
    InputTexts typed = DefaultInputTexts();
    typed[Slot(FieldInput::Kp)] = "2";
    typed[Slot(FieldInput::Ki)] = "0,5";
    typed[Slot(FieldInput::Setpoint)] = "5";
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Output), PressedState(typed, 1).OutputTrace));
    // Showing a cell has changed Kp and Ki, but these are the swept fields, so the map still
    // matches the other texts.
    EXPECT_FALSE(model.MapStale());
}

TEST(ExplorerModelMap, ANewRequestReplacesARunningOne) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    MapRequest large = SmallMap();
    large.Across.Count = kMaxMapSide;
    large.Up.Count = kMaxMapSide;
    ASSERT_FALSE(model.RequestMap(large, 2));
    // Sent while the large map is still computing. The later request is accepted without a cancel
    // by the caller, and Map then gives the new computation with its 6 points.
    ASSERT_FALSE(model.RequestMap(SmallMap(), 2));
    WaitUntilFinished(*model.Map());
    EXPECT_EQ(model.Map()->Grid().PointCount(), 6u);
    EXPECT_EQ(model.Map()->Done(), 6u);
}

// The threads of this process now.
int ThreadCount() {
    // Linux lists one directory for each thread of the process here. The iterator can be walked
    // through once only, so a new one is made for every count.
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// While a large map computes on every job, a new request adds no threads of its own before the
// old computation's have ended: the old one stops before the new one starts, so that the two
// never compete for the cores. The old points are slow (many presses), so an overlap would last
// far longer than the sampling takes to see it.
TEST(ExplorerModelMap, ANewRequestStopsTheRunningOneBeforeItStarts) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    model.SetPresses(kMaxPresses);
    MapRequest large = SmallMap();
    large.Across.Count = kMaxMapSide;
    large.Up.Count = kMaxMapSide;
    constexpr unsigned kJobs = 8;
    // Counted before the first request, so that the threads of the map can be told from those the
    // process already has.
    const int before = ThreadCount();
    ASSERT_FALSE(model.RequestMap(large, kJobs));
    // Waits for a first finished point, which shows that the workers are running before their
    // threads are counted.
    while (model.Map()->Done() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int ofOneMap = ThreadCount() - before;
    ASSERT_GE(ofOneMap, static_cast<int>(kJobs));

    // Atomic because this thread clears it while the sampler reads it in its loop.
    std::atomic<bool> sampling = true;
    int most = 0;
    std::thread sampler([&] {
        while (sampling) {
            most = std::max(most, ThreadCount());
        }
    });
    while (most == 0) {
        std::this_thread::yield();
    }
    ASSERT_FALSE(model.RequestMap(large, kJobs));
    while (model.Map()->Done() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The flag has to be cleared before the join, since the sampler's loop ends on nothing else.
    sampling = false;
    sampler.join();
    model.CancelMap();
    // The sampler itself is one more; a thread just joined may linger a moment in /proc.
    EXPECT_LT(most, before + 1 + ofOneMap + ofOneMap / 2);
}

TEST(ExplorerModelMap, CancelStopsTheComputationEarly) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    MapRequest large = SmallMap();
    large.Across.Count = kMaxMapSide;
    large.Up.Count = kMaxMapSide;
    ASSERT_FALSE(model.RequestMap(large, 2));
    model.CancelMap();
    // After the cancel the computation still has to reach its end, so the test waits before it
    // reads how many points were done.
    WaitUntilFinished(*model.Map());
    EXPECT_TRUE(model.Map()->Cancelled());
    EXPECT_LT(model.Map()->Done(), kMaxMapSide * kMaxMapSide);
}

// Whether the map is stale is worked out from the texts and presses it was computed with, not
// remembered as a flag: Kd changed to 0,2 makes it stale, and typing 0,1 again makes it current.
// Kp does not count, because the map sweeps it.
TEST(ExplorerModelMap, AnotherFieldsChangeMakesTheMapStale) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    ASSERT_FALSE(model.RequestMap(SmallMap(), 1));
    WaitUntilFinished(*model.Map());
    model.SetText(RegulatorField::Kp, "1,5");
    EXPECT_FALSE(model.MapStale());
    model.SetText(RegulatorField::Kd, "0,2");
    EXPECT_TRUE(model.MapStale());
    model.SetText(RegulatorField::Kd, "0,1");
    EXPECT_FALSE(model.MapStale());
    model.SetPresses(2);
    EXPECT_TRUE(model.MapStale());
}

TEST(ExplorerModelMap, ATuneJumpsToTheBestPointOfTheBox) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    MapRequest request = SmallMap();
    request.Tune = true;
    ASSERT_FALSE(model.RequestMap(request, 2));
    WaitUntilFinished(*model.Map());
    ASSERT_TRUE(model.Map()->Tuned());
    // Writes the texts of the best point found, which runs the model. The IAE of that run must
    // then be the reported cost bit for bit, so the texts have to carry the tuned values without
    // loss.
    model.ShowTuned();
    EXPECT_EQ(Bits(model.Shown().Last.Metrics.Iae), Bits(model.Map()->Tuned()->Cost));
    // Never worse than the best point of the map.
    EXPECT_LE(model.Map()->Tuned()->Cost, model.Map()->Values()[*model.Map()->BestPoint()]);
}

struct MapErrorCase {
    const char* Name;
    MapRequest Request;
    MapRequestError Error;
};

class MapRequestErrors : public testing::TestWithParam<MapErrorCase> {};

TEST_P(MapRequestErrors, AreReportedAndStartNothing) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    EXPECT_EQ(model.RequestMap(GetParam().Request, 1), GetParam().Error);
    // The model had no map before, so a null pointer shows that a refused request has not left a
    // computation behind.
    EXPECT_EQ(model.Map(), nullptr);
}

// Starts from a request that is accepted and changes one thing in it, so the expected problem can
// only come from that change. The lambdas capture nothing, which lets them convert to the plain
// function pointer.
MapRequest With(void (*change)(MapRequest&)) {
    MapRequest request = SmallMap();
    change(request);
    return request;
}

// 0.5 fails because the model reads a comma. A side needs at least two points, since its step
// divides by count - 1, and 1001 is above the limit. Up.Field set to Kp repeats the field across.
// Only the problem with a text carries a message; the others are told by their kind.
INSTANTIATE_TEST_SUITE_P(
    ExplorerModelMap, MapRequestErrors,
    testing::Values(MapErrorCase{"TextThatIsNoNumber",
                                 With([](MapRequest& r) { r.Up.ToText = "0.5"; }),
                                 {MapProblem::Text, "'0.5' is not a valid floating point value."}},
                    MapErrorCase{"OnePointOnASide",
                                 With([](MapRequest& r) { r.Across.Count = 1; }),
                                 {MapProblem::Count, {}}},
                    MapErrorCase{"TooManyPointsOnASide",
                                 With([](MapRequest& r) { r.Up.Count = 1001; }),
                                 {MapProblem::Count, {}}},
                    MapErrorCase{"SameFieldTwice",
                                 With([](MapRequest& r) { r.Up.Field = FieldInput::Kp; }),
                                 {MapProblem::SameField, {}}},
                    MapErrorCase{"OutputBound",
                                 With([](MapRequest& r) { r.Up.Field = FieldInput::OutputBound; }),
                                 {MapProblem::OutputBound, {}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TraceCommand, NamesTheSeparatorThePressesAndTheChangedTexts) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    // A model at the window's start texts names none of them: the separator and the number of runs
    // are given at all times, the fields only where they differ from those texts.
    EXPECT_EQ(RunTraceArguments(model),
              (std::vector<std::string>{"pid-trace", "--separator", ",", "--runs", "1"}));
    model.SetText(RegulatorField::Kp, "2,5");
    model.SetText(RegulatorField::OutputBound, "4");
    model.SetPresses(3);
    EXPECT_EQ(RunTraceArguments(model),
              (std::vector<std::string>{"pid-trace", "--separator", ",", "--runs", "3", "Kp=2,5",
                                        "OutputBound=4"}));
}

// A sweep is written as field=from:to:count with the ends exactly as typed, so 0,50 keeps its last
// zero. Kp is changed to 3 after the request, yet it does not appear as a text, because the sweep
// already gives its values.
TEST(TraceCommand, ForAMapNamesItsSweepsAsTypedAndNotTheSweptTexts) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    model.SetText(RegulatorField::Kd, "0,25");
    MapRequest request = SmallMap();
    request.Up.ToText = "0,50";
    request.Metric = TuneMetric::Ise;
    request.Tune = true;
    ASSERT_FALSE(model.RequestMap(request, 1));
    model.SetText(RegulatorField::Kp, "3");
    EXPECT_EQ(MapTraceArguments(model),
              (std::vector<std::string>{"pid-trace", "--separator", ",", "--runs", "1", "--sweep",
                                        "Kp=0:2:3", "--sweep", "Ki=0:0,50:2", "--tune", "ise",
                                        "Kd=0,25"}));
    // The lines of the grid the map shows leave the tune out.
    EXPECT_EQ(MapTraceArguments(model, true),
              (std::vector<std::string>{"pid-trace", "--separator", ",", "--runs", "1", "--sweep",
                                        "Kp=0:2:3", "--sweep", "Ki=0:0,50:2", "Kd=0,25"}));
    // The command is built from the request, so the test never waits for the result and stops the
    // tune here.
    model.CancelMap();
}

TEST(TraceCommand, QuotesEveryTextTheShellWouldReadOtherwise) {
    EXPECT_EQ(ShellCommand({"pid-trace", "--runs", "2", "Kp=1,5"}), "pid-trace --runs 2 Kp=1,5");
    // Inside single quotes a shell gives no character a meaning, but a single quote cannot stand
    // there itself. It is written by closing the quotes, adding an escaped quote and opening them
    // again. Kd= needs no quotes, being a word already, while a wholly empty argument would vanish
    // without its pair of quotes.
    EXPECT_EQ(ShellCommand({"pid-trace", "Kp=1'; rm -rf ~", "Ki=$(id)", "Kd=", ""}),
              "pid-trace 'Kp=1'\\''; rm -rf ~' 'Ki=$(id)' Kd= ''");
}

// What the shell hands the program, argument by argument: pid-trace here stands in for the
// real one and prints each argument it receives followed by a NUL.
std::vector<std::string> ArgumentsReceived(const char* shell, const std::string& command) {
    // The process id in the name keeps test processes that run at the same time from sharing or
    // removing each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("arguments-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "pid-trace";
    // The stream is a temporary, so the script is written out and closed at the end of this
    // statement, before a shell tries to run it. NUL serves as the separator because no argument
    // can contain one.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // The folder comes first in the search path, so the name pid-trace finds the script. This is
    // the child's whole environment, which keeps the result independent of the variables of
    // whoever runs the tests.
    const std::string path = "PATH=" + folder.string() + ":/usr/bin:/bin";
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        char* const environment[] = {const_cast<char*>(path.c_str()), nullptr};
        const char* const arguments[] = {shell, "-c", command.c_str(), nullptr};
        execve(shell, const_cast<char* const*>(arguments), environment);
        // Reached only when execve fails. _exit leaves without running the exit handlers or
        // flushing the buffers copied from the parent, and the status 127 makes the check of the
        // exit status fail.
        _exit(127);
    }
    // The parent has to close its copy of the write end, or read would never see the end of the
    // data and the loop below would not finish.
    close(pipeEnds[1]);
    std::string printed;
    char buffer[4096];
    // Read to the end before waiting for the child: a child that fills the pipe blocks until
    // somebody reads, so waiting first could hang both.
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        printed.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shell << ": " << command;
    // The script prints its arguments without its own name, so the name is put in front to match
    // the list the command was made from.
    std::vector<std::string> received{"pid-trace"};
    // Cuts after each NUL, so an empty argument between two of them becomes an empty string
    // instead of being skipped.
    for (std::size_t from = 0, end; (end = printed.find('\0', from)) != std::string::npos;
         from = end + 1) {
        received.push_back(printed.substr(from, end - from));
    }
    return received;
}

struct ShellCase {
    const char* Name;
    std::string Text;
};

// GoogleTest finds this by its name and argument and prints the case's name in place of the raw
// text, which may hold control characters.
void PrintTo(const ShellCase& shellCase, std::ostream* out) {
    *out << shellCase.Name;
}

class CopiedCommand : public testing::TestWithParam<std::tuple<const char*, ShellCase>> {};

// The copied command, run by a shell, hands pid-trace exactly the arguments the explorer would
// run it with, whatever the field's text.
TEST_P(CopiedCommand, HandsEveryTextToPidTraceAsTyped) {
    const auto& [shell, text] = GetParam();
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    model.SetText(RegulatorField::Kp, text.Text);
    // The added 1 puts the special text in the middle of an argument as well, where a trailing
    // backslash, for example, is followed by another character.
    model.SetText(RegulatorField::Ki, text.Text + "1");
    const std::vector<std::string> arguments = RunTraceArguments(model);
    ASSERT_TRUE(PassableArguments(arguments));
    EXPECT_EQ(ArgumentsReceived(shell, ShellCommand(arguments)), arguments);
}

// Each text holds characters that a shell would act on if they were not quoted: 1 5 would arrive
// as two arguments, 1;2&3 would end the command at the semicolon, and $(id) would be replaced by
// the output of another program.
const ShellCase kShellCases[] = {
    {"a space", "1 5"},
    {"a leading and a trailing blank", " 1 "},
    {"a tab and a newline", "1\t2\n3"},
    {"single and double quotes", "1'2\"3'"},
    {"a backslash at the end", "1\\"},
    {"variables and commands", "$HOME$(id)`id`${x:-y}"},
    {"command separators", "1;2&3|4&&5||6"},
    {"redirections and subshells", "<1>2(3)"},
    {"globs", "*?[a-z]"},
    {"a comment sign", "#1 2"},
    {"tildes after the equals sign and a colon", "~:~root"},
    {"history and braces", "!1{a,b}!!"},
    {"percent, caret, equals", "%^=1"},
    {"an empty text", ""},
    {"letters beyond ASCII", "1,5 é 字 😀"},
    {"control characters", "\x01\x1b[31m\x7f"},
};

INSTANTIATE_TEST_SUITE_P(Shells, CopiedCommand,
                         testing::Combine(testing::Values("/bin/sh", "/bin/bash"),
                                          testing::ValuesIn(kShellCases)),
                         [](const testing::TestParamInfo<CopiedCommand::ParamType>& info) {
                             // Skips the five characters of /bin/, so the name starts with sh or
                             // bash. The rest is made of letters, digits and underscores, as
                             // GoogleTest requires: sh with a space becomes sh_a_space.
                             std::string name = std::string(std::get<0>(info.param) + 5) + "_" +
                                                std::get<1>(info.param).Name;
                             for (char& c : name) {
                                 // The cast matters for bytes above 127, since isalnum is
                                 // undefined for negative values other than EOF.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// No program can receive a NUL inside an argument: such a command is neither run nor copied.
TEST(TraceCommand, ATextHoldingANulCannotBePassedOn) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    EXPECT_TRUE(PassableArguments(RunTraceArguments(model)));
    // The length is given because the constructor without it would stop at the NUL and store just
    // 1. The four characters are 1, NUL, a space and 2.
    model.SetText(RegulatorField::Kp, std::string("1\0 2", 4));
    EXPECT_TRUE(model.FieldError(RegulatorField::Kp).has_value());
    EXPECT_FALSE(PassableArguments(RunTraceArguments(model)));
}

// A slider move writes its field's text and shows the run; it touches no other field.
TEST(ExplorerModel, AnIntentSaysWhatItChanged) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    const std::size_t kd = static_cast<std::size_t>(RegulatorField::Kd);
    const ModelChanges slid = model.MoveSlider(RegulatorField::Kd, 300);
    // Compared with the exact set, so a move that also reported another field would fail here.
    EXPECT_EQ(slid.Texts, ModelChanges::Fields().set(kd));
    EXPECT_EQ(slid.Checks, ModelChanges::Fields().set(kd));
    EXPECT_TRUE(slid.Run);
    EXPECT_FALSE(slid.Presses);

    const ModelChanges typed = model.SetText(RegulatorField::Kd, "0,5");
    // The field already shows what was typed, so no text is reported as changed; writing it back
    // is needed after a slider move only.
    EXPECT_TRUE(typed.Texts.none());
    EXPECT_EQ(typed.Checks, ModelChanges::Fields().set(kd));
    EXPECT_TRUE(typed.Run);

    const ModelChanges ranged = model.SetRange(RegulatorField::Kd, "0", "2");
    EXPECT_TRUE(ranged.Texts.none());
    EXPECT_EQ(ranged.Checks, ModelChanges::Fields().set(kd));
    // A range changes where the slider stands and whether its ends can be read, but no text of the
    // run, so no new run is shown.
    EXPECT_FALSE(ranged.Run);

    const ModelChanges pressed = model.SetPresses(2);
    EXPECT_TRUE(pressed.Texts.none() && pressed.Checks.none());
    EXPECT_TRUE(pressed.Presses && pressed.Run);
}

// Keeps a state with a changed range, two presses and two pins, and restores it into a fresh
// model. The run is not compared with a stored curve but with the one the first model shows, so it
// has to come out the same from the texts.
TEST(ExplorerModelState, ComesBackAsItWasKept) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    model.SetRange(RegulatorField::Kd, "0", "0,5");
    model.SetText(RegulatorField::Kd, "0,2");
    ASSERT_TRUE(model.PinShown(true));
    model.SetText(RegulatorField::Setpoint, "7");
    model.SetPresses(2);
    ASSERT_TRUE(model.PinShown(false));

    ExplorerModel restored(U',');
    ASSERT_TRUE(restored.Restore(model.Kept()));
    EXPECT_EQ(restored.Text(RegulatorField::Kd), "0,2");
    EXPECT_EQ(restored.Text(RegulatorField::Setpoint), "7");
    EXPECT_EQ(restored.Range(RegulatorField::Kd).ToText, "0,5");
    // Worked out from the restored text and range: 0,2 in 0 to 0,5 is 400. The start range would
    // give another position.
    EXPECT_EQ(restored.SliderPosition(RegulatorField::Kd), 400);
    EXPECT_EQ(restored.Presses(), 2);
    ASSERT_EQ(restored.Pins().size(), 2u);
    EXPECT_TRUE(SameBits(restored.Pins()[0].Output, model.Pins()[0].Output));
    EXPECT_TRUE(
        SameBits(SeriesOf(restored, SeriesIndex::Output), SeriesOf(model, SeriesIndex::Output)));
}

// The process sliders' ranges are kept as the gains' are; a state kept before a slider existed
// starts it at its start range, and a range that is no number comes back as it was.
TEST(ExplorerModelState, KeepsTheProcessSlidersRangesAndStartsTheOnesNeverKept) {
    // The kept ranges are numbered by the place in kSliderFields, not by the field's slot among
    // the texts, so the index has to be looked up.
    const auto indexOf = [](FieldInput field) {
        return static_cast<std::size_t>(
            std::find(kSliderFields.begin(), kSliderFields.end(), field) - kSliderFields.begin());
    };
    ExplorerModel model(U',');
    model.SetText(FieldInput::Process, "lag2");
    model.SetRange(FieldInput::Damping, "0,5", "1,5");
    model.SetRange(FieldInput::NaturalFrequency, "1", "x");
    model.SetRange(FieldInput::TimeConstant, "1", "3");
    ExplorerState kept = model.Kept();

    ExplorerModel restored(U',');
    ASSERT_TRUE(restored.Restore(kept));
    EXPECT_EQ(restored.Range(FieldInput::Damping).FromText, "0,5");
    EXPECT_EQ(restored.Range(FieldInput::Damping).ToText, "1,5");
    // ζ = 1 in the middle of 0,5 … 1,5.
    EXPECT_EQ(restored.SliderPosition(FieldInput::Damping), 500);
    EXPECT_EQ(restored.Range(FieldInput::NaturalFrequency).Error,
              "'x' is not a valid floating point value.");
    // The time constant still has its start text 1, which is exactly the lower end of 1 to 3. A
    // value at the end is inside the range, so the position is 0 without a notice.
    EXPECT_TRUE(restored.BeyondSlider(FieldInput::TimeConstant) == false &&
                restored.SliderPosition(FieldInput::TimeConstant) == 0);

    // Both ends are emptied, as in a state that has no entry for this slider. The position is 500
    // again, since 1 is the middle of 0 to 2 too, so it is the texts of the range that tell the
    // two cases apart.
    kept.RangeFrom[indexOf(FieldInput::Damping)].reset();
    kept.RangeTo[indexOf(FieldInput::Damping)].reset();
    ASSERT_TRUE(restored.Restore(kept));
    EXPECT_EQ(restored.Range(FieldInput::Damping).FromText, "0");
    EXPECT_EQ(restored.Range(FieldInput::Damping).ToText, "2");
    EXPECT_FALSE(restored.Range(FieldInput::Damping).Error);
    EXPECT_EQ(restored.SliderPosition(FieldInput::Damping), 500);
    EXPECT_EQ(restored.Range(FieldInput::TimeConstant).ToText, "3");
}

// Builds one state for each rule that is broken and tries them in turn on the same model. Restore
// has to check the whole state before it takes over any part of it.
TEST(ExplorerModelState, ThatCannotHaveBeenKeptChangesNothing) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    ExplorerState tooManyPins = model.Kept();
    tooManyPins.Pins.resize(kMaxPins + 1);
    ExplorerState colourTwice = model.Kept();
    // Pins made by resize are equal, so the two have the same colour.
    colourTwice.Pins.resize(2);
    ExplorerState noPresses = model.Kept();
    noPresses.Presses = 0;
    // A pin as another explorer kept it, to be damaged.
    ExplorerModel pinning(U',');
    StartLikeTheWindow(pinning);
    ASSERT_TRUE(pinning.PinShown(true));
    const Pin kept = pinning.Kept().Pins.at(0);
    // No run shows an infinite or undefined value: such a curve was never kept.
    ExplorerState infiniteOutput = model.Kept();
    infiniteOutput.Pins = {kept};
    infiniteOutput.Pins[0].Output[7] = HUGE_VAL;
    ExplorerState negativeInfinity = infiniteOutput;
    negativeInfinity.Pins[0].Output[7] = -HUGE_VAL;
    ExplorerState undefinedSignal = model.Kept();
    undefinedSignal.Pins = {kept};
    (*undefinedSignal.Pins[0].Regulator)[99] = std::nan("");
    // A curve has a value for each step of its run, no more, no fewer.
    ExplorerState shortOutput = model.Kept();
    shortOutput.Pins = {kept};
    shortOutput.Pins[0].Output.pop_back();
    ExplorerState longerRun = model.Kept();
    longerRun.Pins = {kept};
    // The curves keep the length of a run of 100 steps while the text now asks for 101, so the pin
    // contradicts itself although neither part is wrong alone.
    longerRun.Pins[0].Texts[Slot(FieldInput::Steps)] = "101";
    ExplorerState shortSignal = model.Kept();
    shortSignal.Pins = {kept};
    shortSignal.Pins[0].Regulator->resize(50);
    for (ExplorerState* state :
         {&tooManyPins, &colourTwice, &noPresses, &infiniteOutput, &negativeInfinity,
          &undefinedSignal, &shortOutput, &longerRun, &shortSignal}) {
        // Gives every damaged state a Kp that differs from the model's. A restore that copied the
        // texts before refusing the rest would show 3 instead of 1.
        state->Texts.at(static_cast<std::size_t>(RegulatorField::Kp)) = std::string(1, '3');
        EXPECT_FALSE(model.Restore(*state));
        EXPECT_EQ(model.Text(RegulatorField::Kp), "1");
        EXPECT_TRUE(model.Pins().empty());
    }
}

// The four settings in the order in which they are asked, with a null pointer for one that is not
// set.
struct LanguageCase {
    const char* Name;
    const char* Language;
    const char* LcAll;
    const char* LcMessages;
    const char* Lang;
    bool English;
};

class LanguageChoice : public testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, FollowsTheFirstSettingThatIsSet) {
    const LanguageCase& c = GetParam();
    EXPECT_EQ(EnglishChosen(c.Language, c.LcAll, c.LcMessages, c.Lang), c.English);
}

// The first setting that is not empty decides alone. With an empty Language and LcMessages en_US
// the choice is English although Lang is Russian; with ru:en the first entry of the list counts,
// and LcAll is not looked at. The language part must be en as a whole, so eng is not English, and
// neither is having nothing set.
INSTANTIATE_TEST_SUITE_P(
    Explorer, LanguageChoice,
    testing::Values(
        LanguageCase{"NothingSet", nullptr, nullptr, nullptr, nullptr, false},
        LanguageCase{"LanguageEnglish", "en", nullptr, nullptr, "ru_RU.UTF-8", true},
        LanguageCase{"LanguageListStartsRussian", "ru:en", "en_GB.UTF-8", nullptr, nullptr, false},
        LanguageCase{"EmptyLanguageFallsThrough", "", nullptr, "en_US.UTF-8", "ru_RU.UTF-8", true},
        LanguageCase{"LcAllBeforeLcMessages", nullptr, "ru_RU.UTF-8", "en_US.UTF-8", nullptr,
                     false},
        LanguageCase{"LangAlone", nullptr, nullptr, nullptr, "en_AU.UTF-8", true},
        LanguageCase{"CLocaleIsNotEnglish", nullptr, "C", nullptr, nullptr, false},
        LanguageCase{"AWordThatOnlyStartsWithEn", "eng", nullptr, nullptr, nullptr, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The texts are typed in the order given, and a field may occur twice: a case can type a parameter
// under one process and then change to another that does not read it.
struct ScenarioCase {
    const char* Name;
    std::vector<std::pair<FieldInput, const char*>> Typed;
    // The texts the run takes: those typed, without the parameters the process does not read.
    const char* Label;
};

class ScenarioRun : public testing::TestWithParam<ScenarioCase> {};

// The shown run, its pin's label and the copied command take the scenario's texts as pid-trace
// does; a parameter another process reads stays in its field but out of all three.
TEST_P(ScenarioRun, IsPidTracesRunOfTheTextsItReads) {
    const ScenarioCase& c = GetParam();
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    InputTexts run = DefaultInputTexts();
    for (const auto& [field, text] : c.Typed) {
        model.SetText(field, text);
        // The field keeps its text even when the process does not read it, so changing the process
        // back brings the parameter into the run again.
        EXPECT_EQ(model.Text(field), text);
    }
    std::vector<std::string> arguments{"pid-trace", "--separator", ",", "--runs", "1"};
    std::string label =
        "Kp=1 Ki=0,3 Kd=0,1 Setpoint=10 OutputBound=10,0 ErrorMax=1,2 ErrorMin=-1,2";
    // The label is split at blanks, and each word serves three expectations: it is an argument of
    // the command, a part of the pin's label and, cut at the equals sign, a text of the run.
    // Process=integrator Gain=2 sets two texts; the DeadTime typed in that case stays at its
    // default in the expected run.
    std::istringstream read(c.Label);
    for (std::string word; read >> word;) {
        arguments.push_back(word);
        label += " " + word;
        const std::size_t equals = word.find('=');
        // FindInput is dereferenced without a test, so the names in a case's label have to be
        // names of existing inputs.
        run[Slot(*FindInput(word.substr(0, equals)))] = word.substr(equals + 1);
    }
    EXPECT_EQ(model.Inputs(), run);
    // The message is evaluated only when the check fails, which is exactly when the error holds a
    // value.
    EXPECT_FALSE(model.Shown().Last.Error) << *model.Shown().Last.Error;
    const RunState reference = PressedState(run, 1);
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Output), reference.OutputTrace));
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Pid), reference.PidTrace));
    EXPECT_EQ(RunTraceArguments(model), arguments);
    EXPECT_EQ(model.RunLabel(), label);
    ASSERT_TRUE(model.PinShown(false));
    // The pin stores the texts the run read, not those in the fields, so a parameter that was left
    // out is not kept with it.
    EXPECT_EQ(model.Pins().back().Texts, run);
}

// In the last case Gain is typed under lag1 and the process then goes back to the sine. The label
// is empty, so the run, the command and the pin must be those of the start texts, with no trace of
// the 4.
INSTANTIATE_TEST_SUITE_P(
    ExplorerModel, ScenarioRun,
    testing::Values(
        ScenarioCase{"TheSineWithALoad",
                     {{FieldInput::Disturbance, "2"}, {FieldInput::DisturbanceStep, "40"}},
                     "Disturbance=2 DisturbanceStep=40"},
        ScenarioCase{"AFirstOrderLag",
                     {{FieldInput::Process, "lag1"}, {FieldInput::TimeConstant, "2,5"}},
                     "Process=lag1 TimeConstant=2,5"},
        ScenarioCase{"ASecondOrderLagWithASetpointStep",
                     {{FieldInput::Process, "lag2"},
                      {FieldInput::Damping, "0,2"},
                      {FieldInput::SetpointStep, "50"},
                      {FieldInput::Setpoint2, "3"}},
                     "Process=lag2 Damping=0,2 SetpointStep=50 Setpoint2=3"},
        ScenarioCase{"ADeadTimeLeftOutOfAnotherProcess",
                     {{FieldInput::Process, "fopdt"},
                      {FieldInput::DeadTime, "0,3"},
                      {FieldInput::Gain, "2"},
                      {FieldInput::Process, "integrator"}},
                     "Process=integrator Gain=2"},
        ScenarioCase{"TheNoiseOfASeed",
                     {{FieldInput::Process, "lag1"},
                      {FieldInput::Noise, "0,25"},
                      {FieldInput::NoiseSeed, "12"}},
                     "Process=lag1 Noise=0,25 NoiseSeed=12"},
        ScenarioCase{
            "TheSineLeavesEveryParameterOut",
            {{FieldInput::Process, "lag1"}, {FieldInput::Gain, "4"}, {FieldInput::Process, "sine"}},
            ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ExplorerModel, AScenarioTextThatIsNoNumberIsTheFieldsErrorAndStopsTheRun) {
    ExplorerModel model(U',');
    model.SetText(FieldInput::Process, "lag1");
    model.SetText(FieldInput::TimeConstant, "2.5");
    ASSERT_TRUE(model.FieldError(FieldInput::TimeConstant));
    EXPECT_TRUE(model.Shown().Last.Error);
    // -1 can be read, so the field itself has no error. The limit belongs to the process and is
    // checked by the run, which names the field and quotes the text.
    model.SetText(FieldInput::TimeConstant, "-1");
    EXPECT_FALSE(model.FieldError(FieldInput::TimeConstant));
    EXPECT_EQ(model.Shown().Last.Error, "TimeConstant must be greater than 0, not '-1'");
    // Every build computes every process's coefficients.
    model.SetText(FieldInput::TimeConstant, "1");
    // A valid text is enough to show a run again; nothing of the two earlier errors remains.
    EXPECT_FALSE(model.Shown().Last.Error.has_value());
}

// The pin and the shown run use different processes, so each has to be restored with its own
// texts.
TEST(ExplorerModelState, KeepsTheScenarioAndThePinsOfOtherProcesses) {
    ExplorerModel model(U',');
    model.SetText(FieldInput::Process, "fopdt");
    model.SetText(FieldInput::DeadTime, "0,4");
    ASSERT_TRUE(model.PinShown(false));
    model.SetText(FieldInput::Process, "lag1");
    model.SetText(FieldInput::Disturbance, "-1");

    ExplorerModel restored(U',');
    ASSERT_TRUE(restored.Restore(model.Kept()));
    EXPECT_EQ(restored.Text(FieldInput::Process), "lag1");
    // lag1 does not read the dead time, yet the field's text is kept, as the state holds the
    // fields and not just the inputs of the run.
    EXPECT_EQ(restored.Text(FieldInput::DeadTime), "0,4");
    EXPECT_EQ(restored.Inputs(), model.Inputs());
    EXPECT_TRUE(
        SameBits(SeriesOf(restored, SeriesIndex::Output), SeriesOf(model, SeriesIndex::Output)));
    ASSERT_EQ(restored.Pins().size(), 1u);
    EXPECT_EQ(restored.Pins()[0].Texts[Slot(FieldInput::Process)], "fopdt");
    restored.RestorePin(restored.Pins()[0].Id);
    EXPECT_EQ(restored.Text(FieldInput::Process), "fopdt");
    EXPECT_EQ(restored.Text(FieldInput::DeadTime), "0,4");
    // The curve that was stored with the pin must equal the one computed anew from its texts after
    // two changes of model.
    EXPECT_TRUE(SameBits(SeriesOf(restored, SeriesIndex::Output), restored.Pins()[0].Output));
}

// A map over a process parameter and a gain values each cell's run of that process, whose texts
// a cell shows and whose command names the process beside the sweeps.
TEST(ExplorerModelMap, SweepsAProcessParameterWithAGain) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    model.SetText(FieldInput::Process, "lag1");
    model.SetText(FieldInput::Disturbance, "1");
    MapRequest request;
    // Four time constants (0,5, 1, 1,5 and 2) by three values of Kp (0, 0,5 and 1) give 12 points.
    // The sides have different lengths, so an index that mixed them up would show the wrong texts.
    request.Across = {FieldInput::TimeConstant, "0,5", "2", 4};
    request.Up = {FieldInput::Kp, "0", "1", 3};
    ASSERT_FALSE(model.RequestMap(request, 2));
    WaitUntilFinished(*model.Map());
    ASSERT_EQ(model.Map()->Values().size(), 12u);
    // The sweeps come first and the changed texts follow. TimeConstant and Kp are not repeated
    // among the texts.
    EXPECT_EQ(MapTraceArguments(model, true),
              (std::vector<std::string>{"pid-trace", "--separator", ",", "--runs", "1", "--sweep",
                                        "TimeConstant=0,5:2:4", "--sweep", "Kp=0:1:3",
                                        "Process=lag1", "Disturbance=1"}));

    // Point 7: the third time constant, 1,5, and the second Kp, 0,5.
    model.ShowMapPoint(7);
    EXPECT_EQ(model.Text(FieldInput::TimeConstant), "1,5");
    EXPECT_EQ(model.Text(FieldInput::Kp), "0,5");
    EXPECT_FALSE(model.Shown().Last.Error);
    EXPECT_EQ(Bits(model.Map()->Values()[7]), Bits(model.Shown().Last.Metrics.Iae));
    InputTexts typed = DefaultInputTexts();
    typed[Slot(FieldInput::Process)] = "lag1";
    typed[Slot(FieldInput::Disturbance)] = "1";
    typed[Slot(FieldInput::TimeConstant)] = "1,5";
    typed[Slot(FieldInput::Kp)] = "0,5";
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Output), PressedState(typed, 1).OutputTrace));
    EXPECT_FALSE(model.MapStale());
}

// The noise is a map's axis as any scenario number: a cell's run is the run of its texts, the
// noise's seed among the texts the command names.
TEST(ExplorerModelMap, SweepsTheNoiseWithAGain) {
    ExplorerModel model(U',');
    StartLikeTheWindow(model);
    // Set while the noise still has its start text, so the seed must be passed on because the map
    // sweeps the noise, not because the fields ask for any.
    model.SetText(FieldInput::NoiseSeed, "9");
    MapRequest request;
    request.Across = {FieldInput::Noise, "0", "0,4", 3};
    request.Up = {FieldInput::Kp, "0", "1", 2};
    ASSERT_FALSE(model.RequestMap(request, 2));
    WaitUntilFinished(*model.Map());
    EXPECT_EQ(MapTraceArguments(model, true),
              (std::vector<std::string>{"pid-trace", "--separator", ",", "--runs", "1", "--sweep",
                                        "Noise=0:0,4:3", "--sweep", "Kp=0:1:2", "NoiseSeed=9"}));
    // Point 5: the noise 0,4 and Kp 1.
    model.ShowMapPoint(5);
    EXPECT_EQ(model.Text(FieldInput::Noise), "0,4");
    EXPECT_FALSE(model.Shown().Last.Error);
    EXPECT_EQ(Bits(model.Map()->Values()[5]), Bits(model.Shown().Last.Metrics.Iae));
    InputTexts typed = DefaultInputTexts();
    typed[Slot(FieldInput::Noise)] = "0,4";
    typed[Slot(FieldInput::NoiseSeed)] = "9";
    EXPECT_TRUE(SameBits(SeriesOf(model, SeriesIndex::Output), PressedState(typed, 1).OutputTrace));
    // Without the noise, the same Kp's run is another.
    EXPECT_NE(Bits(model.Map()->Values()[1]), Bits(model.Map()->Values()[5]));
}
