// The conversion queue's logic, free of widgets: the file list's rows, the walk to the
// next checked row, output naming, the option records of one file's task, the restart
// timer's decisions and the texts the window shows while a batch runs.
//
// The window owns a TQueueState and the rows, calls these functions from its handlers
// and does the component calls (create, set output, start, stop) itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "EncodingOptions.h"
#include "TaskOptions.h"

struct TProfileChoices;

// One row of the file list, by column.
struct TFileRow {
    std::string FileName;   // "Video File Name": the full path (the row's caption)
    std::string VideoSize;  // "640x480"; " " without video; empty when the probe failed
    std::string FrameRate;  // "29.97"
    std::string Duration;   // "01:02:05", or "Unknown"
    std::string Output;     // the profile's extension, "MP4"
    std::string Progress;   // "Loading", "42%", "Done", "Fail", "Abort", "Error" or empty
    std::string Frames;
    bool Checked = true;
    // Not a column: bits per luma sample of the source's pictures (0: not known), which
    // decides whether today's 10-bit capable encoders keep 10 bits.
    int32_t VideoBitDepth = 0;
};

// Window state the queue reads when it prepares a file.
struct TQueueSettings {
    std::string OutputFolder;
    bool Overwrite = false;          // the options dialog's overwrite box
    int32_t OutputVolume = 255;      // from the volume track bar
};

// The batch state. ConversionRunning and ConversionAborted are also touched by the
// component's worker thread (through the terminate event), hence atomic.
struct TQueueState {
    std::atomic<bool> ConversionRunning{false};
    std::atomic<bool> ConversionAborted{false};
    int32_t CurrentIndex = -1;
    bool IsLastFile = false;
    bool QueueFinished = false;
    int32_t RestartTicks = 0;
};

namespace queue_text {
inline constexpr std::string_view Information = "Information";
inline constexpr std::string_view Confirmation = "Confirmation";
inline constexpr std::string_view NoFiles = "Please Add Files To Convert!";
inline constexpr std::string_view NoFolder = "Please select an output folder!";
inline constexpr std::string_view AllDone = "All Conversions Completed";
inline constexpr std::string_view StopAll = "Stop all conversions?";
inline constexpr std::string_view Loading = "Loading";
inline constexpr std::string_view Done = "Done";
inline constexpr std::string_view Fail = "Fail";
inline constexpr std::string_view Abort = "Abort";
} // namespace queue_text

// ---- starting a batch

enum class TStartCheck { Ready, NoFiles, NoFolder, FolderMissing };

// What "Start" finds before it begins: rows to convert and an existing output folder.
TStartCheck CheckStart(std::size_t RowCount, std::string_view OutputFolder);

// The message for an output folder that does not exist (line feed before carriage
// return, as the program always wrote it).
std::string MissingFolderMessage(std::string_view OutputFolder);

// ---- the next file

// Moves CurrentIndex to the next checked row (an unchecked last row stops the walk),
// sets IsLastFile and clears QueueFinished. Returns true when that row is checked; false
// means nothing is left to convert, and ConversionRunning is cleared.
bool AdvanceToNextRow(TQueueState &State, const std::vector<TFileRow> &Rows);

// "." + the lower-cased profile extension: "MP4" -> ".mp4".
std::string OutputFileExtension(std::string_view OutputExtension);

// Path with its extension replaced by Extension when no such file exists; otherwise the
// first of base-1, base-2, ... that does not exist (clip.mp4, clip-1.mp4, clip-2.mp4).
std::string UniqueOutputName(const std::string &Path, const std::string &Extension);

// The output file for Source in Folder. With Overwrite the name is the source's name
// with the new extension, replacing what is there, except that the source itself is
// never the output: then the unique name is taken instead.
std::string OutputFileName(const std::string &Source, const std::string &Folder, const std::string &Extension,
                           bool Overwrite);

// The frame-rate list's text as the engine's rate: "Auto" -> "25", "29.97 fps" -> "29.97",
// "25 fps [PAL]" -> "25"; empty when the list is empty.
std::string GetFrameRateText(std::string_view FrameRateItem);

// The aspect for the aspect list's index: 1 "4:3", 2 "16:9"; 0 ("Original") the row's
// "Video Size" width / height rounded to four decimals ("1.3333", "1.25"), with
// "640x480" for an empty size and "1.3333" when the size cannot be read; any other
// index leaves the aspect unset (empty). The decimal separator is the one the C runtime
// uses for this process, which is what the engine's number parsing expects.
std::string AspectRatioText(int AspectIndex, std::string_view VideoSize);

// 10 hours (in ms) for a row whose duration is unknown, so that the conversion has an
// end and the progress a base; -1 (unset: the whole source) otherwise.
int32_t RecordingTimeFor(std::string_view Duration);
inline constexpr int32_t UnknownDurationRecordingTime = 36000000;

// One file's task as the queue hands it to the component.
struct TConversionTask {
    std::string SourceFileName;   // the trimmed caption; the engine opens it directly
    std::string OutputFileName;
    bool ShowsLoading = false;    // ".rmvb": the row shows "Loading" while it is opened
    TInputOptions Input;
    TOutputOptions Output;
};

// The names and the input record: FileName = the source, StartTime = 0.
void PrepareTaskInput(const TFileRow &Row, std::string_view OutputExtension, const TQueueSettings &Settings,
                      TConversionTask &Task);

// What the option steps know of the row's source: its "Video Size" and bit depth.
TSourceFacts SourceFactsOf(const TFileRow &Row);

// The output record: reset, frame rate, volume, aspect, for unknown durations the
// 10-hour recording time, and then the profile's option step, which may replace what
// its profile treats otherwise. Raises TProfileOptionError when a list text holds no
// number.
void PrepareTaskOutput(const TFileRow &Row, const TProfileChoices &Choices, const TQueueSettings &Settings,
                       TOutputOptions &Output);

// ---- while a file converts

// True when a progress report gives a usable percentage: a positive total and a current
// time from 0 to twice the total (before any output time is known the engine reports a
// time far beyond the total).
bool ProgressKnown(int64_t CurrentDuration, int64_t TotalOutputDuration);

// The percentage of a progress report: 0..100. Reports without a usable base (no total,
// negative values, or a current time far beyond the total, which the engine reports
// before any output time is known) give 0.
int ProgressPercent(int64_t CurrentDuration, int64_t TotalOutputDuration);
std::string ProgressText(int Percent);                // "42%"
std::string FileSizeText(int64_t CurrentSize);        // "File Size : 1234 KBytes"
std::string FramesText(int FrameNumber);              // " " without video

// The row's mark when its task ended.
std::string_view TerminateMark(bool ExceptionRaised, bool Aborted);

// ---- the restart timer (every 200 ms)

enum class TTimerAction {
    Wait,          // a file is running, or the second tick has not come yet
    FinishBatch,   // timer off, "All Conversions Completed", controls back
    StartNext,     // ConversionRunning is set again: run the next file
};
TTimerAction RestartTimerTick(TQueueState &State);
