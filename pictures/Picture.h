// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSize>

#include <functional>

class QPainter;

enum class PictureFormat { Png, Svg };

// The size pictures are laid out for, the window's chart's: 769 x 465 pixels.
inline constexpr QSize kBasePictureSize(769, 465);

// How much larger a picture is than that, as its texts grow: the smaller of its two sides'
// growth, and never below 1.
double PictureGrowth(QSize size);

// The bytes of a picture of the given size, painted by `paint`, as a PNG or SVG file.
QByteArray RenderPicture(QSize size, PictureFormat format,
                         const std::function<void(QPainter&)>& paint);
