// SPDX-License-Identifier: MIT
// The explorer's characteristics table: the shown run's figures, each marked where it got worse
// than the baseline's or the previous run's, and a pin's.
#include "explorer/ExplorerModel.h"

#include "text/NumberText.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kMissing = "—";

// How a figure's change counts: larger is worse, smaller is worse, or neither.
enum class Worse { WhenLarger, WhenSmaller, Never };

// Brings figures of different types to one shape for comparing and formatting. Value means
// something only while Exists is true, and it may be infinite for a time that never came.
struct FigureOf {
    Worse Direction;
    bool Exists;
    double Value;
    bool Whole; // a count of steps, shown without a fraction
};

// A figure that may not exist.
FigureOf Optional(Worse direction, const std::optional<double>& value) {
    return {direction, value.has_value(), value.value_or(0.0), false};
}

FigureOf Figure(Characteristic figure, const RunMetrics& m) {
    // The plain numbers in RunMetrics can't say they are absent, so a run without steps marks them
    // missing here instead of showing them as real figures.
    const bool ran = m.Steps > 0;
    switch (figure) {
    case Characteristic::Steps:
        // Exists even at zero steps, so a run that made none shows 0 and counts as worse than one
        // that made 200.
        return {Worse::WhenSmaller, true, static_cast<double>(m.Steps), true};
    case Characteristic::RiseTime:
        return Optional(Worse::WhenLarger, m.RiseTime);
    case Characteristic::PeakTime:
        return Optional(Worse::Never, m.PeakTime);
    case Characteristic::Overshoot:
        return {Worse::WhenLarger, ran, m.Overshoot, false};
    case Characteristic::OvershootPct:
        return Optional(Worse::WhenLarger, m.OvershootPct);
    case Characteristic::SettlingTime:
        // Never settling is worse than settling late; it shows as missing.
        return {Worse::WhenLarger, ran, m.SettlingTime.value_or(HUGE_VAL), false};
    case Characteristic::SteadyStateError:
        return Optional(Worse::WhenLarger, m.SteadyStateError);
    case Characteristic::FinalError:
        return Optional(Worse::WhenLarger, m.FinalError);
    case Characteristic::Iae:
        return {Worse::WhenLarger, ran, m.Iae, false};
    case Characteristic::Ise:
        return {Worse::WhenLarger, ran, m.Ise, false};
    case Characteristic::Itae:
        return {Worse::WhenLarger, ran, m.Itae, false};
    case Characteristic::SaturatedSteps:
        return {Worse::WhenLarger, ran, static_cast<double>(m.SaturatedSteps), true};
    case Characteristic::BandSteps:
        return {Worse::Never, ran, static_cast<double>(m.BandSteps), true};
    case Characteristic::LoadPeak:
        return Optional(Worse::WhenLarger, m.DisturbancePeak);
    case Characteristic::LoadPeakTime:
        return Optional(Worse::Never, m.DisturbancePeakTime);
    case Characteristic::LoadReturnTime:
        // As the settling time: never returning is worse than returning late.
        return {Worse::WhenLarger, m.DisturbancePeak.has_value(),
                m.DisturbanceReturnTime.value_or(HUGE_VAL), false};
    }
    throw std::logic_error("unknown characteristic");
}

// Equal figures are not worse, so two runs that both never settle (infinity against infinity)
// leave the row unmarked, while 3.2 before and infinity now marks it. A figure missing on either
// side is never marked.
bool GotWorse(const FigureOf& now, const FigureOf& before, Characteristic figure) {
    if (!now.Exists || !before.Exists) {
        return false;
    }
    // The errors count by their size, whichever side of the setpoint they lie.
    const bool bySize =
        figure == Characteristic::FinalError || figure == Characteristic::SteadyStateError;
    // An error of -0.5 after 0.3 compares as 0.5 > 0.3 and is worse; the signed values would say
    // the opposite.
    const double a = bySize ? std::fabs(now.Value) : now.Value;
    const double b = bySize ? std::fabs(before.Value) : before.Value;
    switch (now.Direction) {
    case Worse::WhenLarger:
        return a > b;
    case Worse::WhenSmaller:
        return a < b;
    case Worse::Never:
        return false;
    }
    return false;
}

std::string ValueText(const FigureOf& figure, Characteristic which, char32_t separator) {
    const bool timeOrNever =
        which == Characteristic::SettlingTime || which == Characteristic::LoadReturnTime;
    // Infinity stands for "never" in these two figures alone, and it must be caught before the
    // number is formatted.
    if (!figure.Exists || (timeOrNever && std::isinf(figure.Value))) {
        return kMissing;
    }
    if (figure.Whole) {
        return std::to_string(static_cast<long long>(figure.Value));
    }
    return FormatNumber(figure.Value, separator);
}

} // namespace

std::vector<CharacteristicRow> ExplorerModel::Characteristics() const {
    // A chosen pin takes precedence over the run shown before; with neither, as after the first
    // run, no row is marked.
    const Pin* baseline = baseline_ ? pinOf(*baseline_) : nullptr;
    const RunMetrics* before = baseline != nullptr ? &baseline->Metrics
                               : previous_         ? &*previous_
                                                   : nullptr;
    std::vector<CharacteristicRow> rows;
    // The cast needs Characteristic to count from 0 without gaps, in display order.
    for (std::size_t index = 0; index < shownFigureCount(); ++index) {
        const auto which = static_cast<Characteristic>(index);
        const FigureOf now = Figure(which, shown_.Last.Metrics);
        const bool worse = before != nullptr && GotWorse(now, Figure(which, *before), which);
        rows.push_back({which, ValueText(now, which, separator_), worse});
    }
    return rows;
}

// The shown run's load, not the pin's, decides which rows appear, so both tables line up row by
// row.
std::vector<CharacteristicRow> ExplorerModel::Characteristics(const Pin& pin) const {
    std::vector<CharacteristicRow> rows;
    for (std::size_t index = 0; index < shownFigureCount(); ++index) {
        const auto which = static_cast<Characteristic>(index);
        rows.push_back({which, ValueText(Figure(which, pin.Metrics), which, separator_), false});
    }
    return rows;
}

std::size_t ExplorerModel::shownFigureCount() const {
    // LoadPeak's value, 13, is also the number of figures before it, so the load's figures must
    // stay last in the enum.
    return HasLoad() ? kCharacteristicCount : static_cast<std::size_t>(Characteristic::LoadPeak);
}
