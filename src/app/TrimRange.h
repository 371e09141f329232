// A file's trim: the part of it to convert, from a start to an end, each optional.
//
// Times are typed as seconds ("2", "2.5") or as [[hh:]mm:]ss[.mmm] ("00:01:02.500",
// "1:02.5"); they are kept in milliseconds. A re-encoding profile cuts at the exact
// picture: decoding starts at the key frame before the start and what comes before the
// start is dropped. A copy profile cannot cut between key frames: its output starts at
// the key frame at or before the start, and the log says so. Chapters and subtitles
// follow the cut.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TInputOptions;
struct TOutputOptions;

struct TTrimRange {
    int64_t StartMs = -1;    // -1: from the beginning
    int64_t EndMs = -1;      // -1: to the end

    bool Trims() const { return StartMs > 0 || EndMs >= 0; }
    bool operator==(const TTrimRange &) const = default;
};

// The milliseconds of a typed time; nothing for a text that is no time (or negative, or
// beyond 100 hours).
std::optional<int64_t> ParseTrimTime(std::string_view Text);

// "00:01:02.500".
std::string TrimTimeText(int64_t Milliseconds);

// Why the range cannot be cut from a file of this duration (-1: unknown), as a sentence
// naming the times; empty when it can. An end at or before the start is refused whatever
// the file; a start at or past the file's end when the duration is known.
std::string TrimProblem(const TTrimRange &Range, int64_t DurationMs = -1);

// Sets the task's records to the range: the input's start time, and the output's
// recording time (the end less the start); a range that does not trim leaves them. The
// output's part goes after the queue has filled the output record, which resets it.
void ApplyTrim(const TTrimRange &Range, TInputOptions &Input);
void ApplyTrim(const TTrimRange &Range, TOutputOptions &Output);
