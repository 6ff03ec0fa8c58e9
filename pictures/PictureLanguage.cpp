// SPDX-License-Identifier: MIT
#include "pictures/PictureLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

void InstallPictureLanguage(MessageLanguage language) {
    if (language != MessageLanguage::Russian) {
        return;
    }
    // Compiled from pictures/translations at build time and kept in the program's resources.
    static QTranslator russian;
    if (russian.isEmpty() && russian.load(QStringLiteral(":/i18n/pictures_ru.qm"))) {
        QCoreApplication::installTranslator(&russian);
    }
}
