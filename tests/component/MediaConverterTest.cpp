// The task runner: tasks one after another, several at once, or on the component's own
// thread; stop, pause and resume; failures reported through the calls and OnTerminate;
// library log lines routed to the task running on the logging thread.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "ComponentTestSupport.h"
#include "ThreadReaper.h"

namespace component_tests {
namespace {

class MediaConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application();   // the one-shot start timers need it before StartTasks(0)
        ASSERT_TRUE(Converter.InitLibraries(testing_support::CommonFolder())) << Converter.LastErrorMessage();
        Converter.SetLogLevel(llInfo);
        Converter.SetProgressInterval(100);
        Folder = testing_support::ScratchFolder(
            std::string("converter_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    static std::string ShortClip()
    {
        ClipSpec recipe;
        recipe.Seconds = 1.0;
        return Clip("short.avi", recipe);
    }

    // Converted at its own pace ("re"), so a task lasts about as long as the clip.
    static TInputOptions AtNativeRate()
    {
        TInputOptions options;
        options.ExtraOptions = "re";
        return options;
    }

    static TOutputOptions Mpeg4WithMp2()
    {
        TOutputOptions options;
        options.VideoCodec = "mpeg4";
        options.AudioCodec = "mp2";
        options.FileFormat = "avi";
        return options;
    }

    int AddTask(const std::string &Input, const std::string &Output, TInputOptions *In = nullptr)
    {
        int index = Converter.CreateTask(Input, In);
        EXPECT_GE(index, 0) << Converter.LastErrorMessage();
        if (index < 0)
            return index;
        TOutputOptions out = Mpeg4WithMp2();
        EXPECT_TRUE(Converter.SetTaskOutput(index, Output, &out)) << Converter.LastErrorMessage();
        return index;
    }

    std::string OutputPath(int Number) const { return Folder + "/out" + std::to_string(Number) + ".avi"; }

    static std::vector<int> Indexes(const std::vector<TerminateEvent> &Events)
    {
        std::vector<int> indexes;
        for (const TerminateEvent &event : Events)
            indexes.push_back(event.Index);
        return indexes;
    }

    // Seconds of the file as the probe reads it; -1 when it cannot be read.
    static double ProbedSeconds(const std::string &Path)
    {
        TMediaProbe probe;
        if (!probe.LoadFile(Path) || probe.VideoStreams != 1)
            return -1;
        TFileInfo info;
        probe.GetFileInfo(info);
        return info.Duration / 1e6;
    }

    TMediaConverter Converter;
    EventRecorder Recorder{Converter};
    std::string Folder;
};

TEST_F(MediaConverterTest, PublishedDefaultsAndSetters)
{
    TMediaConverter fresh;
    EXPECT_EQ(fresh.LogLevel(), llInfo);
    EXPECT_EQ(fresh.ProgressInterval(), 500);
    EXPECT_EQ(fresh.ThreadPriority(), tpNormal);
    EXPECT_EQ(TMediaConverter::Version(), QUILLON_PROJECT_VERSION);
    EXPECT_EQ(fresh.TaskCount(), 0);
    for (auto [given, stored] : {std::pair{50, 100}, {100, 100}, {101, 101}, {-5, 100}}) {
        fresh.SetProgressInterval(given);
        EXPECT_EQ(fresh.ProgressInterval(), stored) << given;
    }
}

TEST_F(MediaConverterTest, OneAtATimeEndsWithEachIndexThenMinusOne)
{
    for (int i = 0; i < 3; ++i)
        AddTask(ShortClip(), OutputPath(i));
    Converter.StartTasks(1);
    ASSERT_TRUE(Recorder.WaitForRunEnd());
    Pause(200);

    std::vector<TerminateEvent> ends = Recorder.TerminationsSoFar();
    ASSERT_EQ(Indexes(ends), (std::vector<int>{0, 1, 2, -1}));
    uint32_t mainThread = log_routing::CurrentThreadID();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ends[i].Finished) << i;
        EXPECT_EQ(ends[i].Status, TTaskStatus::Done) << ends[i].Message;
        EXPECT_FALSE(ends[i].InputEndedEarly) << i;
        EXPECT_NE(ends[i].Thread, mainThread);
        EXPECT_NEAR(ProbedSeconds(OutputPath(i)), 1.0, 0.2) << i;
        EXPECT_EQ(Converter.Tasks().Items(i)->ThreadID, 0u);
    }
    EXPECT_TRUE(ends[3].Finished);
    EXPECT_FALSE(ends[3].Exception);
    EXPECT_EQ(ends[3].Message, "");
}

// The activity log describes each output stream as it will be written: codec and size,
// not a stream whose parameters were still empty.
TEST_F(MediaConverterTest, OutputStreamsAreDescribedWithTheirCodecs)
{
    AddTask(ShortClip(), OutputPath(0));
    Converter.StartTasks(1);
    ASSERT_TRUE(Recorder.WaitForRunEnd());
    std::vector<std::string> streamLines;
    bool inOutput = false;
    for (const LogEvent &event : Recorder.LogsSoFar()) {
        if (event.Text.rfind("Input #", 0) == 0 || event.Text.rfind("Output #", 0) == 0)
            inOutput = event.Text.rfind("Output #", 0) == 0;
        else if (inOutput && event.Text.find("Stream #") != std::string::npos)
            streamLines.push_back(event.Text);
    }
    ASSERT_EQ(streamLines.size(), 2u);
    EXPECT_NE(streamLines[0].find("Video: mpeg4"), std::string::npos) << streamLines[0];
    EXPECT_NE(streamLines[0].find("160x120"), std::string::npos) << streamLines[0];
    EXPECT_NE(streamLines[1].find("Audio: mp2"), std::string::npos) << streamLines[1];
}

TEST_F(MediaConverterTest, SeveralAtOnceInterleaveAndLogWithTheirOwnIndexes)
{
    ClipSpec recipe;
    recipe.Seconds = 2.0;
    std::string clip = Clip("two_seconds.avi", recipe);
    TInputOptions input = AtNativeRate();
    AddTask(clip, OutputPath(0), &input);
    AddTask(clip, OutputPath(1), &input);
    Converter.SetLogLevel(llDebug);
    Converter.StartTasks(5);
    ASSERT_TRUE(Recorder.WaitForRunEnd());
    Converter.SetLogLevel(llInfo);

    EXPECT_EQ(Indexes(Recorder.TerminationsSoFar()).back(), -1);
    std::vector<ProgressEvent> progress = Recorder.ProgressSoFar();
    // Both ran at once: task 1 reported between two reports of task 0.
    auto first0 = std::find_if(progress.begin(), progress.end(), [](auto &e) { return e.Index == 0; });
    auto last0 = std::find_if(progress.rbegin(), progress.rend(), [](auto &e) { return e.Index == 0; });
    ASSERT_NE(first0, progress.end());
    EXPECT_TRUE(std::any_of(first0, last0.base(), [](auto &e) { return e.Index == 1; }));

    std::map<int, uint32_t> threadOf;
    for (const ProgressEvent &event : progress)
        threadOf[event.Index] = event.Thread;
    ASSERT_EQ(threadOf.size(), 2u);
    EXPECT_NE(threadOf[0], threadOf[1]);

    // Library lines ("[name @ ...]") logged on a task's worker carry that task's index.
    std::set<int> libraryIndexes;
    for (const LogEvent &event : Recorder.LogsSoFar()) {
        if (event.Text.empty() || event.Text[0] != '[')
            continue;
        libraryIndexes.insert(event.Index);
        if (event.Index >= 0) {
            EXPECT_EQ(event.Thread, threadOf[event.Index]) << event.Text;
        }
    }
    EXPECT_TRUE(libraryIndexes.count(0));
    EXPECT_TRUE(libraryIndexes.count(1));
}

TEST_F(MediaConverterTest, WithoutWorkersEveryEventComesOnTheComponentThread)
{
    AddTask(ShortClip(), OutputPath(0));
    AddTask(ShortClip(), OutputPath(1));
    Converter.StartTasks(0);
    EXPECT_TRUE(Recorder.TerminationsSoFar().empty());   // the start waits for the timer
    ASSERT_TRUE(Recorder.WaitForRunEnd());

    uint32_t mainThread = log_routing::CurrentThreadID();
    std::vector<TerminateEvent> ends = Recorder.TerminationsSoFar();
    ASSERT_EQ(Indexes(ends), (std::vector<int>{0, 1, -1}));
    for (const TerminateEvent &event : ends)
        EXPECT_EQ(event.Thread, mainThread);
    EXPECT_TRUE(ends[0].Finished && ends[1].Finished);
    for (const ProgressEvent &event : Recorder.ProgressSoFar())
        EXPECT_EQ(event.Thread, mainThread);
    for (const LogEvent &event : Recorder.LogsSoFar())
        EXPECT_EQ(event.Thread, mainThread) << event.Text;
}

TEST_F(MediaConverterTest, StopDuringTheFirstOfThreeTasks)
{
    ClipSpec recipe;
    recipe.Seconds = 4.0;
    std::string clip = Clip("four_seconds.avi", recipe);
    TInputOptions input = AtNativeRate();
    for (int i = 0; i < 3; ++i)
        AddTask(clip, OutputPath(i), &input);
    Converter.StartTasks(1);
    ASSERT_TRUE(WaitFor([this] { return Recorder.ProgressCount() >= 3; }));
    Converter.StopTasks();
    ASSERT_TRUE(Recorder.WaitForRunEnd());
    Pause(500);   // no second end of the run may follow

    std::vector<TerminateEvent> ends = Recorder.TerminationsSoFar();
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_EQ(ends.back().Index, -1);
    std::vector<int> tasks = Indexes(ends);
    tasks.pop_back();
    std::sort(tasks.begin(), tasks.end());
    EXPECT_EQ(tasks, (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ends[i].Finished) << ends[i].Index;
        EXPECT_EQ(ends[i].Status, TTaskStatus::Stopped) << ends[i].Index << ": " << ends[i].Message;
        EXPECT_EQ(ends[i].Message, "") << ends[i].Index;
    }
    // The stopped conversion still closed its file properly.
    double seconds = ProbedSeconds(OutputPath(0));
    EXPECT_GT(seconds, 0.0);
    EXPECT_LT(seconds, 3.9);
}

TEST_F(MediaConverterTest, PauseHoldsProgressAndResumeCompletes)
{
    ClipSpec recipe;
    recipe.Seconds = 3.0;
    std::string clip = Clip("three_seconds.avi", recipe);
    TInputOptions input = AtNativeRate();
    AddTask(clip, OutputPath(0), &input);
    Converter.StartTasks(1);
    ASSERT_TRUE(WaitFor([this] { return Recorder.ProgressCount() >= 2; }));
    Converter.PauseTasks();
    Pause(300);   // a packet in flight may still finish

    size_t progress = Recorder.ProgressCount();
    auto size = std::filesystem::file_size(OutputPath(0));
    Pause(1200);
    EXPECT_EQ(Recorder.ProgressCount(), progress);
    EXPECT_EQ(std::filesystem::file_size(OutputPath(0)), size);
    EXPECT_FALSE(Recorder.RunEnded());

    Converter.ResumeTasks();
    ASSERT_TRUE(Recorder.WaitForRunEnd());
    std::vector<TerminateEvent> ends = Recorder.TerminationsSoFar();
    ASSERT_EQ(Indexes(ends), (std::vector<int>{0, -1}));
    EXPECT_TRUE(ends[0].Finished) << ends[0].Message;
    EXPECT_GT(Recorder.ProgressCount(), progress);
    EXPECT_NEAR(ProbedSeconds(OutputPath(0)), 3.0, 0.2);
}

TEST_F(MediaConverterTest, CreateTaskOnAMissingFile)
{
    std::string missing = Folder + "/absent.avi";
    TInputOptions options;
    TTaskResult result;
    EXPECT_EQ(Converter.CreateTask(missing, &options, &result), -1);
    EXPECT_EQ(result.Status, TTaskStatus::Failed);
    EXPECT_EQ(result.Message, missing + ": no such file or directory");
    EXPECT_FALSE(result.Finished);
    EXPECT_EQ(Converter.LastErrorMessage(), result.Message);
    EXPECT_EQ(options.FileName, missing);
    EXPECT_EQ(Converter.TaskCount(), 0);
}

// The log level filters what is said, never what is done: a file whose streams the
// libraries cannot analyse (a transport stream of nothing but filler packets: the demuxer
// takes it, no stream ever appears) is refused at every level, a sound one taken at every
// level.
TEST_F(MediaConverterTest, OpeningDoesNotDependOnTheLogLevel)
{
    std::string sound = ShortClip();
    std::string filler = Folder + "/filler.ts";
    {
        std::ofstream file(filler, std::ios::binary);
        std::string packet(188, '\xff');
        packet[0] = '\x47';                      // sync byte
        packet[1] = '\x1f', packet[2] = '\xff';  // PID 0x1fff: null packets
        packet[3] = '\x10';                      // payload only, continuity 0
        for (int i = 0; i < 2000; ++i)
            file << packet;
    }
    for (TLogLevel level : {llQuiet, llError, llInfo, llDebug, llAll}) {
        SCOPED_TRACE(level);
        Converter.SetLogLevel(level);
        EXPECT_EQ(Converter.CreateTask(filler), -1);
        EXPECT_EQ(Converter.LastErrorMessage(), filler + ": could not find codec parameters");
        EXPECT_EQ(Converter.CreateTask(sound), 0) << Converter.LastErrorMessage();
        Converter.ClearTaskList();
    }
}

TEST_F(MediaConverterTest, CreateTaskWithABadInputOption)
{
    TInputOptions options;
    options.FileFormat = "no-such-format";
    TTaskResult result;
    EXPECT_EQ(Converter.CreateTask(ShortClip(), &options, &result), -1);
    EXPECT_EQ(result.Status, TTaskStatus::Failed);
    EXPECT_EQ(result.Message, "Unknown input format: no-such-format");
    EXPECT_EQ(Converter.TaskCount(), 0);
}

TEST_F(MediaConverterTest, SetTaskOutputWithABadOption)
{
    int index = Converter.CreateTask(ShortClip());
    ASSERT_EQ(index, 0) << Converter.LastErrorMessage();
    EXPECT_EQ(Converter.Tasks().Items(0)->InputOptions.FileName, "");

    TOutputOptions options = Mpeg4WithMp2();
    options.FrameSize = {641, 480};
    TTaskResult result;
    EXPECT_FALSE(Converter.SetTaskOutput(index, OutputPath(0), &options, &result));
    EXPECT_EQ(result.Status, TTaskStatus::Failed);
    EXPECT_EQ(result.Message, "Frame size must be a multiple of 2");
    EXPECT_EQ(Converter.LastErrorMessage(), result.Message);
    EXPECT_EQ(options.FileName, OutputPath(0));
    EXPECT_EQ(FrameSizeText(Converter.Tasks().Items(0)->OutputOptions.FrameSize), "641x480");

    EXPECT_THROW(Converter.SetTaskOutput(1, OutputPath(1)), std::out_of_range);

    Converter.ClearTaskList();
    EXPECT_EQ(Converter.LastErrorMessage(), "");
    EXPECT_EQ(Converter.TaskCount(), 0);
}

TEST_F(MediaConverterTest, FailuresOfARunReachOnTerminate)
{
    // No output: the start check fails.
    ASSERT_EQ(Converter.CreateTask(ShortClip()), 0);
    // An encoder that refuses its parameters: the run fails. AMR-NB takes 8000 Hz only
    // and names no rates the engine could move to.
    TOutputOptions refused = Mpeg4WithMp2();
    refused.AudioCodec = "libopencore_amrnb";
    refused.AudioSampleRate = 44100;
    ASSERT_EQ(Converter.CreateTask(ShortClip()), 1);
    ASSERT_TRUE(Converter.SetTaskOutput(1, OutputPath(1), &refused)) << Converter.LastErrorMessage();

    Converter.StartTasks(1);
    ASSERT_TRUE(Recorder.WaitForRunEnd());
    std::vector<TerminateEvent> ends = Recorder.TerminationsSoFar();
    ASSERT_EQ(Indexes(ends), (std::vector<int>{0, 1, -1}));
    EXPECT_FALSE(ends[0].Finished);
    EXPECT_EQ(ends[0].Status, TTaskStatus::Failed);
    EXPECT_EQ(ends[0].Message, "Must supply at least one output file");
    EXPECT_FALSE(ends[1].Finished);
    EXPECT_TRUE(ends[1].Exception);
    EXPECT_FALSE(ends[1].Message.empty());

    // The exception texts also arrive as quiet-level lines of their task.
    std::vector<LogEvent> logs = Recorder.LogsSoFar();
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const LogEvent &e) {
        return e.Index == 0 && e.Level == llQuiet && e.Text == "Must supply at least one output file";
    }));
}

