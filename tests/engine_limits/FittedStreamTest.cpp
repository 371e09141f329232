// An output opened with values its encoder refuses gets the nearest values the encoder
// takes, says so in a notice, and keeps the picture's shape through the pixel aspect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "MediaFixtures.h"
#include "TestSupport.h"
#include "Transcoder.h"

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Both sides are odd, so encoders that need even sides or multiples of 16 must move them.
// SourceAspect below is built from these same two numbers: 251/141 ≈ 1.780.
constexpr int SourceWidth = 251, SourceHeight = 141;

std::string OddSource()
{
    // Starts from the Mpeg4Mp3Clip recipe and overrides only its size and length. The path
    // SharedClip returns is what Open receives as its source.
    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Width = SourceWidth;
    recipe.Height = SourceHeight;
    recipe.Seconds = 0.5;
    return testing_support::SharedClip("encoder_limits_sources", "odd-251x141-500ms.avi", recipe);
}

// An engine whose notices (level 1) are kept, and the encoder its output gets.
class FittingEngine {
public:
    // Holds the text of each level-1 message, in the order it was logged. Nothing ever clears it,
    // so every scenario builds its own FittingEngine.
    std::vector<std::string> Notices;

    FittingEngine()
    {
        // InitEngine runs before the hook is installed, so anything it logs is not collected into
        // Notices.
        Engine.InitEngine();
        // The lambda captures this. A FittingEngine must therefore stay where it was built and
        // must not be copied or moved, or the hook would write into the old object.
        Engine.LogHook = [this](TCustomTranscoder *, int Level, const std::string &Text) {
            if (Level == 1)
                Notices.push_back(Text);
        };
    }

    // Opens the source (unless empty) and, with Options, the output; the encoder of the
    // output's first stream, or null with the failure recorded.
    AVCodecContext *Open(const std::string &Source, const Options &OutputOptions, const std::string &Output)
    {
        // An empty Source skips the input entirely. The no_aspect_given case relies on this, so
        // its output is shaped by options alone.
        if (!Source.empty() && !Engine.OpenInputFile(Source)) {
            ADD_FAILURE() << Engine.LastError;
            return nullptr;
        }
        // Options are parsed in the order given, after the input is opened and before the output,
        // so they can override what the source would imply.
        for (const auto &[name, value] : OutputOptions)
            Engine.ParseOptions(name, value);
        if (!Engine.OpenOutputFile(Output)) {
            ADD_FAILURE() << Engine.LastError;
            return nullptr;
        }
        // In FittedAudio this first stream is the audio stream, because "vn" is put ahead of every
        // row's options.
        return Engine.OutputCodec(0, 0);
    }

    bool Noticed(const std::string &Text) const
    {
        // The match is against whole strings. A notice that only contains Text does not count.
        return std::find(Notices.begin(), Notices.end(), Text) != Notices.end();
    }

private:
    TCustomTranscoder Engine;
};

double DisplayAspect(const AVCodecContext *Codec)
{
    // Display aspect is sample aspect × width / height. For rv10 the expected 160x128 is still 4:3
    // only if the sample aspect is 16/15: 16/15 × 160 / 128 = 4/3.
    return av_q2d(Codec->sample_aspect_ratio) * Codec->width / Codec->height;
}

struct SizeCase {
    const char *Name;
    bool FromSource;           // the odd source, else no input at all
    Options OutputOptions;
    const char *File;
    // The size the encoder is expected to end up with after fitting.
    int Width, Height;
    double Aspect;             // the display aspect the stream keeps
    const char *Notice;        // empty: none expected
};

