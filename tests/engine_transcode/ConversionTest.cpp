// End-to-end conversions: each output is opened again and checked stream by stream, and
// every packet must decode.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "TranscodeTestSupport.h"

using namespace transcode_test;
using testing_support::InspectMedia;
using testing_support::MediaFacts;
using testing_support::StreamFacts;

namespace {

// Rate is frames per second as a double, so fractional rates such as 30000/1001 fit.
struct VideoExpectation {
    const char *Codec;
    int Width, Height;
    double Rate;
};

struct AudioExpectation {
    const char *Codec;
    int SampleRate, Channels;
};

// One source clip, output file and option list, with what the reopened output must contain.
struct ConversionCase {
    const char *Name;
    Source From;
    const char *OutputName;
    Options OutputOptions;
    const char *Format;             // demuxer name of the output
    VideoExpectation Video;         // Codec nullptr: no video stream
    AudioExpectation Audio;         // Codec nullptr: no audio stream
    double Seconds;                 // expected length
};

// The name the MP4 family reopens under; both the .mp4 and the .3gp cases expect it.
const char *const Mp4Demuxer = "mov,mp4,m4a,3gp,3g2,mj2";

// An empty option list leaves codecs to the container's defaults, e.g. FlvDefaults expects flv1
// video and MP3 audio. Audio-only outputs put a null codec in Video. Every case expects 2.0 s.
const ConversionCase Cases[] = {
    {"AviMpeg4Mp3", Source::Mp4, "out.avi", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, "avi",
     {"mpeg4", 160, 120, 25}, {"mp3", 44100, 2}, 2.0},
    {"Mp4X264Aac", Source::Avi, "out.mp4", {{"vcodec", "libx264"}, {"acodec", "aac"}}, Mp4Demuxer,
     {"h264", 160, 120, 25}, {"aac", 44100, 2}, 2.0},
    {"MpegPsMpeg2Mp2", Source::Mp4, "out.mpg", {{"vcodec", "mpeg2video"}, {"acodec", "mp2"}}, "mpeg",
     {"mpeg2video", 160, 120, 25}, {"mp2", 44100, 2}, 2.0},
    {"ThreeGpH263AmrNb", Source::Mpeg, "out.3gp",
     {{"vcodec", "h263"}, {"s", "176x144"}, {"acodec", "libopencore_amrnb"}, {"ar", "8000"}, {"ac", "1"}, {"ab", "12200"}},
     Mp4Demuxer, {"h263", 176, 144, 25}, {"amr_nb", 8000, 1}, 2.0},
    {"FlvDefaults", Source::Avi, "out.flv", {}, "flv", {"flv1", 160, 120, 25}, {"mp3", 44100, 2}, 2.0},
    {"WmvWmv2Wmav2", Source::Avi, "out.wmv", {{"vcodec", "wmv2"}, {"acodec", "wmav2"}}, "asf",
     {"wmv2", 160, 120, 25}, {"wmav2", 44100, 2}, 2.0},
    {"Mp3FromVideo", Source::Avi, "out.mp3", {}, "mp3", {nullptr, 0, 0, 0}, {"mp3", 44100, 2}, 2.0},
    {"OggVorbis", Source::Wav, "out.ogg", {{"acodec", "vorbis"}}, "ogg", {nullptr, 0, 0, 0}, {"vorbis", 44100, 2}, 2.0},
    {"WavFromVideo", Source::Mp4, "out.wav", {}, "wav", {nullptr, 0, 0, 0}, {"pcm_s16le", 44100, 2}, 2.0},
    {"MonoToStereo", Source::MonoWav, "out.mp3", {{"ac", "2"}, {"ar", "44100"}}, "mp3", {nullptr, 0, 0, 0},
     {"mp3", 44100, 2}, 2.0},
    {"OddFrameRate", Source::OddRate, "out.avi", {{"vcodec", "mpeg4"}}, "avi", {"mpeg4", 160, 120, 30000.0 / 1001},
     {"mp3", 44100, 2}, 2.0},
    {"StereoToMonoResampled", Source::Wav, "out.wav", {{"ac", "1"}, {"ar", "22050"}}, "wav", {nullptr, 0, 0, 0},
     {"pcm_s16le", 22050, 1}, 2.0},
    {"VideoCopyIntoAvi", Source::Mp4, "out.avi", {{"vcodec", "copy"}, {"acodec", "libmp3lame"}}, "avi",
     {"mpeg4", 160, 120, 25}, {"mp3", 44100, 2}, 2.0},
    {"AudioCopyIntoMatroska", Source::Mp4, "out.mkv", {{"vcodec", "mpeg4"}, {"acodec", "copy"}}, "matroska,webm",
     {"mpeg4", 160, 120, 25}, {"aac", 44100, 2}, 2.0},
    {"BothCopiedIntoMatroska", Source::Avi, "out.mkv", {{"vcodec", "copy"}, {"acodec", "copy"}}, "matroska,webm",
     {"mpeg4", 160, 120, 25}, {"mp3", 44100, 2}, 2.0},
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// Shared by both stream kinds: no decode errors, at least one decoded unit, and a length within
// Tolerance of Seconds. Kind labels each failure.
void ExpectCompleteStream(const StreamFacts &Stream, double Seconds, double Tolerance)
{
    EXPECT_EQ(Stream.DecodeErrors, 0) << Stream.Kind;
    EXPECT_GT(Stream.DecodedUnits, 0) << Stream.Kind;
    EXPECT_NEAR(Stream.Duration, Seconds, Tolerance) << Stream.Kind;
}

TEST_P(ConversionTest, OutputReopensWithTheExpectedStreams)
{
    const ConversionCase &c = GetParam();
    std::string source = SourceClip(c.From);
    // The source's bytes are read before the run and compared after it, so a conversion that
    // changed its input fails.
    std::string sourceBytes = FileBytes(source);
    std::string output = Scratch(std::string("conversion_") + c.Name) + "/" + c.OutputName;

    Conversion run = Convert(source, output, c.OutputOptions);
    ASSERT_TRUE(run.InputOpened) << run.LastError;
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    EXPECT_TRUE(run.Finished);
    EXPECT_EQ(FileBytes(source), sourceBytes);

    MediaFacts facts = InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    EXPECT_EQ(facts.Format, c.Format);
    // Counts the streams the case expects, 0 to 2. E.g. Mp3FromVideo expects 1, so a video stream
    // carried into the .mp3 would fail here.
    size_t expectedStreams = (c.Video.Codec ? 1 : 0) + (c.Audio.Codec ? 1 : 0);
    EXPECT_EQ(facts.Streams.size(), expectedStreams);

    const StreamFacts *video = facts.Find("video");
    if (c.Video.Codec) {
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->Codec, c.Video.Codec);
        EXPECT_EQ(video->Width, c.Video.Width);
        EXPECT_EQ(video->Height, c.Video.Height);
        // Asserted before the division below, which would otherwise divide by zero.
        ASSERT_GT(video->RateDen, 0);
        EXPECT_NEAR(double(video->RateNum) / video->RateDen, c.Video.Rate, 0.01);
        // Each video packet must give exactly one picture.
        EXPECT_EQ(video->DecodedUnits, video->Packets);
        // E.g. 2.0 s at 25 fps expects 50 pictures, and 2.0 s at 30000/1001 expects about 59.94,
        // each within 1.5.
        EXPECT_NEAR(video->DecodedUnits, c.Seconds * c.Video.Rate, 1.5);
        // The length may be off by two frame durations, 2/25 = 0.08 s at 25 fps.
        ExpectCompleteStream(*video, c.Seconds, 2.0 / c.Video.Rate);
    } else {
        EXPECT_EQ(video, nullptr);
    }
    const StreamFacts *audio = facts.Find("audio");
    if (c.Audio.Codec) {
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->Codec, c.Audio.Codec);
        EXPECT_EQ(audio->SampleRate, c.Audio.SampleRate);
        EXPECT_EQ(audio->Channels, c.Audio.Channels);
        // Audio gets a fixed tolerance of 0.12 s whatever its codec.
        ExpectCompleteStream(*audio, c.Seconds, 0.12);
    } else {
        EXPECT_EQ(audio, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ConversionTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ConversionCase> &info) { return info.param.Name; });

// Limits and start points of the conversion.
struct LimitCase {
    // InputOptions go to the input and OutputOptions to the output; Convert takes them as its last
    // two arguments, output first.
    const char *Name;
    Options InputOptions;
    Options OutputOptions;
    int Frames;          // expected video frames
    double Seconds;      // expected length
};

// The Avi source converts at 25 fps over 2 s, as the Mp4X264Aac case expects. So 10 frames last
// 0.4 s, and one second gives 25 frames, whether by -t or by starting at 1 s.
const LimitCase LimitCases[] = {
    {"VideoFrames", {}, {{"vframes", "10"}}, 10, 0.4},
    {"RecordingTime", {}, {{"t", "1"}}, 25, 1.0},
    {"InputStartTime", {{"ss", "1"}}, {}, 25, 1.0},
    {"OutputStartTime", {}, {{"ss", "1"}}, 25, 1.0},
};

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, OutputHoldsOnlyTheAskedPart)
{
    const LimitCase &c = GetParam();
    std::string output = Scratch(std::string("limit_") + c.Name) + "/out.avi";
    Conversion run = Convert(SourceClip(Source::Avi), output, c.OutputOptions, c.InputOptions);
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    EXPECT_TRUE(run.Finished);
    MediaFacts facts = InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    const StreamFacts *video = facts.Find("video");
    ASSERT_NE(video, nullptr);
    // The loop stops when the least advanced output reaches the limit, so the video may
    // run a few frames past it while the audio catches up.
    EXPECT_GE(video->DecodedUnits, c.Frames);
    // At most three extra pictures, e.g. VideoFrames accepts 10 to 13.
    EXPECT_LE(video->DecodedUnits, c.Frames + 3);
    EXPECT_EQ(video->DecodeErrors, 0);
    const StreamFacts *audio = facts.Find("audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->DecodeErrors, 0);
    // The audio is held to the asked length within 0.15 s; the video is held by its picture count
    // above.
    EXPECT_NEAR(audio->Duration, c.Seconds, 0.15);
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitTest, ::testing::ValuesIn(LimitCases),
                         [](const ::testing::TestParamInfo<LimitCase> &info) { return info.param.Name; });

// Frame-rate synchronisation: a faster output rate duplicates pictures, a slower one drops.
TEST(FrameRateSyncTest, FasterRateDuplicatesAndSlowerRateDrops)
{
    std::string folder = Scratch("frame_rate_sync");
    // At 50 fps the 2 s output holds about 100 pictures from about 50 source pictures, so roughly
    // half are duplicates, hence more than 40.
    Conversion faster = Convert(SourceClip(Source::Avi), folder + "/fast.avi", {{"r", "50"}});
    ASSERT_FALSE(faster.ExceptionRaised) << faster.ExceptionMessage;
    MediaFacts fast = InspectMedia(folder + "/fast.avi");
    ASSERT_NE(fast.Find("video"), nullptr);
    EXPECT_NEAR(fast.Find("video")->DecodedUnits, 100, 2);
    EXPECT_GT(faster.DupFrames, 40);
    EXPECT_EQ(faster.DropFrames, 0);

    // At 10 fps the exact count is 2 s × 10 = 20 pictures, so most of the about 50 source pictures
    // must be dropped.
    Conversion slower = Convert(SourceClip(Source::Avi), folder + "/slow.avi", {{"r", "10"}});
    ASSERT_FALSE(slower.ExceptionRaised) << slower.ExceptionMessage;
    MediaFacts slow = InspectMedia(folder + "/slow.avi");
    ASSERT_NE(slow.Find("video"), nullptr);
    // A picture is kept while it lags by no more than 1.1 frames, so the output may run
    // up to two frames ahead of the exact count.
    EXPECT_GE(slow.Find("video")->DecodedUnits, 20);
    EXPECT_LE(slow.Find("video")->DecodedUnits, 22);
    EXPECT_GT(slower.DropFrames, 25);
    // The allowed 20 to 22 pictures at 0.1 s each span 2.0 to 2.2 s, around the 2.15 s expected
    // here.
    EXPECT_NEAR(slow.Find("video")->Duration, 2.15, 0.2);
}

// An encoder with a list of frame rates gets the nearest one.
TEST(FrameRateSyncTest, EncoderFrameRateListSnapsTheRequestedRate)
{
    std::string output = Scratch("frame_rate_snap") + "/out.mpg";
    // mpeg2video has a list of frame rates. 23.97 is nearest to 24000/1001, about 23.976, which
    // the output must carry exactly.
    Conversion run = Convert(SourceClip(Source::Avi), output, {{"vcodec", "mpeg2video"}, {"r", "23.97"}});
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    MediaFacts facts = InspectMedia(output);
    ASSERT_NE(facts.Find("video"), nullptr);
    EXPECT_EQ(facts.Find("video")->RateNum, 24000);
    EXPECT_EQ(facts.Find("video")->RateDen, 1001);
}

} // namespace

