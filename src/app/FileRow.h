// One row of the file list as a record: the probe's numbers, the conversion's state and
// the texts of the columns a conversion writes as it goes. The probe's numbers are shown
// through the view's formatting (FileRows.h), never kept as texts here: the queue
// decides from the numbers alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FileRowSettings.h"
#include "TaskOptions.h"
#include "TrackChoice.h"

// Where a row stands. A row that the probe could not read stays ProbeError until it is
// tried; a conversion takes it through Loading (".rmvb" sources) and Running to one of
// the three outcomes.
enum class TRowState { Idle, ProbeError, Loading, Running, Done, Fail, Abort };

struct TFileRow {
    // ---- the columns
    std::string FileName;   // "Video File Name": the full path (the row's caption)
    std::string Output;     // the profile's extension, "MP4"
    std::string Progress;   // "Loading", "42%", "Done", "Fail", "Abort", "Error" or empty
    std::string Frames;
    std::string Speed;      // "1.8x" while the file converts
    std::string TimeLeft;   // "00:00:12" while the file converts
    bool Checked = true;

    // ---- what the texts come from
    // The row's own number, given by the list when the row joins it and never reused
    // while the program runs: a batch follows its rows by it while they move.
    int Id = 0;
    // The profile and choices the row converts with (its "Profile" column).
    TRowSettings Settings;
    TRowState State = TRowState::Idle;
    int64_t DurationUs = -1;     // the probed duration; negative when unknown
    // The probe's picture size and rate ({0, 0} without pictures or when not known).
    int32_t Width = 0, Height = 0;
    TFrameRate FrameRate;
    // The source's audio and subtitle tracks, numbered as a track choice names them.
    std::vector<TTrackLabel> AudioTracks, SubtitleTracks;
    // Bits per luma sample of the source's pictures (0: not known), which decides whether
    // today's 10-bit capable encoders keep 10 bits.
    int32_t VideoBitDepth = 0;
    // Why the probe or the conversion failed, or what a finished conversion has to say
    // (an input that ended early). Empty otherwise.
    std::string Message;
    std::string OutputFile;      // the file the last conversion wrote
    std::vector<std::string> Log;   // the engine's messages about this file, oldest first
};

// The most lines a row's activity log keeps; older lines give way to newer ones.
inline constexpr std::size_t MaxRowLogLines = 2000;

namespace row_text {
inline constexpr std::string_view Loading = "Loading";
inline constexpr std::string_view Done = "Done";
inline constexpr std::string_view Fail = "Fail";
inline constexpr std::string_view Abort = "Abort";
inline constexpr std::string_view ProbeError = "Error";
} // namespace row_text

// The mark of an ended conversion: "Done", "Fail" or "Abort".
std::string_view OutcomeText(TRowState Outcome);

// True for the three outcomes of a conversion.
bool IsOutcome(TRowState State);

// A finished conversion that has something to tell: the row shows a warning mark.
bool HasNotice(const TFileRow &Row);

// The batch reset: everything an earlier conversion showed goes (progress, frames,
// speed, time left, message, log), so that a new batch or new files start clean. A row
// the probe could not read keeps its "Error" and the reason.
void ResetConversionMarks(TFileRow &Row);

// The row waits to be converted (again): its result and running marks go, its log
// stays. A row the probe could not read keeps its "Error" and the reason.
void MarkWaiting(TFileRow &Row);

// True for a row a batch would convert: one that has no result yet or was stopped.
bool IsWaiting(const TFileRow &Row);
// True for a row with a result a batch leaves alone ("Done", "Fail").
bool IsFinished(const TFileRow &Row);
// True while the row converts.
bool IsBusy(const TFileRow &Row);

// A ".rmvb" source is being opened.
void MarkLoading(TFileRow &Row);
// The row's conversion has started, writing OutputFile.
void MarkRunning(TFileRow &Row, const std::string &OutputFile);
// What a progress report shows; an empty percentage leaves the last one standing.
void ShowRunning(TFileRow &Row, const std::string &Percent, const std::string &Frames, const std::string &Speed,
                 const std::string &TimeLeft);
// The conversion ended with Outcome; Message says why it failed or what it has to tell.
void MarkEnded(TFileRow &Row, TRowState Outcome, const std::string &Message);
// One more line of the activity log.
void AppendLog(TFileRow &Row, std::string Line);
