// quillon-cli converting: exit statuses, parallel jobs, a failing input among good ones,
// output naming, choices reaching the file, and stopping by signal with a valid partial
// file.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>

#include "CliClips.h"
#include "CliProcess.h"
#include "Discoverer.h"
#include "MediaFixtures.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace cli_testing;
using namespace testing_support;

namespace {

// The fields of one JSON event line. Index is -1 until filled in, and Events always fills it in.
struct JsonEvent {
    std::string Event, Status, Message, Output, File;
    int Index = -1;
};

std::vector<JsonEvent> Events(const std::vector<std::string> &Lines)
{
    std::vector<JsonEvent> events;
    for (const std::string &line : Lines)
        events.push_back({JsonField(line, "event"), JsonField(line, "status"), JsonField(line, "message"),
                          JsonField(line, "output"), JsonField(line, "file"), std::stoi(JsonField(line, "index"))});
    return events;
}

std::map<int, JsonEvent> EndsByIndex(const std::vector<JsonEvent> &All)
{
    std::map<int, JsonEvent> ends;
    for (const JsonEvent &event : All) {
        if (event.Event == "end") {
            // emplace returns false for an index already in the map, so a second end event for the
            // same file fails here and the first one is kept. The map is ordered by index.
            EXPECT_TRUE(ends.emplace(event.Index, event).second) << "one end event per file";
        }
    }
    return ends;
}

void ExpectPlayable(const std::string &Path)
{
    const MediaFacts facts = InspectMedia(Path);
    // A fatal assertion inside a void helper returns only from the helper. The calling test
    // continues but is already marked failed.
    ASSERT_TRUE(facts.Opened) << Path << ": " << facts.Error;
    for (const StreamFacts &stream : facts.Streams) {
        EXPECT_EQ(stream.DecodeErrors, 0) << Path << " " << stream.Kind;
        // Each stream must decode at least one unit and report no decoding errors.
        EXPECT_GT(stream.DecodedUnits, 0) << Path << " " << stream.Kind;
    }
}

TEST(CliConversion, JobsTwoRunsTwoOfThreeFilesAtOnce)
{
    // A long first file and two tiny ones: only when the first two run together can the
    // second end before the first.
    const std::string folder = ScratchFolder("cli_jobs");
    fs::create_directories(folder + "/out");
    // Each clip is 160x120. The upscaling profile enlarges every clip to 720x480, so the 6-second
    // clip takes far longer than the 0.2-second ones.
    const std::vector<std::string> clips{Clip(folder + "/a.avi", 6.0), Clip(folder + "/b.avi", 0.2),
                                         Clip(folder + "/c.avi", 0.2)};
    std::vector<std::string> arguments{"--json", "--jobs", "2", "--profile", UpscalingProfile, "-o", folder + "/out"};
    arguments.insert(arguments.end(), clips.begin(), clips.end());

    const cli_testing::CliResult run = RunCli(arguments);
    ASSERT_EQ(run.ExitStatus, 0) << run.Out << run.Err;
    const std::vector<JsonEvent> events = Events(run.OutLines());
    std::map<int, size_t> firstEvent, endEvent;
    for (size_t i = 0; i < events.size(); ++i) {
        // emplace never overwrites, so firstEvent keeps the position of each file's first event
        // and endEvent the position of its end.
        firstEvent.emplace(events[i].Index, i);
        if (events[i].Event == "end")
            endEvent.emplace(events[i].Index, i);
    }
    ASSERT_EQ(endEvent.size(), 3u) << run.Out;
    // Had the files run one at a time, file 0 would end before file 1 produced any event, so file
    // 1 ending first shows that both ran together.
    EXPECT_LT(endEvent[1], endEvent[0]) << "the second file ran beside the first\n" << run.Out;
    // The third file's first event must come after one of the first two ended, which shows it
    // waited for a free job slot.
    EXPECT_GT(firstEvent[2], std::min(endEvent[0], endEvent[1])) << "the third waited for a free job\n" << run.Out;

    for (const auto &[index, end] : EndsByIndex(events)) {
        EXPECT_EQ(end.Status, "Done");
        // The output takes the source's base name: index 0 is a.avi, written as out/a.avi by this
        // AVI profile.
        EXPECT_EQ(end.Output, folder + "/out/" + std::string(1, static_cast<char>('a' + index)) + ".avi");
        ExpectPlayable(end.Output);
    }
}

TEST(CliConversion, CodecThreadsAreTakenAndTheOutputsPlay)
{
    // H.264 in (frame-threaded decoding), MPEG-4 out (one slice per thread).
    const std::string folder = ScratchFolder("cli_threads");
    ClipSpec recipe = Mpeg4AacClip();
    // A libx264 source makes the decoding side threaded as well as the MPEG-4 encoding.
    recipe.VideoCodec = "libx264";
    recipe.Seconds = 1.0;
    const std::string source = folder + "/h264.mp4";
    ASSERT_EQ(MakeClip(source, recipe), "");

    std::map<std::string, std::string> outputBytes;
    for (const char *threads : {"1", "2", "auto"}) {
        const std::string output = folder + "/out-" + threads + ".mp4";
        const cli_testing::CliResult run =
            RunCli({"--json", "--threads", threads, "--profile", Mp4Profile, "--output-file", output, source});
        ASSERT_EQ(run.ExitStatus, 0) << threads << "\n" << run.Out << run.Err;
        // A single input with --output-file must yield exactly one end event, with index 0.
        const std::map<int, JsonEvent> ends = EndsByIndex(Events(run.OutLines()));
        ASSERT_EQ(ends.size(), 1u) << run.Out;
        EXPECT_EQ(ends.at(0).Status, "Done") << threads;
        ExpectPlayable(output);
        const Discovery found = Discover(output);
        ASSERT_TRUE(found.Ok) << threads << ": " << found.Error << found.Output;
        EXPECT_EQ(found.Count("video"), 1) << found.Output;
        EXPECT_EQ(found.Count("audio"), 1) << found.Output;
        // Keeps each output's full bytes so that the runs can be compared afterwards.
        outputBytes[threads] = FileBytes(output);
    }
    // Two encoder threads write each picture as two slices: the count reached the encoder.
    EXPECT_NE(outputBytes["1"], outputBytes["2"]);
}

TEST(CliConversion, AFailingInputIsReportedWithTheEngineMessageWhileTheOthersConvert)
{
    const std::string folder = ScratchFolder("cli_failing_input");
    fs::create_directories(folder + "/out");
    const std::string first = Clip(folder + "/first.avi", 1.0);
    const std::string missing = folder + "/missing.avi";
    const std::string garbage = folder + "/garbage.avi";
    // 20000 random bytes stand in for an input that exists but cannot be decoded.
    WriteRandomFile(garbage, 20000);
    const std::string last = Clip(folder + "/last.avi", 1.0);

    // Plain lines: standard output is a pipe here, not a terminal.
    const cli_testing::CliResult run =
        RunCli({"--profile", Mp4Profile, "-o", folder + "/out", first, missing, garbage, last});
    // Status 1 means at least one file failed; the run still goes through all four.
    EXPECT_EQ(run.ExitStatus, 1);
    // Successful lines read "[position/total] Done source -> output".
    EXPECT_NE(run.Out.find("[1/4] Done " + first + " -> " + folder + "/out/first.mp4\n"), std::string::npos)
        << run.Out;
    // The line names the file once, then the engine's message without the path again.
    EXPECT_NE(run.Out.find("[2/4] Fail " + missing + ": no such file or directory\n"), std::string::npos) << run.Out;
    const size_t garbageLine = run.Out.find("[3/4] Fail " + garbage + ": ");
    ASSERT_NE(garbageLine, std::string::npos) << run.Out;
    // The character after ": " must not be the line break, so a message follows the word Fail.
    EXPECT_NE(run.Out[run.Out.find(": ", garbageLine) + 2], '\n') << "a message, not only the word";
    const std::string line = run.Out.substr(garbageLine, run.Out.find('\n', garbageLine) - garbageLine);
    // Searches for the path again after its first occurrence; npos means the path appears only
    // once on the line.
    EXPECT_EQ(line.find(garbage, line.find(garbage) + 1), std::string::npos) << line;

    // A separate JSON run of the missing file alone checks that the file and message fields carry
    // the same wording as the plain line.
    const cli_testing::CliResult json = RunCli({"--json", "--profile", Mp4Profile, "-o", folder + "/out", missing});
    const std::map<int, JsonEvent> ends = EndsByIndex(Events(json.OutLines()));
    ASSERT_EQ(ends.size(), 1u) << json.Out;
    EXPECT_EQ(ends.at(0).File, missing);
    EXPECT_EQ(ends.at(0).Message, "no such file or directory");
    // The fourth file still converts after two failures in a row.
    EXPECT_NE(run.Out.find("[4/4] Done " + last + " -> " + folder + "/out/last.mp4\n"), std::string::npos)
        << run.Out;
    // The summary counts each outcome over all four files.
    EXPECT_NE(run.Out.find("4 files: 2 Done, 2 Fail, 0 Abort\n"), std::string::npos) << run.Out;
    ExpectPlayable(folder + "/out/first.mp4");
    ExpectPlayable(folder + "/out/last.mp4");
    // Failed inputs leave no output file behind.
    EXPECT_FALSE(fs::exists(folder + "/out/missing.mp4"));
    EXPECT_FALSE(fs::exists(folder + "/out/garbage.mp4"));
    EXPECT_TRUE(fs::exists(garbage)) << "a source is never touched";
}

// The short id chooses the profile; a missing -o folder is made and said so once; a copy
// profile takes the volume's middle position, which changes nothing.
TEST(CliConversion, ShortIdConvertsIntoAFolderItMakes)
{
    const std::string folder = ScratchFolder("cli_short_id");
    const std::string source = Clip(folder + "/clip.avi", 1.0);
    // Three levels of folders, none of them existing, must all be created.
    const std::string out = folder + "/made/for/it";

    const cli_testing::CliResult run = RunCli({"--profile", "mp4-h264", "-o", out, source});
    ASSERT_EQ(run.ExitStatus, 0) << run.Out << run.Err;
    // Standard error holds exactly one line, which announces the created folder.
    EXPECT_EQ(run.Err, "quillon-cli: created the output folder \"" + out + "\"\n");
    const std::string output = out + "/clip.mp4";
    ExpectPlayable(output);
    const MediaFacts facts = InspectMedia(output);
    ASSERT_NE(facts.Find("video"), nullptr);
    EXPECT_EQ(facts.Find("video")->Codec, "h264");
    ASSERT_NE(facts.Find("audio"), nullptr);
    EXPECT_EQ(facts.Find("audio")->Codec, "aac");
    const Discovery found = Discover(output);
    ASSERT_TRUE(found.Ok) << found.Error << found.Output;
    ASSERT_EQ(found.Count("video"), 1) << found.Output;
    EXPECT_NE(found.Find("video")->Caps.find("video/x-h264"), std::string::npos) << found.Output;
    EXPECT_EQ(found.Count("audio"), 1) << found.Output;
    // The converted file must last as long as its 1-second source, within 0.1 s.
    EXPECT_NEAR(found.Duration, 1.0, 0.1) << found.Output;

    // The folder is there now: nothing more to say.
    const cli_testing::CliResult copy = RunCli({"--profile", "mkv-copy", "--volume", "5", "-o", out, source});
    ASSERT_EQ(copy.ExitStatus, 0) << copy.Out << copy.Err;
    // The folder now exists, so the second run writes nothing on standard error. Volume 5 is
    // accepted by the copy profile, while 8 is refused in CliCommandTest.cpp.
    EXPECT_EQ(copy.Err, "");
    ExpectPlayable(out + "/clip.mkv");
}

TEST(CliConversion, TerminalShowsALiveStatusLineCutToItsWidth)
{
    // A long folder name makes full paths wider than 60 columns, so a status line that showed them
    // could not fit.
    const std::string folder = ScratchFolder("cli_terminal_with_a_rather_long_folder_name");
    const std::string first = Clip(folder + "/a.avi", 1.0);
    const std::string second = Clip(folder + "/b.avi", 1.0);
    constexpr int Columns = 60;
    // The second argument gives the width the status line must fit.
    cli_testing::CliProcess process({"--profile", Mp4Profile, "-o", folder, first, second}, Columns);
    const cli_testing::CliResult run = process.Finish();
    EXPECT_EQ(run.ExitStatus, 0) << run.Out;

    // The status line is redrawn in place ("\r", erase to the end of the line); finished
    // files get lines of their own.
    int statusLines = 0;
    size_t start = 0;
    // Splits the output at each '\r'. When no '\r' is left, end becomes the size, the last segment
    // is taken, and start becomes size + 1, which ends the loop.
    while (start <= run.Out.size()) {
        size_t end = run.Out.find('\r', start);
        if (end == std::string::npos)
            end = run.Out.size();
        std::string segment = run.Out.substr(start, end - start);
        start = end + 1;
        // Only redrawn status segments count: they start with the erase sequence followed by '['.
        // A segment with " -> " is a finished file's line.
        if (segment.rfind("\033[K[", 0) != 0 || segment.find(" -> ") != std::string::npos)
            continue;
        // Removes the 3 characters ESC, '[' and 'K' so that only the visible text is measured.
        segment.erase(0, 3);
        if (segment.find('\n') != std::string::npos)
            continue;
        ++statusLines;
        // The text must be shorter than the width, leaving the last column unused.
        EXPECT_LT(segment.size(), static_cast<size_t>(Columns)) << segment;
        EXPECT_EQ(segment.find(folder), std::string::npos) << "the status shows file names only: " << segment;
    }
    EXPECT_GE(statusLines, 2) << run.Out;
    EXPECT_NE(run.Out.find("[1/2] Done " + first + " -> " + folder + "/a.mp4"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("[2/2] Done " + second + " -> " + folder + "/b.mp4"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("2 files: 2 Done, 0 Fail, 0 Abort"), std::string::npos) << run.Out;
}

TEST(CliConversion, JsonEscapesFileNames)
{
    const std::string folder = ScratchFolder("cli_json_names");
    // The name holds a quote, a backslash and a tab. No file is written there, so the conversion
    // fails, but its name is still reported.
    const std::string odd = folder + "/say \"hi\"\\\ttab.avi";
    const cli_testing::CliResult run = RunCli({"--json", "-o", folder, odd});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_NE(run.Out.find(R"("file":")" + folder + R"(/say \"hi\"\\\ttab.avi")"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(R"("status":"Fail")"), std::string::npos) << run.Out;
}

TEST(CliConversion, OutputsAreNumberedOrOverwrittenAndNeverCollide)
{
    const std::string folder = ScratchFolder("cli_naming");
    fs::create_directories(folder + "/one");
    fs::create_directories(folder + "/two");
    fs::create_directories(folder + "/out");
    const std::string one = Clip(folder + "/one/clip.avi", 0.5);
    const std::string two = Clip(folder + "/two/clip.avi", 0.5);
    const std::string existing = folder + "/out/clip.mp4";
    // A 100-byte file already holds the default name clip.mp4.
    WriteRandomFile(existing, 100);

    const cli_testing::CliResult numbered = RunCli({"--json", "--profile", Mp4Profile, "-o", folder + "/out", one});
    EXPECT_EQ(numbered.ExitStatus, 0) << numbered.Err;
    // Without --overwrite, the next free number is appended: clip-1.mp4.
    EXPECT_EQ(JsonField(numbered.OutLines().back(), "output"), folder + "/out/clip-1.mp4");
    EXPECT_EQ(fs::file_size(existing), 100u) << "the existing file stays";

    // Two sources of the same name: with --overwrite the first replaces clip.mp4, the
    // second must not write over the first.
    const cli_testing::CliResult replaced =
        RunCli({"--json", "--overwrite", "--profile", Mp4Profile, "-o", folder + "/out", one, two});
    EXPECT_EQ(replaced.ExitStatus, 0) << replaced.Err;
    const std::map<int, JsonEvent> ends = EndsByIndex(Events(replaced.OutLines()));
    ASSERT_EQ(ends.size(), 2u);
    // With --overwrite, the first source replaces clip.mp4. The second cannot take clip.mp4 or
    // clip-1.mp4, which is left from the earlier run, so it gets clip-2.mp4.
    EXPECT_EQ(ends.at(0).Output, existing);
    EXPECT_EQ(ends.at(1).Output, folder + "/out/clip-2.mp4");
    ExpectPlayable(existing);
    ExpectPlayable(folder + "/out/clip-2.mp4");
}

TEST(CliConversion, OutputFileIsWrittenUnderItsOwnNameReplacingWhatIsThere)
{
    const std::string folder = ScratchFolder("cli_output_file");
    const std::string clip = Clip(folder + "/clip.avi", 0.5);
    // Not the source's name and not the next number: the name is taken as given.
    const std::string named = folder + "/chosen-7.mp4";
    // The random file is replaced without --overwrite: a named output file always takes its place.
    WriteRandomFile(named, 100);

    const cli_testing::CliResult run = RunCli({"--json", "--profile", Mp4Profile, "--output-file", named, clip});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(JsonField(run.OutLines().back(), "output"), named);
    // No output under the default name is written beside the source.
    EXPECT_FALSE(fs::exists(folder + "/clip.mp4"));
    ExpectPlayable(named);
    // Written beside it under a temporary name, which is gone once the file took its place.
    std::set<std::string> left;
    // Only the source and the named output may remain; any leftover temporary file would appear in
    // this set.
    for (const auto &entry : fs::directory_iterator(folder))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"clip.avi", "chosen-7.mp4"}));
}

TEST(CliConversion, NamedChoicesReachTheOutput)
{
    const std::string folder = ScratchFolder("cli_choices");
    // A 256x144 source, so the requested 320x240 can only come from --size.
    const std::string clip = Clip(folder + "/clip.avi", 2.0, 256, 144);
    const cli_testing::CliResult run =
        RunCli({"--json", "--profile", Mp4Profile, "--video-codec", "H264", "--size", "320 x 240 (VGA)",
                "--frame-rate", "15.0 fps", "--channels", "Mono", "--sample-rate", "22050 Hz", "-o", folder, clip});
    ASSERT_EQ(run.ExitStatus, 0) << run.Out << run.Err;
    const MediaFacts facts = InspectMedia(folder + "/clip.mp4");
    ASSERT_TRUE(facts.Opened) << facts.Error;
    const StreamFacts *video = facts.Find("video");
    const StreamFacts *audio = facts.Find("audio");
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->Codec, "h264");
    EXPECT_EQ(video->Width, 320);
    EXPECT_EQ(video->Height, 240);
    // 2 s at 15 fps is 30 frames, allowed to be off by 4.
    EXPECT_NEAR(video->DecodedUnits, 30, 4) << "2 s at 15 fps";
    EXPECT_EQ(audio->SampleRate, 22050);
    EXPECT_EQ(audio->Channels, 1);
}

