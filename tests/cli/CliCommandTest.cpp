// quillon-cli's answers that need no conversion: the profile list, the usage errors with
// their exit status and messages, refused choices, and the probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <optional>
#include <set>
#include <stdlib.h>

#include "CliProcess.h"
#include "MediaFixtures.h"
#include "ProfileTable.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using cli_testing::JsonField;
using cli_testing::RunCli;
using namespace testing_support;

namespace {

// Writes a half-second MPEG-4/MP3 AVI named clip.avi into Folder. MakeClip returns an empty string
// on success; a failure is recorded but not fatal, and the path is returned either way so a
// refusal test still checks its exit status.
std::string WriteClip(const std::string &Folder)
{
    const std::string path = Folder + "/clip.avi";
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Seconds = 0.5;
    EXPECT_EQ(MakeClip(path, recipe), "");
    return path;
}

// fs::is_empty throws std::filesystem::filesystem_error when the folder does not exist, so the
// caller must create it first; the refusal test does so before running the command.
bool IsEmptyFolder(const std::string &Folder)
{
    return fs::is_empty(Folder);
}

TEST(CliCommand, VersionIsTheProjectsOne)
{
    const cli_testing::CliResult run = RunCli({"--version"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    // The expected text is joined at compile time from adjacent string literals, so
    // QUILLON_PROJECT_VERSION must expand to a string literal.
    EXPECT_EQ(run.Out, "quillon-cli " QUILLON_PROJECT_VERSION "\n");
}

TEST(CliProfiles, ListsTheOfferedProfilesInDropDownOrderWithTheirIdsAndExtensions)
{
    const cli_testing::CliResult run = RunCli({"--list-profiles"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    std::vector<std::string> expected;
    // Every item of the drop-down list that is not a separator must have a profile row. The
    // expected lines keep the drop-down's order, so comparing the vectors also checks the order.
    for (std::string_view item : OutputFormatItems())
        if (!IsOutputFormatSeparator(item)) {
            const TheAVCodec *row = FindProfile(item);
            expected.push_back(std::string(row->Id) + " " + std::string(row->Extension) + " " + std::string(item));
        }
    std::vector<std::string> listed;
    size_t nameColumn = std::string::npos;
    for (const std::string &line : run.OutLines()) {
        // The id, blanks, the extension, blanks up to the name's column, the name.
        const size_t idEnd = line.find(' ');
        // Splits a line such as "mp4-h264  MP4  MP4 - H.264 Video (*.mp4)". With two blanks after
        // each column, idEnd is 8, extension is 10, extensionEnd is 13 and name is 15. The name
        // keeps its inner spaces because it runs to the end of the line.
        const size_t extension = line.find_first_not_of(' ', idEnd);
        const size_t extensionEnd = line.find(' ', extension);
        const size_t name = line.find_first_not_of(' ', extensionEnd);
        listed.push_back(line.substr(0, idEnd) + " " + line.substr(extension, extensionEnd - extension) + " " +
                         line.substr(name));
        // The first line fixes the name column, and every later line must start its name there.
        // Padding that follows each row's own widths would fail this check.
        if (nameColumn == std::string::npos)
            nameColumn = name;
        EXPECT_EQ(name, nameColumn) << "the names line up: " << line;
    }
    // Comparing whole vectors checks the count, the order and each "id extension name" triple at
    // once.
    EXPECT_EQ(listed, expected);
}

TEST(CliProfiles, JsonListNamesIdProfileExtensionAndAudioOnly)
{
    const cli_testing::CliResult run = RunCli({"--list-profiles", "--json"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    std::set<std::string> audioOnly;
    // Each object stands on a line of its own. A row counts as audio-only only when its audio_only
    // field reads exactly true.
    for (const std::string &line : run.OutLines())
        if (JsonField(line, "audio_only") == "true")
            audioOnly.insert(JsonField(line, "profile"));
    // Exactly 11 profiles write sound only. The two copy and container rows checked below must not
    // be among them.
    EXPECT_EQ(audioOnly.size(), 11u);
    EXPECT_TRUE(audioOnly.count("WAV - Waveform Audio (*.wav)"));
    EXPECT_TRUE(audioOnly.count("FLAC - Free Lossless Audio (*.flac)"));
    EXPECT_FALSE(audioOnly.count("MKV - Copy All Streams (*.mkv)"));
    EXPECT_FALSE(audioOnly.count("ASF - Advance Streaming Format (*.asf)"));
    // The whole object is matched as text, so the key order, the upper-case extension and the
    // unquoted false are all part of the check.
    EXPECT_NE(run.Out.find(R"J({"id":"svcd","profile":"Super Video CD (*.mpg)","extension":"MPG","audio_only":false})J"),
              std::string::npos);
}

// One spelling typed after --profile. Case also names the generated test.
struct ProfileSpelling {
    const char *Case;
    std::string Typed;
    std::string Profile;                   // the profile chosen; empty: refused
    std::vector<std::string> Nearest;      // refused: the ids suggested, in order
};

// googletest finds this overload by argument-dependent lookup. It prints only the case name, which
// keeps failure messages short instead of dumping the struct's bytes.
void PrintTo(const ProfileSpelling &Spelling, std::ostream *Out)
{
    *Out << Spelling.Case;
}

class CliProfileSpelling : public ::testing::TestWithParam<ProfileSpelling> {};

// Whatever the spelling, the profile chosen is the one its listing names; a name that
// fits none is refused in one line that offers the nearest three, not the whole list.
TEST_P(CliProfileSpelling, ChoosesTheProfileOrNamesTheNearestThree)
{
    const ProfileSpelling &spelling = GetParam();
    // --list-choices only resolves the profile and prints its choices, so a spelling is checked
    // without converting anything.
    const cli_testing::CliResult run = RunCli({"--list-choices", "--profile", spelling.Typed});
    if (!spelling.Profile.empty()) {
        ASSERT_EQ(run.ExitStatus, 0) << run.Err;
        // The first output line must name the resolved profile in full, followed by its table
        // extension, e.g. Profile "PSP Video (*.mp4)" (MP4) for "psp video".
        EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), "Profile \"" + spelling.Profile + "\" (" +
                                                             std::string(FindProfile(spelling.Profile)->Extension) + ")");
        return;
    }
    // A refused spelling is a usage error: status 2, nothing on standard output, one line on
    // standard error.
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_TRUE(run.Out.empty()) << run.Out;
    std::string expected = "quillon-cli: --profile \"" + spelling.Typed + "\": no such profile; the nearest are ";
    // Joins the suggestions as "a, b and c". For {"webm-vp9", "wmv", "wma"}, i=0 adds no
    // separator, i=1 adds ", " and i=2 (i+1 equals the size 3) adds " and ". Each id is followed
    // by its display name in quotes.
    for (size_t i = 0; i < spelling.Nearest.size(); ++i)
        expected += (i == 0 ? "" : i + 1 == spelling.Nearest.size() ? " and " : ", ") + spelling.Nearest[i] + " \"" +
                    std::string(FindProfileById(spelling.Nearest[i])->DisplayName) + "\"";
    // The total of 53 offered profiles is written into the message itself, so adding or removing a
    // profile changes this expected text.
    EXPECT_EQ(run.Err, expected + " (--list-profiles shows all 53)\n");
}

// Accepted spellings cover ids, names in any case and names without the "(*.ext)" part. Refused
// ones fix which three ids come nearest and their order. The last case is a table row that the
// drop-down never offers, so it is unknown by name.
const ProfileSpelling ProfileSpellings[] = {
    {"Id", "mp4-h264", "MP4 - H.264 Video (*.mp4)", {}},
    {"IdOfAnOriginalProfile", "avi-xvid", "AVI - XviD Video (*.avi)", {}},
    {"IdInCapitals", "WEBM-VP9", "WebM - VP9 Video (*.webm)", {}},
    {"ExactName", "MP4 - MPEG4 Video (*.mp4)", "MP4 - MPEG4 Video (*.mp4)", {}},
    {"NameInAnyCase", "mp4 - mpeg4 VIDEO (*.MP4)", "MP4 - MPEG4 Video (*.mp4)", {}},
    {"NameWithoutExtension", "MKV - Copy All Streams", "MKV - Copy All Streams (*.mkv)", {}},
    {"NameWithoutExtensionInAnyCase", "psp video", "PSP Video (*.mp4)", {}},
    {"UnknownPartOfAnId", "webm", "", {"webm-vp9", "wmv", "wma"}},
    {"UnknownNameWithoutWord", "MP4 - H.264", "", {"mp4-h264", "mp4-h265", "mp4-mpeg4"}},
    {"UnknownCodecWord", "xvid", "", {"avi-xvid", "vcd", "avi-divx"}},
    {"UnknownWordsSwapped", "DivX AVI", "", {"avi-divx", "avi", "wmv"}},
    {"UnknownTypo", "opsu", "", {"opus", "psp", "ps3"}},
    {"NeverOfferedRow", "345 (*.mp4)", "", {"ipod", "iphone", "apple-tv"}},
};

// The name generator uses Case, so every Case must be unique and made only of letters, digits and
// underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Spellings, CliProfileSpelling, ::testing::ValuesIn(ProfileSpellings),
                         [](const auto &Info) { return std::string(Info.param.Case); });

TEST(CliChoices, ListShowsAProfilesItemsWithTheDefaultsMarked)
{
    const cli_testing::CliResult run = RunCli({"--list-choices", "--profile", "RM - Real Video (*.rm)"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    // The default item carries "* " after a two-space indent; the other items carry four blanks.
    EXPECT_NE(run.Out.find("  * \"320 x 240 (VGA)\"\n"), std::string::npos) << run.Out;
    // The two blanks of this list's first items are part of their text.
    EXPECT_NE(run.Out.find("  * \"384  Kbps\"\n"), std::string::npos) << run.Out;
}

TEST(CliChoices, TodaysFormatsListTheirOriginalItemsAndQualityValues)
{
    const cli_testing::CliResult run = RunCli({"--list-choices", "--profile", "WebM - VP9 Video (*.webm)"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_NE(run.Out.find("(WEBM)"), std::string::npos) << run.Out;
    // Modern formats offer "Original" first and mark it as the default; a fixed size such as 360p
    // follows it.
    EXPECT_NE(run.Out.find("--size (frame sizes):\n  * \"Original\"\n    \"360p\"\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("  * \"32 CRF\"\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("--channels (channel choices):\n  * \"Original\"\n    \"Stereo\"\n    \"Mono\"\n    \"5.1\"\n"),
              std::string::npos)
        << run.Out;

    // Without --profile: the profile of a first run of the window.
    const cli_testing::CliResult first = RunCli({"--list-choices"});
    ASSERT_EQ(first.ExitStatus, 0) << first.Err;
    // rfind with position 0 checks only whether the output starts with the line.
    EXPECT_EQ(first.Out.rfind("Profile \"MP4 - H.264 Video (*.mp4)\" (MP4)\n", 0), 0u) << first.Out;
}

// One command line that must be refused. Arguments use the OUT and CLIP placeholders, and every
// entry of MessageParts must appear somewhere on standard error.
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
    // Each case gets its own scratch folder, named after Case, so the cases never share an output
    // folder or a clip.
    const std::string folder = ScratchFolder(std::string("cli_refusal_") + GetParam().Case);
    const std::string out = folder + "/out";
    // The output folder exists and is empty before the run; it must still be empty afterwards.
    fs::create_directories(out);
    const std::string clip = WriteClip(folder);
    std::vector<std::string> arguments;
    for (const std::string &argument : GetParam().Arguments) {
        std::string given = argument;
        for (const auto &[placeholder, path] : {std::pair<std::string, std::string>{"OUT", out}, {"CLIP", clip}})
            if (given.rfind(placeholder, 0) == 0 && (given.size() == placeholder.size() || given[placeholder.size()] == '/'))
                given = path + given.substr(placeholder.size());
        arguments.push_back(given);
    }

    const cli_testing::CliResult run = RunCli(arguments);
    EXPECT_EQ(run.ExitStatus, 2);
    for (const std::string &part : GetParam().MessageParts)
        EXPECT_NE(run.Err.find(part), std::string::npos) << "missing: " << part << "\nin: " << run.Err;
    // One line says what is wrong; only a refused item lists the items there are.
    if (run.Err.find("offers these") == std::string::npos) {
        // Exactly one '\n' means the message is a single terminated line. Messages that list the
        // offered items span several lines and skip this check.
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    }
    // A refusal must write nothing on standard output and nothing into the output folder.
    EXPECT_TRUE(run.Out.empty()) << run.Out;
    EXPECT_TRUE(IsEmptyFolder(out));
}

// Cases of note: SpacingCounts shows that "320 x 240" does not match the listed "320 x 240 " with
// its trailing blank. OutputFolderIsAFile passes the clip as -o, and OutputFolderCannotBeMade asks
// for a folder beneath that file. Separator passes the drop-down's separator item as a profile.
// The copy-profile cases refuse even values that change nothing, such as the copy codec or
// Original channels.
const RefusedCommand RefusedCommands[] = {
    {"SizeNotInProfile",
     {"--profile", "MP4 - MPEG4 Video (*.mp4)", "--size", "320 x 240", "-o", "OUT", "CLIP"},
     {"--size \"320 x 240\"", "offers these frame sizes", "\n  \"320 x 240 (VGA)\"", "\n  \"Original Video Size\""}},
    {"SpacingCounts",
     {"--profile", "Zune WMV Windows Media Video (*.wmv)", "--size", "320 x 240", "-o", "OUT", "CLIP"},
     {"\n  \"320 x 240 \"\n  \"640 x 480\""}},
    {"CodecOfAnotherProfile",
     {"--profile", "DivX AVI", "-o", "OUT", "CLIP"},
     {"--profile \"DivX AVI\": no such profile; the nearest are avi-divx \"AVI - DivX Video (*.avi)\""}},
    {"AudioProfileHasNoSizes",
     {"--profile", "MP3 - Mpeg Layer3 Audio (*.mp3)", "--size", "320 x 240 (VGA)", "-o", "OUT", "CLIP"},
     {"offers no frame sizes: it writes sound only\n"}},
    {"AudioProfileHasNoVideoQuality",
     {"--profile", "WAV - Waveform Audio (*.wav)", "--video-quality", "Highest", "-o", "OUT", "CLIP"},
     {"offers no video quality levels: it writes sound only\n"}},
    {"AudioProfileHasNoAspect",
     {"--profile", "flac", "--aspect", "Original", "-o", "OUT", "CLIP"},
     {"quillon-cli: --aspect \"Original\": the profile \"FLAC - Free Lossless Audio (*.flac)\" offers no aspect "
      "choices: it writes sound only\n"}},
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
     {"quillon-cli: --size \"720p\": the profile \"MKV - Copy All Streams (*.mkv)\" offers no frame sizes: it "
      "copies the streams without re-encoding them\n"}},
    {"CopyProfileAppliesNoQuality",
     {"--profile", "mkv-copy", "--video-quality", "Lowest", "-o", "OUT", "CLIP"},
     {"quillon-cli: --video-quality \"Lowest\": the profile \"MKV - Copy All Streams (*.mkv)\" offers no video "
      "quality levels: it copies the streams without re-encoding them\n"}},
    {"CopyProfileAppliesNoVolume",
     {"--profile", "mp4-copy", "--volume", "8", "-o", "OUT", "CLIP"},
     {"quillon-cli: --volume 8: the profile \"MP4 - Copy Streams (*.mp4)\" cannot change the volume: it copies "
      "the streams without re-encoding them\n"}},
    {"CopyProfileAppliesNoCodecEvenItsOwn",
     {"--profile", "mp4-copy", "--audio-codec", "copy", "-o", "OUT", "CLIP"},
     {"--audio-codec \"copy\": the profile \"MP4 - Copy Streams (*.mp4)\" offers no audio codecs: it copies"}},
    {"CopyProfileAppliesNoOriginalChannels",
     {"--profile", "mkv-copy", "--channels", "Original", "-o", "OUT", "CLIP"},
     {"--channels \"Original\": the profile \"MKV - Copy All Streams (*.mkv)\" offers no channel choices: it copies"}},
    {"Separator", {"--profile", std::string(OutputFormatSeparator), "-o", "OUT", "CLIP"}, {"no such profile"}},
    // What the user typed is shown as typed, even when it looks like a message's place marker.
    {"NameWithPlaceMarkers",
     {"--profile", "x%3%1", "-o", "OUT", "CLIP"},
     {"--profile \"x%3%1\": no such profile; the nearest are ", " (--list-profiles shows all 53)\n"}},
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
    {"OutputFolderIsAFile", {"-o", "CLIP", "CLIP"}, {"the output folder \"", "/clip.avi\" exists but is not a folder\n"}},
    {"OutputFolderCannotBeMade",
     {"-o", "CLIP/out", "CLIP"},
     {"quillon-cli: cannot create the output folder \"", "/clip.avi/out\": "}},
    {"TwoModes", {"--probe", "--list-profiles"}, {"only one of"}},
    {"OutputFileAndFolder", {"--output-file", "OUT/a.mp4", "-o", "OUT", "CLIP"}, {"exclude each other"}},
    {"OutputFileOfTwoFiles", {"--output-file", "OUT/a.mp4", "CLIP", "CLIP"}, {"exactly one file"}},
    {"OutputFileIsTheInput", {"--output-file", "CLIP", "CLIP"}, {"is the input file"}},
    {"OutputFileFolderMissing",
     {"--output-file", "/nonexistent-quillon-folder/a.mp4", "CLIP"},
     {"/nonexistent-quillon-folder", "does not exist"}},
};

// As with the spellings, each Case becomes the test name and so must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(BadCommandLines, CliRefusal, ::testing::ValuesIn(RefusedCommands),
                         [](const auto &Info) { return std::string(Info.param.Case); });

TEST(CliUsage, HelpNamesTheOptionsAndExitsZero)
{
    const cli_testing::CliResult run = RunCli({"--help"});
    EXPECT_EQ(run.ExitStatus, 0);
    // Checks only that each option is mentioned somewhere in the help, not its wording or layout.
    for (const char *option : {"--list-profiles", "--probe", "--profile", "--jobs", "--threads", "--json", "--overwrite"})
        EXPECT_NE(run.Out.find(option), std::string::npos) << option;
}

TEST(CliProbe, ShowsSizeRateAndDurationOrError)
{
    const std::string folder = ScratchFolder("cli_probe");
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Width = 320;
    recipe.Height = 240;
    // 30000/1001 is about 29.97 frames per second, which the probe prints with two decimals.
    recipe.RateNum = 30000;
    recipe.RateDen = 1001;
    recipe.Seconds = 2.0;
    ASSERT_EQ(MakeClip(folder + "/clip.avi", recipe), "");
    // A tone-only WAV has no video stream, which covers the blank size and rate columns below.
    ClipSpec tone = ToneOnlyClip();
    ASSERT_EQ(MakeClip(folder + "/tone.wav", tone), "");

    const cli_testing::CliResult run =
        RunCli({"--probe", folder + "/clip.avi", folder + "/missing.avi", folder + "/tone.wav"});
    // Status 1, not 2: the command line is valid, but one of its files cannot be read.
    EXPECT_EQ(run.ExitStatus, 1) << "a file that cannot be read";
    const std::vector<std::string> lines = run.OutLines();
    // Each readable file's tracks follow its line, indented (CliTracksTest.cpp).
    ASSERT_EQ(lines.size(), 6u) << run.Out;
    EXPECT_EQ(lines[0], "File\tVideo Size\tFrameRate\tDuration");
    EXPECT_EQ(lines[1], folder + "/clip.avi\t320x240\t29.97\t00:00:02");
    EXPECT_EQ(lines[2], "\taudio 1 und mp3 2 ch");
    EXPECT_EQ(lines[3], folder + "/missing.avi\tError\tno such file or directory") << "the path once";
    // Skips the path column. Size and rate then show a single blank each, while the duration is
    // still given.
    EXPECT_EQ(lines[4].substr(lines[4].find('\t')), "\t \t \t00:00:02") << "no video: blank size and rate";
    EXPECT_EQ(lines[5], "\taudio 1 und pcm_s16le 2 ch");

    // With one file, JsonField can read its values from the whole output.
    const cli_testing::CliResult json = RunCli({"--probe", "--json", folder + "/clip.avi"});
    EXPECT_EQ(json.ExitStatus, 0);
    EXPECT_EQ(JsonField(json.Out, "size"), "320x240");
    EXPECT_EQ(JsonField(json.Out, "frame_rate"), "29.97");
    EXPECT_EQ(JsonField(json.Out, "duration"), "00:00:02");
}

} // namespace

namespace {

// The messages follow the locale's language (LANGUAGE, then LANG): German where the
// translation has them, English otherwise, and the names the user typed stay as typed.
struct LocaleMessage {
    const char *Case;
    const char *Language;  // LANGUAGE, or "" for none
    const char *Lang;      // LANG
    std::vector<std::string> Arguments;
    std::string Expected;  // standard error, whole
};

void PrintTo(const LocaleMessage &Message, std::ostream *Out)
{
    *Out << Message.Case;
}

class CliLanguage : public ::testing::TestWithParam<LocaleMessage> {};

// Sets an environment variable for the child processes of one test, as a user's
// session would, and puts the old value back.
class ScopedVariable {
public:
    // Saves the current value before changing anything; an empty Value unsets the variable instead
    // of setting it to an empty string.
    ScopedVariable(const char *Name, const char *Value) : Name(Name)
    {
        // The text is copied into a std::string because the pointer getenv returns may change with
        // later setenv or unsetenv calls.
        if (const char *old = std::getenv(Name))
            Old = old;
        if (*Value)
            setenv(Name, Value, 1);
        else
            unsetenv(Name);
    }
    // Restores the saved value, or unsets the variable when it was unset before. Objects declared
    // together are destroyed in reverse order.
    ~ScopedVariable()
    {
        if (Old)
            setenv(Name, Old->c_str(), 1);
        else
            unsetenv(Name);
    }

private:
    // Only the pointer is kept, so Name must outlive the object; the callers pass string literals.
    const char *Name;
    // Empty means the variable was unset, which differs from one that was set to an empty string.
    std::optional<std::string> Old;
};

TEST_P(CliLanguage, UsageErrorsSpeakTheLocalesLanguage)
{
    const LocaleMessage &message = GetParam();
    // LC_ALL and LC_MESSAGES take precedence over LANG when the message locale is chosen, so both
    // are cleared. Otherwise a value inherited from the test runner's environment could override
    // the case's language.
    const ScopedVariable language("LANGUAGE", message.Language), lang("LANG", message.Lang), all("LC_ALL", ""),
        messages("LC_MESSAGES", "");
    const cli_testing::CliResult run = RunCli(message.Arguments);
    EXPECT_EQ(run.ExitStatus, 2);
    // The whole of standard error is compared, so the translated text, its quotes and the trailing
    // newline must match exactly.
    EXPECT_EQ(run.Err, message.Expected);
}

// GermanByLangAlone leaves LANGUAGE unset, so LANG alone picks German. The French case falls back
// to English because no French translation is present. The trim case also checks that German shows
// the times in the same 00:00:00.000 form.
const LocaleMessage LocaleMessages[] = {
    {"GermanUnknownOption", "de", "de_DE.UTF-8", {"--speed", "fast"},
     "quillon-cli: unbekannte Option --speed (quillon-cli --help zeigt die Optionen)\n"},
    {"GermanByLangAlone", "", "de_DE.UTF-8", {"--jobs", "many", "-o", "/tmp", "x.mp4"},
     "quillon-cli: --jobs \"many\": erwartet wird \"auto\" oder eine ganze Zahl von 1 bis 64\n"},
    {"GermanReasonOfACopyProfile", "de", "de_DE.UTF-8", {"--profile", "mkv-copy", "--video-quality", "Lowest", "-o", "/tmp", "x.mp4"},
     "quillon-cli: --video-quality \"Lowest\": das Profil \"MKV - Copy All Streams (*.mkv)\" bietet keine "
     "Videoqualitätsstufen: es kopiert die Datenströme, ohne sie neu zu kodieren\n"},
    {"GermanTrimProblem", "de", "de_DE.UTF-8", {"--start", "5", "--end", "2", "-o", "/tmp", "x.mp4"},
     "quillon-cli: --start und --end: das Ende 00:00:02.000 liegt nicht nach dem Anfang 00:00:05.000\n"},
    {"EnglishUnderCLocale", "", "C", {"--speed", "fast"},
     "quillon-cli: unknown option --speed (quillon-cli --help shows the options)\n"},
    {"EnglishForALanguageWithoutTranslation", "fr", "fr_FR.UTF-8", {"--speed", "fast"},
     "quillon-cli: unknown option --speed (quillon-cli --help shows the options)\n"},
};

// Case again names each generated test.
INSTANTIATE_TEST_SUITE_P(Locales, CliLanguage, ::testing::ValuesIn(LocaleMessages),
                         [](const auto &Info) { return std::string(Info.param.Case); });

} // namespace
