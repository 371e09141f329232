// What `quillon` is asked to do by its command line, read before any window or display is
// touched: print its help or version and exit, or open the window with the files named.
#pragma once

#include <string>
#include <vector>

enum class TWindowMode { Window, Help, Version, UsageError };

struct TWindowCommandLine {
    TWindowMode Mode = TWindowMode::Window;
    std::vector<std::string> Files;   // paths or file: URLs, in the order given
    std::string Error;                // for UsageError: what was wrong
    // --new-window: a window of its own, even when one is running on the session (which
    // otherwise takes the files, and this start ends).
    bool NewWindow = false;
};

// Arguments without the program name. Options come first or anywhere; "--" ends them, so
// that a file whose name starts with "-" can be opened.
TWindowCommandLine ReadWindowCommandLine(const std::vector<std::string> &Arguments);

// The text of `quillon --help`.
std::string WindowHelpText();

// Why the window cannot be shown on this system, or "" when it can: Qt opens a window on
// an X11 or Wayland display, or on the platform QT_QPA_PLATFORM (or -platform) names.
// Environment lookups go through Lookup so that the rule is tested without changing the
// process's environment.
std::string MissingDisplay(const std::vector<std::string> &Arguments, const char *(*Lookup)(const char *));
