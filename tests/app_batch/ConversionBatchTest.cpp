// The window's batch, driven without the window: several files at once, the next file
// when one ends, Stop with every running file closed validly, failures, output names
// that two files of a batch would share, and the letter box as the engine applies it.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "ConversionBatch.h"
#include "Discoverer.h"
#include "FileListModel.h"
#include "FileRowSettings.h"
#include "FileRows.h"
#include "LetterBox.h"
#include "MediaConverter.h"
#include "MediaFixtures.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Two minutes in milliseconds, the default deadline of WaitFor; a batch still active then makes
// WaitFinished return false.
constexpr int WaitMs = 120000;

// What the batch told, in order: a file starting or ending, or the batch's end.
struct TBatchEvent {
    enum TKind { Started, Ended, Finished } Kind;
    // The row the batch reported, or -1 for Finished, which carries no row.
    int Row;
};

class BatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // A '/' in a test name would make the scratch folder a nested path, so it is replaced.
        std::replace(name.begin(), name.end(), '/', '_');
        Folder = testing_support::ScratchFolder("batch_" + name);
        Output = Folder + "/out";
        fs::create_directories(Output);
        // A failing ASSERT here ends SetUp, and the test body is then skipped.
        ASSERT_TRUE(Converter.InitLibraries(testing_support::CommonFolder())) << Converter.LastErrorMessage();
        // Reports come often, so that short conversions report while they run.
        Converter.SetProgressInterval(100);
        // The batch works over Converter and Files; both are declared before Batch, so they are
        // destroyed after it.
        Batch = std::make_unique<TConversionBatch>(Converter, Files);
        // Each handler uses Batch as its context, so it is disconnected when Batch goes; Running
        // holds the rows started and not yet ended, and MaxRunning its largest size.
        QObject::connect(Batch.get(), &TConversionBatch::fileStarted, Batch.get(), [this](int Row) {
            Events.push_back({TBatchEvent::Started, Row});
            Running.insert(Row);
            MaxRunning = std::max(MaxRunning, static_cast<int>(Running.size()));
        });
        QObject::connect(Batch.get(), &TConversionBatch::fileEnded, Batch.get(), [this](int Row) {
            Events.push_back({TBatchEvent::Ended, Row});
            Running.erase(Row);
        });
        QObject::connect(Batch.get(), &TConversionBatch::progressChanged, Batch.get(), [this] { NoteTogether(); });
        // The summary and the stop flag are kept for the checks after WaitFinished; Finished is
        // the last event the tests expect.
        QObject::connect(Batch.get(), &TConversionBatch::finished, Batch.get(),
                         [this](const TBatchSummary &Summary, bool Stopped) {
                             Events.push_back({TBatchEvent::Finished, -1});
                             Result = Summary;
                             WasStopped = Stopped;
                         });
        // The output format is chosen before any file is added, because Add names each output with
        // Choices.OutputExtension.
        Choices.ShowWindow();
        ASSERT_TRUE(Choices.SelectOutputFormat("MP4 - MPEG4 Video (*.mp4)"));
        Choices.ApplyQualityPreset();
    }

    // A VGA clip of some seconds, made once for all the tests and copied under Name.
    std::string LongClip(const std::string &Name)
    {
        testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
        recipe.Width = 640;
        recipe.Height = 480;
        recipe.Seconds = 8.0;
        // The clip is made once under batch_clips and each test copies it, overwriting a copy left
        // in the same folder by an earlier run.
        const std::string shared = testing_support::SharedClip("batch_clips", "vga_8s_v1.avi", recipe);
        const std::string path = Folder + "/" + Name;
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(shared, path, fs::copy_options::overwrite_existing);
        return path;
    }

    std::string SmallClip(const std::string &Name, int Width = 160, int Height = 120)
    {
        testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
        recipe.Width = Width;
        recipe.Height = Height;
        recipe.Seconds = 1.0;
        const std::string path = Folder + "/" + Name;
        fs::create_directories(fs::path(path).parent_path());
        // EXPECT rather than ASSERT: a failed clip is reported and the test goes on with the path.
        EXPECT_EQ(testing_support::MakeClip(path, recipe), "") << path;
        return path;
    }

    void Add(const std::string &Path)
    {
        // The row is described through the converter's media probe and named with the output
        // extension chosen at this moment.
        Files.Append(DescribeFile(Converter.MediaProbe(), Path, Choices.OutputExtension));
    }

    void Start(int Simultaneous, bool Overwrite = false)
    {
        TBatchRequest request;
        // Choices as they stand when Start is called go into the request, so tests adjust them
        // before Start.
        request.Choices = Choices;
        request.Settings.OutputFolder = Output;
        request.Settings.Overwrite = Overwrite;
        request.Simultaneous = Simultaneous;
        Batch->Start(request);
    }

    static bool WaitFor(const std::function<bool()> &Done, int TimeoutMs = WaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        while (!Done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Events are processed for at most 10 ms per turn, so the batch's queued reports are
            // delivered while waiting; the short sleep keeps the loop from spinning.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Done once the batch is no longer active; false means the deadline passed.
    bool WaitFinished() { return WaitFor([this] { return !Batch->Active(); }); }

    // Rows 0 and 1 both running, and both have reported frames.
    void NoteTogether()
    {
        // Counts only while both rows are running together and each has frames on its row, so a
        // row that ended before the other reported does not count.
        const std::vector<int> running = Batch->RunningRows();
        auto reported = [&](int Row) {
            return std::find(running.begin(), running.end(), Row) != running.end() && !Files.Row(Row).Frames.empty();
        };
        if (reported(0) && reported(1))
            BothReported = true;
    }

    static void ExpectDecodable(const std::string &Path)
    {
        // The output must open, have a video stream decoded with at least one unit and no decode
        // errors, and pass Discover as well.
        const testing_support::MediaFacts facts = testing_support::InspectMedia(Path);
        ASSERT_TRUE(facts.Opened) << Path << ": " << facts.Error;
        ASSERT_NE(facts.Find("video"), nullptr) << Path;
        EXPECT_GT(facts.Find("video")->DecodedUnits, 0) << Path;
        EXPECT_EQ(facts.Find("video")->DecodeErrors, 0) << Path;
        const testing_support::Discovery found = testing_support::Discover(Path);
        EXPECT_TRUE(found.Ok) << Path << ": " << found.Error << "\n" << found.Output;
    }

    std::string Folder, Output;
    TMediaConverter Converter;
    TFileListModel Files;
    TProfileChoices Choices;
    std::unique_ptr<TConversionBatch> Batch;
    std::vector<TBatchEvent> Events;
    std::set<int> Running;
    int MaxRunning = 0;
    bool BothReported = false;
    TBatchSummary Result;
    bool WasStopped = false;
};

TEST_F(BatchTest, TwoAtOnceAndTheThirdStartsWhenOneEnds)
{
    for (const char *name : {"one.avi", "two.avi", "three.avi"})
        Add(LongClip(name));
    Start(2);
    // Start begins the first two files before it returns, and the third stays idle until one of
    // them ends.
    EXPECT_EQ(Batch->RunningRows(), (std::vector<int>{0, 1})) << "two files start at once";
    EXPECT_EQ(Files.Row(2).State, TRowState::Idle);
    ASSERT_TRUE(WaitFinished());

    EXPECT_EQ(MaxRunning, 2);
    EXPECT_TRUE(BothReported) << "both running rows showed their own progress";
    // The third file starts at the end of one of the first two, in the same turn.
    const auto third = std::find_if(Events.begin(), Events.end(),
                                    [](const TBatchEvent &Event) { return Event.Kind == TBatchEvent::Started && Event.Row == 2; });
    ASSERT_NE(third, Events.end());
    ASSERT_NE(third, Events.begin());
    // The event just before the third start is the end of row 0 or 1: no other event comes
    // between.
    EXPECT_EQ((third - 1)->Kind, TBatchEvent::Ended);
    EXPECT_LT((third - 1)->Row, 2);
    EXPECT_EQ(Events.back().Kind, TBatchEvent::Finished);

    EXPECT_FALSE(WasStopped);
    EXPECT_EQ(Result.Converted, 3);
    EXPECT_TRUE(Result.AllConverted());
    // All three rows done give 100 percent.
    EXPECT_EQ(Batch->Progress().Percent(), 100);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Files.Row(row).Progress, "Done") << row;
        EXPECT_FALSE(Files.Row(row).Frames.empty()) << row;
        ExpectDecodable(Files.Row(row).OutputFile);
    }
    // The output is the source's name with the format's extension in the output folder.
    EXPECT_EQ(Files.Row(0).OutputFile, Output + "/one.mp4");
}

