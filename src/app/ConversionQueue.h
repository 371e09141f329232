// The conversion queue's per-file logic, free of widgets: the walk to the next checked
// row, output naming, the option records of one file's task and the texts of a progress
// report. TConversionBatch (ConversionBatch.h) runs a batch with them; the command line
// uses them for its files too.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ChoiceValue.h"
#include "EncodingOptions.h"
#include "FileRow.h"
#include "TaskOptions.h"
#include "TaskResult.h"

struct TProfileChoices;

// Window state the queue reads when it prepares a file.
struct TQueueSettings {
    std::string OutputFolder;
    bool Overwrite = false;          // the options dialog's overwrite box
    int32_t OutputVolume = 255;      // from the volume track bar
    // Threads of each conversion's codecs (CodecThreadsPerConversion); -1 leaves each
    // codec one thread.
    int32_t CodecThreads = -1;
};

// The window shows these in the user's language (marked for Qt's translation tools);
// the command line and the rows keep them as they are.
namespace queue_text {
inline constexpr std::string_view Information = QT_TRANSLATE_NOOP("queue_text", "Information");
inline constexpr std::string_view Confirmation = QT_TRANSLATE_NOOP("queue_text", "Confirmation");
inline constexpr std::string_view NoFiles = QT_TRANSLATE_NOOP("queue_text", "Please Add Files To Convert!");
inline constexpr std::string_view NoFolder = QT_TRANSLATE_NOOP("queue_text", "Please select an output folder!");
inline constexpr std::string_view AllDone = QT_TRANSLATE_NOOP("queue_text", "All Conversions Completed");
inline constexpr std::string_view StopAll = QT_TRANSLATE_NOOP("queue_text", "Stop all conversions?");
inline constexpr std::string_view StopAllAndQuit = QT_TRANSLATE_NOOP("queue_text", "Stop all conversions and quit?");
inline constexpr std::string_view Loading = row_text::Loading;
inline constexpr std::string_view Done = row_text::Done;
inline constexpr std::string_view Fail = row_text::Fail;
inline constexpr std::string_view Abort = row_text::Abort;
} // namespace queue_text

// ---- starting a batch

enum class TStartCheck { Ready, NoFiles, NoFolder, FolderMissing };

// What "Start" finds before it begins: rows to convert and an existing output folder.
TStartCheck CheckStart(std::size_t RowCount, std::string_view OutputFolder);

// The message for an output folder that does not exist (line feed before carriage
// return, as the program always wrote it).
std::string MissingFolderMessage(std::string_view OutputFolder);

// ---- the next file

// The first checked row at or after From; -1 when there is none.
int NextCheckedRow(const std::vector<TFileRow> &Rows, int From);

// "." + the lower-cased profile extension: "MP4" -> ".mp4".
std::string OutputFileExtension(std::string_view OutputExtension);

// Path with its extension replaced by Extension when no such file exists; otherwise the
// first of base-1, base-2, ... that does not exist (clip.mp4, clip-1.mp4, clip-2.mp4).
std::string UniqueOutputName(const std::string &Path, const std::string &Extension);

// Path made absolute with links and ".." resolved as far as it exists, so that two
// spellings of one file compare equal.
std::string ComparablePath(const std::string &Path);

// Planned, or when Reserved holds it already the first of its numbered names (base-1,
// base-2, ...) that neither exists nor is reserved; the name taken is added to Reserved
// (which holds comparable paths). A batch reserves its sources and outputs, so that no
// file of it writes over another one's output or source, even with overwriting on.
std::string ReserveOutputName(const std::string &Planned, const std::string &Extension,
                              std::set<std::string> &Reserved);

// The output file for Source in Folder. With Overwrite the name is the source's name
// with the new extension, replacing what is there, except that the source itself is
// never the output: then the unique name is taken instead.
std::string OutputFileName(const std::string &Source, const std::string &Folder, const std::string &Extension,
                           bool Overwrite);

// The frame-rate list's selected value as a rate: "Auto" is the default rate (25), a rate
// item its rate ("29.97 fps" of the original profiles is 2997/100); not set for
// "Original" and when the list is empty.
TFrameRate FrameRateOfItem(const choices::TValue &FrameRateItem);


// 10 hours (in ms) for a row whose duration is unknown (negative, or so short that the
// list shows it as 00:00:00), so that the conversion has an end and the progress a base;
// -1 (unset: the whole source) otherwise.
int32_t RecordingTimeFor(int64_t DurationUs);
inline constexpr int32_t UnknownDurationRecordingTime = 36000000;

// One file's task as the queue hands it to the component.
struct TConversionTask {
    std::string SourceFileName;   // the trimmed caption; the engine opens it directly
    std::string OutputFileName;
    bool ShowsLoading = false;    // ".rmvb": the row shows "Loading" while it is opened
    TInputOptions Input;
    TOutputOptions Output;
};

// The names and the input record: FileName = the source, StartTime = 0, the settings'
// codec threads.
void PrepareTaskInput(const TFileRow &Row, std::string_view OutputExtension, const TQueueSettings &Settings,
                      TConversionTask &Task);

// What the option steps know of the row's source: its picture size and bit depth.
TSourceFacts SourceFactsOf(const TFileRow &Row);

// The output record: reset, frame rate, volume, aspect, for unknown durations the
// 10-hour recording time, then the profile's option step, which may replace what its
// profile treats otherwise, and last the letter box. Raises TProfileOptionError when a
// list the profile's builder needs has nothing selected.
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

// The row's state for an ended task's result: Done, Fail, or Abort for a stopped one.
TRowState TaskOutcome(const TTaskResult &Result);
