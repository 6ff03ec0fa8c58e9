// SPDX-License-Identifier: MIT
#include "ui/window/WindowAccessibility.h"

#include "chart/TChart.h"
#include "text/NumberText.h"
#include "ui/window/Application.h"
#include "ui/window/LiveDisplay.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QColor>
#include <QStringList>

namespace {

// The main window is a scroll area, which the toolkit presents as a plain client area.
class FrameAccessible : public QAccessibleWidget {
public:
    explicit FrameAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

// A live display: named by its caption and the number it last announced, which is its value.
class DisplayAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit DisplayAccessible(LiveDisplay* display)
        : QAccessibleWidget(display, QAccessible::StaticText) {}

    // The value interface is this object's second base, so its address differs from that of the
    // object. The cast to the base must come before the conversion to void*, or Qt would call
    // through the wrong pointer.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return display().AnnouncedValue(); }
    // The number is the run's, not the user's to set.
    void setCurrentValue(const QVariant&) override {}
    // A display has no range: the number is its own bound either way.
    QVariant maximumValue() const override { return currentValue(); }
    QVariant minimumValue() const override { return currentValue(); }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    // The cast holds because the constructor takes nothing but a LiveDisplay.
    const LiveDisplay& display() const { return *static_cast<const LiveDisplay*>(widget()); }
};

// Qt asks with the object's own class name first and then with those of its base classes.
// Returning nullptr lets that search go on to Qt's built-in interfaces. The strings must equal the
// Q_OBJECT class names: after a rename the casts would no longer be reached, with no error.
QAccessibleInterface* WindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("TForm1")) {
        return new FrameAccessible(static_cast<QWidget*>(object));
    }
    if (className == QLatin1String("LiveDisplay")) {
        return new DisplayAccessible(static_cast<LiveDisplay*>(object));
    }
    return nullptr;
}

// Alpha plays no part, since rgb() reports the colour as opaque. Exact matches get a word and
// others their hex form: (0, 128, 0) gives "зелёный", (0, 255, 0) gives "#00ff00".
QString ColourName(const QColor& colour) {
    const struct {
        QRgb Colour;
        const char* Name;
    } names[] = {
        {qRgb(0xFF, 0x00, 0x00), "красный"},
        {qRgb(0x00, 0x00, 0xFF), "синий"},
        {qRgb(0x00, 0x80, 0x00), "зелёный"},
        {qRgb(0xFF, 0xFF, 0x00), "жёлтый"},
    };
    for (const auto& name : names) {
        if (name.Colour == colour.rgb()) {
            return QString::fromUtf8(name.Name);
        }
    }
    return colour.name();
}

} // namespace

void InstallWindowAccessibility() {
    QAccessible::installFactory(WindowAccessible);
}

// Two curves read as "A (красный): последнее значение 5; B (синий): нет точек."; a chart without
// series gives just the full stop.
QString ChartDescription(const TChart& chart) {
    QStringList curves;
    for (int index = 0; index < chart.SeriesCount(); ++index) {
        const TChartSeries& series = chart.Series(index);
        QString curve = series.Title() + QStringLiteral(" (") + ColourName(series.SeriesColor()) +
                        QStringLiteral("): ");
        // Without this branch an empty series would be asked for point -1.
        if (series.Count() == 0) {
            curve += QStringLiteral("нет точек");
        } else {
            const std::string last = FormatNumber(series.YValue(series.Count() - 1),
                                                  Application::Instance().DecimalSeparator());
            curve += QStringLiteral("последнее значение ") + QString::fromStdString(last);
        }
        curves << curve;
    }
    return curves.join(QStringLiteral("; ")) + QLatin1Char('.');
}
