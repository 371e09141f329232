// What a task's end says when the disk or the input fails it: a full disk or a file-size
// limit, an output folder removed while the task writes, and an input cut short (while it
// is converted, or from the start). Each reaches OnTerminate with the outcome and the
// message, leaves on disk only what the outcome promises, and leaves the source alone.
#include <filesystem>

#include "ComponentTestSupport.h"
#include "DiskLimits.h"
#include "OutcomeChecks.h"
#include "MediaFixtures.h"

namespace component_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::FileBytes;
using testing_support::ExpectInputEndedAt;

class RunOutcomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application();
        ASSERT_TRUE(Converter.InitLibraries(testing_support::CommonFolder())) << Converter.LastErrorMessage();
        Converter.SetProgressInterval(100);
        Folder = testing_support::ScratchFolder(
            std::string("outcome_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // A task converting Input to Output (MPEG-4 with MP2 in AVI); NativeRate: as slowly
    // as the clip plays, so that there is time to act while it runs.
    void AddTask(const std::string &Input, const std::string &Output, bool NativeRate)
    {
        TInputOptions input;
        if (NativeRate)
            input.ExtraOptions = "re";
        const int index = Converter.CreateTask(Input, &input);
        ASSERT_EQ(index, 0) << Converter.LastErrorMessage();
        TOutputOptions output;
        output.VideoCodec = "mpeg4";
        output.AudioCodec = "mp2";
        output.FileFormat = "avi";
        ASSERT_TRUE(Converter.SetTaskOutput(index, Output, &output)) << Converter.LastErrorMessage();
    }

    // Starts the task, lets Act run while it is held at its pause gate after its first
    // progress, and waits for its end.
    TerminateEvent RunActingMidway(const std::function<void()> &Act)
    {
        Converter.StartTasks(1);
        EXPECT_TRUE(WaitFor([this] { return Recorder.ProgressCount() >= 1; }));
        Converter.PauseTasks();
        Act();
        Converter.ResumeTasks();
        return AwaitEnd();
    }

    TerminateEvent AwaitEnd()
    {
        EXPECT_TRUE(Recorder.WaitForRunEnd());
        std::vector<TerminateEvent> ends = Recorder.TerminationsSoFar();
        EXPECT_EQ(ends.size(), 2u);
        return ends.empty() ? TerminateEvent{} : ends.front();
    }

    static std::string TwoSecondClip()
    {
        ClipSpec recipe;
        recipe.Seconds = 2.0;
        return Clip("two_seconds.avi", recipe);
    }

    // Converting Source to Output fails with Reason in its message, removes the output
    // and leaves the source as it was.
    void ExpectFailureWithoutLeftovers(const std::string &Source, const std::string &Output, const char *Reason)
    {
        const std::string before = FileBytes(Source);
        AddTask(Source, Output, false);
        Converter.StartTasks(1);
        const TerminateEvent end = AwaitEnd();
        EXPECT_FALSE(end.Finished);
        EXPECT_TRUE(end.Exception);
        EXPECT_NE(end.Message.find(Reason), std::string::npos) << end.Message;
        EXPECT_FALSE(fs::exists(Output));
        EXPECT_EQ(FileBytes(Source), before);
    }

    TMediaConverter Converter;
    EventRecorder Recorder{Converter};
    std::string Folder;
};

// Full disks: a small RAM file system, and a limit on the size of the files written.
TEST_F(RunOutcomeTest, FullDiskFailsWithTheReasonAndLeavesNothing)
{
    const std::string source = TwoSecondClip();
    testing_support::SmallDisk disk(Folder + "/disk", 48 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Problem();
    ExpectFailureWithoutLeftovers(source, disk.Path() + "/out.avi", "No space left on device");
    EXPECT_TRUE(fs::is_empty(disk.Path()));
}

TEST_F(RunOutcomeTest, FileSizeLimitFailsWithTheReasonAndLeavesNothing)
{
    const std::string source = TwoSecondClip();
    testing_support::FileSizeLimit limit(30000);
    ExpectFailureWithoutLeftovers(source, Folder + "/out.avi", "File too large");
}

// The folder goes while the file is written: the file takes every byte and is gone all
// the same, so the task cannot be "Done".
TEST_F(RunOutcomeTest, OutputFolderRemovedWhileWritingFails)
{
    ClipSpec recipe;
    recipe.Seconds = 3.0;
    const std::string source = Clip("three_seconds.avi", recipe);
    const std::string before = FileBytes(source);
    const std::string outputFolder = Folder + "/out";
    fs::create_directories(outputFolder);
    const std::string output = outputFolder + "/out.avi";
    AddTask(source, output, true);
    const TerminateEvent end = RunActingMidway([&] { fs::remove_all(outputFolder); });

    EXPECT_FALSE(end.Finished);
    EXPECT_TRUE(end.Exception);
    EXPECT_EQ(end.Message, output + ": No such file or directory");
    EXPECT_FALSE(fs::exists(outputFolder));
    EXPECT_EQ(FileBytes(source), before);
}

// The source loses its end while it is converted (a download cut off, a disk pulled):
// what was there is converted and the end says where the input stopped.
TEST_F(RunOutcomeTest, InputTruncatedWhileConvertingIsDoneWithWhereItEnded)
{
    ClipSpec recipe;
    recipe.Seconds = 6.0;
    const std::string source = Clip("six_seconds.avi", recipe);
    const std::string output = Folder + "/out.avi";
    AddTask(source, output, true);
    const auto kept = fs::file_size(source) / 3;
    const TerminateEvent end = RunActingMidway([&] { fs::resize_file(source, kept); });

    EXPECT_TRUE(end.Finished);
    EXPECT_EQ(end.Status, TTaskStatus::Done);
    EXPECT_TRUE(end.InputEndedEarly);
    ExpectInputEndedAt(end.Message, source, "00:00:06");
    testing_support::ExpectCleanVideoShorterThan(output, 4.0);
    EXPECT_EQ(fs::file_size(source), kept);
}

// A copy that is short from the start while its header still states the whole length.
TEST_F(RunOutcomeTest, InputShortFromTheStartIsDoneWithWhereItEnded)
{
    ClipSpec recipe;
    recipe.Seconds = 6.0;
    recipe.Container = "matroska";
    const std::string whole = Clip("six_seconds.mkv", recipe);
    const std::string source = Folder + "/cut.mkv";
    testing_support::WriteTruncatedCopy(whole, source, 0.4);
    const std::string before = FileBytes(source);
    const std::string output = Folder + "/out.avi";
    AddTask(source, output, false);
    Converter.StartTasks(1);
    const TerminateEvent end = AwaitEnd();

    EXPECT_TRUE(end.Finished);
    EXPECT_EQ(end.Status, TTaskStatus::Done);
    EXPECT_TRUE(end.InputEndedEarly);
    ExpectInputEndedAt(end.Message, source, "00:00:06");
    EXPECT_TRUE(testing_support::InspectMedia(output).Opened);
    EXPECT_EQ(FileBytes(source), before);
    // The note also reaches the task's log.
    std::vector<LogEvent> logs = Recorder.LogsSoFar();
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [&](const LogEvent &e) {
        return e.Index == 0 && e.Level == llError && e.Text == end.Message;
    }));
}

} // namespace
} // namespace component_tests