TEST_F(MediaConverterTest, DeleteTaskRenumbersTheRest)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Converter.CreateTask(ShortClip()), i);
    Converter.DeleteTask(0);
    ASSERT_EQ(Converter.TaskCount(), 2);
    EXPECT_EQ(Converter.Tasks().Items(0)->TaskIndex, 0);
    EXPECT_EQ(Converter.Tasks().Items(1)->TaskIndex, 1);
    EXPECT_THROW(Converter.DeleteTask(2), std::out_of_range);
}

// An owner may free a task from the end event of that very task: the event comes on the
// task's own worker, which cannot join itself. The process must go on, the task must be
// gone, and every worker must still be joined (by the reaper when its owner went away on
// it).
TEST_F(MediaConverterTest, AnEndHandlerMayFreeItsOwnTask)
{
    struct Case {
        const char *Name;
        int Parallel;
        int Tasks;
        bool StopAtOnce;     // the first task is stopped, the others never start
        size_t Reaped;       // workers whose owner was freed on them
    };
    const Case cases[] = {
        {"one at a time on workers", 1, 3, false, 3},
        {"stopped, the second ended before its start", 1, 2, true, 2},
        {"on the component's thread", 0, 2, false, 0},
    };
    ClipSpec recipe;
    recipe.Seconds = 4.0;
    std::string longClip = Clip("four_seconds.avi", recipe);
    TInputOptions input = AtNativeRate();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        for (int i = 0; i < c.Tasks; ++i)
            AddTask(c.StopAtOnce && i == 0 ? longClip : ShortClip(), OutputPath(i),
                    c.StopAtOnce && i == 0 ? &input : nullptr);
        // Shared with the handler, which a late worker may still be running if a check
        // below gives up early.
        struct Ends {
            std::mutex Guard;
            std::vector<TerminateEvent> List;
        };
        auto ends = std::make_shared<Ends>();
        Converter.OnTerminate = [this, ends](int Index, const TTaskResult &Result) {
            {
                std::lock_guard lock(ends->Guard);
                ends->List.push_back(TerminateEvent::Of(Index, Result, log_routing::CurrentThreadID()));
            }
            if (Index >= 0)
                Converter.DeleteTask(Index);
        };
        auto runEnded = [ends] {
            std::lock_guard lock(ends->Guard);
            return !ends->List.empty() && ends->List.back().Index == -1;
        };
        size_t reapedBefore = thread_reaper::JoinedCount();

        Converter.StartTasks(c.Parallel);
        if (c.StopAtOnce)
            Converter.StopTasks();
        ASSERT_TRUE(WaitFor(runEnded));
        Pause(300);   // no end may follow the run's
        thread_reaper::AwaitAll();

        EXPECT_EQ(Converter.TaskCount(), 0);
        EXPECT_EQ(thread_reaper::JoinedCount() - reapedBefore, c.Reaped);
        std::vector<TerminateEvent> told;
        {
            // Copied out: the probe below must not run under a lock an event handler takes.
            std::lock_guard lock(ends->Guard);
            told = ends->List;
        }
        // Every task told its end once (each as index 0: those before it were freed),
        // then the run's end.
        ASSERT_EQ(told.size(), static_cast<size_t>(c.Tasks + 1));
        EXPECT_EQ(told.back().Index, -1);
        for (int i = 0; i < c.Tasks; ++i) {
            const TerminateEvent &end = told[i];
            EXPECT_FALSE(end.Exception) << end.Message;
            if (c.StopAtOnce)
                continue;
            EXPECT_EQ(end.Index, 0);
            EXPECT_TRUE(end.Finished);
            EXPECT_NEAR(ProbedSeconds(OutputPath(i)), 1.0, 0.2) << i;
        }
    }
}

