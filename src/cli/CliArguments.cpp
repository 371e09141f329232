/*
 * Turns the arguments after the program name into a TCliRequest. ParseCommandLine walks them in
 * order and sorts each one: plain words become Files, flags go through the Flags table, and
 * options with a value go through ValuedOptions or the choice options of ChoiceOptions.h. Each
 * table entry is a lambda that writes its part of the request. Every change of Mode is counted, so
 * a second, different mode option is refused. CheckRequest then checks the combinations each mode
 * needs; JobsToRun, ThreadsPerFile and TargetFolder derive run values from the finished request.
 */
#include "CliArguments.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <string_view>

#include "ChoiceOptions.h"
#include "CliText.h"
#include "CoreCount.h"
#include "EncodingOptions.h"
#include "Simultaneous.h"
#include "TranscoderSettings.h"

namespace {

using TFlagAction = std::function<void(TCliRequest &)>;
using TValueAction = std::function<void(TCliRequest &, const std::string &)>;

// An option without a value; Apply only writes to the request and never reads the following
// argument.
struct TFlag {
    std::string_view Name;
    TFlagAction Apply;
};

// An option that takes one value; Apply receives the value text and may throw TCliUsageError when
// that text is malformed.
struct TValued {
    std::string_view Name;
    TValueAction Apply;
};

// The word --jobs and --threads accept in place of a number; the comparison is exact and
// case-sensitive.
constexpr std::string_view AutomaticWord = "auto";

// The usual expectation text, e.g. RangeText(1, 64) gives "a whole number from 1 to 64".
QString RangeText(int Low, int High)
{
    return CliText::tr("a whole number from %1 to %2").arg(Low).arg(High);
}

// Parses Text as a decimal int within Low..High, throwing TCliUsageError that names Option and the
// typed text; Expected, when given, replaces the range text in that message.
int ParseInRange(std::string_view Option, const std::string &Text, int Low, int High,
                 const QString &Expected = QString())
{
    int value = 0;
    const char *end = Text.data() + Text.size();
    auto [stop, error] = std::from_chars(Text.data(), end, value);
    // std::from_chars must consume the whole text and must not overflow. So "3x" stops at 'x' and
    // fails, " 3" and "+3" fail at the first character, "" fails, and "99999999999" fails with
    // result_out_of_range.
    if (Text.empty() || error != std::errc() || stop != end || value < Low || value > High)
        throw TCliUsageError(CliText::tr("%1 %2: expected %3")
                                 .arg(QStringOf(Option), CliQuoted(Text), Expected.isEmpty() ? RangeText(Low, High) : Expected));
    return value;
}

// "auto" as Automatic, else a whole number from 1 to Most.
int ParseCountOrAuto(std::string_view Option, const std::string &Text, int Automatic, int Most)
{
    // Only the exact word: "AUTO" falls through to the number parse and is refused there.
    if (Text == AutomaticWord)
        return Automatic;
    // The message shows both accepted forms, e.g. "auto" or a whole number from 1 to 64.
    return ParseInRange(Option, Text, 1, Most,
                        CliText::tr("%1 or %2").arg(CliQuoted(AutomaticWord), RangeText(1, Most)));
}

int64_t ParseTime(std::string_view Option, const std::string &Text)
{
    // ParseTrimTime yields milliseconds; an empty result means the text was not readable as a
    // time.
    const std::optional<int64_t> milliseconds = ParseTrimTime(Text);
    if (!milliseconds)
        throw TCliUsageError(
            CliText::tr("%1 %2: expected seconds (\"2.5\") or hh:mm:ss.mmm (\"00:01:02.500\"), up to 100 hours")
                .arg(QStringOf(Option), CliQuoted(Text)));
    return *milliseconds;
}

TTrackChoice ParseTracks(std::string_view Option, const std::string &Text)
{
    std::string problem;
    // ParseTrackChoice fills problem with its reason, which goes into the message ahead of the
    // accepted forms.
    const std::optional<TTrackChoice> choice = ParseTrackChoice(Text, problem);
    if (!choice)
        throw TCliUsageError(
            CliText::tr("%1 %2: %3; expected track numbers and languages (\"1,3\", \"eng\"), \"all\" or \"none\"")
                .arg(QStringOf(Option), CliQuoted(Text), QStringOf(problem)));
    return *choice;
}

TTrackPick ParseBurnt(std::string_view Option, const std::string &Text)
{
    std::string problem;
    // Like ParseTracks, but for a single track: one number or one language, without lists, "all"
    // or "none".
    const std::optional<TTrackPick> pick = ParseTrackPick(Text, problem);
    if (!pick)
        throw TCliUsageError(CliText::tr("%1 %2: %3; expected one subtitle track's number or language (\"2\", \"eng\")")
                                 .arg(QStringOf(Option), CliQuoted(Text), QStringOf(problem)));
    return *pick;
}

// Only sets Mode; ParseCommandLine notices the change and counts it against the one-mode rule.
TFlagAction SetMode(TCliMode Mode)
{
    return [Mode](TCliRequest &Request) { Request.Mode = Mode; };
}

// A preset mode with its value (the preset's name or a file).
TValueAction PresetMode(TCliMode Mode, std::string TCliRequest::*Field)
{
    // Field is a member pointer, so one helper serves both PresetName and PresetFile. Setting Mode
    // here makes the preset commands count as modes too.
    return [Mode, Field](TCliRequest &Request, const std::string &Value) {
        Request.Mode = Mode;
        Request.*Field = Value;
    };
}

// Built once, on the first call, as a function-local static; lookups compare the whole option name
// exactly. The flags that leave Mode alone (--overwrite, --json, --verbose, --replace) may be
// combined freely.
const std::vector<TFlag> &Flags()
{
    static const std::vector<TFlag> flags{
        {"--list-profiles", SetMode(TCliMode::ListProfiles)},
        {"--list-choices", SetMode(TCliMode::ListChoices)},
        {"--probe", SetMode(TCliMode::Probe)},
        {"--check-libraries", SetMode(TCliMode::CheckLibraries)},
        {"--help", SetMode(TCliMode::Help)},
        {"-h", SetMode(TCliMode::Help)},
        {"--version", SetMode(TCliMode::Version)},
        {"--batch-pace", SetMode(TCliMode::BatchPace)},
        {"--overwrite", [](TCliRequest &Request) { Request.Overwrite = true; }},
        {"--json", [](TCliRequest &Request) { Request.Style = TOutputStyle::Json; }},
        {"--verbose", [](TCliRequest &Request) { Request.Verbose = true; }},
        {"--list-presets", SetMode(TCliMode::ListPresets)},
        {"--replace", [](TCliRequest &Request) { Request.Replace = true; }},
    };
    return flags;
}

// Also a function-local static. Options given twice keep the last value, since each Apply simply
// assigns; -o and --output write the same field.
const std::vector<TValued> &ValuedOptions()
{
    static const std::vector<TValued> options{
        {"-o", [](TCliRequest &Request, const std::string &Value) { Request.OutputFolder = Value; }},
        {"--output", [](TCliRequest &Request, const std::string &Value) { Request.OutputFolder = Value; }},
        {"--output-file", [](TCliRequest &Request, const std::string &Value) { Request.OutputFile = Value; }},
        {"--profile", [](TCliRequest &Request, const std::string &Value) { Request.Profile = Value; }},
        {"--watch",
         [](TCliRequest &Request, const std::string &Value) {
             // --watch both names the folder and switches the mode, so it cannot be combined with
             // another mode option.
             Request.WatchFolder = Value;
             Request.Mode = TCliMode::Watch;
         }},
        {"--volume",
         [](TCliRequest &Request, const std::string &Value) {
             // The volume is kept as a track-bar position, 0 through VolumePositionCount - 1; -1
             // stays only when --volume is absent.
             Request.VolumePosition = ParseInRange("--volume", Value, 0, VolumePositionCount - 1);
         }},
        {"--jobs",
         [](TCliRequest &Request, const std::string &Value) {
             // "auto" is stored as AutomaticJobs and turned into a count only later, by JobsToRun.
             Request.Jobs = ParseCountOrAuto("--jobs", Value, AutomaticJobs, MaxJobs);
         }},
        {"--start", [](TCliRequest &Request, const std::string &Value) { Request.Trim.StartMs = ParseTime("--start", Value); }},
        {"--end", [](TCliRequest &Request, const std::string &Value) { Request.Trim.EndMs = ParseTime("--end", Value); }},
        {"--audio-tracks",
         [](TCliRequest &Request, const std::string &Value) {
             Request.Tracks.Audio = ParseTracks("--audio-tracks", Value);
         }},
        {"--subtitle-tracks",
         [](TCliRequest &Request, const std::string &Value) {
             Request.Tracks.Subtitles = ParseTracks("--subtitle-tracks", Value);
         }},
        {"--burn-subtitles",
         [](TCliRequest &Request, const std::string &Value) {
             Request.Tracks.Burn = ParseBurnt("--burn-subtitles", Value);
         }},
        {"--preset", [](TCliRequest &Request, const std::string &Value) { Request.Preset = Value; }},
        {"--save-preset", PresetMode(TCliMode::SavePreset, &TCliRequest::PresetName)},
        {"--delete-preset", PresetMode(TCliMode::DeletePreset, &TCliRequest::PresetName)},
        {"--import-preset", PresetMode(TCliMode::ImportPreset, &TCliRequest::PresetFile)},
        // The file to write is the argument after the name.
        {"--export-preset", PresetMode(TCliMode::ExportPreset, &TCliRequest::PresetName)},
        {"--threads",
         [](TCliRequest &Request, const std::string &Value) {
             // As with --jobs, AutomaticThreads is resolved later, by ThreadsPerFile, once the
             // number of files is known.
             Request.Threads = ParseCountOrAuto("--threads", Value, AutomaticThreads, MaxCodecThreads);
         }},
    };
    return options;
}

template <class T>
const T *FindByName(const std::vector<T> &Options, std::string_view Name)
{
    // A linear search; the returned pointer stays valid because both tables are statics that live
    // for the whole program.
    for (const T &option : Options)
        if (option.Name == Name)
            return &option;
    return nullptr;
}

// Calls Apply with the value of an option that takes one; false when Name is no such
// option.
bool TakeValued(TCliRequest &Request, std::string_view Name, const std::string *Inline,
                const std::vector<std::string> &Arguments, size_t &Index)
{
    // Both tables are consulted; should a name appear in both, the ValuedOptions entry wins and
    // the choice is not recorded.
    const TValued *valued = FindByName(ValuedOptions(), Name);
    const TChoiceOption *choice = FindChoiceOption(Name);
    if (!valued && !choice)
        return false;
    std::string value;
    if (Inline) {
        value = *Inline;
    } else {
        // An option with nothing after it, such as a trailing "--size", is refused.
        if (Index + 1 >= Arguments.size())
            throw TCliUsageError(CliText::tr("%1: a value is missing").arg(QStringOf(Name)));
        // The next argument is taken as the value even if it starts with '-': "--profile --json"
        // sets Profile to "--json". Index is advanced, so the caller's loop skips the consumed
        // argument.
        value = Arguments[++Index];
    }
    if (valued)
        valued->Apply(Request, value);
    else
        Request.Choices.emplace_back(std::string(Name), value);
    return true;
}

void CheckRequest(const TCliRequest &Request)
{
    // The trim range is checked in every mode that reaches here, before the mode-specific rules.
    if (const std::string problem = TrimProblem(Request.Trim); !problem.empty())
        throw TCliUsageError(CliText::tr("--start and --end: %1").arg(QStringOf(problem)));
    switch (Request.Mode) {
    case TCliMode::Convert:
        if (Request.Files.empty())
            throw TCliUsageError(CliText::tr("no files to convert (quillon-cli --help shows the usage)"));
        // Exactly one destination: --output-file excludes -o, and it takes only one input file;
        // without --output-file a folder is required.
        if (!Request.OutputFile.empty()) {
            if (!Request.OutputFolder.empty())
                throw TCliUsageError(CliText::tr("-o and --output-file exclude each other"));
            if (Request.Files.size() != 1)
                throw TCliUsageError(CliText::tr("--output-file names the output of exactly one file"));
        } else if (Request.OutputFolder.empty()) {
            throw TCliUsageError(CliText::tr("no output folder: name it with -o FOLDER"));
        }
        break;
    case TCliMode::Probe:
        if (Request.Files.empty())
            throw TCliUsageError(CliText::tr("--probe: no files to probe"));
        break;
    case TCliMode::ExportPreset:
        // The only way here is with 0 or 2 or more positional arguments, because ParseCommandLine
        // returns early when there is exactly one.
        if (Request.Files.size() != 1)
            throw TCliUsageError(CliText::tr("--export-preset NAME FILE: name the preset and one file to write"));
        break;
    case TCliMode::Watch:
        // A watch run finds its inputs itself, so positional files, and a single output file, are
        // refused.
        if (!Request.Files.empty())
            throw TCliUsageError(CliText::tr("--watch takes its files from the folder, not from the command line"));
        if (!Request.OutputFile.empty())
            throw TCliUsageError(CliText::tr("--watch and --output-file exclude each other"));
        if (Request.OutputFolder.empty())
            throw TCliUsageError(CliText::tr("no output folder: name it with -o FOLDER"));
        break;
    default:
        // The listing and preset modes take no positional arguments; the first stray one is named
        // in the error.
        if (!Request.Files.empty())
            throw TCliUsageError(CliText::tr("unexpected argument %1").arg(CliQuoted(Request.Files.front())));
        break;
    }
}

} // namespace

