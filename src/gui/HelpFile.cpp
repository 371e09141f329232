/*
 * Builds the help file's path by putting "/help.html" after the folder: "/opt/app" gives
 * "/opt/app/help.html".
 */
#include "HelpFile.h"

namespace {

constexpr char HelpFileName[] = "help.html";

} // namespace

QString HelpFilePath(const QString &ProgramFolder)
{
    return ProgramFolder + "/" + HelpFileName;
}
