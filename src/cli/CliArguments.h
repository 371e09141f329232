// The command line of quillon-cli as a request: what to do, on which files, and the
// choices the user named. Parsing checks only the form of the arguments; whether a
// named choice exists in the chosen profile is checked when the choices are applied
// (ChoiceOptions.h), because that depends on the profile.
#pragma once

#include <QString>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TrackChoices.h"
#include "QtText.h"
#include "TrimRange.h"

enum class TCliMode {
    Convert,
    Probe,
    ListProfiles,
    ListChoices,
    CheckLibraries,
    ListPresets,
    SavePreset,      // --save-preset NAME: the command line's profile and choices, kept
    ImportPreset,    // --import-preset FILE
    ExportPreset,    // --export-preset NAME FILE
    DeletePreset,    // --delete-preset NAME
    Help,
    Version,
    Watch,       // --watch DIR: convert what appears in DIR
    BatchPace,   // --batch-pace: the batch accountant as a filter (BatchRunPace.h)
};

enum class TOutputStyle {
    Automatic,   // a live status line on a terminal, plain lines otherwise
    Json,        // one JSON object per line
};

// A choice-list item named on the command line: the option ("--size") and its text.
using TNamedChoice = std::pair<std::string, std::string>;

inline constexpr int MaxJobs = 64;
// "--jobs auto" (the default): as many files at once as the process has cores, at most
// MaxJobs.
inline constexpr int AutomaticJobs = 0;

// "--threads auto" (the default): the cores shared out among the files converted at once.
inline constexpr int AutomaticThreads = 0;

struct TCliRequest {
    TCliMode Mode = TCliMode::Convert;
    TOutputStyle Style = TOutputStyle::Automatic;
    std::vector<std::string> Files;
    std::string OutputFolder;
    std::string OutputFile;                // --output-file: the one file's exact output, replaced
    std::string WatchFolder;               // --watch
    std::string Profile;                   // as typed (ProfileNames.h); empty: the first-run profile
    std::vector<TNamedChoice> Choices;     // in command-line order
    int VolumePosition = -1;               // -1: the track bar's start position
    bool Overwrite = false;
    int Jobs = AutomaticJobs;              // files converted at once
    int Threads = AutomaticThreads;        // codec threads of each file
    bool Verbose = false;                  // engine and library log lines to stderr
    std::string Preset;                    // --preset: a saved preset's choices, before the command line's
    std::string PresetName;                // the preset --save-preset, --export-preset, --delete-preset name
    std::string PresetFile;                // the file --import-preset reads, --export-preset writes
    TTrimRange Trim;                       // --start, --end: the part of each file converted
    TTrackChoices Tracks;                  // --audio-tracks, --subtitle-tracks, --burn-subtitles
    bool Replace = false;                  // a saved or imported preset replaces one of its name
};

// A command line that cannot be carried out as written; the text says why.
class TCliUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // A message built in the user's language (CliText.h).
    explicit TCliUsageError(const QString &Text) : std::runtime_error(StdStringOf(Text)) {}
};

// Parses argv[1..]. Options take their value as the next argument or after '='
// ("--jobs 2", "--jobs=2"); "--" ends the options. Throws TCliUsageError.
TCliRequest ParseCommandLine(const std::vector<std::string> &Arguments);

// The number of files to convert at once: --jobs N, or the cores for "auto".
int JobsToRun(const TCliRequest &Request);

// The codec threads of each file: --threads N, or for "auto" the cores shared out among
// the files converted at once (JobsToRun).
int ThreadsPerFile(const TCliRequest &Request);

// The folder the output files go to: -o FOLDER, or the folder of --output-file.
std::string TargetFolder(const TCliRequest &Request);

// The --help text.
std::string UsageText();
