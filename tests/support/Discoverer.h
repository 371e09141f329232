// A second opinion on a media file: GStreamer's discoverer (gst-discoverer-1.0) parses it
// with demuxers and parsers that share no code with the libraries that wrote it.
//
//   testing_support::Discovery found = testing_support::Discover(path);
//   EXPECT_TRUE(found.Ok) << found.Error;
//   EXPECT_EQ(found.Count("video"), 1);
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct DiscoveredStream {
    std::string Kind;          // "video", "audio", "subtitles", ...
    std::string Caps;          // the stream's caps text ("video/x-h264, ...") or its description
    int Width = 0, Height = 0;
    int RateNum = 0, RateDen = 0;
    int Channels = 0, SampleRate = 0;
    std::string Language;
    std::string Title;         // the first title among the stream's tags
};

struct Discovery {
    bool Ok = false;           // the discoverer ran and found at least one playable stream
    std::string Error;         // what it said when it found nothing playable
    double Duration = 0;       // seconds
    std::string Container;     // the container's caps or description; empty for a bare stream
    std::vector<DiscoveredStream> Streams;
    std::string Output;        // everything it printed, for failure messages

    int Count(const std::string &Kind) const;
    const DiscoveredStream *Find(const std::string &Kind) const;
};

// Runs gst-discoverer-1.0 (verbose) on the file. Ok is false when the program is missing,
// fails, or finds nothing it can play.
Discovery Discover(const std::string &Path);

} // namespace testing_support
