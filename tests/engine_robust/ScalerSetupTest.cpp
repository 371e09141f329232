// The scaler and the resampler are made from what the decoder delivers and checked before
// the libraries are asked for them: what they cannot convert ends the run with a message,
// never with the libraries' abort.
#include <gtest/gtest.h>

#include "DamagedMedia.h"
#include "PictureScaler.h"
#include "TranscodeTestSupport.h"

using namespace transcode_test;

namespace {

struct ScalerCase {
    const char *Name;
    picture_scaler::Geometry From, To;
    bool Possible;
};

const ScalerCase ScalerCases[] = {
    {"Plain", {160, 120, AV_PIX_FMT_YUV420P}, {320, 240, AV_PIX_FMT_YUV420P}, true},
    {"TenBitTo420", {160, 120, AV_PIX_FMT_YUV420P10LE}, {160, 120, AV_PIX_FMT_YUV420P}, true},
    {"UnknownSourceFormat", {160, 120, AV_PIX_FMT_NONE}, {160, 120, AV_PIX_FMT_YUV420P}, false},
    {"NoWidth", {0, 120, AV_PIX_FMT_YUV420P}, {160, 120, AV_PIX_FMT_YUV420P}, false},
    {"NegativeTarget", {160, 120, AV_PIX_FMT_YUV420P}, {160, -8, AV_PIX_FMT_YUV420P}, false},
    {"UnwritableTarget", {160, 120, AV_PIX_FMT_YUV420P}, {160, 120, AV_PIX_FMT_BAYER_RGGB8}, false},
};

class ScalerCheckTest : public ::testing::TestWithParam<ScalerCase> {};

TEST_P(ScalerCheckTest, OnlyConvertibleGeometriesGetAScaler)
{
    const ScalerCase &c = GetParam();
    std::string problem;
    SwsContext *scaler = picture_scaler::Cached(nullptr, c.From, c.To, SWS_BICUBIC, problem);
    EXPECT_EQ(scaler != nullptr, c.Possible) << problem;
    EXPECT_EQ(problem.empty(), c.Possible);
    ff.sws_freeContext(scaler);
}

INSTANTIATE_TEST_SUITE_P(Geometries, ScalerCheckTest, ::testing::ValuesIn(ScalerCases),
                         [](const ::testing::TestParamInfo<ScalerCase> &info) { return info.param.Name; });

TEST(ScalerCheckTest, MessageNamesBothSides)
{
    EXPECT_EQ(picture_scaler::Unsupported({160, 120, AV_PIX_FMT_NONE}, {320, 240, AV_PIX_FMT_YUV420P}),
              "Cannot convert pictures from none 160x120 to yuv420p 320x240");
}

// The decoder's pixel format is still unknown when the run is set up (as for damaged
// MKV, AVI and WebM files): the scaler is made from the first decoded picture.
TEST(ScalerSetupTest, UnknownPixelFormatAtSetUpConvertsFromTheDecodedPictures)
{
    const std::string folder = Scratch("unknown_pixel_format");
    TCustomTranscoder engine;
    engine.InitEngine();
    ASSERT_TRUE(engine.OpenInputFile(SourceClip(Source::Avi))) << engine.LastError;
    engine.InputFiles[0]->streams[0]->codecpar->format = AV_PIX_FMT_NONE;
    engine.InputCodec(0, 0)->pix_fmt = AV_PIX_FMT_NONE;
    engine.ParseOptions("vcodec", "mpeg4");
    engine.ParseOptions("s", "320x240");
    ASSERT_TRUE(engine.OpenOutputFile(folder + "/out.mp4")) << engine.LastError;
    engine.StartConversion(false);
    EXPECT_FALSE(engine.ExceptionRaised) << engine.ExceptionMessage;
    EXPECT_TRUE(engine.Finished);
    testing_support::MediaFacts facts = testing_support::InspectMedia(folder + "/out.mp4");
    const testing_support::StreamFacts *video = facts.Find("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Width, 320);
    EXPECT_EQ(video->DecodedUnits, testing_support::Mpeg4Mp3ClipSlots);
}

TEST(ScalerSetupTest, OutputFormatTheScalerCannotWriteFailsWithAMessage)
{
    const std::string folder = Scratch("unwritable_pixel_format");
    Conversion run = Convert(SourceClip(Source::Avi), folder + "/out.avi",
                             {{"vcodec", "rawvideo"}, {"pix_fmt", "bayer_rggb8"}, {"an", ""}});
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    EXPECT_TRUE(run.ExceptionRaised);
    EXPECT_EQ(run.ExceptionMessage, "Cannot convert pictures from yuv420p 160x120 to bayer_rggb8 160x120");
}

// A sample rate no real audio has (a damaged WAV header) is refused before the resampler
// would multiply the samples forty-thousandfold.
TEST(ResamplerSetupTest, ImplausibleSourceRateFailsWithAMessage)
{
    const std::string folder = Scratch("implausible_sample_rate");
    const std::string input = damaged_media::WavWithSampleRate(folder, "one_hertz.wav", 1);
    Conversion run = Convert(input, folder + "/out.mp3", {{"ar", "44100"}});
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    EXPECT_TRUE(run.ExceptionRaised);
    EXPECT_EQ(run.ExceptionMessage, "Can not resample 2 channels @ 1 Hz to 2 channels @ 44100 Hz");
}

} // namespace
