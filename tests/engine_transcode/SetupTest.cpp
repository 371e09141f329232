// Input and output set-up: what an opened input leaves in the settings, how output
// streams are made, the stream mapping and the set-up messages of a run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "TranscodeTestSupport.h"

using namespace transcode_test;
namespace fs = std::filesystem;

namespace {

// The Avi clip's own values land in SourceValues: 160x120, yuv420p, 25 per second, stereo at 44100
// Hz, and a TotalDuration of about 2000 with 60 either way.
TEST(InputSetupTest, OpenedInputRecordsTheSourceValuesAndLeavesTheOptions)
{
    TCustomTranscoder engine;
    engine.InitEngine();
    ASSERT_TRUE(engine.OpenInputFile(SourceClip(Source::Avi))) << engine.LastError;
    const TSourceValues &source = engine.SourceValues();
    EXPECT_EQ(source.Width, 160);
    EXPECT_EQ(source.Height, 120);
    EXPECT_FLOAT_EQ(source.Aspect, 160.0f / 120.0f);
    EXPECT_EQ(source.PixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(source.FrameRate.num, 25);
    EXPECT_EQ(source.SampleRate, 44100);
    EXPECT_EQ(source.Channels, 2);
    EXPECT_NEAR(engine.TotalDuration, 2000, 60);
    EXPECT_EQ(engine.InputFileCount, 1);
    // The options are still what was given: nothing, so their defaults.
    EXPECT_EQ(engine.FrameWidth, 0);
    EXPECT_EQ(engine.FrameHeight, 0);
    EXPECT_EQ(engine.FrameAspectRatio, 0.0f);
    EXPECT_EQ(engine.FramePixelFormat, -1);
    EXPECT_EQ(engine.FrameRate.num, 0);
    EXPECT_EQ(engine.AudioChannels, 2);
    EXPECT_EQ(engine.AudioSampleRate, 44100);
}

// Options given before an input are hints for opening it; the input's own values then
// win. Options given after it win over the input's values.
struct OptionOrderCase {
    const char *Name;
    Options Before, After;
    int Width, Height, RateNum, Channels, SampleRate;
};

// With no options the output takes 160x120 at 25 from the Avi clip and mono 8000 Hz from the
// MonoWav clip. Crop cuts one side only: 160-32 gives 128 wide and 120-20 gives 100 high. A size
// given before the crop is cropped (240-40 gives 200), while a size given after the crop replaces
// the cropped one.
const OptionOrderCase OptionOrderCases[] = {
    {"Nothing", {}, {}, 160, 120, 25, 1, 8000},
    {"SizeAfter", {}, {{"s", "320x240"}}, 320, 240, 25, 1, 8000},
    {"SizeBefore", {{"s", "320x240"}}, {}, 160, 120, 25, 1, 8000},
    {"RateAfter", {}, {{"r", "10"}}, 160, 120, 10, 1, 8000},
    {"RateBefore", {{"r", "10"}}, {}, 160, 120, 25, 1, 8000},
    {"ChannelsAfter", {}, {{"ac", "2"}}, 160, 120, 25, 2, 8000},
    {"ChannelsBefore", {{"ac", "2"}}, {}, 160, 120, 25, 1, 8000},
    {"SampleRateAfter", {}, {{"ar", "22050"}}, 160, 120, 25, 1, 22050},
    {"CropCutsTheSourceSize", {}, {{"croptop", "20"}, {"cropleft", "32"}}, 128, 100, 25, 1, 8000},
    {"CropCutsTheGivenSize", {}, {{"s", "320x240"}, {"croptop", "40"}}, 320, 200, 25, 1, 8000},
    {"SizeAfterCropWins", {}, {{"croptop", "40"}, {"s", "320x240"}}, 320, 240, 25, 1, 8000},
};

class OptionOrderTest : public ::testing::TestWithParam<OptionOrderCase> {};

// Two inputs: the video of one clip and the mono sound of another.
TEST_P(OptionOrderTest, OutputStreamsTakeTheLaterOfOptionAndInput)
{
    const OptionOrderCase &c = GetParam();
    TCustomTranscoder engine;
    engine.InitEngine();
    // These options are parsed before any input is open, so they act only as hints for opening the
    // Avi clip, and its own values then win.
    for (const auto &[name, value] : c.Before)
        engine.ParseOptions(name, value);
    ASSERT_TRUE(engine.OpenInputFile(SourceClip(Source::Avi))) << engine.LastError;
    ASSERT_TRUE(engine.OpenInputFile(SourceClip(Source::MonoWav))) << engine.LastError;
    // Output stream 0 takes stream 0 of the first input, the Avi video, and output stream 1 takes
    // stream 0 of the second input, the mono sound.
    engine.ParseOptions("map", "0.0");
    engine.ParseOptions("map", "1.0");
    // These options come once both inputs and both maps are in place, so they win over the source
    // values.
    for (const auto &[name, value] : c.After)
        engine.ParseOptions(name, value);
    engine.ParseOptions("acodec", "pcm_s16le");
    // Each case writes into its own scratch folder, named after the case.
    ASSERT_TRUE(engine.OpenOutputFile(Scratch(std::string("option_order_") + c.Name) + "/out.avi"))
        << engine.LastError;
    const AVCodecContext *video = engine.OutputCodec(0, 0);
    const AVCodecContext *audio = engine.OutputCodec(0, 1);
    EXPECT_EQ(video->width, c.Width);
    EXPECT_EQ(video->height, c.Height);
    EXPECT_EQ(video->framerate.num, c.RateNum);
    EXPECT_EQ(audio->ch_layout.nb_channels, c.Channels);
    EXPECT_EQ(audio->sample_rate, c.SampleRate);
}

// The case name also names the test, so a failing row is easy to find.
INSTANTIATE_TEST_SUITE_P(Orders, OptionOrderTest, ::testing::ValuesIn(OptionOrderCases),
                         [](const ::testing::TestParamInfo<OptionOrderCase> &info) { return info.param.Name; });

// A run does not hand its source's values to the next set-up of the same engine.
TEST(InputSetupTest, NextSetUpDoesNotInheritTheLastSource)
{
    TCustomTranscoder engine;
    engine.InitEngine();
    ASSERT_TRUE(engine.OpenInputFile(SourceClip(Source::MonoWav))) << engine.LastError;
    ASSERT_TRUE(engine.OpenOutputFile(Scratch("no_inherit") + "/first.wav")) << engine.LastError;
    EXPECT_EQ(engine.OutputCodec(0, 0)->ch_layout.nb_channels, 1);
    engine.CleanupEngine();
    // CleanupEngine clears the source values and puts the audio options back to 2 channels at
    // 44100 Hz. The 1 channel of the mono source therefore does not carry into the next set-up.
    EXPECT_FALSE(engine.SourceValues().HasAudio);
    EXPECT_EQ(engine.SourceValues().Channels, 0);
    EXPECT_EQ(engine.AudioChannels, 2);
    EXPECT_EQ(engine.AudioSampleRate, 44100);
}

TEST(InputSetupTest, StartTimeSeeksAndIsConsumedByTheInput)
{
    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ParseOptions("ss", "1");
    ASSERT_TRUE(engine.OpenInputFile(SourceClip(Source::Avi))) << engine.LastError;
    // The one-second start time is used up by this input, so StartTime is back to 0. The seek
    // lives on as the input's timestamp offset: minus 1000000, one second in microseconds, minus
    // the file's own start_time.
    EXPECT_EQ(engine.StartTime, 0);
    EXPECT_EQ(engine.InputTsOffsets[0], -1000000 - engine.InputFiles[0]->start_time);
}

TEST(InputSetupTest, UnknownDecoderNameFailsBeforeOpening)
{
    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ParseOptions("vcodec", "nosuchdecoder");
    // The unknown decoder name makes the open fail before the input is counted. The name is
    // cleared even so, and the message quotes it.
    EXPECT_FALSE(engine.OpenInputFile(SourceClip(Source::Avi)));
    EXPECT_EQ(engine.LastError, "Unknown decoder 'nosuchdecoder'");
    EXPECT_EQ(engine.VideoCodecName, nullptr);
    EXPECT_EQ(engine.InputFileCount, 0);
}

TEST(OutputSetupTest, AudioOnlyInputGetsNoVideoStream)
{
    TCustomTranscoder engine;
    engine.InitEngine();
    ASSERT_TRUE(engine.OpenInputFile(SourceClip(Source::Wav)));
    ASSERT_TRUE(engine.OpenOutputFile(Scratch("audio_only_input") + "/out.avi")) << engine.LastError;
    // The wav clip has no video, so the avi output gets only its audio stream and no empty video
    // stream.
    ASSERT_EQ(engine.OutputFiles[0]->nb_streams, 1u);
    EXPECT_EQ(engine.OutputCodec(0, 0)->codec_type, AVMEDIA_TYPE_AUDIO);
}

TEST(OutputSetupTest, VideoStreamWithoutInputDefaultsToTwentyFivePerSecond)
{
    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ParseOptions("s", "320x240");
    // With no input there is no source rate to take, so the encoder's time base falls back to
    // 1/25.
    ASSERT_TRUE(engine.OpenOutputFile(Scratch("no_input_rate") + "/out.avi")) << engine.LastError;
    EXPECT_EQ(engine.OutputCodec(0, 0)->time_base.num, 1);
    EXPECT_EQ(engine.OutputCodec(0, 0)->time_base.den, 25);
}

struct VideoStreamCase {
    const char *Name;
    Options OutputOptions;
    int SarNum, SarDen;
    AVPixelFormat PixelFormat;
};

// The pixel aspect is the display aspect divided by the frame's own ratio. 16:9 over 720/576 gives
// (16*576)/(9*720) = 64/45, and 4:3 gives 2304/2160 = 16/15. 4:3 over 320x240 gives 1/1. The rgb24
// asked for is expected to come out as yuv420p on the mpeg4 encoder.
const VideoStreamCase VideoStreamCases[] = {
    {"Wide", {{"s", "720x576"}, {"aspect", "16:9"}}, 64, 45, AV_PIX_FMT_YUV420P},
    {"Standard", {{"s", "720x576"}, {"aspect", "4:3"}}, 16, 15, AV_PIX_FMT_YUV420P},
    {"UnsupportedPixelFormat", {{"s", "320x240"}, {"aspect", "4:3"}, {"pix_fmt", "rgb24"}}, 1, 1, AV_PIX_FMT_YUV420P},
};

class VideoStreamTest : public ::testing::TestWithParam<VideoStreamCase> {};

TEST_P(VideoStreamTest, EncoderGetsAspectAndPixelFormat)
{
    const VideoStreamCase &c = GetParam();
    TCustomTranscoder engine;
    engine.InitEngine();
    for (const auto &[name, value] : c.OutputOptions)
        engine.ParseOptions(name, value);
    engine.ParseOptions("vcodec", "mpeg4");
    ASSERT_TRUE(engine.OpenOutputFile(Scratch(std::string("video_stream_") + c.Name) + "/out.avi")) << engine.LastError;
    const AVCodecContext *codec = engine.OutputCodec(0, 0);
    EXPECT_EQ(codec->sample_aspect_ratio.num, c.SarNum);
    EXPECT_EQ(codec->sample_aspect_ratio.den, c.SarDen);
    EXPECT_EQ(codec->pix_fmt, c.PixelFormat);
}

INSTANTIATE_TEST_SUITE_P(Streams, VideoStreamTest, ::testing::ValuesIn(VideoStreamCases),
                         [](const ::testing::TestParamInfo<VideoStreamCase> &info) { return info.param.Name; });

TEST(OutputSetupTest, RateControlOverrideGroupsBecomeEntries)
{
    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ParseOptions("s", "320x240");
    // Groups are split at '/', and each reads start,end,q. A positive q becomes the qscale with a
    // quality factor of 1. A negative q sets qscale to 0 and the quality factor to -q/100, so -50
    // gives 0.5.
    engine.ParseOptions("rc_override", "0,100,5/101,200,-50");
    ASSERT_TRUE(engine.OpenOutputFile(Scratch("rc_override") + "/out.avi")) << engine.LastError;
    const AVCodecContext *codec = engine.OutputCodec(0, 0);
    ASSERT_EQ(codec->rc_override_count, 2);
    EXPECT_EQ(codec->rc_override[0].start_frame, 0);
    EXPECT_EQ(codec->rc_override[0].end_frame, 100);
    EXPECT_EQ(codec->rc_override[0].qscale, 5);
    EXPECT_FLOAT_EQ(codec->rc_override[0].quality_factor, 1.0f);
    EXPECT_EQ(codec->rc_override[1].start_frame, 101);
    EXPECT_EQ(codec->rc_override[1].qscale, 0);
    EXPECT_FLOAT_EQ(codec->rc_override[1].quality_factor, 0.5f);
}

TEST(OutputSetupTest, StreamOptionsAreConsumedByTheirStream)
{
    TCustomTranscoder engine;
    engine.InitEngine();
    ASSERT_TRUE(engine.OpenInputFile(SourceClip(Source::Avi)));
    engine.ParseOptions("acodec", "copy");
    engine.ParseOptions("alang", "fre");
    ASSERT_TRUE(engine.OpenOutputFile(Scratch("consumed_options") + "/out.mkv")) << engine.LastError;
    // Opening the output hands the copy flag and the language to the audio stream and clears them
    // on the engine. The stream that newaudio adds next is therefore encoded, not copied.
    EXPECT_EQ(engine.AudioStreamCopy, 0);
    EXPECT_TRUE(engine.AudioLanguage.empty());
    EXPECT_TRUE(engine.OutputCopied(0, 1));
    engine.ParseOptions("newaudio", "");
    // The output now holds three streams: the video, the copied audio and the new audio.
    ASSERT_EQ(engine.OutputFiles[0]->nb_streams, 3u);
    EXPECT_FALSE(engine.OutputCopied(0, 2));
    const AVDictionaryEntry *language = ff.av_dict_get(engine.OutputFiles[0]->streams[1]->metadata, "language", nullptr, 0);
    ASSERT_NE(language, nullptr);
    EXPECT_STREQ(language->value, "fre");
}

// Set-up messages of a run, and the mapping lines.
struct RunSetupCase {
    const char *Name;
    Options OutputOptions;
    const char *Message;                // exception text; nullptr: the run succeeds
    std::vector<std::string> LogLines;  // lines that must have been logged
};

// In "0.0:0.1" the part after the colon names a sync stream, which is logged after its mapping
// line. One map fails because the Avi gives two output streams. The wrong kind puts audio stream
// 0.1 on the video output #0.0.
const RunSetupCase RunSetupCases[] = {
    {"DefaultMapping", {}, nullptr, {"Stream mapping:", "  Stream #0.0 -> #0.0", "  Stream #0.1 -> #0.1"}},
    {"MapWithSyncStream", {{"map", "0.0:0.1"}, {"map", "0.1"}}, nullptr,
     {"  Stream #0.0 -> #0.0", " [sync #0.1]", "  Stream #0.1 -> #0.1"}},
    {"SecondAudioSharesTheSource", {{"newaudio", ""}}, nullptr,
     {"  Stream #0.0 -> #0.0", "  Stream #0.1 -> #0.1", "  Stream #0.1 -> #0.2"}},
    {"OneMapForTwoStreams", {{"map", "0.0"}}, "Number of stream maps must match number of output streams", {}},
    {"MapOfAMissingStream", {{"map", "0.0"}, {"map", "0.5"}}, "Could not find input stream #0.5", {}},
    {"MapOfAMissingSyncStream", {{"map", "0.0:0.7"}, {"map", "0.1"}}, "Could not find sync stream #0.7", {}},
    {"MapOfTheWrongKind", {{"map", "0.1"}, {"map", "0.0"}}, "Codec type mismatch for mapping #0.1 -> #0.0", {}},
    {"AudioCopyWithVolume", {{"acodec", "copy"}, {"vol", "300"}},
     "-acodec copy and -vol are incompatible (frames are not decoded)", {}},
};

class RunSetupTest : public ::testing::TestWithParam<RunSetupCase> {};

TEST_P(RunSetupTest, RunLogsTheMappingOrFailsWithTheMessage)
{
    const RunSetupCase &c = GetParam();
    std::string output = Scratch(std::string("run_setup_") + c.Name) + "/out.mkv";
    Conversion run = Convert(SourceClip(Source::Avi), output, c.OutputOptions);
    // Set-up failures are raised by the run, not by opening the output, so every case must open
    // its output. A failing case must then leave no file behind.
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    if (c.Message) {
        EXPECT_TRUE(run.ExceptionRaised);
        EXPECT_EQ(run.ExceptionMessage, c.Message);
        EXPECT_FALSE(fs::exists(output));
    } else {
        EXPECT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
        EXPECT_TRUE(run.Finished);
    }
    for (const std::string &line : c.LogLines)
        EXPECT_TRUE(run.Logged(line)) << line;
}

INSTANTIATE_TEST_SUITE_P(Runs, RunSetupTest, ::testing::ValuesIn(RunSetupCases),
                         [](const ::testing::TestParamInfo<RunSetupCase> &info) { return info.param.Name; });

// Two passes: the first writes the statistics file of output stream 0, the second reads it.
TEST(TwoPassTest, FirstPassWritesStatisticsTheSecondReads)
{
    std::string folder = Scratch("two_pass");
    std::string previous = fs::current_path();
    fs::current_path(folder);   // the default statistics name has no folder
    Conversion first = Convert(SourceClip(Source::Avi), folder + "/pass1.avi", {{"vcodec", "mpeg4"}, {"pass", "1"}});
    EXPECT_FALSE(first.ExceptionRaised) << first.ExceptionMessage;
    // Pass 1 of output stream 0 writes ffmpeg2pass-0.log into the current folder, and pass 2 then
    // reads it from there.
    EXPECT_GT(fs::file_size(folder + "/ffmpeg2pass-0.log"), 0u);

    Conversion second = Convert(SourceClip(Source::Avi), folder + "/pass2.avi",
                                {{"vcodec", "mpeg4"}, {"pass", "2"}, {"b", "300000"}});
    EXPECT_FALSE(second.ExceptionRaised) << second.ExceptionMessage;
    EXPECT_TRUE(second.Finished);

    // With passlogfile the name becomes the given prefix plus "-0.log". No such file exists, so
    // pass 2 fails with the open message.
    Conversion prefixed = Convert(SourceClip(Source::Avi), folder + "/prefixed.avi",
                                  {{"vcodec", "mpeg4"}, {"pass", "2"}, {"passlogfile", folder + "/missing"}});
    EXPECT_EQ(prefixed.ExceptionMessage, "creat open fail: " + folder + "/missing-0.log");
    // The working folder is put back so later tests resolve their paths as before.
    fs::current_path(previous);
}

} // namespace
