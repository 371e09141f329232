// Codec threads: with the threads option the decoders and encoders of a conversion get
// the count, and the output still holds every picture of the source, none late or
// doubled, and plays.
#include <gtest/gtest.h>

#include "Discoverer.h"
#include "TranscodeTestSupport.h"

using namespace transcode_test;

namespace {

// H.264 with B-frames: a decoder that held pictures back (as frame threads do) would
// show as doubled pictures at the start and a longer output.
std::string H264Source()
{
    testing_support::ClipSpec recipe = testing_support::Mpeg4AacClip();
    recipe.VideoCodec = "libx264";
    recipe.Width = 320;
    recipe.Height = 240;
    return testing_support::SharedClip("codec_threads_v1", "h264.mp4", recipe);
}

struct ThreadsCase {
    const char *Name;
    const char *Value;
    int Expected;   // the count the codec contexts get before they open
};

const ThreadsCase ThreadsCases[] = {
    {"Two", "2", 2},
    {"Eight", "8", 8},
    {"Auto", "auto", AutoCodecThreads},
    {"One", "1", 1},
};

class CodecThreadsTest : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(CodecThreadsTest, H264ToMpeg4KeepsEveryPictureAndPlays)
{
    const ThreadsCase &c = GetParam();
    const std::string source = H264Source();
    const std::string sourceBytes = FileBytes(source);
    const std::string output = Scratch(std::string("codec_threads_") + c.Name) + "/out.avi";

    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ParseOptions("threads", c.Value);
    ASSERT_TRUE(engine.OpenInputFile(source)) << engine.LastError;
    const AVCodecContext *decoder = engine.InputCodec(0, 0);
    ASSERT_NE(decoder, nullptr);
    ASSERT_EQ(decoder->codec_type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(decoder->thread_count, c.Expected);
    EXPECT_EQ(decoder->thread_type, FF_THREAD_SLICE);

    engine.ParseOptions("vcodec", "mpeg4");
    engine.ParseOptions("acodec", "libmp3lame");
    ASSERT_TRUE(engine.OpenOutputFile(output)) << engine.LastError;
    for (int stream = 0; stream < 2; ++stream) {
        ASSERT_NE(engine.OutputCodec(0, stream), nullptr);
        EXPECT_EQ(engine.OutputCodec(0, stream)->thread_count, c.Expected) << stream;
    }

    engine.StartConversion(false);
    ASSERT_FALSE(engine.ExceptionRaised) << engine.ExceptionMessage;
    EXPECT_TRUE(engine.Finished);
    EXPECT_EQ(FileBytes(source), sourceBytes);

    const testing_support::MediaFacts sourceFacts = testing_support::InspectMedia(source);
    const testing_support::MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    const testing_support::StreamFacts *video = facts.Find("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Codec, "mpeg4");
    EXPECT_EQ(video->DecodeErrors, 0);
    ASSERT_NE(sourceFacts.Find("video"), nullptr);
    EXPECT_EQ(video->DecodedUnits, sourceFacts.Find("video")->DecodedUnits);
    EXPECT_EQ(video->BackwardSteps, 0);

    const testing_support::Discovery found = testing_support::Discover(output);
    ASSERT_TRUE(found.Ok) << found.Error << found.Output;
    ASSERT_EQ(found.Count("video"), 1) << found.Output;
    EXPECT_EQ(found.Find("video")->Width, 320);
    EXPECT_EQ(found.Find("video")->Height, 240);
    EXPECT_EQ(found.Count("audio"), 1) << found.Output;
    EXPECT_NEAR(found.Duration, 2.0, 0.2) << found.Output;
}

INSTANTIATE_TEST_SUITE_P(Counts, CodecThreadsTest, ::testing::ValuesIn(ThreadsCases),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST(CodecThreadsTest, DecodersThatThreadOnTheirOwnAreAskedForLowDelay)
{
    const AVCodec *av1 = ff.avcodec_find_decoder_by_name("libdav1d");
    if (!av1)
        GTEST_SKIP() << "no external AV1 decoder in these libraries";
    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ParseOptions("threads", "4");
    AVCodecContext *decoder = ff.avcodec_alloc_context3(av1);
    ASSERT_NE(decoder, nullptr);
    engine.UseDecoderThreads(decoder);
    // Low delay is what makes it hand back each picture at once (a frame delay of one).
    EXPECT_TRUE(decoder->flags & AV_CODEC_FLAG_LOW_DELAY);
    EXPECT_EQ(decoder->thread_count, 4);
    ff.avcodec_free_context(&decoder);

    // The libraries' own decoders are left as they are: low delay would give H.264's
    // pictures in decoding order.
    AVCodecContext *h264 = ff.avcodec_alloc_context3(ff.avcodec_find_decoder(AV_CODEC_ID_H264));
    ASSERT_NE(h264, nullptr);
    engine.UseDecoderThreads(h264);
    EXPECT_FALSE(h264->flags & AV_CODEC_FLAG_LOW_DELAY);
    ff.avcodec_free_context(&h264);
}

// x265 and SVT-AV1 keep a pool of their own sized by the machine's cores and never read
// the codec context's count: the count goes into their parameter lists, beside what the
// options put there, and what the options say of their threads stays.
struct PoolCase {
    const char *Name;
    const char *Encoder;
    const char *List;         // the encoder's parameter-list option
    const char *Threads;
    const char *Parameters;   // the list as the options set it
    const char *Expected;     // as the encoder opens with it
};

const PoolCase PoolCases[] = {
    {"X265OneThread", "libx265", "x265-params", "1", "log-level=error", "log-level=error:pools=1:frame-threads=1"},
    {"X265ThreeThreads", "libx265", "x265-params", "3", "log-level=error", "log-level=error:pools=3"},
    {"X265NothingSaidBefore", "libx265", "x265-params", "2", "", "pools=2"},
    {"X265TheLibrariesChoose", "libx265", "x265-params", "auto", "log-level=error", "log-level=error"},
    {"X265TheOptionsSaidSo", "libx265", "x265-params", "1", "pools=4:log-level=error",
     "pools=4:log-level=error:frame-threads=1"},
    {"SvtAv1OneThread", "libsvtav1", "svtav1-params", "1", "", "lp=1"},
    {"SvtAv1TwoThreads", "libsvtav1", "svtav1-params", "2", "tune=0", "tune=0:lp=2"},
};

class PooledEncoderTest : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PooledEncoderTest, ThePoolGetsTheCountInTheEncodersParameters)
{
    const PoolCase &c = GetParam();
    const AVCodec *pooled = ff.avcodec_find_encoder_by_name(c.Encoder);
    if (!pooled)
        GTEST_SKIP() << "no " << c.Encoder << " in these libraries";
    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ParseOptions("threads", c.Threads);
    AVCodecContext *encoder = ff.avcodec_alloc_context3(pooled);
    ASSERT_NE(encoder, nullptr);
    if (*c.Parameters) {
        ASSERT_GE(ff.av_opt_set(encoder, c.List, c.Parameters, AV_OPT_SEARCH_CHILDREN), 0);
    }
    engine.UsePooledEncoderThreads(encoder);
    uint8_t *said = nullptr;
    ASSERT_GE(ff.av_opt_get(encoder, c.List, AV_OPT_SEARCH_CHILDREN, &said), 0);
    EXPECT_EQ(std::string(said ? reinterpret_cast<const char *>(said) : ""), c.Expected);
    ff.av_free(said);
    ff.avcodec_free_context(&encoder);
}

INSTANTIATE_TEST_SUITE_P(Counts, PooledEncoderTest, ::testing::ValuesIn(PoolCases),
                         [](const auto &info) { return std::string(info.param.Name); });

// The parameters are the encoders' own: a conversion on one thread opens each encoder and
// writes a file that another parser reads whole.
TEST(PooledEncoderTest, OneThreadConversionsPlay)
{
    struct TOutput {
        const char *Encoder, *List, *Parameters, *File;
    };
    for (const TOutput &each : {TOutput{"libx265", "x265-params", "log-level=error", "out.mp4"},
                                TOutput{"libsvtav1", "svtav1-params", "", "out.mkv"}}) {
        SCOPED_TRACE(each.Encoder);
        if (!ff.avcodec_find_encoder_by_name(each.Encoder))
            continue;
        const std::string output = Scratch(std::string("codec_threads_") + each.Encoder) + "/" + each.File;
        TCustomTranscoder engine;
        engine.InitEngine();
        engine.ParseOptions("threads", "1");
        ASSERT_TRUE(engine.OpenInputFile(H264Source())) << engine.LastError;
        engine.ParseOptions("vcodec", each.Encoder);
        if (*each.Parameters)
            engine.ParseOptions(each.List, each.Parameters);
        engine.ParseOptions("acodec", "aac");
        ASSERT_TRUE(engine.OpenOutputFile(output)) << engine.LastError;
        engine.StartConversion(false);
        ASSERT_FALSE(engine.ExceptionRaised) << engine.ExceptionMessage;
        EXPECT_TRUE(engine.Finished);
        const testing_support::Discovery found = testing_support::Discover(output);
        ASSERT_TRUE(found.Ok) << found.Error << found.Output;
        ASSERT_EQ(found.Count("video"), 1) << found.Output;
        EXPECT_EQ(found.Find("video")->Width, 320);
        EXPECT_NEAR(found.Duration, 2.0, 0.2) << found.Output;
    }
}

} // namespace
