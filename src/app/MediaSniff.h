// Telling a media file from another file by its content as well as its name, for files
// dropped on the list, named on the command line or picked in the open dialog: a
// readme renamed clip.mp4 is no media file, and a clip saved without an extension (or
// with an odd one) is. Only the first bytes are read (the same few kilobytes for a file
// of any size), and nothing is read from what is not a regular file (a pipe would wait
// for a writer).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How much of a file's start is read to tell what it holds.
inline constexpr std::size_t SniffedBytes = 4096;

// Whether Bytes (the start of a file) read as text: UTF-8 without the control codes that
// binary data is full of (a sequence cut off by the end of Bytes counts as text).
// Empty bytes are no text.
bool LooksLikeText(std::string_view Bytes);

// Whether the file at Path is to become a row: a text file is not, whatever its name; a
// binary file with a media file's extension is (a damaged one gets a row that says why it
// cannot be converted); a file with any other name is when the libraries recognise its
// format by content. What cannot be read (missing, unreadable, no regular file) is told
// by its name alone, as its row then says what is wrong.
bool IsMediaByContent(const std::string &Path);
