// The programs in the user's language: Quillon's own translation (translations/quillon_<lang>.qm,
// built from translations/quillon_<lang>.ts; the window's, the application layer's and
// quillon-cli's texts) and Qt's for its standard dialogs, chosen by the system's locale
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). English needs none.
#pragma once

#include <QString>

class QCoreApplication;

// Installs the translations that fit the locale on Application; true when Quillon's own
// was found for it. Called before the first window is made or the first message built.
bool InstallTranslations(QCoreApplication &Application, const QString &ProgramFolder);
