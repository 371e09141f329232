#include <gtest/gtest.h>

#include <ostream>

#include "FrameFit.h"

namespace {

struct FitCase {
    const char *Name;
    TFrameDimensions Source;
    const char *Item;
    TFrameDimensions Expected;
};

void PrintTo(const FitCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class FrameFit : public testing::TestWithParam<FitCase> {};

TEST_P(FrameFit, PictureFitsInsideTheBoxWithItsShapeAndEvenSides)
{
    const FitCase &sample = GetParam();
    const std::optional<TFrameDimensions> box = FrameBoxOf(sample.Item);
    ASSERT_TRUE(box.has_value()) << sample.Item;
    const TFrameDimensions fitted = FitInside(sample.Source, *box);
    EXPECT_EQ(fitted.Width, sample.Expected.Width);
    EXPECT_EQ(fitted.Height, sample.Expected.Height);
    EXPECT_EQ(fitted.Width % 2, 0);
    EXPECT_EQ(fitted.Height % 2, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameFit,
    testing::Values(FitCase{"SameShapeSameSize", {1920, 1080}, "1080p", {1920, 1080}},
                    FitCase{"SmallerSourceIsScaledUp", {1280, 720}, "1080p", {1920, 1080}},
                    FitCase{"FourByThreeFillsTheHeight", {640, 480}, "720p", {960, 720}},
                    FitCase{"CinemaScopeFillsTheWidth", {1920, 800}, "1080p", {1920, 800}},
                    FitCase{"PortraitUsesTheUprightBox", {1080, 1920}, "1080p", {1080, 1920}},
                    FitCase{"PortraitOtherSideRoundedToEven", {720, 1280}, "480p", {480, 854}},
                    FitCase{"OddSourceRoundsToEven", {251, 141}, "360p", {640, 360}},
                    FitCase{"LargestBoxStaysInside", {251, 141}, "2160p", {3840, 2158}},
                    FitCase{"SquareSource", {2, 2}, "576p", {576, 576}}),
    [](const testing::TestParamInfo<FitCase> &Info) { return std::string(Info.param.Name); });

TEST(FrameBoxes, OnlyTheBoxItemsNameABox)
{
    EXPECT_EQ(FrameBoxOf("2160p"), (TFrameDimensions{3840, 2160}));
    EXPECT_EQ(FrameBoxOf("480p"), (TFrameDimensions{854, 480}));
    EXPECT_FALSE(FrameBoxOf("Original").has_value());
    EXPECT_FALSE(FrameBoxOf("1080").has_value());
    EXPECT_FALSE(FrameBoxOf("1080p ").has_value());
}

TEST(FrameBoxes, EvenSizeMovesOddSidesHalvesUp)
{
    EXPECT_EQ(EvenSize({251, 141}), (TFrameDimensions{252, 142}));
    EXPECT_EQ(EvenSize({640, 360}), (TFrameDimensions{640, 360}));
    EXPECT_EQ(EvenSize({1, 1}), (TFrameDimensions{2, 2}));
}

} // namespace
