// Shared pieces of the conversion tests: source clips made once per test program and a
// conversion driven through the engine's options as a user would.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "MediaFixtures.h"
#include "Transcoder.h"

namespace transcode_test {

using Options = std::vector<std::pair<std::string, std::string>>;

// Source clips, made on first use and shared by the test processes of this program.
enum class Source {
    Avi,       // mpeg4 + mp3, 160x120, 25 fps, 2 s, 44.1 kHz stereo
    Mp4,       // mpeg4 + aac
    Mpeg,      // mpeg2video + mp2, program stream
    Wav,       // pcm_s16le 44.1 kHz stereo
    MonoWav,   // pcm_s16le 8 kHz mono
    OddRate,   // mp4, mpeg4 at 30000/1001 + aac
    Long,      // avi, 8 s
};
std::string SourceClip(Source Which);

struct Conversion {
    bool InputOpened = false;
    bool OutputOpened = false;
    std::string LastError;          // of the file opening that failed
    bool Finished = false;
    bool ExceptionRaised = false;
    std::string ExceptionMessage;
    std::vector<std::pair<int, std::string>> Log;
    int DupFrames = 0, DropFrames = 0;
    bool Pipelined = false;         // the run went through the pipeline's stages
    bool Logged(const std::string &Text) const;
};

// Applies InputOptions, opens Input, applies OutputOptions, opens Output, applies the
// options that add streams to it (newaudio...) and converts on the calling thread.
// KeepAllTracks: the output keeps every track, the chapters and the tags.
Conversion Convert(const std::string &Input, const std::string &Output, const Options &OutputOptions,
                   const Options &InputOptions = {}, bool KeepAllTracks = false);

std::string Scratch(const std::string &Name);
std::string FileBytes(const std::string &Path);

} // namespace transcode_test
