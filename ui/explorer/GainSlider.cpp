// SPDX-License-Identifier: MIT
#include "ui/explorer/GainSlider.h"

#include <QAccessible>

#include <algorithm>
#include <cmath>

GainSlider::GainSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void GainSlider::ShowGain(std::optional<double> value, double from, double to) {
    const double before = Gain();
    value_ = value;
    from_ = from;
    to_ = to;
    // A screen reader is told only when the spoken gain differs, not at each refresh.
    if (Gain() != before) {
        QAccessibleValueChangeEvent event(this, Gain());
        QAccessible::updateAccessibility(&event);
    }
}

double GainSlider::Gain() const {
    if (value_) {
        return *value_;
    }
    // Position 250 of 0 to 1000 over a range of 2 to 6 gives 3. The max keeps a slider without
    // steps from dividing by zero.
    return from_ + (to_ - from_) * (value() - minimum()) / std::max(1, maximum() - minimum());
}

int GainSlider::PositionOf(double value) const {
    // No place can be worked out here, so the slider's present position is the answer.
    if (from_ == to_ || !std::isfinite(value)) {
        return this->value();
    }
    // Values outside the range land on the nearer end.
    const double place = (value - from_) / (to_ - from_) * (maximum() - minimum());
    return minimum() + static_cast<int>(std::lround(
                           std::clamp(place, 0.0, static_cast<double>(maximum() - minimum()))));
}
