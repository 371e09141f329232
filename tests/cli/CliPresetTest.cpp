// quillon-cli's presets: saved from a command line's choices, exported, imported into
// another user's store and converting exactly as those choices do; a bad file and a
// taken name are refused with the field and a hint, and change nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CliProcess.h"
#include "MediaFixtures.h"
#include "PacketDigest.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using cli_testing::RunCli;
using namespace testing_support;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string rather than an
// error.
std::string ReadText(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CliPreset : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a folder named after it and starts in the store of config "one", so the
        // two tests never share presets.
        Folder = ScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        UseConfig("one");
    }
    // The store quillon-cli uses is the one under $XDG_CONFIG_HOME.
    void UseConfig(const std::string &Name) { setenv("XDG_CONFIG_HOME", (Folder + "/" + Name).c_str(), 1); }
    // The store file the tests expect quillon-cli to write under config Name; the refusal test
    // compares it byte for byte before and after a command to show nothing changed.
    std::string Store(const std::string &Name) const { return Folder + "/" + Name + "/Ombrel/Quillon-presets.json"; }
    std::string Folder;
};

TEST_F(CliPreset, ExportedPresetImportedElsewhereConvertsLikeItsChoices)
{
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Seconds = 0.5;
    const std::string clip = Folder + "/clip.avi";
    ASSERT_EQ(MakeClip(clip, recipe), "");
    // Every option the preset must capture, spelled out once so that the save and the direct
    // conversion use the same list.
    const std::vector<std::string> choices{"--profile", "mp4-mpeg4", "--video-quality", "Highest", "--size",
                                           "320 x 240 (VGA)", "--channels", "Mono", "--volume", "8"};

    std::vector<std::string> save{"--save-preset", "Small mono"};
    save.insert(save.end(), choices.begin(), choices.end());
    cli_testing::CliResult run = RunCli(save);
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    run = RunCli({"--export-preset", "Small mono", Folder + "/small.json"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    // The export is checked as text, so the profile must appear with exactly one space after the
    // colon.
    EXPECT_NE(ReadText(Folder + "/small.json").find("\"profile\": \"mp4-mpeg4\""), std::string::npos);

    // From here quillon-cli reads a second, separate store, so the preset can only come from the
    // import.
    UseConfig("two");
    run = RunCli({"--import-preset", Folder + "/small.json"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    run = RunCli({"--list-presets"});
    // One line per preset: the profile, a tab, then the name.
    EXPECT_EQ(run.Out, "mp4-mpeg4\tSmall mono\n");

    // Both conversions run with --threads 1 on the same source, so the only difference between
    // them is the preset versus the spelled-out options, and their packets can be compared by
    // digest.
    std::vector<std::string> direct{"--threads", "1", "--output-file", Folder + "/direct.mp4"};
    direct.insert(direct.end(), choices.begin(), choices.end());
    direct.push_back(clip);
    run = RunCli(direct);
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    run = RunCli({"--threads", "1", "--preset", "Small mono", "--output-file", Folder + "/preset.mp4", clip});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const std::string digest = DigestText(PacketDigests(Folder + "/direct.mp4"));
    // A non-empty digest keeps the equality below from passing on two outputs that yielded
    // nothing.
    ASSERT_FALSE(digest.empty());
    EXPECT_EQ(DigestText(PacketDigests(Folder + "/preset.mp4")), digest);
    const MediaFacts facts = InspectMedia(Folder + "/preset.mp4");
    ASSERT_TRUE(facts.Find("video") && facts.Find("audio"));
    // 320 comes from the saved "320 x 240 (VGA)" and 1 channel comes from "Mono".
    EXPECT_EQ(facts.Find("video")->Width, 320);
    EXPECT_EQ(facts.Find("audio")->Channels, 1);

    // An option beside the preset changes it for this run only.
    run = RunCli({"--preset", "Small mono", "--size", "640 x 480", "--output-file", Folder + "/bigger.mp4", clip});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(InspectMedia(Folder + "/bigger.mp4").Find("video")->Width, 640);
    // A profile other than the preset's mp4-mpeg4 is refused with status 2; --list-choices means
    // no source file is needed.
    run = RunCli({"--preset", "Small mono", "--profile", "webm-vp9", "--list-choices"});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Err.find("different profiles"), std::string::npos) << run.Err;
}

TEST_F(CliPreset, TakenNamesBadFilesAndUnknownPresetsAreRefused)
{
    cli_testing::CliResult run = RunCli({"--save-preset", "Mine", "--profile", "webm-vp9", "--size", "720p"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const std::string before = ReadText(Store("one"));

    // Saving under a taken name without --replace must fail with status 2, point at --replace, and
    // leave the store byte for byte as it was.
    run = RunCli({"--save-preset", "Mine", "--profile", "flac"});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Err.find("--replace"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadText(Store("one")), before);

    // A well-formed preset file whose volume of 40 lies outside 0..10; the import must name the
    // field, the value and the range.
    std::ofstream(Folder + "/bad.json")
        << R"J({"format": "quillon-preset", "version": 1, "name": "Bad", "profile": "webm-vp9", "volume": 40})J";
    run = RunCli({"--import-preset", Folder + "/bad.json"});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Err.find("volume: 40 is out of range 0..10"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadText(Store("one")), before);

    // An unknown preset name gives status 2, and the message lists the names that are saved.
    run = RunCli({"--preset", "Nobody", "-o", Folder, Folder + "/none.avi"});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Err.find("the saved ones are \"Mine\""), std::string::npos) << run.Err;

    // With --replace, the same name takes the flac profile and the list still shows a single
    // entry.
    run = RunCli({"--save-preset", "Mine", "--replace", "--profile", "flac"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(RunCli({"--list-presets"}).Out, "flac\tMine\n");
    // Deleting the only preset leaves the listing empty, with not even a blank line.
    ASSERT_EQ(RunCli({"--delete-preset", "Mine"}).ExitStatus, 0);
    EXPECT_EQ(RunCli({"--list-presets"}).Out, "");
}

} // namespace
