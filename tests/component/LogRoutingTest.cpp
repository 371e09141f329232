// Library log lines: assembled per thread, one OnLog per complete line to every
// component, with the level mapped and the text bounded.
#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "MediaLibraries.h"

#include "ComponentTestSupport.h"

namespace component_tests {
namespace {

// Each test starts at llAll, so every line reaches the recorder, and with the pending-text list
// cleared, so text left half-written by an earlier test cannot join this test's first line.
class LogRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Converter.InitLibraries(testing_support::CommonFolder()));
        Converter.SetLogLevel(llAll);
        log_routing::LogLines().Clear();
    }
    void TearDown() override { Converter.SetLogLevel(llInfo); }

    // Feeds LogCallback directly, as the libraries' log hook would be called, with the arguments
    // packed into a va_list.
    static void Log(void *Context, int Level, const char *Format, ...)
    {
        va_list arguments;
        va_start(arguments, Format);
        log_routing::LogCallback(Context, Level, Format, arguments);
        va_end(arguments);
    }

    // Only this fixture's converter events, in arrival order.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const LogEvent &event : Recorder.LogsSoFar())
            texts.push_back(event.Text);
        return texts;
    }

    TMediaConverter Converter;
    // Declared after Converter because its constructor installs handlers on it, and members are
    // initialised in declaration order.
    EventRecorder Recorder{Converter};
};

TEST_F(LogRoutingTest, MessageSplitOverTwoCallsArrivesAsOneLine)
{
    // No newline yet, so the text is held for this thread and no event is sent.
    ff.av_log(nullptr, AV_LOG_INFO, "abc");
    EXPECT_TRUE(Texts().empty());
    ff.av_log(nullptr, AV_LOG_INFO, "def\n");
    ASSERT_EQ(Texts(), std::vector<std::string>{"abcdef"});
    LogEvent event = Recorder.LogsSoFar().front();
    // A line logged outside any task carries index -1.
    EXPECT_EQ(event.Index, -1);
    EXPECT_EQ(event.Level, llInfo);
}

// Several components run at once (one per file in the window): one starting its tasks
// must not lose the half-assembled line of a thread that works for another.
TEST_F(LogRoutingTest, StartingAnotherComponentKeepsOtherThreadsHalfLines)
{
    TMediaConverter other;
    EventRecorder otherEvents(other);
    ASSERT_GE(other.CreateTask(Clip("short.avi", ClipSpec())), 0) << other.LastErrorMessage();
    TOutputOptions output;
    output.FileFormat = "avi";
    ASSERT_TRUE(other.SetTaskOutput(0, testing_support::ScratchFolder("half_lines") + "/out.avi", &output));
    // Half a line is left pending on this thread while the other component starts and finishes its
    // whole run.
    ff.av_log(nullptr, AV_LOG_INFO, "first half, ");
    other.StartTasks(1);
    ASSERT_TRUE(otherEvents.WaitForRunEnd());
    ff.av_log(nullptr, AV_LOG_INFO, "second half\n");
    std::vector<std::string> texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "first half, second half"), texts.end());
}

TEST_F(LogRoutingTest, OneMessageWithTwoLinesGivesTwoEvents)
{
    // Each newline closes a line; the text after the last one stays pending and begins the next
    // line.
    ff.av_log(nullptr, AV_LOG_INFO, "first %d\nsecond %s\nthird", 1, "two");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"first 1", "second two"}));
    ff.av_log(nullptr, AV_LOG_INFO, " line\n");
    EXPECT_EQ(Texts().back(), "third line");
}

TEST_F(LogRoutingTest, PendingTextIsKeptPerThread)
{
    ff.av_log(nullptr, AV_LOG_INFO, "main ");
    // The worker keeps its own pending text, so its line completes without the main thread's "main
    // ".
    std::thread other([] {
        ff.av_log(nullptr, AV_LOG_INFO, "other ");
        ff.av_log(nullptr, AV_LOG_INFO, "thread\n");
    });
    other.join();
    ff.av_log(nullptr, AV_LOG_INFO, "thread\n");
    // Lines arrive in the order they were completed, so the worker's line comes first.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"other thread", "main thread"}));
}

TEST_F(LogRoutingTest, ContextGivesTheClassPrefixOnAFreshLineOnly)
{
    AVCodecContext *context = ff.avcodec_alloc_context3(nullptr);
    ASSERT_NE(context, nullptr);
    char address[32];
    // The expected prefix shows the av_class pointer in at least eight upper-case hex digits.
    std::snprintf(address, sizeof address, "%08" PRIXPTR, reinterpret_cast<uintptr_t>(context->av_class));
    ff.av_log(context, AV_LOG_WARNING, "first part, ");
    ff.av_log(context, AV_LOG_WARNING, "second part\n");
    ff.avcodec_free_context(&context);
    ASSERT_EQ(Texts().size(), 1u);
    // Only the first part carries the prefix, because the second part continues a pending line.
    EXPECT_EQ(Texts().front(), std::string("[NULL @ ") + address + "]first part, second part");
    EXPECT_EQ(Recorder.LogsSoFar().front().Level, llInfo);
}

