// Bad input and impossible outputs end in the engine's message, never in a crash, leave
// no empty output file behind and never touch the source.
#include <gtest/gtest.h>

#include <filesystem>

#include "TranscodeTestSupport.h"

using namespace transcode_test;
namespace fs = std::filesystem;

namespace {

// Each row's code is streamed into the failure message, so a mismatch names the code that failed.
// EXPECT rather than ASSERT lets every row be checked in one run.
TEST(MediaErrorTextTest, EachLibraryCodeHasItsMessage)
{
    struct Row {
        int Code;
        const char *Text;
    } rows[] = {
        {-42, "clip: Unknown format"},
        {-22, "clip: Error while parsing header"},
        {-12, "clip: memory allocation error occurred"},
        {-5, "clip: I/O error occurred\r\nUsually that means that input file is truncated and/or corrupted."},
        {-2, "clip: no such file or directory"},
        // Every other code: the libraries' own text.
        {-1, "clip: Operation not permitted"},
        {-28, "clip: No space left on device"},
        {-27, "clip: File too large"},
        {-33, "clip: Incorrect image filename syntax.\r\nUse '%d' to specify the image number:\r\n"
              "  for img1.jpg, img2.jpg, ..., use 'img%d.jpg';\r\n  for img001.jpg, img002.jpg, ..., use 'img%03d.jpg'."},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TCustomTranscoder::MediaErrorText("clip", row.Code), row.Text) << row.Code;
}

// Make builds the input at the given path before the run. Message is a printf format that the
// input path fills.
struct BadInputCase {
    const char *Name;
    void (*Make)(const std::string &Path);
    const char *Message;   // %s = the file name
};

// Leaves the path absent, which gives the Missing case.
void MakeNothing(const std::string &) {}
void MakeRandom(const std::string &Path) { testing_support::WriteRandomFile(Path, 64 * 1024); }
void MakeTruncatedMp4(const std::string &Path) { testing_support::WriteTruncatedCopy(SourceClip(Source::Mp4), Path, 0.5); }
// A share of 0.0 keeps no bytes, so the file exists but is empty. It gets the same message as
// random bytes.
void MakeEmpty(const std::string &Path) { testing_support::WriteTruncatedCopy(SourceClip(Source::Mp4), Path, 0.0); }

const BadInputCase BadInputs[] = {
    {"Missing", MakeNothing, "%s: no such file or directory"},
    {"RandomBytes", MakeRandom, "%s: Unknown format"},
    {"TruncatedMp4", MakeTruncatedMp4, "%s: Error while parsing header"},
    {"EmptyFile", MakeEmpty, "%s: Unknown format"},
};

class BadInputTest : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInputTest, OpeningFailsWithTheMessage)
{
    const BadInputCase &c = GetParam();
    // Each case gets its own scratch folder, so cases never see one another's files.
    std::string folder = Scratch(std::string("bad_input_") + c.Name);
    std::string input = folder + "/source.mp4";
    c.Make(input);
    // Snapshot of the input, compared at the end to show that the failed open left the source
    // untouched. It is empty for Missing, where the file never exists.
    std::string before = FileBytes(input);
    Conversion run = Convert(input, folder + "/out.avi", {});
    EXPECT_FALSE(run.InputOpened);
    char expected[512];
    // A path longer than the buffer would be cut off here, and the comparison would then fail.
    std::snprintf(expected, sizeof expected, c.Message, input.c_str());
    EXPECT_EQ(run.LastError, expected);
    EXPECT_EQ(FileBytes(input), before);
    EXPECT_FALSE(fs::exists(folder + "/out.avi"));
}

// The generator names each instance after the case, such as
// Inputs/BadInputTest.Missing/TruncatedMp4. Names must therefore be unique and valid test
// identifiers.
INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, ::testing::ValuesIn(BadInputs),
                         [](const ::testing::TestParamInfo<BadInputCase> &info) { return info.param.Name; });

// A file that opens but ends early converts what is there.
TEST(BadInputTest, TruncatedProgramStreamConvertsWhatIsThere)
{
    std::string folder = Scratch("truncated_program_stream");
    std::string input = folder + "/cut.mpg";
    testing_support::WriteTruncatedCopy(SourceClip(Source::Mpeg), input, 0.5);
    Conversion run = Convert(input, folder + "/out.avi", {});
    // ASSERT, because the inspection below needs an output that was opened.
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    EXPECT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    testing_support::MediaFacts facts = testing_support::InspectMedia(folder + "/out.avi");
    ASSERT_TRUE(facts.Opened);
    ASSERT_NE(facts.Find("video"), nullptr);
    // Zero decode errors with more than five units shows the output holds the frames that were
    // read, not damaged ones.
    EXPECT_EQ(facts.Find("video")->DecodeErrors, 0);
    EXPECT_GT(facts.Find("video")->DecodedUnits, 5);
}