TEST_F(BatchTest, StopEndsEveryRunningFileWithAValidPartialFile)
{
    for (const char *name : {"one.avi", "two.avi", "three.avi"})
        Add(LongClip(name));
    Start(2);
    ASSERT_TRUE(WaitFor([this] { return BothReported || !Batch->Active(); }));
    // If both files ended while being waited for, there is nothing to stop and the test fails
    // rather than passing without a Stop.
    ASSERT_TRUE(Batch->Active()) << "the files ended before they could be stopped";
    // Stop is given to a paused batch; both running files must still end and be closed.
    Batch->Pause();
    Batch->Stop();
    // Stopping is true at once, before the finished report arrives.
    EXPECT_TRUE(Batch->Stopping());
    ASSERT_TRUE(WaitFinished());

    EXPECT_TRUE(WasStopped);
    // Stopped counts the two files that were running; none counts as converted.
    EXPECT_EQ(Result.Stopped, 2);
    EXPECT_EQ(Result.Converted, 0);
    for (int row : {0, 1}) {
        EXPECT_EQ(Files.Row(row).Progress, "Abort") << row;
        ExpectDecodable(Files.Row(row).OutputFile);
    }
    // No file starts after a Stop, and a file that never started is left blank.
    EXPECT_EQ(Files.Row(2).Progress, "");
    EXPECT_EQ(Files.Row(2).State, TRowState::Idle);
    EXPECT_FALSE(fs::exists(Output + "/three.mp4"));
    EXPECT_EQ(MaxRunning, 2);
}

