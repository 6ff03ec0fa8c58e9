// SPDX-License-Identifier: MIT
#include "ui/look/ProgramLanguage.h"

#include "text/UserLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// The two installers test EnglishChosen in opposite ways, so for one answer at most one translator
// is added: the program's English texts or Qt's Russian ones.
void InstallUserTranslation() {
    if (!EnglishChosen()) {
        return;
    }
    auto* english = new QTranslator(QCoreApplication::instance());
    if (english->load(QStringLiteral(":/i18n/pid-regulator_en.qm"))) {
        QCoreApplication::installTranslator(english);
    }
}

void InstallToolkitTranslation() {
    if (EnglishChosen()) {
        return;
    }
    auto* russian = new QTranslator(QCoreApplication::instance());
    if (russian->load(QStringLiteral("qtbase_ru"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(russian);
    } else {
        // Nothing was loaded, so the translator goes now instead of staying with its parent, the
        // application.
        delete russian;
    }
}
