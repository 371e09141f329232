// How the reading of an input ends: an input shorter than its header says converts what
// is there and says where it ended; one that yields nothing fails; a read error fails;
// the audio frame limit holds for re-encoded audio.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TranscodeTestSupport.h"
#include "TranscodeThread.h"

using namespace transcode_test;
namespace fs = std::filesystem;

namespace {

// Matroska keeps the duration in its header, so a copy cut short still states the whole.
std::string EightSecondMatroska()
{
    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.Seconds = 8;
    return testing_support::SharedClip("input_end_sources_v1", "clip8.mkv", recipe);
}

std::string SixtySecondTone()
{
    testing_support::ClipSpec recipe = testing_support::MonoNarrowToneClip();
    recipe.Container = "matroska";
    recipe.Seconds = 60;
    return testing_support::SharedClip("input_end_sources_v1", "tone60.mka", recipe);
}

void WriteFirstBytes(const std::string &Source, const std::string &Target, size_t Count)
{
    const std::string bytes = FileBytes(Source);
    std::ofstream(Target, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(std::min(Count, bytes.size())));
}

// Position of the first occurrence of Marker in the file; the file's size when absent.
size_t FindBytes(const std::string &Path, const std::string &Marker)
{
    const std::string bytes = FileBytes(Path);
    const size_t at = bytes.find(Marker);
    return at == std::string::npos ? bytes.size() : at;
}

struct ShortInputCase {
    const char *Name;
    std::string (*Source)();
    double Kept;              // share of the source's bytes the input keeps
    const char *Extension;
    const char *Message;      // the end message; empty when nothing is to be said
};

const ShortInputCase ShortInputs[] = {
    {"WholeMatroska", EightSecondMatroska, 1.0, ".avi", ""},
    // 8 s source: 1.2 s missing is under the 2 s that count.
    {"MatroskaMissingOneSecond", EightSecondMatroska, 0.85, ".avi", ""},
    {"MatroskaCutToAThird", EightSecondMatroska, 0.34, ".avi", "Input ended at 00:00:03 of 00:00:08"},
    // 60 s source: 2.5 s missing is under 5 % of it.
    {"ToneMissingFourPercent", SixtySecondTone, 57.5 / 60, ".wav", ""},
    {"ToneCutToTwoThirds", SixtySecondTone, 40.0 / 60, ".wav", "Input ended at 00:00:40 of 00:01:00"},
};

class ShortInputTest : public ::testing::TestWithParam<ShortInputCase> {};

TEST_P(ShortInputTest, ConvertsWhatIsThereAndSaysWhereItEnded)
{
    const ShortInputCase &c = GetParam();
    const std::string folder = Scratch(std::string("short_input_") + c.Name);
    const std::string source = c.Source();
    const std::string input = folder + "/input" + fs::path(source).extension().string();
    WriteFirstBytes(source, input, static_cast<size_t>(fs::file_size(source) * c.Kept));
    const std::string before = FileBytes(input);
    const std::string output = folder + "/out" + c.Extension;

    TCustomTranscoder engine;
    engine.InitEngine();
    std::vector<std::pair<int, std::string>> log;
    engine.LogHook = [&](TCustomTranscoder *, int Level, const std::string &Text) { log.emplace_back(Level, Text); };
    ASSERT_TRUE(engine.OpenInputFile(input)) << engine.LastError;
    ASSERT_TRUE(engine.OpenOutputFile(output)) << engine.LastError;
    engine.StartConversion(false);

    EXPECT_TRUE(engine.Finished);
    EXPECT_FALSE(engine.ExceptionRaised) << engine.ExceptionMessage;
    EXPECT_EQ(engine.EndMessage, c.Message);
    const bool logged = std::find(log.begin(), log.end(), std::pair<int, std::string>(0, c.Message)) != log.end();
    EXPECT_EQ(logged, *c.Message != '\0');
    testing_support::MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    EXPECT_GT(facts.Streams.at(0).DecodedUnits, 0);
    EXPECT_EQ(FileBytes(input), before);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ShortInputTest, ::testing::ValuesIn(ShortInputs),
                         [](const ::testing::TestParamInfo<ShortInputCase> &info) { return info.param.Name; });

// Inputs whose header opens but whose streams yield no packet.
struct EmptyInputCase {
    const char *Name;
    const char *InputName;
    void (*Make)(const std::string &Path);
};

// A WAV header that announces two seconds of samples, and none of them.
void MakeHeaderOnlyWav(const std::string &Path)
{
    const std::string tone = SourceClip(Source::Wav);
    WriteFirstBytes(tone, Path, FindBytes(tone, "data") + 8);
}

// A Matroska file cut inside the head of its first cluster of packets.
void MakeClusterlessMatroska(const std::string &Path)
{
    testing_support::ClipSpec recipe;
    recipe.Container = "matroska";
    recipe.AudioCodec = "mp2";
    const std::string whole = fs::path(Path).parent_path() / "whole.mka";
    ASSERT_EQ(testing_support::MakeClip(whole, recipe), "");
    WriteFirstBytes(whole, Path, FindBytes(whole, "\x1F\x43\xB6\x75") + 4);
}

const EmptyInputCase EmptyInputs[] = {
    {"HeaderOnlyWav", "header.wav", MakeHeaderOnlyWav},
    {"ClusterlessMatroska", "clusterless.mka", MakeClusterlessMatroska},
};

class EmptyInputTest : public ::testing::TestWithParam<EmptyInputCase> {};

TEST_P(EmptyInputTest, FailsSayingNothingCouldBeReadAndLeavesNoFile)
{
    const EmptyInputCase &c = GetParam();
    const std::string folder = Scratch(std::string("empty_input_") + c.Name);
    const std::string input = folder + "/" + c.InputName;
    c.Make(input);
    const std::string before = FileBytes(input);
    const std::string output = folder + "/out.mpg";
    Conversion run = Convert(input, output, {});
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    EXPECT_FALSE(run.Finished);
    EXPECT_TRUE(run.ExceptionRaised);
    EXPECT_EQ(run.ExceptionMessage, "Nothing could be read from the input file '" + input + "'");
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(FileBytes(input), before);
}

INSTANTIATE_TEST_SUITE_P(Inputs, EmptyInputTest, ::testing::ValuesIn(EmptyInputs),
                         [](const ::testing::TestParamInfo<EmptyInputCase> &info) { return info.param.Name; });

// Serves the first half of a file over TCP, then, when told, resets the connection: the
// reader's next read fails with an error of the system, not at an end of data.
class ResettingServer {
public:
    explicit ResettingServer(const std::string &Path) : Bytes(FileBytes(Path))
    {
        Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(Listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(Listener, 1) != 0 ||
            getsockname(Listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        Port = ntohs(address.sin_port);
        Serving = std::thread([this] { Serve(); });
    }
    ~ResettingServer()
    {
        Reset = true;
        shutdown(Listener, SHUT_RDWR);
        if (Serving.joinable())
            Serving.join();
        close(Listener);
    }
    int Port = 0;
    std::atomic<bool> Reset{false};

private:
    void Serve()
    {
        const int connection = accept(Listener, nullptr, nullptr);
        if (connection < 0)
            return;
        for (size_t sent = 0, half = Bytes.size() / 2; sent < half && !Reset;) {
            const ssize_t count = send(connection, Bytes.data() + sent, half - sent, MSG_NOSIGNAL);
            if (count <= 0)
                break;
            sent += static_cast<size_t>(count);
        }
        while (!Reset)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        linger abort{1, 0};   // closing now sends a reset
        setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        close(connection);
    }

    std::string Bytes;
    int Listener = -1;
    std::thread Serving;
};

TEST(ReadErrorTest, AReadErrorOtherThanTheEndFailsTheRun)
{
    const std::string folder = Scratch("read_error");
    testing_support::ClipSpec recipe = testing_support::Mpeg2Mp2Clip();
    recipe.Container = "mpegts";
    const std::string source = folder + "/clip.ts";
    ASSERT_EQ(testing_support::MakeClip(source, recipe), "");
    ResettingServer server(source);
    ASSERT_GT(server.Port, 0);
    const std::string url = "tcp://127.0.0.1:" + std::to_string(server.Port);
    const std::string output = folder + "/out.avi";

    TCustomTranscoder engine;
    engine.InitEngine();
    ASSERT_TRUE(engine.OpenInputFile(url)) << engine.LastError;
    ASSERT_TRUE(engine.OpenOutputFile(output)) << engine.LastError;
    server.Reset = true;
    engine.StartConversion(false);

    EXPECT_FALSE(engine.Finished);
    EXPECT_TRUE(engine.ExceptionRaised);
    EXPECT_EQ(engine.ExceptionMessage, url + ": Connection reset by peer");
    EXPECT_FALSE(fs::exists(output));
}

// aframes limits re-encoded audio as it does copied audio: the run stops after that many
// frames given to the encoder.
TEST(AudioFrameLimitTest, ReEncodedAudioStopsAtTheLimit)
{
    const std::string folder = Scratch("audio_frame_limit");
    const std::string output = folder + "/out.mp3";
    Conversion run = Convert(SourceClip(Source::Wav), output, {{"acodec", "libmp3lame"}, {"aframes", "10"}});
    ASSERT_TRUE(run.Finished) << run.ExceptionMessage << run.LastError;
    testing_support::MediaFacts facts = testing_support::InspectMedia(output);
    const testing_support::StreamFacts *audio = facts.Find("audio");
    ASSERT_NE(audio, nullptr) << facts.Error;
    // Ten frames of 1152 samples, with the encoder's delay in front.
    EXPECT_GE(audio->Samples, 10 * 1152);
    EXPECT_LE(audio->Samples, 12 * 1152);
}

} // namespace
