// SPDX-License-Identifier: MIT
#include "pictures/Picture.h"

#include <QBuffer>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSvgGenerator>

#include <algorithm>

namespace {

// The SVG names the fonts the painter asked for (the window's MS Sans Serif, Arial), which a
// reader's machine rarely has: each becomes the font it was drawn with, then any sans-serif one.
QByteArray WithFontsAReaderHas(const QByteArray& svg) {
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    QString text = QString::fromUtf8(svg);
    QString result;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = family.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString drawn = QFontInfo(QFont(match.captured(1))).family();
        result += QStringView(text).mid(done, match.capturedStart() - done);
        result += QStringLiteral("font-family=\"'%1', sans-serif\"").arg(drawn.toHtmlEscaped());
        done = match.capturedEnd();
    }
    result += QStringView(text).mid(done);
    return result.toUtf8();
}

} // namespace

double PictureGrowth(QSize size) {
    const double across = static_cast<double>(size.width()) / kBasePictureSize.width();
    const double up = static_cast<double>(size.height()) / kBasePictureSize.height();
    return std::max(1.0, std::min(across, up));
}

QByteArray RenderPicture(QSize size, PictureFormat format,
                         const std::function<void(QPainter&)>& paint) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == PictureFormat::Png) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paint(painter);
        }
        image.save(&buffer, "PNG");
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        // Sizes and fonts as on the screen the PNG and the window are drawn for, so that one
        // pixel of the picture is one CSS pixel of a viewer.
        svg.setResolution(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        {
            QPainter painter(&svg);
            paint(painter);
        }
        return WithFontsAReaderHas(bytes);
    }
    return bytes;
}
