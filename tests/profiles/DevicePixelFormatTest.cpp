// Device profiles write 8-bit 4:2:0 pictures, which the devices play, from sources of a
// higher depth or chroma resolution; converted end to end by quillon-cli.
#include <gtest/gtest.h>

#include <regex>

#include "CliProcess.h"
#include "Discoverer.h"
#include "MediaFixtures.h"
#include "ProfileCaseName.h"
#include "TestSupport.h"

using namespace testing_support;

namespace {

// One conversion: a device profile, the codec item chosen from its list, and the pixel format of
// the generated source.
struct DeviceCase {
    const char *Profile;
    const char *VideoCodec;     // the item of the profile's codec list
    const char *SourceFormat;
};

// Each profile meets a 10-bit 4:2:0 source and an 8-bit 4:2:2 one, so depth and chroma resolution
// are each tested on their own.
const DeviceCase DeviceCases[] = {
    {"iPod (*.mp4)", "H264", "yuv420p10le"},
    {"iPod (*.mp4)", "H264", "yuv422p"},
    {"PS3 Video (*.mp4)", "H264", "yuv420p10le"},
    {"PS3 Video (*.mp4)", "H264", "yuv422p"},
};

// The clip is shared by all test processes and named after its pixel format, for example
// yuv422p.mkv.
std::string Source(const std::string &PixelFormat)
{
    ClipSpec recipe;
    recipe.Container = "matroska";
    recipe.VideoCodec = "libx264";
    recipe.AudioCodec = "aac";
    recipe.PixelFormat = PixelFormat;
    recipe.Seconds = 1.0;
    return SharedClip("device_pixel_format_sources", PixelFormat + ".mkv", recipe);
}

class DevicePixelFormat : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DevicePixelFormat, EightBitFourTwoZeroWhateverTheSource)
{
    const DeviceCase &c = GetParam();
    const std::string folder =
        ScratchFolder("device_" + cli_testing::ProfileCaseName(c.Profile) + "_" + c.SourceFormat);
    const cli_testing::CliResult run = cli_testing::RunCli(
        {"--json", "--profile", c.Profile, "--video-codec", c.VideoCodec, "-o", folder, Source(c.SourceFormat)});
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_FALSE(lines.empty()) << run.Err;
    // The last JSON line carries the end status and the output path.
    ASSERT_EQ(cli_testing::JsonField(lines.back(), "status"), "Done") << lines.back();
    const std::string output = cli_testing::JsonField(lines.back(), "output");

    const MediaFacts facts = InspectMedia(output);
    ASSERT_NE(facts.Find("video"), nullptr);
    EXPECT_EQ(facts.Find("video")->Codec, "h264");
    EXPECT_EQ(facts.Find("video")->PixelFormat, "yuv420p");
    const Discovery found = Discover(output);
    ASSERT_TRUE(found.Ok) << found.Output;
    std::smatch profile;
    const DiscoveredStream *video = found.Find("video");
    ASSERT_NE(video, nullptr);
    // Takes the H.264 profile from the discoverer's caps: "profile=(string)high," yields "high".
    ASSERT_TRUE(std::regex_search(video->Caps, profile, std::regex(R"(profile=\(string\)([^,;\s]+))"))) << video->Caps;
    // Only 8-bit 4:2:0 H.264 profiles pass; any other value, such as a 10-bit or 4:2:2 profile,
    // fails.
    EXPECT_TRUE(profile[1] == "high" || profile[1] == "main" || profile[1] == "constrained-baseline" ||
                profile[1] == "baseline")
        << profile[1];
}

INSTANTIATE_TEST_SUITE_P(Devices, DevicePixelFormat, ::testing::ValuesIn(DeviceCases),
                         [](const ::testing::TestParamInfo<DeviceCase> &info) {
                             // Cases are named by the profile and the source format, for example
                             // the iPod name followed by "_yuv422p".
                             return cli_testing::ProfileCaseName(info.param.Profile) + "_" + info.param.SourceFormat;
                         });

} // namespace
