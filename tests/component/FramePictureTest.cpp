// One picture of a file for the list: the frame a tenth into it, fitted into a box with
// the picture's shape; sound-only, damaged and missing files give no picture and say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "FramePicture.h"
#include "MediaConverter.h"
#include "MediaFixtures.h"
#include "TestSupport.h"

namespace {

using testing_support::ClipSpec;

class FramePictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Converter.InitLibraries(testing_support::CommonFolder()));
        // One folder per test: ctest runs the tests in processes of their own, at once.
        Folder = testing_support::ScratchFolder(std::string("frame_picture_") +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    std::string Clip(const std::string &Name, ClipSpec Recipe)
    {
        const std::string path = Folder + "/" + Name;
        EXPECT_EQ(testing_support::MakeClip(path, Recipe), "");
        return path;
    }

    static double MeanBrightness(const TFramePicture &Picture)
    {
        double sum = 0;
        for (uint8_t value : Picture.Rgb)
            sum += value;
        return Picture.Rgb.empty() ? 0 : sum / Picture.Rgb.size();
    }

    TMediaConverter Converter;
    std::string Folder;
};

TEST_F(FramePictureTest, APictureFitsTheBoxWithThePicturesShape)
{
    struct TCase {
        int Width, Height;        // the clip's
        int BoxWidth, BoxHeight;
        int Expected[2];
    };
    const TCase cases[] = {
        {160, 120, 64, 36, {48, 36}},    // 4:3 in a wide box: the height fills it
        {320, 90, 64, 36, {64, 18}},     // wider than the box: the width fills it
        {160, 120, 8, 200, {8, 6}},
    };
    for (const TCase &entry : cases) {
        ClipSpec recipe;
        recipe.VideoCodec = "mpeg4";
        recipe.Width = entry.Width;
        recipe.Height = entry.Height;
        recipe.Seconds = 1.0;
        const std::string clip = Clip("clip" + std::to_string(entry.Width) + ".avi", recipe);
        const TFramePicture picture = GrabFramePicture(clip, 0.1, entry.BoxWidth, entry.BoxHeight);
        ASSERT_EQ(picture.Kind, TFramePicture::TKind::Picture) << picture.Problem;
        EXPECT_EQ(picture.Width, entry.Expected[0]) << entry.Width << "x" << entry.Height;
        EXPECT_EQ(picture.Height, entry.Expected[1]) << entry.Width << "x" << entry.Height;
        ASSERT_EQ(picture.Rgb.size(), static_cast<size_t>(picture.Width) * picture.Height * 3);
        // The moving pattern, not a blank picture.
        EXPECT_GT(std::set<uint8_t>(picture.Rgb.begin(), picture.Rgb.end()).size(), 10u);
    }
}

// A clip that is black but for a white flash: the picture a tenth into it is the flash.
TEST_F(FramePictureTest, ThePictureIsTheOneATenthIntoTheFile)
{
    ClipSpec recipe;
    recipe.VideoCodec = "mpeg4";
    recipe.AudioCodec = "pcm_s16le";
    recipe.Seconds = 4.0;
    recipe.FlashAndBeep = true;
    recipe.FlashSeconds = 0.4;
    const std::string clip = Clip("flash.avi", recipe);

    const TFramePicture atTenth = GrabFramePicture(clip, 0.1, 64, 48);
    ASSERT_EQ(atTenth.Kind, TFramePicture::TKind::Picture) << atTenth.Problem;
    EXPECT_GT(MeanBrightness(atTenth), 200);
    const TFramePicture atStart = GrabFramePicture(clip, 0.0, 64, 48);
    ASSERT_EQ(atStart.Kind, TFramePicture::TKind::Picture) << atStart.Problem;
    EXPECT_LT(MeanBrightness(atStart), 40);
    const TFramePicture later = GrabFramePicture(clip, 0.5, 64, 48);
    EXPECT_LT(MeanBrightness(later), 40);
}

TEST_F(FramePictureTest, FilesWithoutAPictureSaySo)
{
    const std::string tone = Clip("tone.wav", testing_support::ToneOnlyClip());
    const std::string noise = Folder + "/noise.avi";
    testing_support::WriteRandomFile(noise, 8192);
    const std::string clip = Clip("cut.avi", testing_support::Mpeg4Mp3Clip());
    const std::string cut = Folder + "/cut-short.avi";
    testing_support::WriteTruncatedCopy(clip, cut, 0.02);

    const TFramePicture sound = GrabFramePicture(tone, 0.1, 64, 36);
    EXPECT_EQ(sound.Kind, TFramePicture::TKind::NoVideo);
    EXPECT_TRUE(sound.Rgb.empty());
    for (const std::string &broken : {noise, Folder + "/missing.avi"}) {
        const TFramePicture picture = GrabFramePicture(broken, 0.1, 64, 36);
        EXPECT_EQ(picture.Kind, TFramePicture::TKind::Failed) << broken;
        EXPECT_FALSE(picture.Problem.empty()) << broken;
        EXPECT_TRUE(picture.Rgb.empty()) << broken;
    }
    // A file cut short gives what it has, or says it has nothing; it never crashes.
    const TFramePicture shortened = GrabFramePicture(cut, 0.5, 64, 36);
    EXPECT_TRUE(shortened.Kind == TFramePicture::TKind::Picture || !shortened.Problem.empty());
}

} // namespace
