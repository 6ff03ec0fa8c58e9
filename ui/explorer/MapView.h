// SPDX-License-Identifier: MIT
#pragma once

#include "chart/ChartScale.h"
#include "pictures/HeatMap.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <optional>

// A heat map as pid-trace --plot draws it, at the widget's size, drawn again when that changes.
// The mouse or the keys pick a grid point: hovering or the keyboard's cursor reports it, a click
// or Enter chooses it. The arrows move the cursor a cell, Page Up and Page Down a tenth of the
// rows, Home and End to the first and last column, with Ctrl to the first and last cell.
class MapView final : public QWidget {
    Q_OBJECT
public:
    // `natural` is the size the view asks for, `smallest` the least it takes.
    MapView(QSize natural, QSize smallest, QWidget* parent = nullptr);

    QSize sizeHint() const override { return natural_; }

    void Show(HeatMap map);
    void Clear();
    bool HasMap() const { return map_.has_value(); }
    const QImage& Image() const { return image_; }
    // The grid point under a position of the widget; none outside the cells.
    std::optional<std::uint64_t> PointAt(QPoint position) const;

signals:
    void PointHovered(std::uint64_t point, QPoint globalPosition);
    // The keyboard's cursor moved onto a point.
    void CursorMoved(std::uint64_t point);
    void PointChosen(std::uint64_t point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Grid steps onto the plot's pixels, cell k spanning steps k to k + 1: across from the
    // plot's left, up from its bottom. The cells drawn and the cells hit are found by the same.
    ScaleMap acrossMap() const;
    ScaleMap upMap() const;
    QRect cellRect(std::uint64_t across, std::uint64_t up) const;
    // A cell's grid point: the first field varying slowest, as HeatMap::Values holds them.
    std::uint64_t pointOf(std::uint64_t across, std::uint64_t up) const;
    void draw();

    QSize natural_;
    std::optional<HeatMap> map_;
    QRect plot_;
    QImage image_;
    std::uint64_t keyAcross_ = 0;
    std::uint64_t keyUp_ = 0;
    bool keyShown_ = false;
};