TCliRequest ParseCommandLine(const std::vector<std::string> &Arguments)
{
    TCliRequest request;
    int modes = 0;
    bool optionsEnded = false;
    for (size_t i = 0; i < Arguments.size(); ++i) {
        const std::string &argument = Arguments[i];
        // Empty words, words without a leading '-', a lone "-" and everything after "--" are
        // files, so "-- -x.mp4" converts a file named "-x.mp4".
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            request.Files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // The argument is split at its first '=': "--size=320 x 240" gives the name "--size" and
        // the value "320 x 240", and later '=' signs stay in the value.
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const std::string inlineValue = equals == std::string::npos ? std::string() : argument.substr(equals + 1);
        if (const TFlag *flag = FindByName(Flags(), name)) {
            // Flags refuse any "=value", even an empty one such as "--json=".
            if (equals != std::string::npos)
                throw TCliUsageError(CliText::tr("%1 takes no value").arg(QStringOf(name)));
            TCliMode before = request.Mode;
            flag->Apply(request);
            // Counted only when Mode actually changes: "--help -h" passes, but "--probe --help"
            // fails at "--help".
            if (request.Mode != before && ++modes > 1)
                throw TCliUsageError(CliText::tr("%1: only one of --probe, --list-profiles, --list-choices, "
                                                 "--check-libraries, --help and --version at a time")
                                         .arg(QStringOf(name)));
            continue;
        }
        const TCliMode before = request.Mode;
        // TakeValued may advance i past the value it consumed.
        if (!TakeValued(request, name, equals == std::string::npos ? nullptr : &inlineValue, Arguments, i))
            throw TCliUsageError(CliText::tr("unknown option %1 (quillon-cli --help shows the options)").arg(QStringOf(name)));
        if (request.Mode != before && ++modes > 1)
            throw TCliUsageError(CliText::tr("%1: only one of --probe, --list-profiles, --list-choices, "
                                             "--check-libraries, --help, --version and the preset commands at a time")
                                     .arg(QStringOf(name)));
    }
    // The one positional argument of --export-preset NAME FILE is the file to write, not an input;
    // it is moved to PresetFile and the request is returned without CheckRequest.
    if (request.Mode == TCliMode::ExportPreset && request.Files.size() == 1) {
        request.PresetFile = request.Files.front();
        request.Files.clear();
        return request;
    }
    // Help and Version are answered whatever else was typed, so "--help stray.mp4" still shows the
    // usage.
    if (request.Mode != TCliMode::Help && request.Mode != TCliMode::Version)
        CheckRequest(request);
    return request;
}

