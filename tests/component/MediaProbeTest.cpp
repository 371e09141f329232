// The media probe: stream counts and first indexes, file and video-stream information,
// its failures and the log messages of its questions.
#include <cmath>

#include "MediaLibraries.h"

#include "ComponentTestSupport.h"
#include "MediaFixtures.h"

namespace component_tests {
namespace {

// Fixture for the probe tests. Converter is declared before Recorder, so it is built first and the
// recorder can attach to it; each test gets a fresh converter, recorder and probe.
class MediaProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The libraries must be bound before any probe call; the WithoutLibraries test shows that
        // LoadFile throws when they are not.
        ASSERT_TRUE(Converter.InitLibraries(testing_support::CommonFolder()));
        Converter.SetLogLevel(llInfo);
    }

    // The library log lines that reached the component with index -1.
    std::vector<std::string> LoggedLines()
    {
        std::vector<std::string> lines;
        // Events with index 0 belong to task 0; only index -1 lines come from probe queries.
        for (const LogEvent &event : Recorder.LogsSoFar())
            if (event.Index == -1)
                lines.push_back(event.Text);
        return lines;
    }

    // Puts the audio stream first, so stream 0 is audio and stream 1 is video; the tests rely on
    // that order, and on the 1 s length for their duration bounds.
    static std::string AudioThenVideo()
    {
        ClipSpec recipe;
        recipe.AudioFirst = true;
        recipe.Seconds = 1.0;
        return Clip("audio_then_video.avi", recipe);
    }

    TMediaConverter Converter;
    EventRecorder Recorder{Converter};
    TMediaProbe Probe;
};

