// quillon-cli --audio-tracks, --subtitle-tracks and --burn-subtitles as choices of a
// source's tracks, judged on the outputs by the libraries and by GStreamer's discoverer:
// the chosen tracks and only they, in the chosen order, with their languages; the
// profiles that hold one audio track take the first chosen; a choice that names no track
// fails the file before it converts, naming the file and its tracks; a burnt track that
// cannot be drawn is refused; and --probe lists the tracks as the choices number them.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliProcess.h"
#include "Discoverer.h"
#include "MediaFixtures.h"
#include "TestSupport.h"
#include "TrackChoice.h"

namespace fs = std::filesystem;
using cli_testing::RunCli;
using namespace testing_support;

namespace {

// MPEG-4 pictures, an English and a German voice, French SubRip subtitles; 2 s.
std::string Source()
{
    const ClipSpec recipe = TwoVoicesClip();
    // Every case converts this one file, so the numbers and languages in the tables refer to its
    // tracks: audio 1 eng, audio 2 deu and subtitle 1 fra, as the probe test checks.
    return SharedClip("cli_tracks", "two-voices-srt.mkv", recipe);
}

std::string Scratch()
{
    // The folder is named after the running test, whose name includes the parameter case, so each
    // case writes apart from the others.
    return ScratchFolder(std::string("cli_tracks_") + testing::UnitTest::GetInstance()->current_test_info()->name());
}

// One conversion and the tracks its output must hold; Name becomes the case's test name, and
// Options follow the profile and output file on the command line.
struct TrackCase {
    const char *Name;
    const char *Profile;
    std::vector<std::string> Options;
    std::vector<std::string> Audio;       // the output's audio languages, in order
    std::vector<std::string> Subtitles;   // its subtitle languages
};

// Choices mix track numbers with three-letter codes, their bibliographic forms (ger for deu, fre
// for fra) and two-letter codes (de, en); none drops every track of a kind and all keeps every
// one.
const TrackCase TrackCases[] = {
    // Without a choice, as before: today's formats keep every track, the others the first.
    {"KeptFormatWithoutChoice", "mkv-h264", {}, {"eng", "deu"}, {"fra"}},
    {"OlderProfileWithoutChoice", "mp4-mpeg4", {}, {"eng"}, {}},
    {"SecondVoice", "mkv-h264", {"--audio-tracks", "2"}, {"deu"}, {"fra"}},
    {"ReversedOrder", "mkv-h264", {"--audio-tracks", "2,1"}, {"deu", "eng"}, {"fra"}},
    {"ByLanguageNoSubtitles", "mkv-h264", {"--audio-tracks", "deu", "--subtitle-tracks", "none"}, {"deu"}, {}},
    {"BibliographicCodeAndNumber", "mkv-h264", {"--audio-tracks", "ger,1", "--subtitle-tracks", "fre"},
     {"deu", "eng"}, {"fra"}},
    {"NoSound", "mkv-h264", {"--audio-tracks", "none", "--subtitle-tracks", "all"}, {}, {"fra"}},
    {"OlderProfileTakesTheChosen", "mp4-mpeg4", {"--audio-tracks", "2"}, {"deu"}, {}},
    {"OlderProfileTakesTheFirstChosen", "mp4-mpeg4", {"--audio-tracks", "de,en", "--subtitle-tracks", "none"},
     {"deu"}, {}},
};

class CliTracks : public testing::TestWithParam<TrackCase> {};

TEST_P(CliTracks, KeepExactlyTheChosenTracksInOrder)
{
    const TrackCase &c = GetParam();
    // Only mkv-h264 writes Matroska here; the other profile in the table, mp4-mpeg4, writes MP4.
    const std::string out = Scratch() + (std::string(c.Profile) == "mkv-h264" ? "/out.mkv" : "/out.mp4");
    std::vector<std::string> arguments{"--profile", c.Profile, "--output-file", out};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    arguments.push_back(Source());
    const cli_testing::CliResult run = RunCli(arguments);
    ASSERT_EQ(run.ExitStatus, 0) << run.Out << run.Err;

    const MediaFacts facts = InspectMedia(out);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    // Every case keeps the single video track, whatever the audio and subtitle choices.
    EXPECT_EQ(facts.All("video").size(), 1u);
    // Tracks of each kind come back in output order, which is what the chosen-order cases compare
    // against.
    const std::vector<const StreamFacts *> audio = facts.All("audio"), subtitles = facts.All("subtitle");
    ASSERT_EQ(audio.size(), c.Audio.size());
    for (size_t i = 0; i < audio.size(); ++i) {
        EXPECT_EQ(audio[i]->Language, c.Audio[i]) << i;
        EXPECT_EQ(audio[i]->DecodeErrors, 0);
        // Besides the language, each kept voice must decode without errors and hold more than
        // 44100 samples from the 2 s source.
        EXPECT_GT(audio[i]->Samples, 44100);
    }
    ASSERT_EQ(subtitles.size(), c.Subtitles.size());
    for (size_t i = 0; i < subtitles.size(); ++i)
        EXPECT_EQ(subtitles[i]->Language, c.Subtitles[i]) << i;

    // A second reading of the same output by GStreamer's discoverer, so the result does not rest
    // only on the libraries used to inspect it.
    const Discovery judged = Discover(out);
    ASSERT_TRUE(judged.Ok) << judged.Error;
    std::vector<std::string> heard;
    for (const DiscoveredStream &stream : judged.Streams)
        if (stream.Kind == "audio")
            heard.push_back(stream.Language);
    ASSERT_EQ(heard.size(), c.Audio.size()) << judged.Output;
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_TRUE(SameLanguage(heard[i], c.Audio[i])) << heard[i] << " for " << c.Audio[i] << "\n" << judged.Output;
    // Subtitle streams are counted under the kind "subtitles"; only their number is checked here,
    // not their languages.
    EXPECT_EQ(judged.Count("subtitles"), static_cast<int>(c.Subtitles.size())) << judged.Output;
}

// Names each instance after its case's Name rather than its index, so a failure points to the case
// by name.
INSTANTIATE_TEST_SUITE_P(Choices, CliTracks, testing::ValuesIn(TrackCases),
                         [](const testing::TestParamInfo<TrackCase> &info) { return std::string(info.param.Name); });

// One command that must fail; every text in Message must appear somewhere in standard output or
// standard error.
struct RefusalCase {
    const char *Name;
    const char *Profile;
    std::vector<std::string> Options;
    int ExitStatus;                      // 1: the file failed; 2: the command line was refused
    std::vector<std::string> Message;    // texts the message holds
};

// Status 1 cases need the source's tracks to find the problem, and their messages list those
// tracks by number, language, title, codec and channels. Status 2 cases are wrong on the command
// line alone: a word that is neither a number nor a language, track 0, an empty list item, or more
// than one track to burn.
const RefusalCase RefusalCases[] = {
    {"NoThirdVoice", "mkv-h264", {"--audio-tracks", "1,3"}, 1,
     {"has no audio track 3", "two-voices-srt.mkv", "1 eng \"English\" aac 2 ch", "2 deu \"Deutsch\" aac 2 ch"}},
    {"NoJapaneseVoice", "mp4-mpeg4", {"--audio-tracks", "jpn"}, 1, {"has no audio track in \"jpn\"", "2 deu"}},
    {"NoSecondSubtitle", "mkv-h264", {"--subtitle-tracks", "2"}, 1,
     {"has no subtitle track 2", "1 fra \"Sous-titres\" subrip"}},
    {"BurnMissingTrack", "mkv-h264", {"--burn-subtitles", "eng"}, 1, {"burn", "has no subtitle track in \"eng\""}},
    {"BurnIntoCopiedPictures", "mkv-copy", {"--burn-subtitles", "1"}, 1, {"burn", "copied"}},
    {"BurnIntoSound", "mp3", {"--burn-subtitles", "1"}, 1, {"burn", "no pictures"}},
    {"NotATrack", "mkv-h264", {"--audio-tracks", "1,x7"}, 2, {"--audio-tracks", "\"x7\""}},
    {"TrackZero", "mkv-h264", {"--subtitle-tracks", "0"}, 2, {"--subtitle-tracks", "start at 1"}},
    {"EmptyItem", "mkv-h264", {"--audio-tracks", "1,"}, 2, {"--audio-tracks"}},
    {"BurnAList", "mkv-h264", {"--burn-subtitles", "1,2"}, 2, {"--burn-subtitles"}},
};

class CliTrackRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(CliTrackRefusals, NameWhatIsWrongAndLeaveNoOutput)
{
    const RefusalCase &c = GetParam();
    const std::string folder = Scratch();
    // -o gives a folder rather than a file name, so the emptiness check below catches an output
    // under any name.
    std::vector<std::string> arguments{"--profile", c.Profile, "-o", folder};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    arguments.push_back(Source());
    const cli_testing::CliResult run = RunCli(arguments);
    EXPECT_EQ(run.ExitStatus, c.ExitStatus) << run.Out << run.Err;
    // Standard output and standard error are searched together, so a case does not depend on which
    // stream carries the message.
    const std::string said = run.Out + run.Err;
    for (const std::string &text : c.Message)
        EXPECT_NE(said.find(text), std::string::npos) << text << " in\n" << said;
    // A refusal with either status must come before any output file is written.
    EXPECT_TRUE(fs::is_empty(folder)) << "a refused file leaves no output";
}

INSTANTIATE_TEST_SUITE_P(Choices, CliTrackRefusals, testing::ValuesIn(RefusalCases),
                         [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.Name); });