TEST_F(LogRoutingTest, LibraryLevelsMapToEventLevels)
{
    struct Case {
        int LibraryLevel;
        TLogLevel Expected;
    };
    // Panic and error map to llError, warning and info to llInfo, verbose and debug to llDebug,
    // trace to llAll.
    const Case cases[] = {
        {AV_LOG_PANIC, llError}, {AV_LOG_ERROR, llError}, {AV_LOG_WARNING, llInfo}, {AV_LOG_INFO, llInfo},
        {AV_LOG_VERBOSE, llDebug}, {AV_LOG_DEBUG, llDebug}, {AV_LOG_TRACE, llAll},
    };
    for (const Case &c : cases) {
        ff.av_log(nullptr, c.LibraryLevel, "level %d\n", c.LibraryLevel);
        ASSERT_FALSE(Recorder.LogsSoFar().empty());
        EXPECT_EQ(Recorder.LogsSoFar().back().Level, c.Expected) << c.LibraryLevel;
        EXPECT_EQ(Recorder.LogsSoFar().back().Text, "level " + std::to_string(c.LibraryLevel));
    }
}

TEST_F(LogRoutingTest, EngineLevelsMapToEventLevels)
{
    // Engine verbosity: below 0 is quiet, 0 error, 1 info, 2 debug, and 3 or more all.
    const std::pair<int, TLogLevel> cases[] = {
        {-5, llQuiet}, {-1, llQuiet}, {0, llError}, {1, llInfo}, {2, llDebug}, {3, llAll}, {5, llAll},
    };
    for (auto [level, expected] : cases)
        EXPECT_EQ(LogLevelOfMessage(level), expected) << level;
}

TEST_F(LogRoutingTest, MessagesAboveTheLogLevelAreDropped)
{
    // With this as the only component, the widest level demanded becomes error, and the library's
    // own level follows it.
    Converter.SetLogLevel(llError);
    ff.av_log(nullptr, AV_LOG_INFO, "dropped\n");
    ff.av_log(nullptr, AV_LOG_ERROR, "kept\n");
    EXPECT_EQ(Texts(), std::vector<std::string>{"kept"});
    EXPECT_EQ(TLogDemand::Widest(), elError);
    EXPECT_EQ(ff.av_log_get_level(), AV_LOG_ERROR);
}

// Each component, and each task, keeps its own level: a verbose one elsewhere widens
// what the libraries log, not what this component is given.
TEST_F(LogRoutingTest, AnotherComponentsOrEnginesLevelLeavesThisOneAlone)
{
    Converter.SetLogLevel(llInfo);
    TMediaConverter verbose;
    EventRecorder verboseRecorder(verbose);
    // The verbose component and the engine's "v 3" widen the library level to trace, but this
    // converter still gets only info lines.
    verbose.SetLogLevel(llAll);
    TCustomTranscoder engine;
    engine.ParseOptions("v", "3");
    ff.av_log(nullptr, AV_LOG_DEBUG, "detail\n");
    ff.av_log(nullptr, AV_LOG_INFO, "news\n");
    EXPECT_EQ(Texts(), std::vector<std::string>{"news"});
    // The verbose component receives both lines.
    ASSERT_EQ(verboseRecorder.LogsSoFar().size(), 2u);
    EXPECT_EQ(verboseRecorder.LogsSoFar()[0].Text, "detail");
    EXPECT_EQ(Converter.LogLevel(), llInfo);
    EXPECT_EQ(ff.av_log_get_level(), AV_LOG_TRACE);
}

TEST_F(LogRoutingTest, EveryComponentReceivesTheLine)
{
    TMediaConverter second;
    EventRecorder secondRecorder(second);
    // A line logged outside any task goes to every live component.
    ff.av_log(nullptr, AV_LOG_ERROR, "to all\n");
    EXPECT_EQ(Texts(), std::vector<std::string>{"to all"});
    ASSERT_EQ(secondRecorder.LogsSoFar().size(), 1u);
    EXPECT_EQ(secondRecorder.LogsSoFar().front().Text, "to all");
}

TEST_F(LogRoutingTest, OverlongTextIsCutAndTheNextLineIsNotBlocked)
{
    // 5000 characters with no newline overflow the buffer. The held text arrives cut to exactly
    // LogBufferSize characters, and "next" arrives as a separate line.
    std::string longText(5000, 'x');
    Log(nullptr, AV_LOG_INFO, "%s", longText.c_str());
    Log(nullptr, AV_LOG_INFO, "next\n");
    std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], std::string(log_routing::LogBufferSize, 'x'));
    EXPECT_EQ(texts[1], "next");

    // Pending text plus a message that together overflow: cut at the bound as well.
    Log(nullptr, AV_LOG_INFO, "%s", std::string(2000, 'a').c_str());
    Log(nullptr, AV_LOG_INFO, "%s\n", std::string(100, 'b').c_str());
    texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    // All 2000 pending characters are kept, and the new text is cut so the line is exactly
    // LogBufferSize characters long.
    EXPECT_EQ(texts[2], std::string(2000, 'a') + std::string(log_routing::LogBufferSize - 2000, 'b'));
}

TEST(LogList, FirstItemIsReusedAndOthersAreChained)
{
    // Pending text is keyed by thread id; an id never stored gives an empty string, and Clear
    // drops every entry.
    TLogList list;
    list.StorePendingText(11, "eleven");
    list.StorePendingText(22, "twenty-two");
    list.StorePendingText(33, "thirty-three");
    EXPECT_EQ(list.PendingText(11), "eleven");
    EXPECT_EQ(list.PendingText(22), "twenty-two");
    EXPECT_EQ(list.PendingText(33), "thirty-three");
    EXPECT_EQ(list.PendingText(44), "");
    list.Clear();
    EXPECT_EQ(list.PendingText(22), "");
    EXPECT_EQ(list.PendingText(11), "");
}

} // namespace
} // namespace component_tests
