// What the conversion tests of quillon-cli share: the small source clips they write and
// the profiles they convert with.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "MediaFixtures.h"

namespace cli_testing {

inline constexpr const char *Mp4Profile = "MP4 - MPEG4 Video (*.mp4)";
// Slow enough (H.264 at 720x480) that a conversion of a few seconds of video outlasts
// the first progress report.
inline constexpr const char *SlowProfile = "PS3 Video (*.mp4)";
// Enlarges every source to 720x480: the work grows with the clip's length.
inline constexpr const char *UpscalingProfile = "Archos AV700 (*.avi)";

// An MPEG-4/MP3 AVI of that length and size at Path; returns Path.
inline std::string Clip(const std::string &Path, double Seconds, int Width = 160, int Height = 120)
{
    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Seconds = Seconds;
    recipe.Width = Width;
    recipe.Height = Height;
    EXPECT_EQ(testing_support::MakeClip(Path, recipe), "") << Path;
    return Path;
}

} // namespace cli_testing
