// Damage as it is found in real files, applied to clips the tests make: header fields
// overwritten in place, recordings spliced end to end.
#pragma once

#include <cstdint>
#include <string>

#include "MediaFixtures.h"

namespace damaged_media {

// Overwrites the little-endian 32-bit value Offset bytes after the first occurrence of
// Marker in the file; false when the marker is not there.
bool Patch32(const std::string &Path, const std::string &Marker, size_t Offset, uint32_t Value);

// An AVI whose video stream header says rate 0 (its demuxer then takes the main header's
// picture period) and whose main header gives PicturePeriodUs per picture.
std::string AviWithPicturePeriod(const std::string &Folder, const std::string &Name,
                                 const testing_support::ClipSpec &Recipe, uint32_t PicturePeriodUs);

// Two recordings of Recipe glued together as an MPEG-TS capture is cut: the second
// starts SecondStart seconds into the first's time line.
std::string SplicedTransportStream(const std::string &Folder, const std::string &Name,
                                   const testing_support::ClipSpec &Recipe, double SecondStart);

// A WAV whose header claims SampleRate.
std::string WavWithSampleRate(const std::string &Folder, const std::string &Name, uint32_t SampleRate);

// The file's bytes; empty when it cannot be read.
std::string Bytes(const std::string &Path);

} // namespace damaged_media