int JobsToRun(const TCliRequest &Request)
{
    // "auto" becomes the core count, capped at MaxJobs; an explicit N is already limited to
    // 1..MaxJobs by ParseCountOrAuto.
    return Request.Jobs == AutomaticJobs ? std::min(AvailableCores(), MaxJobs) : Request.Jobs;
}

int ThreadsPerFile(const TCliRequest &Request)
{
    // The cores are shared by the files that can run at once: fewer files than jobs
    // leave each more of them.
    const int running = std::clamp(static_cast<int>(Request.Files.size()), 1, JobsToRun(Request));
    // An explicit --threads N is used as given, whatever the number of files running at once.
    return Request.Threads == AutomaticThreads ? CodecThreadsPerConversion(running) : Request.Threads;
}

std::string TargetFolder(const TCliRequest &Request)
{
    // With -o the folder is returned as typed; with --output-file it is the file's parent folder.
    if (Request.OutputFile.empty())
        return Request.OutputFolder;
    const std::string folder = std::filesystem::path(Request.OutputFile).parent_path().string();
    // A bare file name such as "out.mp4" has an empty parent path, so the current folder "." is
    // returned.
    return folder.empty() ? "." : folder;
}

std::string UsageText()
{
    // A raw string literal, so the quotes and line breaks appear in the help text as written;
    // unlike the error messages, it does not pass through CliText::tr.
    return R"USAGE(Usage:
  quillon-cli [options] -o FOLDER FILE...   convert each FILE into FOLDER
  quillon-cli [options] --output-file OUT FILE   convert FILE into OUT
  quillon-cli --probe FILE...               show each file's size, frame rate and duration,
                                            and its audio and subtitle tracks
  quillon-cli --list-profiles               the 53 output profiles: id, extension, name
  quillon-cli --list-choices [--profile P]  the choice lists of a profile, defaults marked *
  quillon-cli --list-presets                the saved presets: name and profile id
  quillon-cli --save-preset NAME [--replace] [--profile P] [choices]
                                            keep the profile and choices as a preset
  quillon-cli --import-preset FILE [--replace]   add the preset of a JSON file
  quillon-cli --export-preset NAME FILE     write a saved preset to a JSON file
  quillon-cli --delete-preset NAME          remove a saved preset
  quillon-cli [options] -o FOLDER --watch DIR   convert every file that appears in DIR,
                          once it has stopped growing, until Ctrl-C; the files there when
                          DIR is first watched, and those converted before, are left alone
  quillon-cli --batch-pace [--jobs N]       the batch's time left for events read as
                          JSON lines on standard input (the farm's front end uses it)

Conversion options:
  -o, --output FOLDER     the output folder; made (and said so) when it is missing
  --output-file OUT       the output file itself (with the profile's extension), for one
                          input file, in a folder that exists; an existing OUT is
                          replaced (never the input)
  --profile NAME          output profile by its id ("mp4-h264", "webm-vp9", "avi-xvid",
                          see --list-profiles) or its name, in any case, with or without
                          the " (*.ext)" ending ("MP4 - MPEG4 Video"); default: the
                          window's first profile, mp4-h264 "MP4 - H.264 Video (*.mp4)";
                          an unknown name is answered with the three nearest
  --preset NAME           a saved preset's profile and choices (the window's presets
                          too); options given beside it change them for this run
  --video-quality LEVEL   Highest, Higher, Normal (default), Lower or Lowest
  --audio-quality LEVEL   the same for the audio bit rate
  --size ITEM             frame size, for example "320 x 240 (VGA)"
  --frame-rate ITEM       frame rate, for example "25.0 fps"
  --channels ITEM         "Stereo" or "Mono"; today's formats also "Original", "5.1"
  --aspect ITEM           "Original", "4:3 (Standard)" or "16:9 (Wide Screen)"
  --video-codec ITEM, --audio-codec ITEM, --video-bitrate ITEM, --audio-bitrate ITEM,
  --sample-rate ITEM      any other item of the profile's lists, by its exact text
  --start T, --end T      convert only the part from T (and/or up to T) of each file;
                          T as seconds ("2.5") or hh:mm:ss.mmm ("00:01:02.500").
                          Re-encoding profiles cut at the exact picture; the copy
                          profiles start at the key frame at or before the start
  --audio-tracks LIST     the audio tracks each output takes, in this order: numbers as
                          --probe lists them and ISO 639 languages ("1,3", "eng",
                          "2,fre"; a language takes all its tracks), "all" or "none".
                          The profiles that hold one audio track take the first chosen
  --subtitle-tracks LIST  the same for the subtitle tracks; default: the profile's own
                          way (today's formats keep every track, the others the first)
  --burn-subtitles N|LANG draw one subtitle track (its number, or the first track of a
                          language) onto the pictures: text (SubRip, ASS/SSA, WebVTT,
                          mov_text) and picture (DVD, PGS) subtitles, scaled with the
                          output, in any profile that re-encodes video; the track is
                          then not also written as subtitles.
                          A number or language the file does not have fails that file
                          before it converts, naming the tracks it has
  --volume N              volume track-bar position 0..10 (5 = 100%, the default)
  --overwrite             replace existing output files instead of numbering new ones
  --jobs N|auto           convert up to N files at once; auto (the default): as many
                          as there are processor cores
  --threads N|auto        codec threads of each file; auto (the default): the processor
                          cores shared out among the files converted at once
  --json                  one JSON object per line instead of the progress display
  --verbose               the engine's and the libraries' log lines on standard error

An item the profile does not offer is refused with the list of its items. A choice the
profile cannot carry out is refused with the reason: the picture options (--video-*,
--size, --frame-rate, --aspect) on the audio profiles, and every choice option and a
--volume other than 5 on the two copy profiles, mkv-copy and mp4-copy.
Exit status: 0 when every file ended "Done"; 1 when a file ended "Fail" or "Abort"
(or, with --probe, could not be read); 2 for a command-line error; 3 when the media
libraries cannot be loaded; 130 or 143 after a stop by Ctrl-C (SIGINT) or SIGTERM.
)USAGE";
}