TEST_F(MediaProbeTest, FileWithAudioFirstAndVideoSecond)
{
    ASSERT_TRUE(Probe.LoadFile(AudioThenVideo())) << Probe.ProbeError;
    EXPECT_EQ(Probe.TotalStreams, 2);
    EXPECT_EQ(Probe.AudioStreams, 1);
    EXPECT_EQ(Probe.VideoStreams, 1);
    EXPECT_EQ(Probe.SubtitleStreams, 0);
    EXPECT_EQ(Probe.FirstAudio, 0);
    EXPECT_EQ(Probe.FirstVideo, 1);
    EXPECT_EQ(Probe.FirstSubtitle, -1);
    // ProbeFormat stays empty when LoadFile is given no format name; compare the "avi" load
    // further down.
    EXPECT_EQ(Probe.ProbeFormat, "");

    TVideoStreamInfo info;
    Probe.GetVideoStreamInfo(info);
    EXPECT_EQ(info.Width, 160);
    EXPECT_EQ(info.Height, 120);
    EXPECT_STREQ(info.CodecName, "mpeg4");
    EXPECT_EQ(info.PixelFormat, AV_PIX_FMT_YUV420P);
    // The rate comes from the stored fraction, for example 25/1 gives 25.0.
    EXPECT_EQ(info.FrameRateNum * 1.0 / info.FrameRateDen, 25.0);
    // A 1-second clip with about 10 % tolerance each way, in microseconds.
    EXPECT_GE(info.StreamDurationUs, 900000);
    EXPECT_LE(info.StreamDurationUs, 1100000);

    TFileInfo file;
    Probe.GetFileInfo(file);
    EXPECT_GE(file.Duration, 900000);
    EXPECT_LE(file.Duration, 1100000);
    EXPECT_GT(file.BitRate, 0);
    // Queries that can be answered log nothing.
    EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(MediaProbeTest, FileMetadataFillsTheTexts)
{
    ClipSpec recipe;
    recipe.Metadata = {{"title", "A title"}, {"artist", "An artist"}, {"genre", std::string(40, 'g')},
                     {"date", "2009"}, {"comment", "A comment"}, {"copyright", "(c) nobody"}};
    ASSERT_TRUE(Probe.LoadFile(Clip("tagged.avi", recipe))) << Probe.ProbeError;
    TFileInfo info;
    Probe.GetFileInfo(info);
    EXPECT_STREQ(info.Title, "A title");
    EXPECT_STREQ(info.Author, "An artist");
    EXPECT_STREQ(info.Comment, "A comment");
    EXPECT_STREQ(info.Copyright, "(c) nobody");
    EXPECT_EQ(std::string(info.Genre), std::string(31, 'g'));   // cut to its 32-character field
    EXPECT_EQ(info.Year, 2009);
    // Tags the clip does not set come back as 0 or an empty string.
    EXPECT_EQ(info.Track, 0);
    EXPECT_STREQ(info.Album, "");
}

TEST_F(MediaProbeTest, AnOlderAuthorTagComesBeforeTheArtist)
{
    ClipSpec recipe;
    recipe.Container = "matroska";
    // Both tags are set; the author tag is expected to win over the artist tag for Author.
    recipe.Metadata = {{"artist", "An artist"}, {"author", "An author"}};
    ASSERT_TRUE(Probe.LoadFile(Clip("both.mkv", recipe))) << Probe.ProbeError;
    TFileInfo info;
    Probe.GetFileInfo(info);
    EXPECT_STREQ(info.Author, "An author");
    EXPECT_STREQ(info.Title, "");
}

TEST_F(MediaProbeTest, VideoQuestionsThatCannotBeAnsweredLogAndLeaveDefaults)
{
    ASSERT_TRUE(Probe.LoadFile(AudioThenVideo())) << Probe.ProbeError;
    struct Case {
        int Stream;
        const char *Line;
    };
    // Stream 0 exists but holds audio, while index 2 is past the two streams 0 and 1; the two
    // cases get different messages.
    const Case cases[] = {
        {0, "stream #0 is not video stream."},
        {2, "stream index #2 is invalid."},
    };
    for (const Case &c : cases) {
        TVideoStreamInfo info;
        // The 999 is preset so the test proves the call writes -1, rather than leaving the field
        // as it was.
        info.Width = 999;
        Probe.GetVideoStreamInfoAt(c.Stream, info);
        EXPECT_EQ(info.Width, -1) << c.Line;
        EXPECT_EQ(info.StreamStartUs, -1) << c.Line;
        EXPECT_STREQ(info.CodecName, "") << c.Line;
        ASSERT_FALSE(LoggedLines().empty());
        // The expected line must be the latest one logged, so each case checks its own message.
        EXPECT_EQ(LoggedLines().back(), c.Line);
    }
}

TEST_F(MediaProbeTest, AudioOnlyFileHasNoVideoStream)
{
    ClipSpec recipe;
    recipe.Video = false;
    ASSERT_TRUE(Probe.LoadFile(Clip("tone.avi", recipe))) << Probe.ProbeError;
    EXPECT_EQ(Probe.VideoStreams, 0);
    EXPECT_EQ(Probe.FirstVideo, -1);
    TVideoStreamInfo info;
    Probe.GetVideoStreamInfo(info);
    EXPECT_EQ(info.Width, -1);
    ASSERT_FALSE(LoggedLines().empty());
    // With no stream index given, the call falls back to the first video stream, and there is none
    // here.
    EXPECT_EQ(LoggedLines().back(), "no video stream.");
}

TEST_F(MediaProbeTest, MissingFileFailsWithTheOpenError)
{
    std::string missing = testing_support::ScratchFolder("probe_missing") + "/absent.avi";
    EXPECT_FALSE(Probe.LoadFile(missing));
    // The open error is prefixed with the full path and a colon.
    EXPECT_EQ(Probe.ProbeError, missing + ": no such file or directory");
    EXPECT_FALSE(Probe.FileLoaded());
    // A failed load leaves every count and first index at -1.
    EXPECT_EQ(Probe.TotalStreams, -1);
    EXPECT_EQ(Probe.VideoStreams, -1);
    EXPECT_EQ(Probe.FirstVideo, -1);
}

// The probe and the engine give a file that fails to open the same text.
TEST_F(MediaProbeTest, UnreadableFilesGetTheEnginesOpenErrors)
{
    const std::string folder = testing_support::ScratchFolder("probe_unreadable");
    struct Row {
        const char *Name;
        // Captureless lambdas convert to this plain function pointer.
        void (*Make)(const std::string &Path);
        const char *Text;   // after "name: "
    } rows[] = {
        {"random.avi", [](const std::string &Path) { testing_support::WriteRandomFile(Path, 64 * 1024); },
         "Unknown format"},
        {"empty.avi", [](const std::string &Path) { testing_support::WriteRandomFile(Path, 0); }, "Unknown format"},
        {"cut.avi",
         [](const std::string &Path) {
             const std::string whole = Path + ".whole.mp4";
             // An ASSERT inside the lambda only returns from the lambda, so the row still runs if
             // making the clip fails.
             ASSERT_EQ(testing_support::MakeClip(whole, testing_support::Mpeg4AacClip()), "");
             // Keeping half the bytes keeps a recognisable file whose header cannot be parsed in
             // full.
             testing_support::WriteTruncatedCopy(whole, Path, 0.5);
         },
         "Error while parsing header"},
    };
    for (const Row &row : rows) {
        const std::string path = folder + "/" + row.Name;
        row.Make(path);
        EXPECT_FALSE(Probe.LoadFile(path));
        EXPECT_EQ(Probe.ProbeError, path + ": " + row.Text);
        // Each row uses a fresh engine, so LastError can only come from this open.
        TCustomTranscoder engine;
        engine.InitEngine();
        EXPECT_FALSE(engine.OpenInputFile(path));
        EXPECT_EQ(engine.LastError, Probe.ProbeError);
    }
}

TEST_F(MediaProbeTest, UnknownFormatNameOpensNothing)
{
    ASSERT_TRUE(Probe.LoadFile(AudioThenVideo()));
    // The bad format name fails before any file is read, and it also drops the file that was
    // loaded before.
    EXPECT_FALSE(Probe.LoadFile(AudioThenVideo(), "no-such-format"));
    EXPECT_EQ(Probe.ProbeError, "Unknown input format: no-such-format");
    EXPECT_FALSE(Probe.FileLoaded());
}

TEST_F(MediaProbeTest, SecondLoadThatFailsClosesTheFirstFile)
{
    // Naming the format stores it in ProbeFormat.
    ASSERT_TRUE(Probe.LoadFile(AudioThenVideo(), "avi"));
    EXPECT_EQ(Probe.ProbeFormat, "avi");
    std::string notMedia = testing_support::ScratchFolder("probe_not_media") + "/text.avi";
    // The text file has a media extension but no media content.
    FILE *file = std::fopen(notMedia.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("plain text, not a media file\n", file);
    std::fclose(file);

    // The failed load must reset everything from the earlier successful load, not just report an
    // error.
    EXPECT_FALSE(Probe.LoadFile(notMedia));
    EXPECT_FALSE(Probe.ProbeError.empty());
    EXPECT_FALSE(Probe.FileLoaded());
    EXPECT_EQ(Probe.TotalStreams, -1);
    EXPECT_EQ(Probe.AudioStreams, -1);
    EXPECT_EQ(Probe.FirstAudio, -1);
    EXPECT_EQ(Probe.ProbeFormat, "");

    TFileInfo info;
    Probe.GetFileInfo(info);
    // File info from an unloaded probe keeps the -1 and empty defaults and logs why.
    EXPECT_EQ(info.Duration, -1);
    EXPECT_EQ(info.BitRate, -1);
    EXPECT_STREQ(info.Title, "");
    ASSERT_FALSE(LoggedLines().empty());
    EXPECT_EQ(LoggedLines().back(), "file not loaded.");
}

TEST_F(MediaProbeTest, BoundLibrariesPassTheCheck)
{
    EXPECT_NO_THROW(TMediaProbe::CheckLibraries());
}

} // namespace
} // namespace component_tests