TEST_F(BatchTest, OneAtATimeConvertsInListOrder)
{
    for (const char *name : {"a.avi", "b.avi", "c.avi"})
        Add(SmallClip(name));
    // The unchecked row is skipped: rows 0 and 2 run one after the other and row 1 is never
    // started.
    Files.SetChecked(1, false);
    Start(1);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(MaxRunning, 1);
    const std::vector<TBatchEvent> expected{{TBatchEvent::Started, 0}, {TBatchEvent::Ended, 0},
                                            {TBatchEvent::Started, 2}, {TBatchEvent::Ended, 2},
                                            {TBatchEvent::Finished, -1}};
    ASSERT_EQ(Events.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(Events[index].Kind, expected[index].Kind) << index;
        EXPECT_EQ(Events[index].Row, expected[index].Row) << index;
    }
    EXPECT_EQ(Files.Row(1).Progress, "");
    // Only the two checked rows count in the batch's progress.
    EXPECT_EQ(Batch->Progress().Count(), 2);
    EXPECT_EQ(Result.Converted, 2);
}

TEST_F(BatchTest, AFailureIsMarkedAndTheBatchGoesOn)
{
    const std::string broken = Folder + "/broken.avi";
    // 4096 random bytes are no media the converter can read, so this row fails.
    testing_support::WriteRandomFile(broken, 4096);
    Add(broken);
    Add(SmallClip("good.avi"));
    Add(SmallClip("fine.avi"));
    Start(2);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(Files.Row(0).Progress, "Fail");
    EXPECT_FALSE(Files.Row(0).Message.empty());
    ASSERT_FALSE(Files.Row(0).Log.empty());
    // The row's log ends with its message after "Fail: ".
    EXPECT_EQ(Files.Row(0).Log.back(), "Fail: " + Files.Row(0).Message);
    EXPECT_EQ(Files.Row(1).Progress, "Done");
    EXPECT_EQ(Files.Row(2).Progress, "Done");
    EXPECT_EQ(Result.Converted, 2);
    EXPECT_EQ(Result.Failed, 1);
    EXPECT_FALSE(Result.AllConverted());
}

