// SPDX-License-Identifier: MIT
#pragma once

#include <QSlider>

#include <optional>

// A gain's slider: its positions run over the gain's range, and a screen reader reads the gain
// with that range, not the position among the steps.
class GainSlider final : public QSlider {
    Q_OBJECT
public:
    explicit GainSlider(QWidget* parent);

    // The field's value (none when its text is no number) and the range the positions span.
    void ShowGain(std::optional<double> value, double from, double to);

    // The value a screen reader reads: the field's, or where the slider stands in its range.
    double Gain() const;
    double From() const { return from_; }
    double To() const { return to_; }
    // The position nearest to a value of the range.
    int PositionOf(double value) const;

private:
    std::optional<double> value_;
    double from_ = 0.0;
    double to_ = 1.0;
};
