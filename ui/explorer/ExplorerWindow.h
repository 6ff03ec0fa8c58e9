// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <QProcess>
#include <QWidget>

#include <array>

class MapView;
class QCheckBox;
class QComboBox;
class QProgressBar;
class QTimer;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;
class TChart;

// The explorer's window: it shows an ExplorerModel and turns what the user does into the
// model's intents. The chart is the main window's transient chart with the pins drawn over it.
class ExplorerWindow : public QWidget {
    Q_OBJECT
public:
    // Starts from the state kept in the settings file at `settingsPath` and keeps it there when
    // closed; without a path it keeps nothing.
    explicit ExplorerWindow(char32_t separator, QString settingsPath = {},
                            QWidget* parent = nullptr);
    ~ExplorerWindow() override;

    const ExplorerModel& Model() const { return model_; }
    TChart* Chart() const { return chart_; }
    QLineEdit* FieldEdit(RegulatorField field) const { return rowOf(field).Edit; }
    QLabel* FieldError(RegulatorField field) const { return rowOf(field).Error; }
    QSlider* Slider(RegulatorField field) const { return rowOf(field).Slider; }
    QLineEdit* RangeFrom(RegulatorField field) const { return rowOf(field).From; }
    QLineEdit* RangeTo(RegulatorField field) const { return rowOf(field).To; }
    QSpinBox* Presses() const { return presses_; }
    QPushButton* PinButton() const { return pinButton_; }
    QCheckBox* PinRegulator() const { return pinRegulator_; }
    QListWidget* PinList() const { return pinList_; }
    QPushButton* UnpinButton() const { return unpinButton_; }
    QTableWidget* Characteristics() const { return characteristics_; }
    QLabel* RunError() const { return runError_; }
    MapView* Map() const { return mapView_; }
    QPushButton* MapButton() const { return mapButton_; }
    QPushButton* TuneButton() const { return tuneButton_; }
    QPushButton* CancelMapButton() const { return cancelMapButton_; }
    QLabel* MapStatus() const { return mapStatus_; }
    // Map requests from the panel's controls; the texts of a side: field, from, to, count.
    QComboBox* MapField(int side) const { return mapSides_[side].Field; }
    QLineEdit* MapFrom(int side) const { return mapSides_[side].From; }
    QLineEdit* MapTo(int side) const { return mapSides_[side].To; }
    QSpinBox* MapCount(int side) const { return mapSides_[side].Count; }

    // Exports; each gives the error to show when the file could not be written. A picture is
    // PNG or SVG by the path's suffix.
    std::optional<QString> SaveChart(const QString& path);
    std::optional<QString> SaveMap(const QString& path);
    // Starts writing pid-trace's own output for the arguments that reproduce the shown run or
    // the map into the file, while the window goes on; LinesSaved tells when it is written.
    void SaveLines(const QString& path, bool ofTheMap);
    // The pid-trace command that reproduces the shown run or the map, for a shell.
    QString TraceCommandText(bool ofTheMap) const;
    QPushButton* CopyCommandButton() const { return copyCommand_; }
    // The window's one-line notices: a damaged settings file, a file written or not.
    QLabel* Status() const { return status_; }

    // The caption of a characteristic, as its row shows it.
    static QString CharacteristicCaption(Characteristic figure);

signals:
    // The lines are in the file, or the error to show says why not.
    void LinesSaved(const QString& path, const QString& error);

protected:
    // Keeps the state in the settings file.
    void closeEvent(QCloseEvent* event) override;

private:
    struct MapSide {
        QComboBox* Field = nullptr;
        QLineEdit* From = nullptr;
        QLineEdit* To = nullptr;
        QSpinBox* Count = nullptr;
    };

    struct FieldRow {
        QLabel* Caption = nullptr;
        QLineEdit* Edit = nullptr;
        QLabel* Error = nullptr;
        QSlider* Slider = nullptr;
        QLineEdit* From = nullptr;
        QLineEdit* To = nullptr;
        QLabel* RangeError = nullptr;
    };

    const FieldRow& rowOf(RegulatorField field) const {
        return rows_[static_cast<std::size_t>(field)];
    }
    QWidget* makeFieldPanel();
    void makeFieldRow(QVBoxLayout& panel, RegulatorField field);
    void makeSliderRow(QVBoxLayout& panel, RegulatorField field);
    QWidget* makeChartPanel();
    QWidget* makePinPanel();
    QWidget* makeFiguresPanel();
    QWidget* makeMapPanel();
    QWidget* makeExportPanel();
    void saveWithDialog(bool picture, bool ofTheMap);
    void linesWritten(int exitCode, QProcess::ExitStatus status);
    void linesSaved(const QString& path, const QString& error);
    void makeMapSide(class QGridLayout& grid, int side, const QString& caption,
                     const MapAxisRequest& start);

    void textEdited(RegulatorField field, const QString& text);
    void rangeEdited(RegulatorField field);
    void sliderMoved(RegulatorField field, int position);
    void pinShown();
    void unpinSelected();
    void requestMap(bool tune);
    void pollMap();
    void mapPointHovered(std::uint64_t point, QPoint globalPosition);
    void mapPointChosen(std::uint64_t point);
    void showMapState();
    void loadSettings();

    // Brings every widget in line with the model.
    void showModel();
    void showFields();
    void showRun();
    void showFigures();
    // Builds the chart afresh for the pins: a chart cannot lose series.
    void showPins();

    ExplorerModel model_;
    std::array<FieldRow, kFieldTexts.size()> rows_{};
    QSpinBox* presses_ = nullptr;
    QVBoxLayout* chartPlace_ = nullptr;
    TChart* chart_ = nullptr;
    QPushButton* pinButton_ = nullptr;
    QCheckBox* pinRegulator_ = nullptr;
    QListWidget* pinList_ = nullptr;
    QPushButton* unpinButton_ = nullptr;
    QTableWidget* characteristics_ = nullptr;
    QLabel* runError_ = nullptr;
    std::array<MapSide, 2> mapSides_{};
    QComboBox* mapMetric_ = nullptr;
    QPushButton* mapButton_ = nullptr;
    QPushButton* tuneButton_ = nullptr;
    QPushButton* cancelMapButton_ = nullptr;
    QProgressBar* mapProgress_ = nullptr;
    QLabel* mapStatus_ = nullptr;
    MapView* mapView_ = nullptr;
    QTimer* mapTimer_ = nullptr;
    QPushButton* copyCommand_ = nullptr;
    QPushButton* copyMapCommand_ = nullptr;
    QPushButton* saveMap_ = nullptr;
    QPushButton* saveMapLines_ = nullptr;
    QLabel* status_ = nullptr;
    // pid-trace writing lines into savingPart_, which becomes savingPath_ once complete.
    QProcess* saving_ = nullptr;
    QString savingPath_;
    QString savingPart_;
    QString settingsPath_;
    std::optional<MapRequestError> mapError_;
};
