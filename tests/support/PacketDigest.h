// A fingerprint of what a muxer wrote: per stream, a digest of every packet's bytes,
// size, presentation and decoding times and flags, in the order the file gives them.
// Two files whose digests match carry the same coded media, whatever their headers say
// (creation times and tool names in headers are left out on purpose).
//
//   std::vector<testing_support::StreamDigest> digests = testing_support::PacketDigests(path);
//   EXPECT_EQ(testing_support::DigestText(digests), expectedText);
//
// The media libraries must be bound (quillon_test_main does that).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct StreamDigest {
    std::string Kind;      // "video", "audio", ...
    std::string Codec;     // codec name
    int Packets = 0;
    uint64_t Digest = 0;   // FNV-1a over every packet of the stream
};

// Reads every packet of the file; empty when it cannot be opened.
std::vector<StreamDigest> PacketDigests(const std::string &Path);

// One line per stream, "video mpeg4 50 0123456789abcdef", joined by "; ".
std::string DigestText(const std::vector<StreamDigest> &Streams);

// The versions of the libraries that decide the coded bytes, "avcodec 59.37.100,
// avformat 59.27.100, ..."; digests are comparable only between equal texts.
std::string CodingLibraryVersions();

} // namespace testing_support
