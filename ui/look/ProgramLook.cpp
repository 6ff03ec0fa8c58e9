// SPDX-License-Identifier: MIT
#include "ui/look/ProgramLook.h"

#include <QColor>
#include <QFont>
#include <QStringList>

// Sets up the shared look: one function registers substitute fonts with Qt for the whole process,
// the other builds a palette that the caller has to apply.
void InstallFontStandIns() {
    const QStringList standIns{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), standIns);
    QFont::insertSubstitutions(QStringLiteral("Arial"), standIns);
}

QPalette WindowPalette() {
    const QColor buttonFace(212, 208, 200);
    // This constructor derives the remaining colour roles from the button and window colours; the
    // calls below replace some of them.
    QPalette palette(buttonFace, buttonFace);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, buttonFace);
    palette.setColor(QPalette::Mid, QColor(128, 128, 128));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::Shadow, QColor(64, 64, 64));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}
