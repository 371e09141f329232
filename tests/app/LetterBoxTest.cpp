// "LetterBox": the picture keeps its proportions inside the output frame, with black bars
// of even size, and the frame shows at the chosen aspect.
#include <gtest/gtest.h>

#include "DisplayShapes.h"
#include "ConversionQueue.h"
#include "LetterBox.h"
#include "ProfileChoices.h"
#include "TaskOptions.h"

namespace {

// Pad values that add up to zero mean no bars are expected, and the record's pads must then stay
// at -1.
struct TBoxCase {
    const char *Name;
    TFrameSize Source;        // the row's picture size ({0, 0}: not known)
    const char *FrameSize;    // the profile's size; empty keeps the source's
    int Aspect;               // the aspect list's index
    const char *Picture;      // the frame size the engine gets ("" = unchanged)
    int Top, Bottom, Left, Right;
    TAspectRatio Shown;       // the aspect the output shows with
};

void PrintTo(const TBoxCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class LetterBoxCases : public testing::TestWithParam<TBoxCase> {};

TEST_P(LetterBoxCases, PadsThePictureIntoTheFrame)
{
    const TBoxCase &c = GetParam();
    TOutputOptions output;
    ResetOutputOptions(output);
    // An empty FrameSize skips ReadFrameSize, so the size stays as the reset left it (unset).
    ASSERT_TRUE(!*c.FrameSize || ReadFrameSize(c.FrameSize, output.FrameSize)) << c.FrameSize;
    output.FrameAspectRatio = AspectRatioOf(c.Aspect, c.Source.Width, c.Source.Height);
    ApplyLetterBox(output, c.Source.Width, c.Source.Height, c.Aspect);
    EXPECT_EQ(FrameSizeText(output.FrameSize), c.Picture);
    // Example: 640x360 in a 320x240 frame becomes 320x180, leaving 60 lines split 30/30. For
    // 720x480, 320*480/720 = 213.3, which becomes 214, leaving 26 lines split 12 and 14, both
    // even.
    const bool bars = c.Top + c.Bottom + c.Left + c.Right > 0;
    EXPECT_EQ(output.PadTop, bars ? c.Top : -1);
    EXPECT_EQ(output.PadBottom, bars ? c.Bottom : -1);
    EXPECT_EQ(output.PadLeft, bars ? c.Left : -1);
    EXPECT_EQ(output.PadRight, bars ? c.Right : -1);
    EXPECT_EQ(output.FrameAspectRatio, c.Shown);
    for (int pad : {output.PadTop, output.PadBottom, output.PadLeft, output.PadRight})
        EXPECT_TRUE(pad == -1 || pad % 2 == 0) << "the engine pads in steps of two";
}

// The tall case puts 480x640 into 640x480. Its height is limited to 480, so its width is 360,
// leaving 280 columns split into two 140-column bars.
INSTANTIATE_TEST_SUITE_P(
    Cases, LetterBoxCases,
    testing::Values(
        TBoxCase{"WideSourceInAFourThreeFrame", {640, 360}, "320x240", 0, "320x180", 30, 30, 0, 0, {4, 3}},
        TBoxCase{"FourThreeSourceShownWide", {640, 480}, "", 2, "480x480", 0, 0, 80, 80, {16, 9}},
        TBoxCase{"OddRoomSplitsIntoEvenBars", {720, 480}, "320x240", 0, "320x214", 12, 14, 0, 0, {4, 3}},
        TBoxCase{"WideSourceInAWideFrameNeedsNone", {1280, 720}, "640x360", 0, "640x360", 0, 0, 0, 0, {16, 9}},
        TBoxCase{"SameProportionsKeptAsTheSource", {640, 480}, "", 0, "", 0, 0, 0, 0, {4, 3}},
        TBoxCase{"UnknownSourceChangesNothing", {0, 0}, "320x240", 0, "320x240", 0, 0, 0, 0, {4, 3}},
        TBoxCase{"TallSourceInAWideFrame", {480, 640}, "640x480", 1, "360x480", 0, 0, 140, 140, {4, 3}}),
    [](const testing::TestParamInfo<TBoxCase> &Info) { return std::string(Info.param.Name); });

TEST(LetterBoxOption, ReachesTheOutputRecordOnlyWhenChosen)
{
    TProfileChoices choices;
    choices.ShowWindow();
    ASSERT_TRUE(choices.SelectOutputFormat("MP4 - MPEG4 Video (*.mp4)"));
    ASSERT_TRUE(choices.ComboVideoSize.SelectText("320 x 240 (VGA)"));
    TQueueSettings settings;
    TFileRow row;
    row.Width = 640;
    row.Height = 360;
    row.DurationUs = 10000000;
    TOutputOptions output;
    // This goes through the task preparation path. Until the letter-box item is picked, the
    // 320x240 size is used as it stands and no pads are set.
    PrepareTaskOutput(row, choices, settings, output);
    EXPECT_EQ(FrameSizeText(output.FrameSize), "320x240");
    EXPECT_EQ(output.PadTop, -1);

    choices.ComboLetterBox.SetItemIndex(LetterBoxIndex);
    PrepareTaskOutput(row, choices, settings, output);
    EXPECT_EQ(FrameSizeText(output.FrameSize), "320x180");
    EXPECT_EQ(output.PadTop, 30);
    EXPECT_EQ(output.PadBottom, 30);

    // An audio profile has no picture to box.
    ASSERT_TRUE(choices.SelectOutputFormat("MP3 - Mpeg Layer3 Audio (*.mp3)"));
    // The same record is reused from the letter-box run, so its earlier 30-line pads and size must
    // be gone after this call.
    PrepareTaskOutput(row, choices, settings, output);
    EXPECT_EQ(FrameSizeText(output.FrameSize), "");
    EXPECT_EQ(output.PadTop, -1);
}

} // namespace
