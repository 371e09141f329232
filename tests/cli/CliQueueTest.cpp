// quillon-cli --watch: a file copied slowly into the watched folder is converted once,
// whole; its output, written into the same folder, is not taken for a new file, nor are
// the files there before, nor after a restart; a folder that goes away is reported. And
// --batch-pace, the batch accountant for other front ends, on a scripted batch.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CliClips.h"
#include "CliProcess.h"
#include "MediaFixtures.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace cli_testing;
using namespace testing_support;

namespace {

// Writes Source to Target in Pieces parts, PauseMs apart, as a slow copy does.
void CopySlowly(const std::string &Source, const std::string &Target, int Pieces, int PauseMs)
{
    std::ifstream in(Source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(Target, std::ios::binary);
    const std::size_t piece = bytes.size() / static_cast<std::size_t>(Pieces) + 1;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(piece, bytes.size() - at)));
        out.flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs));
    }
}

class CliWatch : public testing::Test {
protected:
    void SetUp() override
    {
        Folder = ScratchFolder(std::string("cli_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // What the watch remembers goes to the test's own state folder.
        setenv("XDG_STATE_HOME", (Folder + "/state").c_str(), 1);
        Inbox = Folder + "/inbox";
        fs::create_directories(Inbox);
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }

    std::vector<std::string> Watch() const { return {"--watch", Inbox, "-o", Inbox, "--profile", Mp4Profile, "--json"}; }

    std::string Folder, Inbox;
};

TEST_F(CliWatch, AFileCopiedInSlowlyIsConvertedOnceWhole)
{
    Clip(Inbox + "/before.avi", 1.0);
    const std::string source = Clip(Folder + "/source.avi", 3.0);
    {
        CliProcess watching(Watch());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        CopySlowly(source, Inbox + "/new.avi", 5, 900);
        std::string line, end;
        while (watching.ReadLine(line, 60000))
            if (JsonField(line, "event") == "end") {
                end = line;
                break;
            }
        ASSERT_FALSE(end.empty()) << "nothing was converted";
        EXPECT_EQ(JsonField(end, "file"), Inbox + "/new.avi");
        EXPECT_EQ(JsonField(end, "status"), "Done") << end;
        EXPECT_EQ(JsonField(end, "output"), Inbox + "/new.mp4");
        // Nothing else: not the output, not the file that was there before.
        EXPECT_FALSE(watching.ReadLine(line, 5000)) << line;
        watching.Signal(SIGINT);
        const CliResult result = watching.Finish();
        EXPECT_EQ(result.ExitStatus, 130) << result.Err;
    }
    const MediaFacts facts = InspectMedia(Inbox + "/new.mp4");
    ASSERT_TRUE(facts.Opened) << facts.Error;
    ASSERT_NE(facts.Find("video"), nullptr);
    EXPECT_NEAR(facts.Find("video")->Duration, 3.0, 0.3) << "the whole file";
    EXPECT_FALSE(fs::exists(Inbox + "/before.mp4"));

    // A new run remembers what the last one did.
    CliProcess again(Watch());
    std::string line;
    EXPECT_FALSE(again.ReadLine(line, 5000)) << line;
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Finish().ExitStatus, 143);
    EXPECT_FALSE(fs::exists(Inbox + "/new-1.mp4"));
}

TEST_F(CliWatch, AFolderThatGoesAwayIsReported)
{
    CliProcess watching(Watch());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    fs::remove_all(Inbox);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    watching.Signal(SIGINT);
    const CliResult result = watching.Finish();
    EXPECT_EQ(result.ExitStatus, 130);
    EXPECT_NE(result.Err.find("cannot be read"), std::string::npos) << result.Err;
}

TEST(CliWatchUsage, WatchNeedsAnOutputFolderAndNoFiles)
{
    EXPECT_EQ(RunCli({"--watch", "/tmp"}).ExitStatus, 2);
    EXPECT_EQ(RunCli({"--watch", "/tmp", "-o", "/tmp", "a.avi"}).ExitStatus, 2);
}

// ------------------------------------------------------------------ --batch-pace

// Runs quillon-cli --batch-pace with Input on its standard input; its output lines.
std::vector<std::string> Pace(const std::string &Input, int Jobs)
{
    const std::string folder = ScratchFolder("cli_batch_pace");
    const std::string input = folder + "/events.jsonl";
    std::ofstream(input) << Input;
    const std::string command =
        "'" + CliPath() + "' --batch-pace --jobs " + std::to_string(Jobs) + " < '" + input + "'";
    std::vector<std::string> lines;
    if (FILE *out = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, out)) {
            std::string line(buffer);
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            lines.push_back(line);
        }
        pclose(out);
    }
    return lines;
}

TEST(CliBatchPace, TheTimeLeftOfABatchRunElsewhere)
{
    // Two slots: a slow file (0.25x) beside fast ones (4x) that end long before it.
    std::string events;
    for (int file = 0; file < 3; ++file)
        events += R"({"event":"plan","index":)" + std::to_string(file) + R"(,"total_ms":10000,"at_ms":0})" "\n";
    events += R"({"event":"start","index":0,"at_ms":0})" "\n";
    events += R"({"event":"start","index":1,"at_ms":0})" "\n";
    events += R"({"event":"progress","index":1,"time_ms":10000,"total_ms":10000,"size":1,"at_ms":2500})" "\n";
    events += R"({"event":"end","index":1,"status":"Done","at_ms":2500})" "\n";
    events += R"({"event":"start","index":2,"at_ms":2500})" "\n";
    events += R"({"event":"progress","index":0,"time_ms":1000,"total_ms":10000,"size":1,"at_ms":4000})" "\n";
    events += "not json\n";
    events += R"({"event":"stop","at_ms":5000})" "\n";
    const std::vector<std::string> lines = Pace(events, 2);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(JsonField(lines[0], "eta_ms"), "null") << "estimating";
    EXPECT_EQ(JsonField(lines[5], "file_speed"), "4.00") << lines[5];
    // 4 s in, the slow file has 9 s of output left at 0.25x beside another file: 36 s
    // at that pace, 18 s were it alone (0.5x) from now on. It is alone once the other
    // file ends; the batch ends with it.
    const int64_t slowLeft = std::atoll(JsonField(lines[8], "file_eta_ms").c_str());
    EXPECT_GE(slowLeft, 18000) << lines[8];
    EXPECT_LE(slowLeft, 36000) << lines[8];
    EXPECT_EQ(JsonField(lines[8], "eta_ms"), JsonField(lines[8], "file_eta_ms")) << lines[8];
    EXPECT_EQ(JsonField(lines[8], "elapsed_ms"), "4000");
    EXPECT_EQ(JsonField(lines[9], "event"), "error");
    EXPECT_EQ(JsonField(lines[10], "eta_ms"), "null") << "the clocks stop with a stop";
    EXPECT_EQ(JsonField(lines[10], "elapsed_ms"), "5000");
    // The share done never goes back.
    int last = 0;
    for (const std::string &line : lines)
        if (JsonField(line, "event") == "pace") {
            const int percent = std::atoi(JsonField(line, "percent").c_str());
            EXPECT_GE(percent, last) << line;
            last = percent;
        }
}

} // namespace
