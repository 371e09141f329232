// Where the programs find their own files, in the build tree and once installed.
//
// In the build tree the helper library lives in "Common" beside the executables and
// help.html beside them. An installation (cmake --install, the package) puts the
// executables in <prefix>/bin, the helper library in a folder of its own under the
// library folder and the help under <prefix>/share; the programs find those from their
// own folder, so any prefix works and the tree may be moved as a whole.
#pragma once

#include <string>

// The folder of the running executable (/proc/self/exe), without a trailing "/".
std::string ExecutableFolder();

// The folder to load the media libraries and libmyutil.so from: ProgramFolder/Common when
// it holds the helper library, else the installed folder when that does; when neither
// does, ProgramFolder/Common, whose load error then names the missing file.
std::string LibraryFolderFor(const std::string &ProgramFolder);

// help.html beside the program, else the installed one; when neither exists, the name
// beside the program.
std::string HelpFileFor(const std::string &ProgramFolder);
// The folder of the window's translations (quillon_de.qm, ...): "translations" beside
// the program in the build tree, else "translations" in the installed help's folder.
std::string TranslationsFolderFor(const std::string &ProgramFolder);

// The name the desktop knows the program by: its .desktop file without ".desktop", its
// AppStream id and the icon's name.
std::string DesktopApplicationId();
