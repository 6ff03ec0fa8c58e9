// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QString>

// One of the two live displays: a label that shows the latest number of a run, bold in the
// colour of its curve. Screen readers hear it as its caption followed by the number, with the
// number as its value; they hear the number when Announce is called, not at every step, so a run
// does not flood them with a hundred changes.
class LiveDisplay : public QLabel {
    Q_OBJECT
public:
    LiveDisplay(QString caption, const QString& text, QWidget* parent);

    // Shows the value's text on screen.
    void Show(double value, const QString& text);
    // Tells assistive technology the value now shown: one name and one value change.
    void Announce();

    // What assistive technology was last told.
    double AnnouncedValue() const { return announcedValue_; }

private:
    QString caption_;
    double shownValue_ = 0.0;
    double announcedValue_ = 0.0;
};
