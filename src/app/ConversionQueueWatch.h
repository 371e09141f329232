// A folder watched for new files to convert: a file that appears in it is handed over
// once its size and time have stayed the same for a while (a copy or a download still
// going on keeps changing them), and each file only once. Files the program wrote
// there (outputs) and files it has handed over already are remembered, also across
// restarts, and never handed over again; hidden files and anything that is not a media
// file (".part" downloads, for one) are passed over. A folder that cannot be read is
// reported, not a failure: it is looked at again on every scan.
//
// The clock is passed in and nothing here waits: the window scans on a timer, the command
// line in its own loop.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FileRowSettings.h"

// A watched folder as the window keeps it: the folder and the settings (profile, choices,
// output folder) its files are converted with.
struct TWatchOrder {
    std::string Folder;
    TRowSettings Settings;
};

// How long a file's size and time must stay the same before it is handed over.
inline constexpr int64_t WatchSettleMs = 3000;
// How often the window and the command line look.
inline constexpr int WatchScanIntervalMs = 1000;

class TFolderWatch {
public:
    // Watches Folder (the files right in it, not below), remembering what it handed over
    // in KeptFile (empty: nothing kept across restarts), which is read now.
    TFolderWatch(std::string Folder, std::string KeptFile, int64_t SettleMs = WatchSettleMs);

    const std::string &Folder() const { return FFolder; }

    // Looks at the folder at NowMs: the files that have settled since the last scan, in
    // name order. Each is remembered at once.
    std::vector<std::string> Scan(int64_t NowMs);

    // Why the folder could not be read at the last scan; empty when it could.
    const std::string &Problem() const { return FProblem; }

    // The files there now are not new: only those that come later are handed over.
    void RememberPresent();
    // A file the program writes (an output) or took otherwise: never handed over.
    void Remember(const std::string &Path);
    bool Remembered(const std::string &Path) const;

private:
    struct TCandidate {
        int64_t Size = -1;
        int64_t Modified = 0;
        int64_t SameSinceMs = 0;
    };
    void Keep() const;

    std::string FFolder;
    std::string KeptFile;
    int64_t SettleMs;
    std::string FProblem;
    std::set<std::string> Handled;   // comparable paths
    std::map<std::string, TCandidate> Candidates;
};

// Where the window and the command line keep what a watch of Folder has handed over:
// a file in the state folder named after the folder's path.
std::string WatchKeptFile(const std::string &Folder);
