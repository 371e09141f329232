// The file list kept across restarts: every row (its source, settings, state, output and
// message) in one JSON file in the user's state folder, written whole to a temporary
// file and renamed over the old one, so that a crash or a power loss leaves either the
// old list or the new one, never half of one.
//
// At start the list is read back. A row that was converting when the program ended
// (killed, crashed, the power gone) waits again, and the output it was writing, which
// has no valid end, is removed; its Result says so. A file that cannot be read as a
// list is moved aside (its name gets ".damaged" and the time) and the list starts
// empty, with a message that names where the old file went.
#pragma once

#include <string>
#include <vector>

#include "ConversionQueueWatch.h"
#include "FileRow.h"

// $XDG_STATE_HOME/quillon (else ~/.local/state/quillon), where the program keeps its state.
std::string StateFolder();
// The queue's file in it.
std::string QueueFilePath();

// Writes Rows and the watched folders to Path atomically, making its folder when
// needed; false with Error set when it cannot.
bool SaveQueueFile(const std::string &Path, const std::vector<TFileRow> &Rows, const std::vector<TWatchOrder> &Watches,
                   std::string &Error);

struct TQueueRestore {
    std::vector<TFileRow> Rows;
    std::vector<TWatchOrder> Watches;
    // Empty when the list was read (or there was none); otherwise what went wrong and
    // where the damaged file was put.
    std::string Problem;
    std::string KeptAside;
};

// Reads the list at Path: no file gives an empty list; a damaged file is moved aside.
// Rows that were converting wait again, their partial outputs removed.
TQueueRestore LoadQueueFile(const std::string &Path);

// What a row that was converting when the program ended says once it waits again.
inline constexpr std::string_view InterruptedMessage =
    "The program ended during this conversion; its unfinished output was removed.";