// Lets gtest print a failing parameter by its Name instead of dumping its bytes.
void PrintTo(const SizeCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class FittedFrameSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FittedFrameSize, SizeIsMovedForTheEncoderAndTheShapeKept)
{
    const SizeCase &c = GetParam();
    FittingEngine engine;
    // Each case gets its own scratch folder, named after the case, so outputs from different rows
    // never collide.
    const std::string folder = testing_support::ScratchFolder(std::string("fitted_size_") + c.Name);
    AVCodecContext *video = engine.Open(c.FromSource ? OddSource() : "", c.OutputOptions, folder + "/" + c.File);
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(video->codec_type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(video->width, c.Width);
    EXPECT_EQ(video->height, c.Height);
    // The 0.01 tolerance covers the sample aspect being held as a fraction. For example, xvid's
    // 252x142 must still show about 1.780.
    EXPECT_NEAR(DisplayAspect(video), c.Aspect, 0.01);
    // An empty Notice (its first character is '\0') requires that no notices at all were logged,
    // not just that some particular one is missing. The printed list shows what arrived instead.
    if (*c.Notice)
        EXPECT_TRUE(engine.Noticed(c.Notice)) << ::testing::PrintToString(engine.Notices);
    else
        EXPECT_TRUE(engine.Notices.empty()) << ::testing::PrintToString(engine.Notices);
}

constexpr double SourceAspect = double(SourceWidth) / SourceHeight;

// The rows trace the fits. rv10 moves height to a multiple of 16: 120 goes up to 128, and 180 goes
// down to 176. xvid makes both sides even, and wmv2 only the width. h263 jumps to 352x288. mpeg4
// keeps 251x141 and logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Encoders, FittedFrameSize,
    ::testing::Values(
        SizeCase{"rv10_sides_of_16", true, {{"s", "160x120"}, {"aspect", "4:3"}}, "out.rm", 160, 128, 4.0 / 3,
                 "Frame size 160x120 is not supported by rv10, using 160x128"},
        SizeCase{"xvid_even_sides", true, {{"vcodec", "libxvid"}}, "out.avi", 252, 142, SourceAspect,
                 "Frame size 251x141 is not supported by libxvid, using 252x142"},
        SizeCase{"wmv2_even_width", true, {{"vcodec", "wmv2"}}, "out.wmv", 252, 141, SourceAspect,
                 "Frame size 251x141 is not supported by wmv2, using 252x141"},
        SizeCase{"h263_sizes", true, {{"vcodec", "h263"}, {"s", "320x240"}, {"aspect", "4:3"}}, "out.3gp", 352, 288,
                 4.0 / 3, "Frame size 320x240 is not supported by h263, using 352x288"},
        SizeCase{"mpeg4_any_size", true, {{"vcodec", "mpeg4"}}, "out.avi", 251, 141, SourceAspect, ""},
        // Without a source nor an aspect the requested size's own shape is kept.
        SizeCase{"no_aspect_given", false, {{"vcodec", "rv10"}, {"s", "240x180"}}, "out.rm", 240, 176, 4.0 / 3,
                 "Frame size 240x180 is not supported by rv10, using 240x176"}),
    [](const ::testing::TestParamInfo<SizeCase> &Info) { return std::string(Info.param.Name); });

TEST(FittedFrameRate, MpegOneTakesItsNearestStandardRateUnlessNonStandardStreamsAreAllowed)
{
    const std::string folder = testing_support::ScratchFolder("fitted_frame_rate");
    {
        FittingEngine engine;
        // 15 fps is not an mpeg1video rate, so it becomes 24000/1001. The time base must become
        // exactly the inverse, 1001/24000.
        AVCodecContext *video = engine.Open(OddSource(), {{"vcodec", "mpeg1video"}, {"r", "15"}}, folder + "/a.mpg");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(av_cmp_q(video->framerate, AVRational{24000, 1001}), 0);
        EXPECT_EQ(av_cmp_q(video->time_base, AVRational{1001, 24000}), 0);
        EXPECT_TRUE(engine.Noticed("Frame rate 15 fps is not supported by mpeg1video, using 23.976 fps"))
            << ::testing::PrintToString(engine.Notices);
    }
    {
        FittingEngine engine;
        // With "strict" set to "unofficial", the same request keeps 15/1 and logs no notice.
        AVCodecContext *video =
            engine.Open(OddSource(), {{"vcodec", "mpeg1video"}, {"strict", "unofficial"}, {"r", "15"}}, folder + "/b.mpg");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(av_cmp_q(video->framerate, AVRational{15, 1}), 0);
        EXPECT_TRUE(engine.Notices.empty()) << ::testing::PrintToString(engine.Notices);
    }
    {
        FittingEngine engine;
        // Only the frame rate is checked here, and notices are not. The point is that MPEG-2 needs
        // no fitting for 15 fps.
        AVCodecContext *video = engine.Open(OddSource(), {{"vcodec", "mpeg2video"}, {"r", "15"}}, folder + "/c.mpg");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(av_cmp_q(video->framerate, AVRational{15, 1}), 0) << "MPEG-2 codes 15 fps";
    }
}