TEST(CliTrackListing, ProbeListsTheTracksAsTheChoicesNumberThem)
{
    // The plain listing has five lines; each track line starts with a tab and numbers audio and
    // subtitle tracks separately from 1, the same numbers --audio-tracks and --subtitle-tracks
    // accept.
    const cli_testing::CliResult run = RunCli({"--probe", Source()});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(lines.size(), 5u) << run.Out;
    EXPECT_EQ(lines[2], "\taudio 1 eng \"English\" aac 2 ch");
    EXPECT_EQ(lines[3], "\taudio 2 deu \"Deutsch\" aac 2 ch");
    EXPECT_EQ(lines[4], "\tsubtitle 1 fra \"Sous-titres\" subrip");

    // With --json there are four lines, and the last two are the second audio track and the
    // subtitle track.
    const cli_testing::CliResult json = RunCli({"--probe", "--json", Source()});
    ASSERT_EQ(json.ExitStatus, 0) << json.Err;
    const std::vector<std::string> events = json.OutLines();
    ASSERT_EQ(events.size(), 4u) << json.Out;
    EXPECT_EQ(cli_testing::JsonField(events[2], "kind"), "audio");
    EXPECT_EQ(cli_testing::JsonField(events[2], "number"), "2");
    EXPECT_EQ(cli_testing::JsonField(events[2], "language"), "deu");
    EXPECT_EQ(cli_testing::JsonField(events[3], "codec"), "subrip");
}

} // namespace