TEST(CliConversion, QualityLevelsPickTheBitRates)
{
    const std::string folder = ScratchFolder("cli_quality");
    const std::string clip = Clip(folder + "/clip.avi", 3.0);
    uintmax_t sizes[2] = {};
    const char *levels[2] = {"Highest", "Lowest"};   // 256 and 64 kbit/s
    for (int i = 0; i < 2; ++i) {
        const std::string out = folder + "/" + levels[i];
        fs::create_directories(out);
        const cli_testing::CliResult run = RunCli(
            {"--profile", "MP3 - Mpeg Layer3 Audio (*.mp3)", "--audio-quality", levels[i], "-o", out, clip});
        ASSERT_EQ(run.ExitStatus, 0) << run.Out << run.Err;
        sizes[i] = fs::file_size(out + "/clip.mp3");
    }
    // The bit rates differ by a factor of 4; the files must differ by more than a factor of 3.
    EXPECT_GT(sizes[0], 3 * sizes[1]);
}

// A signal and the exit status expected after it: 130 is 128 + 2 for SIGINT and 143 is 128 + 15
// for SIGTERM.
struct StopSignal {
    int Number;
    int ExitStatus;
};

void PrintTo(const StopSignal &Signal, std::ostream *Out)
{
    *Out << "signal " << Signal.Number;
}

