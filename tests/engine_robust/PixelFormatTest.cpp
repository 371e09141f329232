// Outputs for devices and legacy profiles are 8-bit 4:2:0 whatever the source's depth or
// chroma; a pixel format named for the output wins.
#include <gtest/gtest.h>

#include <regex>

#include "Discoverer.h"
#include "PixelFormatChoice.h"
#include "TranscodeTestSupport.h"

using namespace transcode_test;
using testing_support::ClipSpec;

namespace {

// Makes a Matroska clip with H.264 video and AAC audio stored in the given pixel format. The test
// passes the format's name plus ".mkv" as Name, so each source format gets a file of its own, e.g.
// yuv420p10le.mkv.
std::string H264Source(const std::string &Name, const std::string &PixelFormat)
{
    ClipSpec recipe;
    recipe.Container = "matroska";
    recipe.VideoCodec = "libx264";
    recipe.AudioCodec = "aac";
    recipe.PixelFormat = PixelFormat;
    return testing_support::SharedClip("robust_sources_v1", Name, recipe);
}

// Reads the H.264 profile from the caps text of the independent parser's video stream. The capture
// runs from "profile=(string)" up to the next comma, semicolon or whitespace, so
// "profile=(string)high-4:2:2, level" gives "high-4:2:2". With no video stream or no profile field
// it returns an empty string, which matches no case's Profile.
std::string H264Profile(const testing_support::Discovery &Found)
{
    const testing_support::DiscoveredStream *video = Found.Find("video");
    std::smatch match;
    if (video && std::regex_search(video->Caps, match, std::regex(R"(profile=\(string\)([^,;\s]+))")))
        return match[1];
    return "";
}

struct DepthCase {
    const char *Name;
    const char *SourceFormat;
    Options OutputOptions;
    const char *OutputFormat;
    const char *Profile;        // as the independent parser names it
};

const Options IpodVideo = {{"vcodec", "libx264"}, {"acodec", "aac"}, {"s", "320x240"}, {"b", "768000"}};
// Takes Base by value and appends one option, so the shared IpodVideo list stays unchanged for the
// other cases.
Options With(Options Base, const std::string &Name, const std::string &Value)
{
    Base.emplace_back(Name, Value);
    return Base;
}

// The first two cases differ only in the source's depth or chroma, and both must end at yuv420p
// with the high profile. The third names yuv422p, which the output keeps, giving the high-4:2:2
// profile.
const DepthCase DepthCases[] = {
    {"TenBitSource", "yuv420p10le", IpodVideo, "yuv420p", "high"},
    {"FourTwoTwoSource", "yuv422p", IpodVideo, "yuv420p", "high"},
    {"NamedFormatWins", "yuv420p10le", With(IpodVideo, "pix_fmt", "yuv422p"), "yuv422p", "high-4:2:2"},
};

class DevicePixelFormatTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DevicePixelFormatTest, OutputFollowsTheTargetNotTheSource)
{
    const DepthCase &c = GetParam();
    const std::string output = Scratch(std::string("pixel_format_") + c.Name) + "/out.mp4";
    Conversion run = Convert(H264Source(std::string(c.SourceFormat) + ".mkv", c.SourceFormat), output, c.OutputOptions);
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    testing_support::MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_NE(facts.Find("video"), nullptr);
    EXPECT_EQ(facts.Find("video")->PixelFormat, c.OutputFormat);
    // The profile is checked by a second parser, while the pixel format comes from InspectMedia.
    testing_support::Discovery found = testing_support::Discover(output);
    EXPECT_TRUE(found.Ok) << found.Output;
    EXPECT_EQ(H264Profile(found), c.Profile) << found.Output;
}

INSTANTIATE_TEST_SUITE_P(Sources, DevicePixelFormatTest, ::testing::ValuesIn(DepthCases),
                         [](const ::testing::TestParamInfo<DepthCase> &info) { return info.param.Name; });

struct ChoiceCase {
    const char *Encoder;
    AVPixelFormat Requested;
    bool Named;
    AVPixelFormat Chosen;
};

// The encoder's own first 8-bit 4:2:0 format; a named one it takes; its first otherwise.
const ChoiceCase ChoiceCases[] = {
    {"libx264", AV_PIX_FMT_YUV420P10LE, false, AV_PIX_FMT_YUV420P},
    {"mjpeg", AV_PIX_FMT_YUV422P, false, AV_PIX_FMT_YUVJ420P},
    {"rawvideo", AV_PIX_FMT_RGB24, false, AV_PIX_FMT_YUV420P},
    {"libx264", AV_PIX_FMT_YUV444P, true, AV_PIX_FMT_YUV444P},
    {"mpeg4", AV_PIX_FMT_RGB24, true, AV_PIX_FMT_YUV420P},
    {"png", AV_PIX_FMT_YUV420P10LE, false, AV_PIX_FMT_RGB24},
};

// An ASSERT inside the loop stops the whole test at the first encoder the libraries lack. The
// EXPECT message names the encoder and the requested format, so a failing row can be told apart.
TEST(PixelFormatChoiceTest, OneRuleForEveryEncoder)
{
    for (const ChoiceCase &c : ChoiceCases) {
        const AVCodec *encoder = ff.avcodec_find_encoder_by_name(c.Encoder);
        ASSERT_NE(encoder, nullptr) << c.Encoder;
        EXPECT_EQ(pixel_format_choice::OutputPixelFormat(encoder, c.Requested, c.Named), c.Chosen)
            << c.Encoder << " " << ff.av_get_pix_fmt_name(c.Requested);
    }
}

} // namespace
