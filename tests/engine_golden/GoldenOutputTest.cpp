// The coded output of a table of conversions must stay what it was: each case prepares a
// task as the window does (profile lists, letter box, the engine's own options where the
// window has no control), runs it through the conversion component and compares a digest
// of every packet of every output stream (testing_support::PacketDigests) with the table.
//
// The digests depend on the coding libraries' versions; on other versions than the ones
// they were made with the test is skipped with both version texts. To remake the table
// after an intended change of the output, run with QUILLON_PRINT_DIGESTS=1 and paste the
// printed rows.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ConversionQueue.h"
#include "FileRow.h"
#include "MediaConverter.h"
#include "MediaFixtures.h"
#include "PacketDigest.h"
#include "ProfileChoices.h"
#include "TestSupport.h"

namespace {

// The versions the table below was made with (Debian 12's FFmpeg 5.1 libraries).
const char *const DigestLibraryVersions =
    "avcodec 59.37.100, avformat 59.27.100, swscale 6.7.100, swresample 4.7.100, avutil 57.28.100";

enum class Source { Avi, Mp4, Wav };

std::string SourceClip(Source Which)
{
    using namespace testing_support;
    switch (Which) {
    case Source::Avi: return SharedClip("golden_sources_v1", "clip.avi", Mpeg4Mp3Clip());
    case Source::Mp4: return SharedClip("golden_sources_v1", "clip.mp4", Mpeg4AacClip());
    case Source::Wav: return SharedClip("golden_sources_v1", "tone.wav", ToneOnlyClip());
    }
    return {};
}

using Adjustment = std::function<void(TOutputOptions &)>;

struct Output {
    const char *Name;
    const char *Profile;     // drop-down text; nullptr: the options come from Adjust alone
    const char *Size;        // frame-size item to pick; nullptr: the profile's own
    const char *VideoCodec;  // video-codec item to pick; nullptr: the profile's own
    int AspectIndex;         // aspect list: 0 original, 1 4:3, 2 16:9
    bool LetterBox;
    Adjustment Adjust;       // applied after the profile's options
    const char *Digests;     // DigestText of the output
};

struct GoldenCase {
    const char *Name;
    Source From;
    std::vector<Output> Outputs;   // several: one task writing several files
};

void StreamCopy(TOutputOptions &Options)
{
    Options.VideoCodec = "copy";
    Options.AudioCodec = "copy";
}

void CropPadScale(TOutputOptions &Options)
{
    Options.VideoCodec = "mpeg4";
    Options.AudioCodec = "mp2";
    Options.FrameSize = {176, 144};
    Options.CropTop = 8;
    Options.CropBottom = 8;
    Options.CropLeft = 16;
    Options.CropRight = 0;
    Options.PadTop = 16;
    Options.PadBottom = 16;
    Options.PadColor = 0x00FF0000;   // blue
}

const std::vector<GoldenCase> &Cases()
{
    // The constant-rate outputs of the AVI clip hold 51 pictures: each picture takes the
    // slot of its time and the clip's empty second slot shows the first picture again
    // (testing_support::Mpeg4Mp3ClipSlots).
    static const std::vector<GoldenCase> cases = {
        {"AviMpeg4Pcm", Source::Mp4, {{"out.avi", "AVI - Audio Video Interleave (*.avi)", nullptr, nullptr, 0, false, nullptr,
         "video mpeg4 50 6c3c9178fbf20583; audio pcm_s16le 174 2bd35ff2cffa39de"}}},
        {"Mp4Mpeg4Aac", Source::Avi, {{"out.mp4", "MP4 - MPEG4 Video (*.mp4)", nullptr, nullptr, 0, false, nullptr,
         "video mpeg4 51 175e7da73b263d19; audio aac 89 77d44afad46e7c8b"}}},
        {"Mpeg2ProgramStream", Source::Avi, {{"out.mpg", "MPEG-2 Movie (*.mpg)", nullptr, nullptr, 0, false, nullptr,
         "video mpeg2video 51 8a730fb1f5fdbb16; audio mp2 78 6bb24e0ea7d8c56b"}}},
        {"Flv", Source::Mp4, {{"out.flv", "FLV - Flash Flv Video (*.flv)", nullptr, nullptr, 0, false, nullptr,
         "audio mp3 79 60db1e19b7e38bfd; video flv1 30 8b75ae51abef1af3"}}},
        {"Wmv", Source::Avi, {{"out.wmv", "WMV - Windows Media Video (*.wmv)", nullptr, nullptr, 0, false, nullptr,
         "video wmv2 51 982816794380248e; audio wmav2 47 052474b5a4f825d1"}}},
        {"ThreeGpH263Amr", Source::Avi, {{"out.3gp", "3GP - Mobile Video Format (*.3gp)", nullptr, "H263", 0, false, nullptr,
         "video h263 51 802984968a920cba; audio amr_nb 103 247bc0ee3ca5166d"}}},
        {"IPodH264", Source::Avi, {{"out.mp4", "iPod (*.mp4)", nullptr, "H264", 0, false, nullptr,
         "video h264 51 e4c99695d570caaf; audio aac 89 fe0c79409daae329"}}},
        {"Mp3", Source::Avi, {{"out.mp3", "MP3 - Mpeg Layer3 Audio (*.mp3)", nullptr, nullptr, 0, false, nullptr,
         "audio mp3 86 b51fe526ae264d92"}}},
        {"OggVorbis", Source::Wav, {{"out.ogg", "OGG - Ogg Vorbis Audio (*.ogg)", nullptr, nullptr, 0, false, nullptr,
         "audio vorbis 97 0f204373dc71ccd1"}}},
        {"Wav", Source::Mp4, {{"out.wav", "WAV - Waveform Audio (*.wav)", nullptr, nullptr, 0, false, nullptr,
         "audio pcm_s16le 87 56b0da1693d6d8ca"}}},
        {"StreamCopyIntoMatroska", Source::Avi, {{"out.mkv", nullptr, nullptr, nullptr, 0, false, StreamCopy,
         "video mpeg4 50 e6ca99a391d8c37d; audio mp3 78 46bd08ad8cd6b7ba"}}},
        {"ScaledAndLetterBoxed", Source::Avi,
         {{"out.avi", "AVI - Audio Video Interleave (*.avi)", "320 x 240 (VGA)", nullptr, 2, true, nullptr,
         "video mpeg4 51 18e7e36ec3056427; audio pcm_s16le 156 07b5bae6f8e06738"}}},
        {"CroppedPaddedScaled", Source::Mp4, {{"out.avi", nullptr, nullptr, nullptr, 0, false, CropPadScale,
         "video mpeg4 50 f9c334845502cfa1; audio mp2 77 622a726935d0eed0"}}},
        {"TwoOutputsOfOneTask", Source::Avi,
         {{"first.avi", "AVI - Audio Video Interleave (*.avi)", nullptr, nullptr, 0, false, nullptr,
         "video mpeg4 51 2f20e23cdeefcc2f; audio pcm_s16le 156 07b5bae6f8e06738"},
          {"second.mp3", "MP3 - Mpeg Layer3 Audio (*.mp3)", nullptr, nullptr, 0, false, nullptr,
         "audio mp3 86 b51fe526ae264d92"}}},
    };
    return cases;
}

QCoreApplication &Application()
{
    static int argc = 1;
    static char name[] = "engine_golden_tests";
    static char *argv[] = {name, nullptr};
    static auto *application = new QCoreApplication(argc, argv);
    return *application;
}

// The task's output options as the window's queue prepares them for this source.
TOutputOptions PreparedOptions(const Output &Wanted, const std::string &SourcePath)
{
    TOutputOptions options;
    ResetOutputOptions(options);
    if (Wanted.Profile) {
        // A fresh window's lists, as a first run shows them: the profile chosen next keeps
        // the channel item of the first-run profile where it has one.
        TProfileChoices choices;
        choices.ShowWindow();
        EXPECT_TRUE(choices.SelectOutputFormat(Wanted.Profile)) << Wanted.Profile;
        if (Wanted.Size) {
            EXPECT_TRUE(choices.ComboVideoSize.SelectText(Wanted.Size)) << Wanted.Size;
        }
        if (Wanted.VideoCodec) {
            EXPECT_TRUE(choices.ComboVideoCodec.SelectText(Wanted.VideoCodec)) << Wanted.VideoCodec;
        }
        choices.ComboAspectRatio.ItemIndex = Wanted.AspectIndex;
        choices.ComboLetterBox.ItemIndex = Wanted.LetterBox ? 1 : 0;
        TFileRow row;
        row.FileName = SourcePath;
        row.Width = 160;
        row.Height = 120;
        row.DurationUs = 2000000;
        TQueueSettings settings;
        PrepareTaskOutput(row, choices, settings, options);
    }
    if (Wanted.Adjust)
        Wanted.Adjust(options);
    return options;
}

class GoldenOutputTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenOutputTest, PacketsMatchTheTable)
{
    const GoldenCase &golden = GetParam();
    const std::string versions = testing_support::CodingLibraryVersions();
    const bool printing = std::getenv("QUILLON_PRINT_DIGESTS") != nullptr;
    if (versions != DigestLibraryVersions && !printing)
        GTEST_SKIP() << "DIGESTS NOT COMPARED: the table was made with " << DigestLibraryVersions
                     << ", this machine has " << versions;