// A source whose header states more than it holds: the file is converted as far as it
// goes, and its row says where the input ended instead of passing as a plain "Done".
TEST_F(BatchTest, AnInputCutShortIsDoneWithItsNoticeOnTheRow)
{
    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.Seconds = 6.0;
    const std::string whole = Folder + "/whole.mkv";
    ASSERT_EQ(testing_support::MakeClip(whole, recipe), "");
    const std::string cut = Folder + "/cut.mkv";
    testing_support::WriteTruncatedCopy(whole, cut, 0.4);
    Add(cut);
    Start(1);
    ASSERT_TRUE(WaitFinished());
    const TFileRow &row = Files.Row(0);
    EXPECT_EQ(row.State, TRowState::Done);
    // The message starts with "Input ended at " and names the clip's full length of 00:00:06, yet
    // the row is Done and counts as converted.
    EXPECT_EQ(row.Message.rfind("Input ended at ", 0), 0u) << row.Message;
    EXPECT_NE(row.Message.find(" of 00:00:06"), std::string::npos) << row.Message;
    EXPECT_TRUE(HasNotice(row));
    ExpectDecodable(row.OutputFile);
    EXPECT_EQ(Result.Converted, 1);
}

TEST_F(BatchTest, TwoSourcesOfOneNameNeverWriteOneOutput)
{
    Add(SmallClip("left/clip.avi"));
    Add(SmallClip("right/clip.avi", 176, 144));
    // Overwrite is on, yet the second clip.avi still gets clip-1.mp4 so it never replaces the
    // first; its width of 176 shows which source wrote which file.
    Start(2, true);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(Files.Row(0).OutputFile, Output + "/clip.mp4");
    EXPECT_EQ(Files.Row(1).OutputFile, Output + "/clip-1.mp4");
    ExpectDecodable(Output + "/clip.mp4");
    ExpectDecodable(Output + "/clip-1.mp4");
    EXPECT_EQ(testing_support::InspectMedia(Output + "/clip-1.mp4").Find("video")->Width, 176);
}

TEST_F(BatchTest, ABatchWithoutACheckedRowEndsAtOnce)
{
    Add(SmallClip("a.avi"));
    Files.SetChecked(0, false);
    Start(2);
    // With no checked row, Start reports finished before it returns: the batch is inactive and
    // Finished is the only event.
    EXPECT_FALSE(Batch->Active());
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].Kind, TBatchEvent::Finished);
    EXPECT_TRUE(Result.AllConverted());
}

TEST_F(BatchTest, TheLetterBoxPutsBlackBarsAroundThePicture)
{
    Add(SmallClip("wide.avi", 320, 180));
    ASSERT_TRUE(Choices.ComboVideoSize.SelectText("320 x 240 (VGA)"));
    // A 320 x 180 picture fit to 320 x 240 keeps 180 rows and leaves 30 black rows above (0 to 29)
    // and below (210 to 239); rows 2, 27, 212 and 237 lie in those bars.
    Choices.ComboLetterBox.SetItemIndex(LetterBoxIndex);
    Start(1);
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(Files.Row(0).Progress, "Done") << Files.Row(0).Message;
    const testing_support::Picture picture = testing_support::DecodePicture(Output + "/wide.mp4");
    ASSERT_EQ(picture.Width, 320);
    ASSERT_EQ(picture.Height, 240);
    // Black above and below; the clip's pattern in between.
    for (int y : {2, 27, 212, 237})
        EXPECT_NEAR(picture.Luma(100, y), 16, 6) << y;
    EXPECT_GT(std::abs(picture.Luma(100, 120) - 16), 10);
}

