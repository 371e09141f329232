// quillon-cli's answers that need no conversion: the profile list, the usage errors with
// their exit status and messages, refused choices, and the probe.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>

#include "CliProcess.h"
#include "MediaFixtures.h"
#include "ProfileTable.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using cli_testing::JsonField;
using cli_testing::RunCli;
using namespace testing_support;

namespace {

std::string WriteClip(const std::string &Folder)
{
    const std::string path = Folder + "/clip.avi";
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Seconds = 0.5;
    EXPECT_EQ(MakeClip(path, recipe), "");
    return path;
}

bool IsEmptyFolder(const std::string &Folder)
{
    return fs::is_empty(Folder);
}

TEST(CliCommand, VersionIsTheProjectsOne)
{
    const cli_testing::CliResult run = RunCli({"--version"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Out, "quillon-cli " QUILLON_PROJECT_VERSION "\n");
}

TEST(CliProfiles, ListsTheOfferedProfilesInDropDownOrderWithTheirExtensions)
{
    const cli_testing::CliResult run = RunCli({"--list-profiles"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    std::vector<std::string> expected;
    for (std::string_view item : OutputFormatItems())
        if (!IsOutputFormatSeparator(item))
            expected.push_back(std::string(FindProfile(item)->Extension) + " " + std::string(item));
    std::vector<std::string> listed;
    for (const std::string &line : run.OutLines()) {
        // The extension, blanks up to the name's column, the name.
        const size_t name = line.find_first_not_of(' ', line.find(' '));
        listed.push_back(line.substr(0, line.find(' ')) + " " + line.substr(name));
    }
    EXPECT_EQ(listed, expected);
}

TEST(CliProfiles, JsonListNamesProfileExtensionAndAudioOnly)
{
    const cli_testing::CliResult run = RunCli({"--list-profiles", "--json"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    std::set<std::string> audioOnly;
    for (const std::string &line : run.OutLines())
        if (JsonField(line, "audio_only") == "true")
            audioOnly.insert(JsonField(line, "profile"));
    EXPECT_EQ(audioOnly.size(), 11u);
    EXPECT_TRUE(audioOnly.count("WAV - Waveform Audio (*.wav)"));
    EXPECT_TRUE(audioOnly.count("FLAC - Free Lossless Audio (*.flac)"));
    EXPECT_FALSE(audioOnly.count("MKV - Copy All Streams (*.mkv)"));
    EXPECT_FALSE(audioOnly.count("ASF - Advance Streaming Format (*.asf)"));
    EXPECT_NE(run.Out.find(R"J({"profile":"Super Video CD (*.mpg)","extension":"MPG","audio_only":false})J"),
              std::string::npos);
}

TEST(CliChoices, ListShowsAProfilesItemsWithTheDefaultsMarked)
{
    const cli_testing::CliResult run = RunCli({"--list-choices", "--profile", "RM - Real Video (*.rm)"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_NE(run.Out.find("  * \"320 x 240 (VGA)\"\n"), std::string::npos) << run.Out;
    // The two blanks of this list's first items are part of their text.
    EXPECT_NE(run.Out.find("  * \"384  Kbps\"\n"), std::string::npos) << run.Out;
}

TEST(CliChoices, TodaysFormatsListTheirOriginalItemsAndQualityValues)
{
    const cli_testing::CliResult run = RunCli({"--list-choices", "--profile", "WebM - VP9 Video (*.webm)"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_NE(run.Out.find("(WEBM)"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("--size (frame sizes):\n  * \"Original\"\n    \"360p\"\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("  * \"32 CRF\"\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("--channels (channel choices):\n  * \"Original\"\n    \"Stereo\"\n    \"Mono\"\n    \"5.1\"\n"),
              std::string::npos)
        << run.Out;

    // Without --profile: the profile of a first run of the window.
    const cli_testing::CliResult first = RunCli({"--list-choices"});
    ASSERT_EQ(first.ExitStatus, 0) << first.Err;
    EXPECT_EQ(first.Out.rfind("Profile \"MP4 - H.264 Video (*.mp4)\" (MP4)\n", 0), 0u) << first.Out;
}

struct RefusedCommand {
    const char *Case;
    std::vector<std::string> Arguments;    // "OUT" and "CLIP" stand for a folder and a clip
    std::vector<std::string> MessageParts; // all of them appear on standard error
};

void PrintTo(const RefusedCommand &Command, std::ostream *Out)
{
    *Out << Command.Case;
}

class CliRefusal : public ::testing::TestWithParam<RefusedCommand> {};

TEST_P(CliRefusal, ExitsWithUsageStatusAndConvertsNothing)
{
    const std::string folder = ScratchFolder(std::string("cli_refusal_") + GetParam().Case);
    const std::string out = folder + "/out";
    fs::create_directories(out);
    const std::string clip = WriteClip(folder);
    std::vector<std::string> arguments;
    for (const std::string &argument : GetParam().Arguments)
        arguments.push_back(argument == "OUT" ? out : argument == "CLIP" ? clip : argument);

    const cli_testing::CliResult run = RunCli(arguments);
    EXPECT_EQ(run.ExitStatus, 2);
    for (const std::string &part : GetParam().MessageParts)
        EXPECT_NE(run.Err.find(part), std::string::npos) << "missing: " << part << "\nin: " << run.Err;
    EXPECT_TRUE(run.Out.empty()) << run.Out;
    EXPECT_TRUE(IsEmptyFolder(out));
}

const RefusedCommand RefusedCommands[] = {
    {"SizeNotInProfile",
     {"--profile", "MP4 - MPEG4 Video (*.mp4)", "--size", "320 x 240", "-o", "OUT", "CLIP"},
     {"--size \"320 x 240\"", "offers these frame sizes", "\n  \"320 x 240 (VGA)\"", "\n  \"Original Video Size\""}},
    {"SpacingCounts",
     {"--profile", "Zune WMV Windows Media Video (*.wmv)", "--size", "320 x 240", "-o", "OUT", "CLIP"},
     {"\n  \"320 x 240 \"\n  \"640 x 480\""}},
    {"CodecOfAnotherProfile",
     {"--profile", "DivX AVI", "-o", "OUT", "CLIP"},
     {"--profile \"DivX AVI\": no such profile", "\n  \"AVI - DivX Video (*.avi)\""}},
    {"AudioProfileHasNoSizes",
     {"--profile", "MP3 - Mpeg Layer3 Audio (*.mp3)", "--size", "320 x 240 (VGA)", "-o", "OUT", "CLIP"},
     {"offers no frame sizes"}},
    {"AudioProfileHasNoVideoQuality",
     {"--profile", "WAV - Waveform Audio (*.wav)", "--video-quality", "Highest", "-o", "OUT", "CLIP"},
     {"offers no video quality levels"}},
    {"QualityLevel",
     {"--audio-quality", "Best", "-o", "OUT", "CLIP"},
     {"\"Highest\"", "\"Lowest\""}},
    {"AudioCodecOfFirstRunProfile",
     {"--audio-codec", "mp3", "-o", "OUT", "CLIP"},
     {"MP4 - H.264 Video (*.mp4)", "offers these audio codecs:\n  \"aac\""}},
    {"AudioCodecOfAnotherProfile",
     {"--profile", "3GP - Mobile Video Format (*.3gp)", "--audio-codec", "mp3", "-o", "OUT", "CLIP"},
     {"3GP - Mobile Video Format (*.3gp)", "\n  \"amr_nb\"\n  \"mpeg4aac\""}},
    {"CopyProfileOffersNoOtherSize",
     {"--profile", "MKV - Copy All Streams (*.mkv)", "--size", "720p", "-o", "OUT", "CLIP"},
     {"--size \"720p\"", "\n  \"Original\""}},
    {"Separator", {"--profile", std::string(OutputFormatSeparator), "-o", "OUT", "CLIP"}, {"no such profile"}},
    {"VolumeAboveTen", {"--volume", "11", "-o", "OUT", "CLIP"}, {"--volume \"11\"", "from 0 to 10"}},
    {"NoJobs", {"--jobs", "0", "-o", "OUT", "CLIP"}, {"--jobs"}},
    {"JobsNeitherAutoNorANumber",
     {"--jobs", "many", "-o", "OUT", "CLIP"},
     {"--jobs \"many\": expected \"auto\" or a whole number from 1 to 64"}},
    {"NoThreads", {"--threads", "0", "-o", "OUT", "CLIP"}, {"--threads \"0\": expected \"auto\" or"}},
    {"TooManyThreads", {"--threads", "65", "-o", "OUT", "CLIP"}, {"--threads \"65\": expected \"auto\" or"}},
    {"ThreadsNeitherAutoNorANumber",
     {"--threads", "all", "-o", "OUT", "CLIP"},
     {"--threads \"all\": expected \"auto\" or a whole number from 1 to 64"}},
    {"UnknownOption", {"--speed", "fast", "-o", "OUT", "CLIP"}, {"unknown option --speed"}},
    {"ValueMissing", {"-o", "OUT", "CLIP", "--size"}, {"--size: a value is missing"}},
    {"NoOutputFolder", {"CLIP"}, {"no output folder"}},
    {"NoFiles", {"-o", "OUT"}, {"no files to convert"}},
    {"MissingOutputFolder", {"-o", "/nonexistent-quillon-folder", "CLIP"}, {"/nonexistent-quillon-folder", "does not exist"}},
    {"TwoModes", {"--probe", "--list-profiles"}, {"only one of"}},
    {"OutputFileAndFolder", {"--output-file", "OUT/a.mp4", "-o", "OUT", "CLIP"}, {"exclude each other"}},
    {"OutputFileOfTwoFiles", {"--output-file", "OUT/a.mp4", "CLIP", "CLIP"}, {"exactly one file"}},
    {"OutputFileIsTheInput", {"--output-file", "CLIP", "CLIP"}, {"is the input file"}},
    {"OutputFileFolderMissing",
     {"--output-file", "/nonexistent-quillon-folder/a.mp4", "CLIP"},
     {"/nonexistent-quillon-folder", "does not exist"}},
};

INSTANTIATE_TEST_SUITE_P(BadCommandLines, CliRefusal, ::testing::ValuesIn(RefusedCommands),
                         [](const auto &Info) { return std::string(Info.param.Case); });

TEST(CliUsage, HelpNamesTheOptionsAndExitsZero)
{
    const cli_testing::CliResult run = RunCli({"--help"});
    EXPECT_EQ(run.ExitStatus, 0);
    for (const char *option : {"--list-profiles", "--probe", "--profile", "--jobs", "--threads", "--json", "--overwrite"})
        EXPECT_NE(run.Out.find(option), std::string::npos) << option;
}

TEST(CliProbe, ShowsSizeRateAndDurationOrError)
{
    const std::string folder = ScratchFolder("cli_probe");
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Width = 320;
    recipe.Height = 240;
    recipe.RateNum = 30000;
    recipe.RateDen = 1001;
    recipe.Seconds = 2.0;
    ASSERT_EQ(MakeClip(folder + "/clip.avi", recipe), "");
    ClipSpec tone = ToneOnlyClip();
    ASSERT_EQ(MakeClip(folder + "/tone.wav", tone), "");

    const cli_testing::CliResult run =
        RunCli({"--probe", folder + "/clip.avi", folder + "/missing.avi", folder + "/tone.wav"});
    EXPECT_EQ(run.ExitStatus, 1) << "a file that cannot be read";
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(lines.size(), 4u) << run.Out;
    EXPECT_EQ(lines[0], "File\tVideo Size\tFrameRate\tDuration");
    EXPECT_EQ(lines[1], folder + "/clip.avi\t320x240\t29.97\t00:00:02");
    EXPECT_EQ(lines[2], folder + "/missing.avi\tError\t" + folder + "/missing.avi: no such file or directory");
    EXPECT_EQ(lines[3].substr(lines[3].find('\t')), "\t \t \t00:00:02") << "no video: blank size and rate";

    const cli_testing::CliResult json = RunCli({"--probe", "--json", folder + "/clip.avi"});
    EXPECT_EQ(json.ExitStatus, 0);
    EXPECT_EQ(JsonField(json.Out, "size"), "320x240");
    EXPECT_EQ(JsonField(json.Out, "frame_rate"), "29.97");
    EXPECT_EQ(JsonField(json.Out, "duration"), "00:00:02");
}

} // namespace
