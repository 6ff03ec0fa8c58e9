// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <QWidget>

class ExplorerField;
class ExportPanel;
class FieldsPanel;
class FiguresTable;
class MapPanel;
class MapView;
class NoticeLabel;
class PinsPanel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class QSpinBox;
class QTableWidget;
class RunChartPanel;
class ScenarioPanel;
class TChart;

// The explorer's window: the panels over one ExplorerModel, each showing its part and turning
// what the user does there into the model's intents; the window passes on what an intent
// changed to the panels that show it. It keeps the model's state in the settings file.
class ExplorerWindow : public QWidget {
    Q_OBJECT
public:
    // Starts from the state kept in the settings file at `settingsPath` and keeps it there when
    // closed; without a path it keeps nothing.
    explicit ExplorerWindow(char32_t separator, QString settingsPath = {},
                            QWidget* parent = nullptr);
    ~ExplorerWindow() override;

    // The exercise, the main window's description, which F1 shows.
    static QString Exercise();

    const ExplorerModel& Model() const { return model_; }
    FieldsPanel* Fields() const { return fields_; }
    ScenarioPanel* Scenario() const { return scenario_; }
    // The left column's pages: the regulator's fields, the process and scenario.
    QTabWidget* Pages() const { return pages_; }
    RunChartPanel* RunChart() const { return chart_; }
    PinsPanel* Pins() const { return pins_; }
    FiguresTable* Figures() const { return figures_; }
    MapPanel* MapControls() const { return map_; }
    ExportPanel* Export() const { return export_; }

    // The controls by what they are, for tests and benchmarks.
    TChart* Chart() const;
    ExplorerField* FieldEdit(FieldInput field) const;
    ExplorerField* FieldEdit(RegulatorField field) const { return FieldEdit(InputOf(field)); }
    NoticeLabel* FieldError(FieldInput field) const;
    NoticeLabel* FieldError(RegulatorField field) const { return FieldError(InputOf(field)); }
    // A slider's controls, on the regulator's page or the scenario's.
    QSlider* Slider(FieldInput field) const;
    QSlider* Slider(RegulatorField field) const { return Slider(InputOf(field)); }
    QLineEdit* RangeFrom(FieldInput field) const;
    QLineEdit* RangeFrom(RegulatorField field) const { return RangeFrom(InputOf(field)); }
    QLineEdit* RangeTo(FieldInput field) const;
    QLineEdit* RangeTo(RegulatorField field) const { return RangeTo(InputOf(field)); }
    // A range's error, or the notice that the field's value lies beyond the slider.
    NoticeLabel* RangeNotice(FieldInput field) const;
    NoticeLabel* RangeNotice(RegulatorField field) const { return RangeNotice(InputOf(field)); }
    QSpinBox* Presses() const;
    QPushButton* PinButton() const;
    QCheckBox* PinRegulator() const;
    QListWidget* PinList() const;
    QPushButton* UnpinButton() const;
    QTableWidget* Characteristics() const;
    NoticeLabel* RunError() const;
    MapView* Map() const;
    QPushButton* MapButton() const;
    QPushButton* TuneButton() const;
    QPushButton* CancelMapButton() const;
    NoticeLabel* MapStatus() const;
    QSpinBox* MapCount(int side) const;
    // The window's one-line notices: a damaged settings file, a file written or not.
    NoticeLabel* Status() const;

signals:
    // The settings could not be kept when the window closed; the error says why.
    void SettingsNotSaved(const QString& error);

protected:
    // Keeps the state in the settings file, or says why it could not.
    void closeEvent(QCloseEvent* event) override;

private:
    void fitScreen();
    // Whether the window took the kept geometry.
    bool loadSettings();
    // Passes what an intent changed on to the panels that show it.
    void showChanges(const ModelChanges& changes);
    void showPins();

    ExplorerModel model_;
    QString settingsPath_;
    FieldsPanel* fields_ = nullptr;
    ScenarioPanel* scenario_ = nullptr;
    QTabWidget* pages_ = nullptr;
    RunChartPanel* chart_ = nullptr;
    PinsPanel* pins_ = nullptr;
    ExportPanel* export_ = nullptr;
    FiguresTable* figures_ = nullptr;
    MapPanel* map_ = nullptr;
};
