// quillon-cli's speed and remaining time (JSON progress events and the terminal's status
// line), and "--jobs auto", which converts as many files at once as it has cores.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>

#include "CliClips.h"
#include "CliProcess.h"
#include "MediaFixtures.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace cli_testing;
using namespace testing_support;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point From, Clock::time_point To)
{
    return std::chrono::duration<double>(To - From).count();
}

// One progress event as it arrived.
struct ProgressSeen {
    int Index;
    double TimeMs, TotalMs;
    std::string Speed, Eta;   // as written: a number or "null"
    Clock::time_point Arrived;
};

TEST(CliPace, JsonProgressCarriesEachFilesSpeedAndRemainingTimeFromItsOwnStart)
{
    const std::string folder = ScratchFolder("cli_pace_json");
    // The first file takes several times as long as the second needs for its first report.
    const std::string first = Clip(folder + "/first.avi", 20.0);
    const std::string second = Clip(folder + "/second.avi", 3.0);
    CliProcess process({"--json", "--jobs", "1", "--profile", UpscalingProfile, "-o", folder, first, second});
    std::vector<ProgressSeen> progress;
    Clock::time_point firstEnded{};
    int batchPercent = 0, batchKnown = 0;
    for (std::string line; process.ReadLine(line);) {
        const std::string event = JsonField(line, "event");
        if (event == "end" && JsonField(line, "index") == "0")
            firstEnded = Clock::now();
        if (event != "progress")
            continue;
        EXPECT_NE(line.find("\"speed\":"), std::string::npos) << line;
        EXPECT_NE(line.find("\"eta_ms\":"), std::string::npos) << line;
        // The batch's share never goes back, and its time left (the second file still
        // waits) is never less than the running file's own.
        const int percent = std::stoi(JsonField(line, "batch_percent"));
        EXPECT_GE(percent, batchPercent) << line;
        batchPercent = percent;
        const std::string batchEta = JsonField(line, "batch_eta_ms");
        if (batchEta != "null" && JsonField(line, "eta_ms") != "null") {
            ++batchKnown;
            EXPECT_GE(std::stoll(batchEta), std::stoll(JsonField(line, "eta_ms"))) << line;
        }
        progress.push_back({std::stoi(JsonField(line, "index")), std::stod(JsonField(line, "time_ms")),
                            std::stod(JsonField(line, "total_ms")), JsonField(line, "speed"),
                            JsonField(line, "eta_ms"), Clock::now()});
    }
    const cli_testing::CliResult run = process.Finish();
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;

    int known[2] = {};
    for (const ProgressSeen &seen : progress) {
        if (seen.Speed == "null") {
            EXPECT_EQ(seen.Eta, "null") << "no remaining time without a speed";
            continue;
        }
        ASSERT_TRUE(std::regex_match(seen.Speed, std::regex(R"(\d+\.\d\d)"))) << seen.Speed;
        ASSERT_TRUE(std::regex_match(seen.Eta, std::regex(R"(\d+)"))) << seen.Eta;
        const double speed = std::stod(seen.Speed);
        ASSERT_GT(speed, 0);
        ++known[seen.Index];
        // The rest of the file at the speed shown (rounded to hundredths), less a share of
        // the pictures the encoder holds already (at most a look-ahead of 40 pictures at
        // 25 a second): the output time written trails them.
        const double expectedEta = (seen.TotalMs - seen.TimeMs) / speed;
        constexpr double LongestHeldMs = 1600;
        EXPECT_LE(std::stod(seen.Eta), expectedEta * 1.01 + 5) << seen.Speed;
        EXPECT_GE(std::stod(seen.Eta), (seen.TotalMs - seen.TimeMs - LongestHeldMs) / speed * 0.99 - 5) << seen.Speed;
        // The second file's speed counts from its own start (when the first ended), not
        // from the batch's: counted from the batch's start it would come out several
        // times slower. The bounds leave room for a busy machine.
        if (seen.Index == 1 && known[1] == 1) {
            const double ownWall = SecondsBetween(firstEnded, seen.Arrived) * 1000;
            ASSERT_GT(ownWall, 0);
            EXPECT_GT(speed, 0.5 * seen.TimeMs / ownWall);
            EXPECT_LT(speed, 2.0 * seen.TimeMs / ownWall + 0.05);
        }
    }
    EXPECT_GE(known[0], 1) << run.Out;
    EXPECT_GE(known[1], 1) << run.Out;
    EXPECT_GE(batchKnown, 1) << run.Out;
}

