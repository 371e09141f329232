// Writes small synthetic clips (moving picture, sine tone) through the media libraries,
// with the streams in the order a test needs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace component_tests {

struct ClipSpec {
    double Seconds = 1.0;
    int Width = 160;
    int Height = 120;
    int FramesPerSecond = 25;
    bool Video = true;
    bool Audio = true;
    bool AudioFirst = false;     // audio is stream 0, video stream 1
    const char *Container = "avi";
    // File metadata, as key/value pairs of the libraries' dictionary ("title", "artist", ...).
    std::vector<std::pair<std::string, std::string>> Metadata;
};

// False with Error set when the clip could not be written.
bool WriteClip(const std::string &Path, const ClipSpec &Recipe, std::string &Error);

} // namespace component_tests
