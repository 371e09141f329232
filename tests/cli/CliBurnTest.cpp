// quillon-cli --burn-subtitles: a subtitle track drawn onto the pictures, found by
// comparing decoded pictures with and without it: the text's (or bitmap's) pixels are
// there in the pictures of a cue's time span only, in the lower part of the picture where
// subtitles go, scaled with the output; a cut moves them with the pictures; the burnt
// track is not also written as subtitles; GStreamer's discoverer reads the outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "CliProcess.h"
#include "Discoverer.h"
#include "MediaFixtures.h"
#include "TestSupport.h"

using cli_testing::RunCli;
using namespace testing_support;

namespace {

// 4 s of MPEG-4 pictures at 25 fps with subtitles at 0, 1, 2 and 3 s, each shown 0.5 s:
// SubRip or MP4 text lines ("Line 1", the latter in an MP4 file), or DVD bitmaps (a bar
// of two colours).
// TenBit: 10-bit H.264 pictures instead, which today's formats keep at 10 bits.
std::string Source(const std::string &SubtitleCodec, bool TenBit = false)
{
    ClipSpec recipe = Mpeg4AacClip();
    if (TenBit) {
        recipe.VideoCodec = "libx264";
        recipe.PixelFormat = "yuv420p10le";
    }
    const bool mp4 = SubtitleCodec == "mov_text";
    recipe.Container = mp4 ? "mp4" : "matroska";
    recipe.Width = 320;
    recipe.Height = 240;
    recipe.Seconds = 4;
    recipe.SubtitleCodec = SubtitleCodec;
    recipe.SubtitleTags = {"eng", ""};
    return SharedClip("cli_burn", (TenBit ? "h264-10bit-aac-" : "mpeg4-aac-") + SubtitleCodec + (mp4 ? "-4s.mp4" : "-4s.mkv"),
                      recipe);
}

std::string Scratch()
{
    return ScratchFolder(std::string("cli_burn_") + testing::UnitTest::GetInstance()->current_test_info()->name());
}

std::string Convert(const std::string &Source, const std::string &Out, std::vector<std::string> Options)
{
    std::vector<std::string> arguments{"--output-file", Out};
    arguments.insert(arguments.end(), Options.begin(), Options.end());
    arguments.push_back(Source);
    const cli_testing::CliResult run = RunCli(arguments);
    EXPECT_EQ(run.ExitStatus, 0) << run.Out << run.Err;
    return Out;
}

// Where two decoded pictures differ clearly (more than encoding noise): how many
// pixels, and the rows they span (rows with a few such pixels: a lone one is noise of an
// encoder whose references differ).
struct Difference {
    int Pixels = 0;
    int Top = -1, Bottom = -1;   // rows
};

Difference Compare(const Picture &A, const Picture &B)
{
    Difference d;
    EXPECT_EQ(A.Width, B.Width);
    EXPECT_EQ(A.Height, B.Height);
    for (int y = 0; y < std::min(A.Height, B.Height); ++y) {
        int changed = 0;
        for (int x = 0; x < std::min(A.Width, B.Width); ++x)
            changed += std::abs(A.Luma(x, y) - B.Luma(x, y)) > 48;
        d.Pixels += changed;
        if (changed >= 3) {
            d.Top = d.Top < 0 ? y : d.Top;
            d.Bottom = y;
        }
    }
    return d;
}

struct BurnCase {
    const char *Name;
    const char *Codec;                  // of the source's subtitles
    const char *Profile;
    std::vector<std::string> Options;   // besides the profile
    // Where the changed rows lie, as fractions of the picture's height: text at the
    // bottom; the source's bitmap is a 32 x 8 bar at (8, 8) of its 320 x 240 canvas.
    double TopFrom, TopTo, BottomFrom, BottomTo;
    bool TenBit = false;                // 10-bit source pictures, drawn on at 10 bits
};

constexpr int MinPixels = 60;   // what a cue changes at least (the bar: 256 pixels)
// What a picture without a cue may still differ by: an encoder predicts it from pictures
// that had the text, and a few pixels of that remain at a low bit rate.
constexpr int MaxResidue = MinPixels / 4;

const BurnCase BurnCases[] = {
    {"SubRipIntoH264", "subrip", "mkv-h264", {}, 0.6, 1.0, 0.6, 1.0},
    // One thread: the conversion runs serially, not in stages.
    {"SubRipIntoOlderProfileSerially", "subrip", "mp4-mpeg4", {"--threads", "1"}, 0.6, 1.0, 0.6, 1.0},
    {"Mp4TextIntoVp9", "mov_text", "webm-vp9", {}, 0.6, 1.0, 0.6, 1.0},
    {"SubRipOnTenBitPictures", "subrip", "mkv-h264", {}, 0.6, 1.0, 0.6, 1.0, true},
    {"DvdBitmapsIntoH264", "dvdsub", "mkv-h264", {}, 7.0 / 240, 9.0 / 240, 14.0 / 240, 16.5 / 240},
    {"DvdBitmapsScaledUp", "dvdsub", "mp4-mpeg4", {"--size", "640 x 480"}, 14.0 / 480, 18.0 / 480, 29.0 / 480,
     33.0 / 480},
};

class CliBurn : public testing::TestWithParam<BurnCase> {};

TEST_P(CliBurn, TheCueIsOnThePicturesOfItsTimeSpanOnly)
{
    const BurnCase &c = GetParam();
    const std::string folder = Scratch(), source = Source(c.Codec, c.TenBit);
    const std::string profile = c.Profile;
    const std::string extension = profile == "mkv-h264" ? ".mkv" : profile == "webm-vp9" ? ".webm" : ".mp4";
    std::vector<std::string> options{"--profile", c.Profile};
    options.insert(options.end(), c.Options.begin(), c.Options.end());
    const std::string plain = Convert(source, folder + "/plain" + extension, options);
    options.insert(options.end(), {"--burn-subtitles", "1"});
    const std::string burnt = Convert(source, folder + "/burnt" + extension, options);

    // Pictures 25..36 show the cue of 1.0-1.5 s (the first and last spared: the exact
    // edge is a picture's length); 40..47 (1.6-1.9 s) show none.
    for (int index : {27, 30, 34}) {
        const Picture without = DecodePicture(plain, index);
        const Difference d = Compare(DecodePicture(burnt, index), without);
        const double height = without.Height;
        EXPECT_GE(d.Pixels, MinPixels) << "picture " << index;
        EXPECT_GE(d.Top / height, c.TopFrom) << index;
        EXPECT_LE(d.Top / height, c.TopTo) << index;
        EXPECT_GE(d.Bottom / height, c.BottomFrom) << index;
        EXPECT_LE(d.Bottom / height, c.BottomTo) << index;
    }
    for (int index : {41, 45})
        EXPECT_LT(Compare(DecodePicture(burnt, index), DecodePicture(plain, index)).Pixels, MaxResidue)
            << "picture " << index;

const MediaFacts facts = InspectMedia(burnt);
    EXPECT_EQ(facts.All("subtitle").size(), 0u) << "the burnt track is not written again";
    EXPECT_EQ(facts.Find("video")->DecodeErrors, 0);
    const Discovery judged = Discover(burnt);
    EXPECT_TRUE(judged.Ok) << judged.Error;
    EXPECT_EQ(judged.Count("video"), 1) << judged.Output;
    EXPECT_EQ(judged.Count("subtitles"), 0) << judged.Output;
}

INSTANTIATE_TEST_SUITE_P(Tracks, CliBurn, testing::ValuesIn(BurnCases),
                         [](const testing::TestParamInfo<BurnCase> &info) { return std::string(info.param.Name); });

// With --start 1.2 the cue of 1.0-1.5 s still shows on the first pictures, the next one
// (2.0-2.5 s) from 0.8 s of the output on, and nothing in between.
TEST(CliBurnCut, TheCuesFollowTheCut)
{
    const std::string folder = Scratch(), source = Source("subrip");
    const std::vector<std::string> cut{"--profile", "mkv-h264", "--start", "1.2"};
    std::vector<std::string> burning = cut;
    burning.insert(burning.end(), {"--burn-subtitles", "eng"});
    const std::string plain = Convert(source, folder + "/plain.mkv", cut);
    const std::string burnt = Convert(source, folder + "/burnt.mkv", burning);
    for (int index : {1, 5, 22, 30})   // 0.04, 0.2, 0.88, 1.2 s of the output
        EXPECT_GE(Compare(DecodePicture(burnt, index), DecodePicture(plain, index)).Pixels, MinPixels) << index;
    for (int index : {11, 15})          // 0.44, 0.6 s: source 1.64, 1.8 s
        EXPECT_LT(Compare(DecodePicture(burnt, index), DecodePicture(plain, index)).Pixels, MaxResidue) << index;
}

// The same line on pictures four times as large covers about four times the pixels, at
// the same place relative to the picture.
TEST(CliBurnScale, TheTextScalesWithTheOutput)
{
    const std::string folder = Scratch(), source = Source("subrip");
    Difference sizes[2];
    int heights[2];
    const char *frameSizes[] = {"320 x 240 (VGA)", "640 x 480"};
    for (int i = 0; i < 2; ++i) {
        const std::vector<std::string> options{"--profile", "mp4-mpeg4", "--size", frameSizes[i]};
        std::vector<std::string> burning = options;
        burning.insert(burning.end(), {"--burn-subtitles", "1"});
        const std::string plain = Convert(source, folder + "/plain" + std::to_string(i) + ".mp4", options);
        const std::string burnt = Convert(source, folder + "/burnt" + std::to_string(i) + ".mp4", burning);
        const Picture with = DecodePicture(burnt, 30), without = DecodePicture(plain, 30);
        heights[i] = with.Height;
        sizes[i] = Compare(with, without);
    }
    ASSERT_EQ(heights[1], 2 * heights[0]);
    ASSERT_GT(sizes[0].Pixels, 0);
    const double ratio = static_cast<double>(sizes[1].Pixels) / sizes[0].Pixels;
    EXPECT_GT(ratio, 2.5);
    EXPECT_LT(ratio, 6.0);
    EXPECT_NEAR(static_cast<double>(sizes[1].Bottom) / heights[1], static_cast<double>(sizes[0].Bottom) / heights[0],
                0.05);
}

} // namespace
