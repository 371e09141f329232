// The offscreen platform's screen, as a configuration file it reads
// (QT_QPA_PLATFORM=offscreen:configfile=<file>): one screen of the given size in
// pixels at the usual 96 dpi.
#pragma once

#include <QString>

namespace gui_tests {

void WriteScreenConfig(const QString &File, int Width, int Height);

} // namespace gui_tests
