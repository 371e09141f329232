/*
 * Installs Qt's translator and Quillon's for the system's locale on Application, and reports only
 * whether Quillon's own was found.
 */
#include "Translations.h"
#include "QtText.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ProgramLocations.h"

bool InstallTranslations(QCoreApplication &Application, const QString &ProgramFolder)
{
    const QLocale locale;
    auto *qt = new QTranslator(&Application);
    // A missing Qt catalogue is no failure; that translator stays uninstalled, owned by
    // Application.
    if (qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    auto *own = new QTranslator(&Application);
    const QString folder = QStringOf(TranslationsFolderFor(StdStringOf(ProgramFolder)));
    if (!own->load(locale, "quillon", "_", folder)) {
        delete own;
        return false;
    }
    QCoreApplication::installTranslator(own);
    return true;
}
