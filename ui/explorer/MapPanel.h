// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"
#include "pictures/HeatMap.h"

#include <QGroupBox>

#include <array>
#include <optional>
#include <span>

class MapView;
class NoticeLabel;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

// The map of a metric over two fields: the request (two sides and the metric), its progress,
// the heat map, and the point under the mouse, whose click takes its texts into the fields.
class MapPanel final : public QGroupBox {
    Q_OBJECT
public:
    MapPanel(ExplorerModel& model, QWidget* parent);

    MapView* Map() const { return mapView_; }
    QPushButton* MapButton() const { return mapButton_; }
    QPushButton* TuneButton() const { return tuneButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    NoticeLabel* Status() const { return status_; }
    // What the last tune found, with pid-trace --tune's warnings and probes.
    NoticeLabel* TuneReport() const { return tuneReport_; }
    // The controls of a side (0 across, 1 up): field, from, to, count.
    QComboBox* Field(int side) const { return sides_[static_cast<std::size_t>(side)].Field; }
    QLineEdit* From(int side) const { return sides_[static_cast<std::size_t>(side)].From; }
    QLineEdit* To(int side) const { return sides_[static_cast<std::size_t>(side)].To; }
    QSpinBox* Count(int side) const { return sides_[static_cast<std::size_t>(side)].Count; }
    // The metric, one of Metrics().
    QComboBox* MetricBox() const { return metric_; }

    // Whether a finished map is drawn, which the map's exports need.
    bool Drawn() const;
    // The progress, the status and the description of the map as the model has them now.
    void ShowState();

    // The metrics a map can show, in the order the panel offers them.
    static std::span<const TuneMetric> Metrics();
    // The heat map of a finished computation, as pid-trace draws the same grid.
    static HeatMap Picture(const MapComputation& map, char32_t separator);
    // The map's accessible name, which the keyboard's cursor extends by its cell.
    static QString MapName();
    // What a cell's value says: the value, or which kind of missing value it is.
    static QString CellValueText(double value, char32_t separator);

signals:
    // The model changed through the panel: a cell's or a tune's texts were taken.
    void Changed(const ModelChanges& changes);
    // The map was drawn, or is gone.
    void StateChanged();

private:
    struct Side {
        QComboBox* Field = nullptr;
        QLineEdit* From = nullptr;
        QLineEdit* To = nullptr;
        QSpinBox* Count = nullptr;
    };

    void makeSide(QGridLayout& grid, int side, const QString& caption, const MapAxisRequest& start);
    void makeButtons(QGridLayout& grid);
    void request(bool tune);
    void poll();
    // A point's texts and value, as its tooltip and a screen reader tell them.
    QString pointText(std::uint64_t point) const;
    QString statusText() const;

    ExplorerModel& model_;
    std::array<Side, 2> sides_{};
    QComboBox* metric_ = nullptr;
    QPushButton* mapButton_ = nullptr;
    QPushButton* tuneButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    NoticeLabel* status_ = nullptr;
    NoticeLabel* tuneReport_ = nullptr;
    MapView* mapView_ = nullptr;
    QTimer* timer_ = nullptr;
    std::optional<MapRequestError> error_;
};
