// What a row of the file list holds for a source file: the quick probe's frame size,
// frame rate and duration as numbers, and the texts the list shows for them, made from
// the numbers when shown. The window fills its rows with it and the command line
// describes its sources with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ConversionQueue.h"

class TMediaProbe;

// Whole seconds as hours:minutes:seconds, each at least two digits, joined by Separator:
// 3725 -> "01:02:05", 360000 -> "100:00:00".
std::string FormatDuration(std::string_view Separator, int64_t Seconds);

// The "Duration" column for a duration in microseconds, to the nearest second (halves
// up, as every duration the program shows): 4999000 -> "00:00:05"; "Unknown" when the
// duration is not known (negative).
std::string DurationText(int64_t DurationUs);

// Num/Den rounded to two decimals (halves to even) in the shortest form with the given
// decimal point: 30000/1001 -> "29.97", 25/1 -> "25", 24/1 -> "24", 2997/125 -> "23.98".
// A rate that is not known (Num or Den not positive) gives " ".
std::string FrameRateText(int32_t Num, int32_t Den, std::string_view DecimalPoint);

// The three probe columns of a row. A row the probe could not read shows nothing in
// them; a file without pictures shows " " for its size and rate.
std::string VideoSizeColumn(const TFileRow &Row);                                // "640x480"
std::string FrameRateColumn(const TFileRow &Row, std::string_view DecimalPoint); // "29.97"
std::string DurationColumn(const TFileRow &Row);                                 // "01:02:05", "Unknown"

// The row for Path: checked, "Error" in "Progress" when the probe cannot read the file
// (its Message then holds the probe's ProbeError), otherwise the probed size, rate and duration
// and OutputExtension in "Output". Runs the probe on the calling thread.
TFileRow DescribeFile(TMediaProbe &Probe, const std::string &Path, const std::string &OutputExtension);

// True for a row whose file the probe could not read.
bool ProbeFailed(const TFileRow &Row);
