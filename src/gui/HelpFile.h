// Where the window finds its help file: the one place that knows, so that an installed
// program can look where it was installed.
#pragma once

#include <QString>

// The help file for the program in ProgramFolder: help.html beside the program.
QString HelpFilePath(const QString &ProgramFolder);
