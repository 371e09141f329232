// Loading hook modules: which modules AddFrameHook accepts and refuses, how the vhook
// text is split, and the process-wide module cache.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "HookTestSupport.h"
#include "HookModules.h"
#include "TestSupport.h"

using namespace hook_tests;

namespace {

// Library log lines at error level or above, captured while a test runs.
std::vector<std::string> CapturedErrors;

// Checks which modules AddFrameHook accepts, through its return code, the list size and the
// library error it logs. It also checks how SplitHookCommand cuts the vhook text, and how
// AddVideoHookOption, HookModules and CleanupEngine use the process-wide module cache. CaptureLog
// keeps library log lines at error level or more severe in CapturedErrors. LibraryLogCapture
// installs it for the life of one object and puts the default callback back when destroyed, so
// each case sees only its own errors. AddHook turns a word list into the null-terminated argument
// array that AddFrameHook takes.
void CaptureLog(void *, int Level, const char *Format, va_list Arguments)
{
    // Library levels grow as severity falls, so any level above AV_LOG_ERROR is a warning or
    // chatter and is dropped.
    if (Level > AV_LOG_ERROR)
        return;
    char line[1024];
    // vsnprintf cuts longer lines at 1023 characters; the tests only compare the start of a line.
    std::vsnprintf(line, sizeof line, Format, Arguments);
    CapturedErrors.push_back(line);
}

class LibraryLogCapture {
public:
    LibraryLogCapture()
    {
        CapturedErrors.clear();
        ff.av_log_set_callback(CaptureLog);
    }
    ~LibraryLogCapture() { ff.av_log_set_callback(ff.av_log_default_callback); }
};

int AddHook(FrameHook::THookList &List, std::vector<std::string> Words)
{
    // The pointers point into Words, which is taken by value, so they stay valid until
    // AddFrameHook returns.
    std::vector<char *> vector;
    for (std::string &word : Words)
        vector.push_back(word.data());
    vector.push_back(nullptr);
    // The count leaves out the trailing null, which ends the array the way an argv array is ended.
    return FrameHook::AddFrameHook(List, static_cast<int>(Words.size()), vector.data());
}

struct AddCase {
    const char *Name;
    std::vector<std::string> Words;
    int Result;
    const char *LoggedStart;   // start of the error the library log shows, or empty
};

class AddFrameHookCases : public ::testing::TestWithParam<AddCase> {};

} // namespace

TEST_P(AddFrameHookCases, AcceptsOrRefuses)
{
    const AddCase &entry = GetParam();
    LibraryLogCapture capture;
    FrameHook::THookList list;
    EXPECT_EQ(AddHook(list, entry.Words), entry.Result);
    // A hook joins the list only when AddFrameHook returns 0.
    EXPECT_EQ(list.size(), entry.Result == 0 ? 1u : 0u);
    if (*entry.LoggedStart) {
        ASSERT_EQ(CapturedErrors.size(), 1u);
        // rfind from position 0 tests that the captured line starts with LoggedStart.
        EXPECT_EQ(CapturedErrors[0].rfind(entry.LoggedStart, 0), 0u) << CapturedErrors[0];
    } else {
        EXPECT_TRUE(CapturedErrors.empty());
    }
    FrameHook::ReleaseFrameHooks(list);
    EXPECT_TRUE(list.empty());
}

// The return codes are 0 when accepted, -22 when Configure refuses, -2 when an entry point is
// missing or no words are given, and -1 when the file cannot be loaded. A module without Configure
// is accepted only when it gets no arguments.
INSTANTIATE_TEST_SUITE_P(
    Modules, AddFrameHookCases,
    ::testing::Values(
        AddCase{"PaintingWithoutArguments", {PaintingHookPath()}, 0, ""},
        AddCase{"PaintingWithArgument", {PaintingHookPath(), "7"}, 0, ""},
        AddCase{"ConfigureRefuses", {PaintingHookPath(), "refuse"}, -22, "Failed to Configure "},
        AddCase{"NoConfigureWithoutArguments", {ProcessOnlyHookPath()}, 0, ""},
        AddCase{"NoConfigureWithArguments", {ProcessOnlyHookPath(), "x"}, -2,
                "Failed to find Configure entrypoint in "},
        AddCase{"NoProcess", {testing_support::CommonFolder() + "/libmyutil.so"}, -2,
                "Failed to find Process entrypoint in "},
        // The system's own reason, which names the file.
        AddCase{"MissingFile", {HOOK_MODULES_DIR "/absent_hook.so"}, -1, HOOK_MODULES_DIR "/absent_hook.so"},
        AddCase{"NoWords", {}, -2, ""}),
    [](const ::testing::TestParamInfo<AddCase> &info) { return std::string(info.param.Name); });