namespace {

// Crop, pad and scale: the output size, the painted bands and where the picture landed.
struct GeometryCase {
    // Width and Height are the expected output size. The other points are in output pixels, except
    // SourceX and SourceY, which are in the source pattern.
    const char *Name;
    Options OutputOptions;
    int Width, Height;
    int BandX, BandY;           // a point inside a pad band (-1: no band)
    int InsideX, InsideY;       // a point of the picture and the source point it shows
    int SourceX, SourceY;
};

// PadOnly: 160+16+16 = 192 by 120+8+8 = 136; (4,60) lies in the left band, and (116,28) minus the
// pads' (16,8) shows source (100,20). CropOnly: 160-16 = 144 by 120-16 = 104, and (50,20) plus the
// crop's (8,8) shows (58,28). CropScaleAndPad: cropping gives 160x104, scaling halves it to 80x52,
// and padding gives 80x60. There, (40,1) is in the top band, and (40,30) minus the 4-pixel pad is
// (40,26), doubled is (80,52), plus the 8-pixel crop is (80,60).
const GeometryCase GeometryCases[] = {
    {"PadOnly", {{"padleft", "16"}, {"padright", "16"}, {"padtop", "8"}, {"padbottom", "8"}}, 192, 136, 4, 60, 116, 28,
     100, 20},
    {"CropOnly", {{"croptop", "8"}, {"cropbottom", "8"}, {"cropleft", "8"}, {"cropright", "8"}}, 144, 104, -1, -1, 50, 20,
     58, 28},
    {"CropScaleAndPad",
     {{"croptop", "8"}, {"cropbottom", "8"}, {"s", "80x52"}, {"padtop", "4"}, {"padbottom", "4"}}, 80, 60, 40, 1, 40, 30,
     80, 60},
};

class GeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTest, PictureIsCroppedPaddedAndScaled)
{
    const GeometryCase &c = GetParam();
    std::string output = Scratch(std::string("geometry_") + c.Name) + "/out.avi";
    Options options = c.OutputOptions;
    // A low quantiser scale keeps coding error small, so the sampled luma and chroma stay within
    // the tolerances below.
    options.push_back({"qscale", "2"});
    Conversion run = Convert(SourceClip(Source::Avi), output, options);
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    testing_support::Picture picture = testing_support::DecodePicture(output);
    ASSERT_EQ(picture.Width, c.Width);
    ASSERT_EQ(picture.Height, c.Height);
    if (c.BandX >= 0) {
        // Pad bands must be black in limited-range YUV: luma 16 and both chroma planes 128.
        EXPECT_NEAR(picture.Luma(c.BandX, c.BandY), 16, 4);
        EXPECT_NEAR(picture.Cb(c.BandX, c.BandY), 128, 4);
        EXPECT_NEAR(picture.Cr(c.BandX, c.BandY), 128, 4);
    }
    // The picture point must show the pattern's luma at the traced source point, within 8.
    EXPECT_NEAR(picture.Luma(c.InsideX, c.InsideY), testing_support::PatternLuma(c.SourceX, c.SourceY), 8);
    MediaFacts facts = InspectMedia(output);
    ASSERT_NE(facts.Find("video"), nullptr);
    EXPECT_EQ(facts.Find("video")->DecodeErrors, 0);
    // Cropping, padding and scaling must not cost pictures: the output keeps Mpeg4Mp3ClipSlots of
    // them.
    EXPECT_EQ(facts.Find("video")->DecodedUnits, testing_support::Mpeg4Mp3ClipSlots);
}

INSTANTIATE_TEST_SUITE_P(Geometry, GeometryTest, ::testing::ValuesIn(GeometryCases),
                         [](const ::testing::TestParamInfo<GeometryCase> &info) { return info.param.Name; });

} // namespace