    Application();
    TMediaConverter converter;
    ASSERT_TRUE(converter.InitLibraries(testing_support::CommonFolder())) << converter.LastErrorMessage();
    const std::string folder = testing_support::ScratchFolder(std::string("golden_") + golden.Name);
    const std::string source = SourceClip(golden.From);
    int task = converter.CreateTask(source);
    ASSERT_GE(task, 0) << converter.LastErrorMessage();
    for (const Output &output : golden.Outputs) {
        TOutputOptions options = PreparedOptions(output, source);
        ASSERT_TRUE(converter.SetTaskOutput(task, folder + "/" + output.Name, &options)) << converter.LastErrorMessage();
    }

    std::atomic<bool> ended{false}, finished{false};
    std::string message;
    converter.OnTerminate = [&](int Index, const TTaskResult &Result) {
        if (Index == -1) {
            ended = true;
            return;
        }
        message = Result.Message;
        finished = Result.Finished;
    };
    converter.StartTasks(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(ended) << "the conversion did not end";
    ASSERT_TRUE(finished) << message;

    for (const Output &output : golden.Outputs) {
        const std::string digests = testing_support::DigestText(testing_support::PacketDigests(folder + "/" + output.Name));
        if (printing)
            std::printf("DIGEST %s %s \"%s\"\n", golden.Name, output.Name, digests.c_str());
        else
            EXPECT_EQ(digests, output.Digests) << output.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenOutputTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GoldenCase> &Info) { return Info.param.Name; });

} // namespace
