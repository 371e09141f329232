// Presets: a preset captured from the lists reads back from its JSON into the same
// lists; a bad preset file is refused naming its field; the store keeps, replaces,
// renames, updates and removes presets and never writes over a file it cannot read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ChoiceFields.h"
#include "EncodingOptions.h"
#include "PresetStore.h"
#include "Presets.h"
#include "ProfileChoices.h"
#include "ProfileTable.h"
#include "TestSupport.h"

namespace {

std::string Scratch()
{
    return testing_support::ScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
}

void WriteText(const std::string &Path, const std::string &Text)
{
    std::ofstream(Path, std::ios::binary) << Text;
}

std::string ReadText(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lists of a window in which a user picked a profile and changed several choices.
TProfileChoices ChosenLists(std::string_view ProfileId)
{
    TProfileChoices choices;
    EXPECT_TRUE(choices.SelectOutputFormat(FindProfileById(ProfileId)->DisplayName)) << ProfileId;
    choices.ComboVideoQuality.SelectText("Higher");
    choices.ComboAudioQuality.SelectText("Lowest");
    choices.ApplyQualityPreset();
    choices.ComboVideoSize.SetItemIndex(choices.ComboVideoSize.Count() - 1);
    choices.ComboAudioChannels.SetItemIndex(1);
    choices.ComboLetterBox.SelectText("LetterBox");
    return choices;
}

// The lists the profile carries out (an audio profile's picture lists mean nothing).
void ExpectSameLists(const TProfileChoices &Expected, const TProfileChoices &Actual)
{
    ASSERT_EQ(Expected.ComboOutputFormat.Text(), Actual.ComboOutputFormat.Text());
    const TheAVCodec &profile = *FindProfile(Expected.ComboOutputFormat.Text());
    for (const TChoiceField &field : ChoiceFields())
        if (ChoiceNotApplied(profile, field.Control).empty())
            EXPECT_EQ((Expected.*field.List).Text(), (Actual.*field.List).Text()) << field.Key;
}

TEST(Presets, RoundTripThroughJsonGivesTheSameLists)
{
    for (std::string_view profile : {"mp4-h264", "avi-xvid", "mp3",
                                     "psp"}) {
        SCOPED_TRACE(profile);
        const TProfileChoices chosen = ChosenLists(profile);
        const TPreset preset = CapturePreset("Mine", chosen, 8, true);
        const TPreset read = ReadPresetJson(PresetJson(preset));
        EXPECT_EQ(read, preset);
        ExpectSameLists(chosen, PresetChoices(read));
        EXPECT_EQ(read.VolumePosition, 8);
        EXPECT_TRUE(read.Overwrite);
    }
}

TEST(Presets, KeepsOnlyWhatTheProfileCarriesOut)
{
    TProfileChoices audio;
    ASSERT_TRUE(audio.SelectOutputFormat(FindProfileById("mp3")->DisplayName));
    for (const auto &[key, text] : CapturePreset("Audio", audio, 5, false).Choices)
        EXPECT_NE(key, "size");
    TProfileChoices copy;
    ASSERT_TRUE(copy.SelectOutputFormat(FindProfileById("mkv-copy")->DisplayName));
    const TPreset copied = CapturePreset("Copy", copy, 9, false);
    EXPECT_TRUE(copied.Choices.empty());
    EXPECT_EQ(copied.VolumePosition, DefaultVolumePosition);
}

TEST(Presets, BitRatesThatFollowTheQualityLevelsAreNotPinned)
{
    TProfileChoices chosen = ChosenLists("avi-xvid");
    TPreset preset = CapturePreset("Levels", chosen, 5, false);
    for (const auto &[key, text] : preset.Choices)
        EXPECT_TRUE(key != "video-bitrate" && key != "audio-bitrate") << key;
    // A rate the user picked over the level's is kept.
    chosen.ComboVideoBitrate.SetItemIndex(0);
    preset = CapturePreset("Pinned", chosen, 5, false);
    EXPECT_EQ(PresetChoices(preset).ComboVideoBitrate.Text(), chosen.ComboVideoBitrate.Text());
}

struct BadFile {
    const char *What;
    std::string Json;
    std::string Field;   // empty: the file as a whole
};

std::string Preset(const std::string &Fields)
{
    return R"J({"format": "quillon-preset", "version": 1, "name": "P", "profile": "mp4-h264")J" + Fields + "}";
}

TEST(Presets, BadFilesAreRefusedNamingTheirField)
{
    const std::vector<BadFile> cases{
        {"not JSON", "name = P", ""},
        {"not an object", "[1, 2]", ""},
        {"cut short", Preset("").substr(0, 40), ""},
        {"another format", R"J({"format": "other", "version": 1})J", "format"},
        {"no version", R"J({"format": "quillon-preset", "name": "P"})J", "version"},
        {"newer version", R"J({"format": "quillon-preset", "version": 2, "name": "P", "profile": "mp4-h264"})J",
         "version"},
        {"version not a number", R"J({"format": "quillon-preset", "version": "1"})J", "version"},
        {"unknown field", Preset(R"J(, "colour": "red")J"), "colour"},
        {"no name", R"J({"format": "quillon-preset", "version": 1, "profile": "mp4-h264"})J", "name"},
        {"empty name", R"J({"format": "quillon-preset", "version": 1, "name": "", "profile": "mp4-h264"})J", "name"},
        {"control character in the name",
         R"J({"format": "quillon-preset", "version": 1, "name": "a\nb", "profile": "mp4-h264"})J", "name"},
        {"unknown profile", R"J({"format": "quillon-preset", "version": 1, "name": "P", "profile": "mp4-h999"})J",
         "profile"},
        {"profile by display name",
         R"J({"format": "quillon-preset", "version": 1, "name": "P", "profile": "MP4 - H.264 Video (*.mp4)"})J",
         "profile"},
        {"choices not an object", Preset(R"J(, "choices": ["720p"])J"), "choices"},
        {"unknown choice", Preset(R"J(, "choices": {"resolution": "720p"})J"), "choices.resolution"},
        {"choice not a text", Preset(R"J(, "choices": {"size": 720})J"), "choices.size"},
        {"item not offered", Preset(R"J(, "choices": {"size": "320 x 240 (VGA)"})J"), "choices.size"},
        {"quality level not offered", Preset(R"J(, "choices": {"video-quality": "Best"})J"), "choices.video-quality"},
        {"picture choice on an audio profile",
         R"J({"format": "quillon-preset", "version": 1, "name": "P", "profile": "flac", "choices": {"size": "720p"}})J",
         "choices.size"},
        {"choice on a copy profile",
         R"J({"format": "quillon-preset", "version": 1, "name": "P", "profile": "mkv-copy", "choices": {"channels": "Mono"}})J",
         "choices.channels"},
        {"volume out of range", Preset(R"J(, "volume": 11)J"), "volume"},
        {"volume negative", Preset(R"J(, "volume": -1)J"), "volume"},
        {"volume not whole", Preset(R"J(, "volume": 2.5)J"), "volume"},
        {"volume on a copy profile",
         R"J({"format": "quillon-preset", "version": 1, "name": "P", "profile": "mp4-copy", "volume": 7})J", "volume"},
        {"overwrite not a truth value", Preset(R"J(, "overwrite": "yes")J"), "overwrite"},
    };
    for (const BadFile &bad : cases) {
        SCOPED_TRACE(bad.What);
        try {
            ReadPresetJson(bad.Json);
            ADD_FAILURE() << "accepted";
        } catch (const TPresetError &error) {
            EXPECT_EQ(error.Field, bad.Field) << error.what();
            if (!bad.Field.empty())
                EXPECT_EQ(std::string(error.what()).rfind(bad.Field + ": ", 0), 0u) << error.what();
        }
    }
    // And the good form of the same file is taken.
    EXPECT_NO_THROW(ReadPresetJson(Preset(R"J(, "choices": {"size": "720p"}, "volume": 10, "overwrite": true)J")));
}

// A preset file as earlier versions wrote it (key order and layout of their writer)
// reads into the same lists, and the lists give the engine its numbers: the quality
// level's constant-quality value, the frame rate as a fraction, the size fitted to the
// box.
TEST(Presets, AFileWrittenByEarlierVersionsGivesTheSameNumbers)
{
    const TPreset preset = ReadPresetJson(R"J({
    "choices": {
        "audio-quality": "Lowest",
        "channels": "Mono",
        "frame-rate": "30 fps",
        "size": "720p",
        "video-quality": "Higher"
    },
    "format": "quillon-preset",
    "name": "Phone",
    "overwrite": false,
    "profile": "mp4-h264",
    "version": 1,
    "volume": 6
}
)J");
    EXPECT_EQ(preset.Name, "Phone");
    EXPECT_EQ(preset.ProfileId, "mp4-h264");
    const TProfileChoices choices = PresetChoices(preset);
    EXPECT_EQ(choices.ComboOutputFormat.Text(), "MP4 - H.264 Video (*.mp4)");
    TOutputOptions output;
    ResetOutputOptions(output);
    FillProfileOptions(choices, output, TSourceFacts{1920, 1080, 8});
    EXPECT_EQ(output.VideoQuality, 20);
    EXPECT_EQ(output.FrameRate, (TFrameRate{30, 1}));
    EXPECT_EQ(output.FrameSize, (TFrameSize{1280, 720}));
    EXPECT_EQ(output.AudioChannels, 1);
    EXPECT_EQ(output.AudioBitrate, 96000);   // AAC's "Lowest"
}

TEST(PresetStore, AddsRefusesATakenNameReplacesRenamesUpdatesAndRemoves)
{
    const std::string folder = Scratch();
    TPresetStore store(folder + "/sub/presets.json");
    EXPECT_TRUE(store.List().empty());
    const TPreset first = CapturePreset("First", ChosenLists("mp4-h264"), 5, false);
    TPreset second = CapturePreset("Second", ChosenLists("avi-xvid"), 3, false);
    EXPECT_EQ(store.Add(first, false), TPresetAdd::Added);
    EXPECT_EQ(store.Add(second, false), TPresetAdd::Added);

    TPreset sameName = second;
    sameName.Name = "First";
    EXPECT_EQ(store.Add(sameName, false), TPresetAdd::NameTaken);
    EXPECT_EQ(store.Find("First"), first);
    EXPECT_EQ(store.Add(sameName, true), TPresetAdd::Replaced);
    EXPECT_EQ(store.Find("First").ProfileId, "avi-xvid");
    EXPECT_EQ(store.List().front().Name, "First");   // in its place

    EXPECT_FALSE(store.Rename("First", "Second"));
    EXPECT_TRUE(store.Rename("First", "Renamed"));
    EXPECT_FALSE(store.Contains("First"));
    store.Update("Renamed", first);
    EXPECT_EQ(store.Find("Renamed").ProfileId, "mp4-h264");
    EXPECT_EQ(store.Find("Renamed").Name, "Renamed");
    store.Remove("Second");
    ASSERT_EQ(store.List().size(), 1u);
    EXPECT_THROW(store.Remove("Second"), TPresetError);
    EXPECT_THROW(store.Find("Second"), TPresetError);
}

TEST(PresetStore, ExportThenImportGivesThePresetBack)
{
    const std::string folder = Scratch();
    TPresetStore store(folder + "/presets.json");
    const TPreset preset = CapturePreset("Shared", ChosenLists("webm-vp9"), 6, false);
    ASSERT_EQ(store.Add(preset, false), TPresetAdd::Added);
    store.Export("Shared", folder + "/shared.json");
    EXPECT_NE(ReadText(folder + "/shared.json").find("\"profile\": \"webm-vp9\""), std::string::npos);

    TPresetStore other(folder + "/other.json");
    EXPECT_EQ(other.Import(folder + "/shared.json", false), TPresetAdd::Added);
    EXPECT_EQ(other.Find("Shared"), preset);
    EXPECT_EQ(other.Import(folder + "/shared.json", false), TPresetAdd::NameTaken);
    EXPECT_EQ(other.Import(folder + "/shared.json", false, "Shared 2"), TPresetAdd::Added);
    EXPECT_EQ(other.List().size(), 2u);
}

TEST(PresetStore, ABadImportChangesNothing)
{
    const std::string folder = Scratch();
    TPresetStore store(folder + "/presets.json");
    ASSERT_EQ(store.Add(CapturePreset("Kept", ChosenLists("mp4-h264"), 5, false), false),
              TPresetAdd::Added);
    const std::string before = ReadText(store.Path());
    WriteText(folder + "/bad.json", Preset(R"J(, "choices": {"size": "4320p"})J"));
    EXPECT_THROW(store.Import(folder + "/bad.json", true), TPresetError);
    EXPECT_THROW(store.Import(folder + "/missing.json", true), TPresetError);
    EXPECT_EQ(ReadText(store.Path()), before);
}

TEST(PresetStore, ADamagedStoreIsNeverWrittenOver)
{
    const std::string folder = Scratch();
    TPresetStore store(folder + "/presets.json");
    WriteText(store.Path(), "{\"format\": \"quillon-presets\", \"presets\": [");
    EXPECT_THROW(store.List(), TPresetError);
    EXPECT_THROW(store.Add(CapturePreset("New", ChosenLists("mp4-h264"), 5, false), false),
                 TPresetError);
    EXPECT_EQ(ReadText(store.Path()), "{\"format\": \"quillon-presets\", \"presets\": [");
}

} // namespace
