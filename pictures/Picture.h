// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSize>

#include <functional>

class QPainter;

enum class PictureFormat { Png, Svg };

// The bytes of a picture of the given size, painted by `paint`, as a PNG or SVG file.
QByteArray RenderPicture(QSize size, PictureFormat format,
                         const std::function<void(QPainter&)>& paint);
