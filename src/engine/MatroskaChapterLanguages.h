// The language of Matroska chapter titles (ChapLanguage). FFmpeg 5.1's Matroska demuxer
// does not read it and its muxer writes "und" for every chapter, so the engine reads the
// source's own and writes it into the finished output in place: a three-letter code
// replaces the three letters the muxer wrote, nothing moves, and the chapters' checksum
// (CRC-32) is made anew.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace matroska_chapters {

// The language of the first title of every chapter of the Matroska file at Path, by
// ChapterUID (which the demuxer gives as the chapter's id). Chapters without a title or
// a language are left out; a file that cannot be read gives none.
std::map<uint64_t, std::string> LanguagesByUid(const std::string &Path);

// Writes Languages[i] as the language of every title of the file's i-th chapter (in file
// order across editions). Only three-letter codes are written, and only over a
// three-letter code; an empty entry leaves its chapter as it is. An empty text on
// success, else what failed (the file is then as it was).
std::string SetLanguages(const std::string &Path, const std::vector<std::string> &Languages);

} // namespace matroska_chapters