struct AudioCase {
    const char *Name;
    Options OutputOptions;
    const char *File;
    int SampleRate;
    int64_t BitRate;
    // This is the exact, ordered list of notices expected. An empty list means the engine must log
    // none.
    std::vector<std::string> Notices;
};

void PrintTo(const AudioCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class FittedAudio : public ::testing::TestWithParam<AudioCase> {};

TEST_P(FittedAudio, SampleRateAndBitRateAreMovedForTheEncoder)
{
    const AudioCase &c = GetParam();
    FittingEngine engine;
    const std::string folder = testing_support::ScratchFolder(std::string("fitted_audio_") + c.Name);
    // "vn" goes first so that the output's first stream is audio. The row's own options are
    // appended after it.
    Options options{{"vn", ""}};
    options.insert(options.end(), c.OutputOptions.begin(), c.OutputOptions.end());
    AVCodecContext *audio = engine.Open(OddSource(), options, folder + "/" + c.File);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->codec_type, AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(audio->sample_rate, c.SampleRate);
    // The time base must follow the fitted rate, for example 1/16000 for mp2, not the requested
    // 1/8000.
    EXPECT_EQ(av_cmp_q(audio->time_base, AVRational{1, c.SampleRate}), 0);
    EXPECT_EQ(audio->bit_rate, c.BitRate);
    // The vectors are compared whole, so both count and order matter.
    EXPECT_EQ(engine.Notices, c.Notices);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, FittedAudio,
    ::testing::Values(
        AudioCase{"mp2_half_rate",
                  {{"acodec", "mp2"}, {"ar", "8000"}, {"ab", "224000"}},
                  "out.mp2",
                  16000,
                  160000,
                  {"Sample rate 8000 Hz is not supported by mp2, using 16000 Hz",
                   "Audio bit rate 224000 bit/s is not supported by mp2 at 16000 Hz, using 160000 bit/s"}},
        AudioCase{"mp3_high_rate",
                  {{"acodec", "libmp3lame"}, {"ar", "96000"}, {"ab", "128000"}},
                  "out.mp3",
                  48000,
                  128000,
                  {"Sample rate 96000 Hz is not supported by libmp3lame, using 48000 Hz"}},
        AudioCase{"amr_narrow_band",
                  {{"acodec", "libamr_nb"}, {"ar", "16000"}, {"ac", "1"}, {"ab", "12200"}},
                  "out.3gp",
                  8000,
                  12200,
                  {"Sample rate 16000 Hz is not supported by libopencore_amrnb, using 8000 Hz"}},
        AudioCase{"vorbis_bit_rate_range",
                  {{"acodec", "vorbis"}, {"ar", "8000"}, {"ab", "160000"}},
                  "out.ogg",
                  8000,
                  84000,
                  {"Audio bit rate 160000 bit/s is not supported by libvorbis at 8000 Hz, using 84000 bit/s"}},
        AudioCase{"pcm_any_rate", {{"acodec", "pcm_s16le"}, {"ar", "54000"}}, "out.wav", 54000, 128000, {}}),
    [](const ::testing::TestParamInfo<AudioCase> &Info) { return std::string(Info.param.Name); });

} // namespace