TEST(CliPace, TerminalStatusLineShowsTheBatchAndEachFilesSpeedAndRemainingTime)
{
    const std::string folder = ScratchFolder("cli_pace_terminal");
    const std::string first = Clip(folder + "/a.avi", 4.0);
    const std::string second = Clip(folder + "/b.avi", 4.0);
    CliProcess process({"--jobs", "1", "--profile", UpscalingProfile, "-o", folder, first, second}, 200);
    const cli_testing::CliResult run = process.Finish();
    ASSERT_EQ(run.ExitStatus, 0) << run.Out;
    // "[all 40% 2.1x 0:06 left] [1/2] a.avi 80% frame 80 350 kB 2.1x 0:01 left"
    const std::regex status(R"(\[all \d+% \d+(\.\d+)?x \d+:\d\d left\] \[\d/2\] [ab]\.avi \d+% frame \d+ \d+ kB )"
                            R"(\d+(\.\d+)?x \d+:\d\d left)");
    int shown = 0;
    size_t start = 0;
    while (start < run.Out.size()) {
        size_t end = run.Out.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = run.Out.size();
        std::string segment = run.Out.substr(start, end - start);
        start = end + 1;
        if (segment.rfind("\033[K", 0) == 0)
            segment.erase(0, 3);
        if (std::regex_match(segment, status))
            ++shown;
    }
    EXPECT_GE(shown, 2) << run.Out;
}

// Three files, the first long: with one core the others wait for it; with two, the
// second runs beside it and ends first.
TEST(CliJobs, AutomaticJobsRunAsManyFilesAtOnceAsThereAreCores)
{
    const std::string folder = ScratchFolder("cli_jobs_auto");
    const std::vector<std::string> clips{Clip(folder + "/a.avi", 6.0), Clip(folder + "/b.avi", 0.2),
                                         Clip(folder + "/c.avi", 0.2)};
    struct Run {
        int Cores;
        std::vector<std::string> JobsOption;
    };
    for (const Run &each : {Run{1, {}}, Run{2, {"--jobs", "auto"}}}) {
        if (each.Cores > cli_testing::TestCores()) {
            GTEST_SKIP() << "the test may run on fewer than " << each.Cores << " cores";
        }
        const std::string out = folder + "/out" + std::to_string(each.Cores);
        fs::create_directories(out);
        std::vector<std::string> arguments{"--json", "--profile", UpscalingProfile, "-o", out};
        arguments.insert(arguments.end(), each.JobsOption.begin(), each.JobsOption.end());
        arguments.insert(arguments.end(), clips.begin(), clips.end());
        CliProcess process(arguments, 0, each.Cores);
        const cli_testing::CliResult run = process.Finish();
        ASSERT_EQ(run.ExitStatus, 0) << run.Out << run.Err;

        std::map<int, size_t> firstEvent, endEvent;
        const std::vector<std::string> lines = run.OutLines();
        for (size_t i = 0; i < lines.size(); ++i) {
            const int index = std::stoi(JsonField(lines[i], "index"));
            firstEvent.emplace(index, i);
            if (JsonField(lines[i], "event") == "end")
                endEvent.emplace(index, i);
        }
        ASSERT_EQ(endEvent.size(), 3u) << run.Out;
        if (each.Cores == 1) {
            EXPECT_GT(firstEvent[1], endEvent[0]) << "one core: one file at a time\n" << run.Out;
        } else {
            EXPECT_LT(endEvent[1], endEvent[0]) << "two cores: the second file ran beside the first\n" << run.Out;
            EXPECT_GT(firstEvent[2], std::min(endEvent[0], endEvent[1])) << "the third waited\n" << run.Out;
        }
    }
}

TEST(CliJobs, AnExplicitCountStillHolds)
{
    const std::string folder = ScratchFolder("cli_jobs_one");
    const std::string first = Clip(folder + "/a.avi", 2.0);
    const std::string second = Clip(folder + "/b.avi", 0.2);
    CliProcess process({"--json", "--jobs", "1", "--profile", Mp4Profile, "-o", folder, first, second}, 0, 2);
    const cli_testing::CliResult run = process.Finish();
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const std::vector<std::string> lines = run.OutLines();
    size_t firstEnd = lines.size(), secondSeen = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (JsonField(lines[i], "index") == "0" && JsonField(lines[i], "event") == "end")
            firstEnd = std::min(firstEnd, i);
        if (JsonField(lines[i], "index") == "1")
            secondSeen = std::min(secondSeen, i);
    }
    EXPECT_LT(firstEnd, secondSeen) << run.Out;
}

} // namespace
