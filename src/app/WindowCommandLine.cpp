/*
 * Reads the window program's arguments into a TWindowCommandLine, gives its help text, and decides
 * from the environment whether a display exists. ReadWindowCommandLine only sorts the arguments;
 * its caller acts on the mode.
 */
#include "WindowCommandLine.h"

#include <algorithm>

TWindowCommandLine ReadWindowCommandLine(const std::vector<std::string> &Arguments)
{
    TWindowCommandLine read;
    bool optionsEnded = false;
    for (size_t at = 0; at < Arguments.size(); ++at) {
        const std::string &argument = Arguments[at];
        // An empty argument, a lone "-" and every argument after "--" count as files.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            read.Files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            // Help wins over version in either order: "--version --help" and "--help --version"
            // both give Help.
            read.Mode = TWindowMode::Help;
        } else if (argument == "--version") {
            if (read.Mode != TWindowMode::Help)
                read.Mode = TWindowMode::Version;
        } else if (argument == "--new-window") {
            read.NewWindow = true;
        } else if (argument == "-platform") {
            // When "-platform" is the last argument, this steps past the end and the loop stops.
            ++at;   // Qt's own option, with its value: Qt reads them
        } else {
            // The first unknown option stops the reading. Files and flags gathered before it stay
            // in the result.
            read.Mode = TWindowMode::UsageError;
            read.Error = "unknown option " + argument + " (quillon --help lists the options; "
                         "put -- before a file whose name starts with -)";
            return read;
        }
    }
    return read;
}

std::string WindowHelpText()
{
    return "Usage: quillon [OPTION]... [FILE]...\n"
           "Opens the Quillon converter window with the FILEs (paths or file: URLs) in its list.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "      --new-window  open a window of its own even when one is running\n"
           "                 (otherwise the FILEs go to the running window)\n"
           "      --         every argument after this one is a file\n"
           "\n"
           "The window needs a display. Without one, give it a virtual display:\n"
           "  xvfb-run -a quillon FILE...\n"
           "To convert without a window, see quillon-cli --help.\n";
}

std::string MissingDisplay(const std::vector<std::string> &Arguments, const char *(*Lookup)(const char *))
{
    // A variable that is set to the empty string counts as unset.
    const auto set = [Lookup](const char *Name) {
        const char *value = Lookup(Name);
        return value != nullptr && *value != '\0';
    };
    // The "-platform" search covers every argument, including those after "--".
    const bool platformNamed = set("QT_QPA_PLATFORM") ||
                               std::find(Arguments.begin(), Arguments.end(), "-platform") != Arguments.end();
    if (platformNamed || set("DISPLAY") || set("WAYLAND_DISPLAY"))
        return "";
    return "quillon: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
           "run it on a virtual one: xvfb-run -a quillon";
}
