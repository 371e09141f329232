/*
 * Tests FitInside, which scales a source picture into a box from the modern size list. It keeps
 * the picture's shape, makes both sides even and never enlarges. FrameBoxOf turns an item's text
 * into its box. Each FitCase row runs through one parameterized test, which checks the exact size
 * and also the general rules. EvenSize, the rounding step, is tested on its own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "ChoiceItems.h"
#include "FrameFit.h"

namespace {

// The box the size item of today's formats with this text stands for; none for an item
// that is no box ("Original") and for a text that is no item.
std::optional<TFrameDimensions> FrameBoxOf(std::string_view Item)
{
    // The text must match exactly, and only items whose value holds a TFrameBox count. So
    // "Original", "1080" and "1080p " all give nullopt.
    for (const choices::TItem &item : choices::ModernSizes)
        if (const auto *box = std::get_if<choices::TFrameBox>(&item.Value); box && item.Text == Item)
            return TFrameDimensions{box->Width, box->Height};
    return std::nullopt;
}

struct FitCase {
    const char *Name;
    TFrameDimensions Source;
    const char *Item;
    TFrameDimensions Expected;
};

// googletest finds this PrintTo by argument-dependent lookup and prints the case's name instead of
// its raw bytes.
void PrintTo(const FitCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class FrameFit : public testing::TestWithParam<FitCase> {};

TEST_P(FrameFit, PictureFitsInsideTheBoxWithItsShapeAndEvenSidesNeverEnlarged)
{
    const FitCase &sample = GetParam();
    const std::optional<TFrameDimensions> box = FrameBoxOf(sample.Item);
    ASSERT_TRUE(box.has_value()) << sample.Item;
    const TFrameDimensions fitted = FitInside(sample.Source, *box);
    EXPECT_EQ(fitted.Width, sample.Expected.Width);
    EXPECT_EQ(fitted.Height, sample.Expected.Height);
    EXPECT_EQ(fitted.Width % 2, 0);
    EXPECT_EQ(fitted.Height % 2, 0);
    // Inside the box (turned upright for a portrait source), and no side grown beyond
    // the rounding to even.
    const bool portrait = sample.Source.Height > sample.Source.Width;
    // A portrait source is compared with the box turned upright. For example, 2160x3840 in 1080p
    // must fit within 1080 wide and 1920 high.
    EXPECT_LE(fitted.Width, portrait ? box->Height : box->Width);
    EXPECT_LE(fitted.Height, portrait ? box->Width : box->Height);
    // The extra one allows for rounding up to even: 251 may become 252, but no more.
    EXPECT_LE(fitted.Width, sample.Source.Width + 1);
    EXPECT_LE(fitted.Height, sample.Source.Height + 1);
}

// The Name field becomes the test's name suffix. Worked cases: 1440x1080 in 720p is limited by
// height to 960x720. 720x1280 in the upright 480p box gives width 480 and height 1280*480/720 =
// 853.3, rounded to the even 854.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameFit,
    testing::Values(FitCase{"SameShapeSameSize", {1920, 1080}, "1080p", {1920, 1080}},
                    FitCase{"LargerSourceIsScaledDown", {3840, 2160}, "1080p", {1920, 1080}},
                    FitCase{"FourByThreeFillsTheHeight", {1440, 1080}, "720p", {960, 720}},
                    FitCase{"CinemaScopeFillsTheWidth", {3840, 1600}, "1080p", {1920, 800}},
                    FitCase{"PortraitUsesTheUprightBox", {2160, 3840}, "1080p", {1080, 1920}},
                    FitCase{"PortraitOtherSideRoundedToEven", {720, 1280}, "480p", {480, 854}},
                    FitCase{"OddSourceRoundsToEven", {1001, 563}, "360p", {640, 360}},
                    // A box is the largest size, never a size to enlarge to: a smaller
                    // source keeps its own, with even sides.
                    FitCase{"SmallerSourceKeepsItsSize", {1280, 720}, "1080p", {1280, 720}},
                    FitCase{"SmallFourByThreeKeepsItsSize", {320, 240}, "720p", {320, 240}},
                    FitCase{"SmallFourByThreeInTheSmallestBox", {320, 240}, "360p", {320, 240}},
                    FitCase{"SmallOddSourceOnlyBecomesEven", {251, 141}, "2160p", {252, 142}},
                    FitCase{"SmallPortraitKeepsItsSize", {360, 640}, "480p", {360, 640}},
                    FitCase{"PortraitWiderThanTheUprightBox", {600, 800}, "480p", {480, 640}},
                    FitCase{"OneSideOverTheBoxScalesBoth", {1200, 300}, "576p", {1024, 256}},
                    FitCase{"SquareSource", {2, 2}, "576p", {2, 2}}),
    [](const testing::TestParamInfo<FitCase> &Info) { return std::string(Info.param.Name); });

TEST(FrameBoxes, OnlyTheBoxItemsNameABox)
{
    EXPECT_EQ(FrameBoxOf("2160p"), (TFrameDimensions{3840, 2160}));
    // The 480p box is 854 wide, the even side closest to 16:9 at 480 lines.
    EXPECT_EQ(FrameBoxOf("480p"), (TFrameDimensions{854, 480}));
    EXPECT_FALSE(FrameBoxOf("Original").has_value());
    EXPECT_FALSE(FrameBoxOf("1080").has_value());
    EXPECT_FALSE(FrameBoxOf("1080p ").has_value());
}

TEST(FrameBoxes, EvenSizeMovesOddSidesHalvesUp)
{
    // Only odd sides move, and each moves up by one: 1x1 becomes 2x2, and even sides stay as they
    // are.
    EXPECT_EQ(EvenSize({251, 141}), (TFrameDimensions{252, 142}));
    EXPECT_EQ(EvenSize({640, 360}), (TFrameDimensions{640, 360}));
    EXPECT_EQ(EvenSize({1, 1}), (TFrameDimensions{2, 2}));
}

} // namespace