// An end handler frees another task that is still running (a user removing a row while
// it converts): the freed task is stopped and goes without telling its end, the handler
// returns at once, and the run ends.
TEST_F(MediaConverterTest, AnEndHandlerFreesAnotherRunningTask)
{
    ClipSpec recipe;
    recipe.Seconds = 4.0;
    const std::string longClip = Clip("four_seconds_other.avi", recipe);
    TInputOptions input = AtNativeRate();
    AddTask(ShortClip(), OutputPath(0));
    AddTask(longClip, OutputPath(1), &input);
    struct Ends {
        std::mutex Guard;
        std::vector<int> Told;
        bool Freed = false;
    };
    auto ends = std::make_shared<Ends>();
    Converter.OnTerminate = [this, ends](int Index, const TTaskResult &) {
        bool freeOther = false;
        {
            std::lock_guard lock(ends->Guard);
            ends->Told.push_back(Index);
            freeOther = Index == 0 && !ends->Freed;
            ends->Freed = ends->Freed || freeOther;
        }
        if (freeOther)
            Converter.DeleteTask(1);   // still converting: four seconds at its own pace
    };
    auto runEnded = [ends] {
        std::lock_guard lock(ends->Guard);
        return !ends->Told.empty() && ends->Told.back() == -1;
    };
    Converter.StartTasks(2);
    ASSERT_TRUE(WaitFor(runEnded));
    Pause(300);   // nothing may follow the run's end
    std::lock_guard lock(ends->Guard);
    EXPECT_EQ(ends->Told, (std::vector<int>{0, -1}));
    EXPECT_EQ(Converter.TaskCount(), 1);
}

TEST_F(MediaConverterTest, StopBeforeTheTimerStartsAnyTask)
{
    AddTask(ShortClip(), OutputPath(0));
    AddTask(ShortClip(), OutputPath(1));
    Converter.StartTasks(0);
    Converter.StopTasks();   // the first task's timer has not fired yet
    ASSERT_TRUE(Recorder.WaitForRunEnd());
    Pause(300);   // the timer fires and must start nothing
    std::vector<TerminateEvent> ends = Recorder.TerminationsSoFar();
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends.back().Index, -1);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(ends[i].Finished || ends[i].Exception);
    EXPECT_TRUE(Recorder.ProgressSoFar().empty());
}

} // namespace
} // namespace component_tests
