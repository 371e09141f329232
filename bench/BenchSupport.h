// What the benchmarks share: a measured run in a child process (so that its peak memory
// is its own), the median of several runs, and a bare conversion loop straight through
// the libraries that the engine's conversions are compared with.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MediaFixtures.h"

namespace bench {

// The number of runs the command line asks for (its first argument), 3 by default.
int RunCount(int argc, char **argv);

// Binds the media libraries from the build's Common folder and keeps their log to
// errors; false (with the reason on standard error) when they cannot be bound.
bool BindLibraries();

// The benchmarks' folder under the temporary folder.
std::string BenchFolder();

// An MPEG-4 + AAC clip in MP4 of this size, length and video bit rate, made in the
// benchmarks' folder once; empty (with the reason on standard error) when it cannot be
// written.
std::string Mpeg4AacClip(const std::string &Name, int Width, int Height, double Seconds, int VideoBitRate);
// The same with H.264 video.
std::string H264AacClip(const std::string &Name, int Width, int Height, double Seconds, int VideoBitRate);

struct Measure {
    double WallSeconds = 0, CpuSeconds = 0;
    long PeakKilobytes = 0;
    int Ok = 0;
};

// Runs Work in a child process and measures it there.
Measure InChild(const std::function<bool()> &Work);

double Median(std::vector<double> Values);

// The encoders and the settings a bare conversion gives them: demux, decode, convert the
// audio, frame it for the encoder, encode, interleave. Every codec runs on one thread,
// as in the engine.
struct BareSettings {
    std::string VideoEncoder, AudioEncoder;
    std::vector<std::pair<std::string, std::string>> VideoOptions;   // private options ("crf")
    std::vector<std::pair<std::string, std::string>> MuxerOptions;   // ("movflags")
    int64_t AudioBitRate = 0;                                        // 0: the encoder's default
    int Threads = 1;                                                 // each codec's threads
};

bool BareConversion(const std::string &Source, const std::string &Target, const BareSettings &Settings);

// Runs both conversions alternately Runs times and prints the medians and the overhead of
// the second over the first. False when a conversion failed.
bool CompareRuns(const std::string &Title, int Runs, const std::function<bool()> &Bare,
                 const std::function<bool()> &Engine);

} // namespace bench