TEST(SplitHookCommand, SplitsAtBarsOrSpaces)
{
    using Words = std::vector<std::string>;
    // With no bar the text splits at runs of spaces; with a bar it splits only at bars and drops
    // empty pieces, so paths and arguments may hold spaces.
    EXPECT_EQ(FrameHook::SplitHookCommand("hook.so -a  1"), (Words{"hook.so", "-a", "1"}));
    EXPECT_EQ(FrameHook::SplitHookCommand("/my hooks/hook.so|text with spaces||x"),
              (Words{"/my hooks/hook.so", "text with spaces", "x"}));
    EXPECT_EQ(FrameHook::SplitHookCommand(""), Words{});
    EXPECT_EQ(FrameHook::SplitHookCommand("   "), Words{});

    std::string many = "hook.so";
    // The path plus 69 words: only 63 words are kept, so the last one kept is w62.
    for (int i = 1; i < 70; ++i)
        many += " w" + std::to_string(i);
    const Words words = FrameHook::SplitHookCommand(many);
    ASSERT_EQ(words.size(), 63u);
    EXPECT_EQ(words.back(), "w62");
}

TEST(VideoHookOption, HandsTheWordsToConfigure)
{
    TCustomTranscoder engine;
    engine.AddVideoHookOption(PaintingHookPath() + "|9|a b");
    EXPECT_TRUE(engine.VideoHooksInUse);
    using Getter = const std::vector<std::string> *(*)();
    // The module records the words its Configure got, starting with the module path.
    const auto &words = *ModuleEntry<Getter>(PaintingHookPath(), "PaintingHookConfiguredWords")();
    EXPECT_EQ(words, (std::vector<std::string>{PaintingHookPath(), "9", "a b"}));
}

TEST(VideoHookOption, RefusedModuleRaisesWithTheOptionText)
{
    TCustomTranscoder engine;
    const std::string text = ProcessOnlyHookPath() + " unexpected-argument";
    try {
        engine.AddVideoHookOption(text);
        FAIL() << "no exception";
    } catch (const TranscodeException &error) {
        EXPECT_EQ(std::string(error.what()), "Failed to add video hook function: " + text);
    }
    // A refused module leaves the engine with no hooks in use and no module recorded.
    EXPECT_FALSE(engine.VideoHooksInUse);
    EXPECT_TRUE(engine.HookModules.empty());
}

TEST(VideoHookOption, ModuleIsLoadedOncePerProcessAndReleasedPerEngine)
{
    const auto releases = ModuleEntry<int (*)()>;
    {
        TCustomTranscoder first, second;
        first.AddVideoHookOption(PaintingHookPath());
        second.AddVideoHookOption(PaintingHookPath() + " 3");
        second.AddVideoHookOption(PaintingHookPath() + " 4");
        EXPECT_EQ(second.HookModules.size(), 2u);
        // Both entries share one Process, so the file was loaded once; each entry is released on
        // its own, which raises the release count by 2.
        EXPECT_EQ(second.HookModules[0]->Process, second.HookModules[1]->Process);
        const int before = releases(PaintingHookPath(), "PaintingHookReleaseCount")();
        second.CleanupEngine();
        EXPECT_EQ(releases(PaintingHookPath(), "PaintingHookReleaseCount")(), before + 2);
        EXPECT_TRUE(second.HookModules.empty());
    }
    // The load count is 1 across both engines and every earlier load in this process.
    EXPECT_EQ(releases(PaintingHookPath(), "PaintingHookLoadCount")(), 1);
}
