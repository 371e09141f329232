// quillon-cli when the disk or the input fails a file: a full disk or a file-size limit,
// the output folder removed while the file is written, and an input cut short (while it
// is converted, or from the start). The end event carries the status and the message;
// what is left on disk is what the status promises; the source is left alone.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <vector>

#include "CliProcess.h"
#include "DiskLimits.h"
#include "OutcomeChecks.h"
#include "MediaFixtures.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using cli_testing::JsonField;
using namespace testing_support;

namespace {

constexpr const char *Mp4Profile = "MP4 - MPEG4 Video (*.mp4)";
// H.264 at 720x480: slow enough that the file is still being converted after the first
// progress report.
constexpr const char *SlowProfile = "PS3 Video (*.mp4)";

std::string Clip(const std::string &Path, double Seconds, const char *Container = "avi")
{
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Seconds = Seconds;
    recipe.Container = Container;
    EXPECT_EQ(MakeClip(Path, recipe), "") << Path;
    return Path;
}

struct EndEvent {
    std::string Status, Message, Output, InputEndedEarly;
};

// The one end event of a run of one file.
EndEvent EndOf(const cli_testing::CliResult &Run)
{
    EndEvent end;
    int ends = 0;
    for (const std::string &line : Run.OutLines())
        if (JsonField(line, "event") == "end") {
            end = {JsonField(line, "status"), JsonField(line, "message"), JsonField(line, "output"),
                   JsonField(line, "input_ended_early")};
            ++ends;
        }
    EXPECT_EQ(ends, 1) << Run.Out;
    return end;
}

// Runs quillon-cli on one file; once its first progress report has come, the process is
// held (SIGSTOP) while Act runs, then let go.
cli_testing::CliResult RunActingMidway(const std::vector<std::string> &Arguments, const std::function<void()> &Act)
{
    cli_testing::CliProcess process(Arguments);
    std::string line;
    bool progressed = false;
    while (!progressed && process.ReadLine(line))
        progressed = JsonField(line, "event") == "progress";
    EXPECT_TRUE(progressed) << "no progress before the end: " << line;
    process.Signal(SIGSTOP);
    Act();
    process.Signal(SIGCONT);
    return process.Finish();
}

TEST(CliOutcome, FullDiskFailsWithTheReasonAndLeavesNothing)
{
    const std::string folder = ScratchFolder("cli_full_disk");
    const std::string source = Clip(folder + "/clip.avi", 2.0);
    const std::string before = FileBytes(source);
    SmallDisk disk(folder + "/disk", 48 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Problem();
    const cli_testing::CliResult run = cli_testing::RunCli({"--json", "--profile", Mp4Profile, "-o", disk.Path(), source});

    EXPECT_EQ(run.ExitStatus, 1) << run.Err;
    const EndEvent end = EndOf(run);
    EXPECT_EQ(end.Status, "Fail");
    EXPECT_NE(end.Message.find("No space left on device"), std::string::npos) << end.Message;
    EXPECT_EQ(end.Output, "");
    EXPECT_EQ(end.InputEndedEarly, "false");
    EXPECT_TRUE(fs::is_empty(disk.Path()));
    EXPECT_EQ(FileBytes(source), before);
}

// A named output file that was there before keeps its bytes when the run fails, whether
// the disk fills up under it or the input cannot be read; no temporary file is left.
TEST(CliOutcome, FailedRunLeavesANamedOutputFileAsItWas)
{
    const std::string folder = ScratchFolder("cli_output_file_failed");
    const std::string source = Clip(folder + "/clip.avi", 2.0);
    const std::string noise = folder + "/noise.avi";
    WriteRandomFile(noise, 4096);
    SmallDisk disk(folder + "/disk", 48 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Problem();
    const std::string named = disk.Path() + "/named.mp4";
    WriteRandomFile(named, 1000);
    const std::string before = FileBytes(named);
    const struct {
        const char *Case;
        std::string Input;
        const char *Message;
    } cases[] = {{"full disk", source, "No space left on device"}, {"unreadable input", noise, ""}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.Case);
        const cli_testing::CliResult run =
            cli_testing::RunCli({"--json", "--profile", Mp4Profile, "--output-file", named, each.Input});
        EXPECT_EQ(run.ExitStatus, 1) << run.Err;
        const EndEvent end = EndOf(run);
        EXPECT_EQ(end.Status, "Fail");
        EXPECT_NE(end.Message.find(each.Message), std::string::npos) << end.Message;
        EXPECT_EQ(end.Output, "");
        EXPECT_EQ(FileBytes(named), before);
        std::vector<std::string> left;
        for (const auto &entry : fs::directory_iterator(disk.Path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"named.mp4"});
    }
}

TEST(CliOutcome, FileSizeLimitFailsWithTheReasonAndLeavesNothing)
{
    const std::string folder = ScratchFolder("cli_file_size_limit");
    const std::string source = Clip(folder + "/clip.avi", 2.0);
    const std::string before = FileBytes(source);
    fs::create_directories(folder + "/out");
    cli_testing::CliResult run;
    {
        FileSizeLimit limit(30000);   // inherited by the program
        run = cli_testing::RunCli({"--json", "--profile", Mp4Profile, "-o", folder + "/out", source});
    }
    EXPECT_EQ(run.ExitStatus, 1) << run.Err;
    const EndEvent end = EndOf(run);
    EXPECT_EQ(end.Status, "Fail");
    EXPECT_NE(end.Message.find("File too large"), std::string::npos) << end.Message;
    EXPECT_EQ(end.Output, "");
    EXPECT_TRUE(fs::is_empty(folder + "/out"));
    EXPECT_EQ(FileBytes(source), before);
}

TEST(CliOutcome, OutputFolderRemovedWhileWritingFails)
{
    const std::string folder = ScratchFolder("cli_folder_removed");
    const std::string source = Clip(folder + "/clip.avi", 8.0);
    const std::string before = FileBytes(source);
    const std::string out = folder + "/out";
    fs::create_directories(out);
    const cli_testing::CliResult run =
        RunActingMidway({"--json", "--profile", SlowProfile, "-o", out, source}, [&] { fs::remove_all(out); });

    EXPECT_EQ(run.ExitStatus, 1) << run.Err;
    const EndEvent end = EndOf(run);
    EXPECT_EQ(end.Status, "Fail");
    EXPECT_EQ(end.Message, out + "/clip.mp4: No such file or directory");
    EXPECT_EQ(end.Output, "");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(FileBytes(source), before);
}

TEST(CliOutcome, InputTruncatedWhileConvertingIsDoneWithWhereItEnded)
{
    const std::string folder = ScratchFolder("cli_input_truncated");
    const std::string source = Clip(folder + "/clip.avi", 20.0);
    const auto kept = fs::file_size(source) / 2;
    fs::create_directories(folder + "/out");
    const cli_testing::CliResult run = RunActingMidway({"--json", "--profile", SlowProfile, "-o", folder + "/out", source},
                                                       [&] { fs::resize_file(source, kept); });

    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    const EndEvent end = EndOf(run);
    EXPECT_EQ(end.Status, "Done");
    EXPECT_EQ(end.InputEndedEarly, "true");
    ExpectInputEndedAt(end.Message, source, "00:00:20");
    EXPECT_EQ(end.Output, folder + "/out/clip.mp4");
    ExpectCleanVideoShorterThan(end.Output, 15.0);
    EXPECT_EQ(fs::file_size(source), kept);
}

TEST(CliOutcome, InputShortFromTheStartIsDoneWithWhereItEnded)
{
    const std::string folder = ScratchFolder("cli_input_short");
    const std::string whole = Clip(folder + "/whole.mkv", 8.0, "matroska");
    const std::string source = folder + "/cut.mkv";
    WriteTruncatedCopy(whole, source, 0.4);
    const std::string before = FileBytes(source);
    fs::create_directories(folder + "/out");
    const cli_testing::CliResult run = cli_testing::RunCli({"--json", "--profile", Mp4Profile, "-o", folder + "/out", source});

    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    const EndEvent end = EndOf(run);
    EXPECT_EQ(end.Status, "Done");
    EXPECT_EQ(end.InputEndedEarly, "true");
    ExpectInputEndedAt(end.Message, source, "00:00:08");
    EXPECT_EQ(end.Output, folder + "/out/cut.mp4");
    EXPECT_TRUE(InspectMedia(end.Output).Opened);
    EXPECT_EQ(FileBytes(source), before);
}

} // namespace