// OutputName is filled with the scratch folder. Message is then filled with the resulting path.
struct BadOutputCase {
    const char *Name;
    const char *OutputName;     // under the folder; %s = the folder
    Options OutputOptions;
    const char *Message;        // %s = the output path
};

// The three stream messages contain no %s, so snprintf ignores the path passed to them.
const BadOutputCase BadOutputs[] = {
    {"UnknownEncoder", "%s/out.avi", {{"vcodec", "nosuchcodec"}}, "new_video_stream fail: Unknown encoder 'nosuchcodec'"},
    {"AudioNameForVideo", "%s/out.avi", {{"vcodec", "mp2"}}, "new_video_stream fail: Invalid encoder type 'mp2'"},
    {"UnwritableFolder", "%s/missing/folder/out.avi", {}, "Could not open '%s'"},
    {"UnknownExtension", "%s/movie.xyz", {}, "Unable to find a suitable output format for '%s'"},
    {"RcOverrideSyntax", "%s/out.avi", {{"rc_override", "0,100"}}, "new_video_stream fail: error parsing rc_override"},
};

class BadOutputTest : public ::testing::TestWithParam<BadOutputCase> {};

TEST_P(BadOutputTest, OpeningFailsWithTheMessageAndLeavesNoFile)
{
    const BadOutputCase &c = GetParam();
    std::string folder = Scratch(std::string("bad_output_") + c.Name);
    char output[512];
    std::snprintf(output, sizeof output, c.OutputName, folder.c_str());
    Conversion run = Convert(SourceClip(Source::Avi), output, c.OutputOptions);
    // Asserting that the input opened puts the failure on the output side.
    ASSERT_TRUE(run.InputOpened);
    EXPECT_FALSE(run.OutputOpened);
    char expected[1024];
    std::snprintf(expected, sizeof expected, c.Message, output);
    EXPECT_EQ(run.LastError, expected);
    // A refused output must leave no file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(Outputs, BadOutputTest, ::testing::ValuesIn(BadOutputs),
                         [](const ::testing::TestParamInfo<BadOutputCase> &info) { return info.param.Name; });

// Writing over the source would destroy it: the output is refused.
TEST(BadOutputTest, OutputThatIsTheSourceIsRefused)
{
    std::string folder = Scratch("output_is_source");
    std::string input = folder + "/clip.avi";
    fs::copy_file(SourceClip(Source::Avi), input);
    std::string before = FileBytes(input);
    // "/./" spells the same file differently. The engine must compare files, not path strings, and
    // its message echoes the path as given.
    Conversion run = Convert(input, folder + "/./clip.avi", {});
    EXPECT_FALSE(run.OutputOpened);
    EXPECT_EQ(run.LastError, "Output file '" + folder + "/./clip.avi' is the same file as an input file");
    EXPECT_EQ(FileBytes(input), before);
}

// An encoder that cannot take the parameters fails the run with the message; the output
// that never got a byte is removed.
TEST(RunFailureTest, EncoderRefusingItsParametersEndsTheRunAndRemovesTheEmptyFile)
{
    std::string folder = Scratch("encoder_refuses");
    std::string output = folder + "/out.3gp";
    // libopencore_amrnb takes only 8000 Hz audio. With ar 44100 the output opens, but opening the
    // second stream's codec fails once the run starts.
    Conversion run = Convert(SourceClip(Source::Avi), output,
                             {{"vcodec", "mpeg4"}, {"acodec", "libopencore_amrnb"}, {"ar", "44100"}});
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    EXPECT_TRUE(run.ExceptionRaised);
    EXPECT_FALSE(run.Finished);
    // Stream #0.1 is the audio stream, the second stream of output 0.
    EXPECT_EQ(run.ExceptionMessage, "Error while opening codec for output stream #0.1 - maybe incorrect parameters such "
                                    "as bit_rate, rate, width or height");
    // The run failed before any byte was written, so the file created at open has been removed.
    EXPECT_FALSE(fs::exists(output));
}

} // namespace