TEST_F(BatchTest, MonoOnAPlayerProfileGivesOneChannel)
{
    Add(SmallClip("song.avi"));
    ASSERT_TRUE(Choices.SelectOutputFormat("iPod (*.mp4)"));
    // The iPod profile is chosen first and Mono after it; the output must hold a single audio
    // channel.
    ASSERT_TRUE(Choices.ComboAudioChannels.SelectText("Mono"));
    Start(1);
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(Files.Row(0).Progress, "Done") << Files.Row(0).Message;
    const testing_support::MediaFacts facts = testing_support::InspectMedia(Output + "/song.mp4");
    ASSERT_NE(facts.Find("audio"), nullptr);
    EXPECT_EQ(facts.Find("audio")->Channels, 1);
}

// A row's own trim and choice of tracks reach its conversion; a track the source lacks
// fails that row before it converts, naming the tracks it has, and the batch goes on.
TEST_F(BatchTest, ARowConvertsItsOwnPartAndTracks)
{
    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.AudioCodec = "aac";
    recipe.AudioTracks = {{"eng", "English"}, {"deu", "Deutsch"}};
    const std::string source = Folder + "/voices.mkv";
    ASSERT_EQ(testing_support::MakeClip(source, recipe), "");
    // Two audio tracks, English and German; other.mkv is a copy, so it too has only tracks 1 and 2
    // and track 3 is missing.
    fs::copy_file(source, Folder + "/other.mkv");
    std::string problem;
    for (const char *tracks : {"deu", "3"}) {
        // Row 0 is voices.mkv choosing "deu", row 1 is other.mkv choosing track 3.
        TFileRow row = DescribeFile(Converter.MediaProbe(), tracks == std::string("deu") ? source : Folder + "/other.mkv",
                                    Choices.OutputExtension);
        // Each row gets its own settings with a trim from 500 to 1500 ms, so its trim and tracks
        // reach this row's conversion.
        row.Settings = CaptureSettings(Choices, DefaultVolumePosition);
        row.Settings.Trim = {500, 1500};
        row.Settings.Tracks.Audio = *ParseTrackChoice(tracks, problem);
        Files.Append(row);
    }
    Start(1);
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(Files.Row(0).Progress, "Done") << Files.Row(0).Message;
    const testing_support::MediaFacts facts = testing_support::InspectMedia(Output + "/voices.mp4");
    // Only the chosen German track is in the output, and the trim gives 1500 - 500 = 1000 ms,
    // about 1.0 s.
    ASSERT_EQ(facts.All("audio").size(), 1u);
    EXPECT_EQ(facts.Find("audio")->Language, "deu");
    EXPECT_NEAR(facts.Duration, 1.0, 0.1);
    EXPECT_EQ(Files.Row(1).Progress, "Fail");
    EXPECT_NE(Files.Row(1).Message.find("has no audio track 3"), std::string::npos) << Files.Row(1).Message;
    EXPECT_NE(Files.Row(1).Message.find("2 deu \"Deutsch\""), std::string::npos) << Files.Row(1).Message;
    // The failing row is refused before converting, so no output file is written.
    EXPECT_FALSE(fs::exists(Output + "/other.mp4"));
}

TEST_F(BatchTest, AStopBetweenTwoFilesIsNotLost)
{
    for (const char *name : {"a.avi", "b.avi", "c.avi"})
        Add(SmallClip(name));
    // The Stop comes in the very moment the first file has ended and the next has not
    // started yet.
    QObject::connect(Batch.get(), &TConversionBatch::fileEnded, Batch.get(), [this](int Row) {
        if (Row == 0)
            Batch->Stop();
    });
    Start(1);
    ASSERT_TRUE(WaitFinished());
    EXPECT_TRUE(WasStopped);
    EXPECT_EQ(Files.Row(0).Progress, "Done");
    for (int row : {1, 2}) {
        // Rows 1 and 2 never start: the Stop between files is kept.
        EXPECT_EQ(Files.Row(row).State, TRowState::Idle) << row;
        EXPECT_EQ(Files.Row(row).Progress, "") << row;
    }
    EXPECT_EQ(MaxRunning, 1);
    EXPECT_EQ(Result.Converted, 1);
    EXPECT_FALSE(fs::exists(Output + "/b.mp4"));
}

} // namespace