namespace component_tests {
namespace {

// Unloads the libraries for one test and binds them again afterwards.
TEST(WithoutLibraries, ProbeAndComponentReportWhatIsMissing)
{
    // Unbinding affects the whole process, so this test binds the libraries again at its end.
    binding::UnloadMediaLibraries();
    try {
        TMediaProbe::CheckLibraries();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &error) {
        // The check names LibAVCodec as the library that is not loaded.
        EXPECT_STREQ(error.what(), "LibAVCodec not loaded.");
    }
    TMediaProbe probe;
    // LoadFile throws here instead of returning false.
    EXPECT_THROW(probe.LoadFile("any.avi"), std::runtime_error);

    // libmyutil is only in the program's Common folder, so another folder cannot serve.
    TMediaConverter converter;
    EXPECT_FALSE(converter.InitLibraries("/nonexistent-folder"));
    // The converter passes on the binding layer's own load error.
    EXPECT_EQ(converter.LastErrorMessage(), binding::LastLoadError());
    EXPECT_FALSE(converter.LastErrorMessage().empty());

    // Binding again from the Common folder restores the libraries for later tests; the ASSERT
    // makes sure of it.
    ASSERT_TRUE(converter.InitLibraries(testing_support::CommonFolder())) << converter.LastErrorMessage();
    EXPECT_NO_THROW(TMediaProbe::CheckLibraries());
}

} // namespace
} // namespace component_tests
