// SPDX-License-Identifier: MIT
#include "ui/plot/Picture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

// Runs one paint callback on either a raster image or an SVG generator and returns the encoded
// picture from memory.
QByteArray RenderPicture(QSize size, PictureFormat format,
                         const std::function<void(QPainter&)>& paint) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == PictureFormat::Png) {
        QImage image(size, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paint(painter);
        }
        image.save(&buffer, "PNG");
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // Declared after the generator, so it is destroyed first and finishes the document before
        // the bytes are returned.
        QPainter painter(&svg);
        paint(painter);
    }
    return bytes;
}
