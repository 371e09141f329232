/*
 * Checks the option helpers a conversion task is built from: resetting output and input options to
 * their defaults, the fixed-capacity text type, splitting option text into ordered name/value
 * pairs, and handing those pairs one by one to an engine's ParseOptions until one throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TaskOptions.h"

namespace {

TEST(TaskOptions, ResetPutsEveryChangedFieldBack)
{
    TOutputOptions options;
    options.FileName = "out.mp4";
    options.AudioSyncMethod = 1;
    options.VideoSyncMethod = 2;
    options.Timestamp = 0.0;
    options.NormDefault = 2;
    options.Title = "A title";
    options.Genre = "Rock";
    options.CustomHook = true;
    // Every field is first moved off its default, so each expectation below shows the reset
    // putting it back: VideoSyncMethod -1, Timestamp -1.0, NormDefault 1.
    ResetOutputOptions(options);

    EXPECT_EQ(options.FileName, "");
    EXPECT_EQ(options.AudioSyncMethod, 0);
    EXPECT_EQ(options.VideoSyncMethod, -1);
    EXPECT_EQ(options.Timestamp, -1.0);
    EXPECT_EQ(options.NormDefault, 1);
    EXPECT_FALSE(options.CustomHook);
    // The whole Title buffer is checked, not only its first character, so a reset leaves no old
    // bytes behind.
    for (char c : options.Title.Chars)
        ASSERT_EQ(c, '\0');
    EXPECT_TRUE(options.Genre.Empty());

    TInputOptions input;
    input.StartTime = 0;
    input.ProgramID = 3;
    input.ExtraOptions = "vsync=1";
    ResetInputOptions(input);
    EXPECT_EQ(input.StartTime, -1);
    EXPECT_EQ(input.ProgramID, -1);
    EXPECT_EQ(input.ExtraOptions, "");
}

TEST(TaskOptions, FixedTextKeepsItsCapacityAndEndsAtTheFirstZero)
{
    TFixedText<32> genre;
    // Forty characters into a capacity of 32 keep the first 32.
    genre = std::string(40, 'g');
    EXPECT_EQ(genre.Text(), std::string(32, 'g'));

    genre = "Jazz";
    EXPECT_EQ(genre.Text(), "Jazz");   // the longer text before it is gone

    genre = std::string_view("Po\0p", 4);
    EXPECT_EQ(genre.Text(), "Po");
}

struct SplitCase {
    const char *Text;
    std::vector<TOptionPair> Pairs;
};

class OptionTextSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(OptionTextSplit, GivesThePairsInOrder)
{
    EXPECT_EQ(SplitOptionText(GetParam().Text), GetParam().Pairs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionTextSplit,
    testing::Values(
        SplitCase{"", {}},
        SplitCase{" \t\r\n ", {}},
        SplitCase{"vsync=2", {{"vsync", "2"}}},
        // Every line-break form ends a line; blanks and controls go only at both ends.
        SplitCase{"\n  a=1\r\nb=2\rc=3\nd=4 \r\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
        // Blanks inside stay: this name matches no option.
        SplitCase{"vcodec = mpeg4", {{"vcodec ", " mpeg4"}}},
        // No '=': a name with an empty value. Only the first '=' splits.
        SplitCase{"an\nmetadata=a=b", {{"an", ""}, {"metadata", "a=b"}}},
        // An empty line inside the text is an empty name.
        SplitCase{"a=1\r\n\r\nb=2", {{"a", "1"}, {"", ""}, {"b", "2"}}}));

struct OptionRecorder {
    std::vector<TOptionPair> Calls;
    std::string FailOn;
    // Offers the ParseOptions(Name, Value) call ReadOptionText makes on its engine, recording each
    // call and throwing for the name in FailOn.
    void ParseOptions(const std::string &Name, const std::string &Value)
    {
        if (Name == FailOn)
            throw std::runtime_error("bad " + Name);
        Calls.emplace_back(Name, Value);
    }
};

TEST(TaskOptions, ReadOptionTextStopsAtTheFirstFailingLine)
{
    OptionRecorder engine;
    engine.FailOn = "s";
    // The second line's name "s" throws, so only the first pair is recorded and "ab=64000" is
    // never passed on.
    EXPECT_THROW(ReadOptionText(engine, "vsync=2\ns=641x480\nab=64000"), std::runtime_error);
    EXPECT_EQ(engine.Calls, (std::vector<TOptionPair>{{"vsync", "2"}}));
}

} // namespace