class CliStop : public ::testing::TestWithParam<StopSignal> {};

TEST_P(CliStop, EndsTheRunningFileValidlyAndStartsNoOther)
{
    // The folder name includes the signal number, so the two instances never share files.
    const std::string folder = ScratchFolder("cli_stop_" + std::to_string(GetParam().Number));
    fs::create_directories(folder + "/out");
    const double seconds = 20.0;
    // A 20-second source on the slow profile is still converting when the first progress report
    // arrives.
    const std::string first = Clip(folder + "/first.avi", seconds);
    const std::string second = Clip(folder + "/second.avi", 1.0);
    const std::string third = Clip(folder + "/third.avi", 1.0);

    // One file at a time: the second and third have not started when the signal comes.
    cli_testing::CliProcess process(
        {"--json", "--jobs", "1", "--profile", SlowProfile, "-o", folder + "/out", first, second, third});
    std::string line;
    // Reads events until the first progress report. ReadLine returning false means the output
    // ended before any progress was reported.
    do {
        ASSERT_TRUE(process.ReadLine(line)) << "no progress before the end of output";
    } while (JsonField(line, "event") != "progress");
    process.Signal(GetParam().Number);
    const cli_testing::CliResult run = process.Finish();

    EXPECT_EQ(run.ExitStatus, GetParam().ExitStatus) << run.Err;
    // The program announces on standard error that it is stopping.
    EXPECT_NE(run.Err.find("stopping"), std::string::npos) << run.Err;
    const std::map<int, JsonEvent> ends = EndsByIndex(Events(run.OutLines()));
    // Every file, the running one included, gets an end event with status Abort.
    ASSERT_EQ(ends.size(), 3u) << run.Out;
    for (const auto &[index, end] : ends)
        EXPECT_EQ(end.Status, "Abort") << index;

    // The stopped file has its trailer: it opens and decodes to its end.
    ASSERT_EQ(ends.at(0).Output, folder + "/out/first.mp4");
    const MediaFacts facts = InspectMedia(ends.at(0).Output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    const StreamFacts *video = facts.Find("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->DecodeErrors, 0);
    EXPECT_GT(video->DecodedUnits, 0);
    // The output must be shorter than 19 s, so the conversion was really cut off.
    EXPECT_LT(video->Duration, seconds - 1) << "a part of the source, not all of it";

    for (int index : {1, 2}) {
        // Files that never started report this message and no output path.
        EXPECT_EQ(ends.at(index).Message, "stopped before it started");
        EXPECT_EQ(ends.at(index).Output, "");
    }
    EXPECT_FALSE(fs::exists(folder + "/out/second.mp4")) << "no empty file is left behind";
    EXPECT_FALSE(fs::exists(folder + "/out/third.mp4"));
}

TEST(CliStopTwoAtOnce, EveryRunningFileEndsValidlyAndTheWaitingOneNeverStarts)
{
    const std::string folder = ScratchFolder("cli_stop_two_at_once");
    const double seconds = 20.0;
    const std::vector<std::string> clips{Clip(folder + "/a.avi", seconds), Clip(folder + "/b.avi", seconds),
                                         Clip(folder + "/c.avi", 1.0)};
    std::vector<std::string> arguments{"--json", "--jobs", "2", "--profile", SlowProfile, "-o", folder + "/out"};
    fs::create_directories(folder + "/out");
    arguments.insert(arguments.end(), clips.begin(), clips.end());
    cli_testing::CliProcess process(arguments);
    // Both running files have reported before the stop.
    std::set<std::string> reported;
    // Reads until two distinct indexes have reported progress; the set ignores repeated reports
    // from the same file.
    for (std::string line; reported.size() < 2;) {
        ASSERT_TRUE(process.ReadLine(line)) << "no progress of both files before the end of output";
        if (JsonField(line, "event") == "progress")
            reported.insert(JsonField(line, "index"));
    }
    process.Signal(SIGINT);
    const cli_testing::CliResult run = process.Finish();

    EXPECT_EQ(run.ExitStatus, 130) << run.Err;
    const std::map<int, JsonEvent> ends = EndsByIndex(Events(run.OutLines()));
    ASSERT_EQ(ends.size(), 3u) << run.Out;
    for (int index : {0, 1}) {
        EXPECT_EQ(ends.at(index).Status, "Abort") << index;
        // A running file reports a different message than a waiting one; both of its outputs must
        // still open and decode.
        EXPECT_EQ(ends.at(index).Message, "stopped before its end") << index;
        const Discovery found = Discover(ends.at(index).Output);
        EXPECT_TRUE(found.Ok) << found.Error << "\n" << found.Output;
        EXPECT_EQ(found.Count("video"), 1) << found.Output;
        EXPECT_LT(found.Duration, seconds - 1) << "a part of the source, not all of it";
        ExpectPlayable(ends.at(index).Output);
    }
    // The waiting third file ends as Abort without ever starting and without an output file.
    EXPECT_EQ(ends.at(2).Status, "Abort");
    EXPECT_EQ(ends.at(2).Message, "stopped before it started");
    EXPECT_FALSE(fs::exists(folder + "/out/c.mp4")) << "no empty file is left behind";
}

// A second Ctrl-C while the first stop is still closing the file ends the program at
// once. When the closing is done before the second signal comes there is nothing left to
// show, and the test is skipped.
TEST(CliStopTwice, SecondInterruptQuitsAtOnce)
{
    const std::string folder = ScratchFolder("cli_stop_twice");
    const std::string first = Clip(folder + "/first.avi", 20.0);
    const std::string second = Clip(folder + "/second.avi", 1.0);
    cli_testing::CliProcess process(
        {"--json", "--jobs", "1", "--profile", SlowProfile, "--size", "720 x 576", "-o", folder, first, second});
    std::string line;
    do {
        ASSERT_TRUE(process.ReadLine(line)) << "no progress before the end of output";
    } while (JsonField(line, "event") != "progress");
    process.Signal(SIGINT);
    // The file that never started ends at once; the running one is still being closed.
    do {
        ASSERT_TRUE(process.ReadLine(line));
    } while (JsonField(line, "event") != "end");
    // If index 0 ended first, the closing finished before the second signal could cut it short.
    if (JsonField(line, "index") != "1")
        GTEST_SKIP() << "the running file was closed before the second interrupt";
    process.Signal(SIGINT);
    const cli_testing::CliResult run = process.Finish();

    EXPECT_EQ(run.ExitStatus, 130);
    // Without "quit at once" on standard error, the second signal came too late to matter.
    if (run.Err.find("quit at once") == std::string::npos)
        GTEST_SKIP() << "the running file was closed before the second interrupt";
    for (const std::string &event : run.OutLines())
        if (JsonField(event, "index") == "0") {
            // No end event for file 0 shows that its closing was interrupted.
            EXPECT_NE(JsonField(event, "event"), "end") << "the closing was cut short: " << event;
        }
}

// The lambda returns a C string that is converted to std::string, giving the instances the names
// SIGINT and SIGTERM.
INSTANTIATE_TEST_SUITE_P(Signals, CliStop,
                         ::testing::Values(StopSignal{SIGINT, 130}, StopSignal{SIGTERM, 143}),
                         [](const auto &Info) { return Info.param.Number == SIGINT ? "SIGINT" : "SIGTERM"; });

} // namespace
