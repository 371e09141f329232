// The frame stage inside real conversions: the owner's bitmap hook and its answers, hook
// modules loaded by the vhook option, time ranges, and deinterlacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "FrameBitmap.h"
#include "HookTestSupport.h"
#include "TestSupport.h"

using namespace hook_tests;

namespace {

// Runs whole conversions through Convert on generated AVI clips and checks the frame stage from
// outside. It counts how many pictures the custom hook or the painting module saw and reads the
// mean luma of the decoded output. It also checks the logged lines and whether the output bytes
// match a conversion with no hook. Clips come from SourceClip so that the test processes share
// them, and each test writes into its own scratch folder. Second is one second in the units of
// HookRanges and picture times.
constexpr int64_t Second = 1000000;

// The MPEG-4 and MP3 clip; the tests expect 50 hooked pictures and Mpeg4Mp3ClipSlots decoded
// pictures from it.
std::string ShortClip() { return SourceClip("clip.avi", testing_support::Mpeg4Mp3Clip()); }

std::string LongClip()
{
    // The same recipe with no audio and eight seconds long, so it reaches past the second hook
    // range at 5 to 6 s; at 25 pictures a second that makes 200 pictures.
    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.AudioCodec.clear();
    recipe.Seconds = 8;
    return SourceClip("long.avi", recipe);
}

std::string FileBytes(const std::string &Path)
{
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    std::ifstream file(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// MPEG-4 video with audio dropped, so the byte comparisons see only what the video hooks changed.
const Options VideoOnly = {{"vcodec", "mpeg4"}, {"an", ""}};

// The same conversion without any hook, for comparison. Each test has its own folder:
// ctest runs the tests side by side.
std::string PlainOutput(const std::string &TestName)
{
    const std::string output = testing_support::ScratchFolder("hook_plain_" + TestName) + "/out.avi";
    EXPECT_TRUE(Convert(ShortClip(), output, VideoOnly).Finished);
    // Hooked output of the same clip and options is compared with these bytes, so equal bytes mean
    // no encoded picture was changed.
    return FileBytes(output);
}

enum class Answer { Paint, NoUpdate, Stop, Raise };

struct AnswerCase {
    const char *Name;
    Answer Reply;
};

class CustomHookInConversion : public ::testing::TestWithParam<AnswerCase> {};

} // namespace

TEST_P(CustomHookInConversion, AnswerDecidesWhatIsEncoded)
{
    const Answer answer = GetParam().Reply;
    const std::string output = testing_support::ScratchFolder(std::string("hook_custom_") + GetParam().Name) + "/out.avi";
    std::vector<int> numbers;
    std::vector<int64_t> times;
    // Prepare runs after both files are open and before the conversion starts, so the hook is in
    // place for the first picture.
    RunResult run = Convert(ShortClip(), output, VideoOnly, [&](TCustomTranscoder &Engine) {
        Engine.CustomFrameHook = [&](TCustomTranscoder *, TFrameBitmap *Bitmap, int FrameNumber, int64_t Pts,
                                     bool &Update, bool &StopHook) {
            numbers.push_back(FrameNumber);
            times.push_back(Pts);
            for (int row = 0; row < Bitmap->Height(); ++row)
                std::fill_n(Bitmap->ScanLine(row), Bitmap->RowBytes(), 255);
            Update = answer != Answer::NoUpdate;
            StopHook = answer == Answer::Stop;
            if (answer == Answer::Raise)
                throw std::runtime_error("paint failed");
        };
    });
    ASSERT_TRUE(run.Finished) << run.Error;

    // Counting decoded pictures shows that every slot was still encoded, whatever the hook
    // answered.
    const std::vector<double> luma = PictureLuma(output);
    ASSERT_EQ(luma.size(), static_cast<size_t>(testing_support::Mpeg4Mp3ClipSlots));
    const bool sameAsPlain = FileBytes(output) == PlainOutput(GetParam().Name);
    switch (answer) {
    case Answer::Paint:
        // Paint: all 50 pictures reach the hook, and every output picture's mean luma is above
        // 225, so the white fill reached the encoder.
        EXPECT_EQ(numbers.size(), 50u);
        EXPECT_GT(*std::min_element(luma.begin(), luma.end()), 225.0);
        EXPECT_FALSE(sameAsPlain);
        break;
    case Answer::NoUpdate:
        // NoUpdate: the hook runs on every picture but its fill is discarded, so the output
        // matches the plain one byte for byte.
        EXPECT_EQ(numbers.size(), 50u);
        EXPECT_TRUE(sameAsPlain);
        break;
    case Answer::Stop:
        // Stop: only the first picture reaches the hook; that picture is encoded white, while the
        // last one is not.
        EXPECT_EQ(numbers, std::vector<int>{1});
        EXPECT_GT(luma.front(), 225.0);
        EXPECT_LT(luma.back(), 200.0);
        break;
    case Answer::Raise: {
        // Raise: a failing call only loses that picture's changes, and the hook stays installed,
        // so it is called and logged 50 times while the output equals the plain one.
        EXPECT_EQ(numbers.size(), 50u);
        EXPECT_TRUE(sameAsPlain);
        const auto failures = std::count_if(run.Log.begin(), run.Log.end(), [](const LogLine &Line) {
            return Line.Level == 0 && Line.Text == "Error occurs OnCustomHook: paint failed";
        });
        EXPECT_EQ(failures, 50);
        break;
    }
    }
    // Frame numbers run from 1 with no gaps, and picture times never go backwards.
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

// Each case is named by its Name, so each answer shows up as its own test and gets its own scratch
// folder.
INSTANTIATE_TEST_SUITE_P(Answers, CustomHookInConversion,
                         ::testing::Values(AnswerCase{"Paint", Answer::Paint}, AnswerCase{"NoUpdate", Answer::NoUpdate},
                                           AnswerCase{"Stop", Answer::Stop}, AnswerCase{"Raise", Answer::Raise}),
                         [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.Name); });

TEST(HookModulesInConversion, VhookOptionRunsTheModuleOnEveryPicture)
{
    ForgetPainting();
    const std::string output = testing_support::ScratchFolder("hook_vhook") + "/out.avi";
    Options options = VideoOnly;
    // The vhook option adds the painting module with argument 255 through the normal option
    // parsing, before the output file is opened.
    options.emplace_back("vhook", PaintingHookPath() + " 255");
    RunResult run = Convert(ShortClip(), output, options);
    ASSERT_TRUE(run.Finished) << run.Error;
    EXPECT_EQ(PaintedPts().size(), 50u);
    EXPECT_NE(FileBytes(output), PlainOutput("vhook"));
}

TEST(HookModulesInConversion, RangesHookOnlyThePicturesInsideThem)
{
    ForgetPainting();
    const std::string output = testing_support::ScratchFolder("hook_ranges") + "/out.avi";
    RunResult run = Convert(LongClip(), output, VideoOnly, [](TCustomTranscoder &Engine) {
        Engine.AddVideoHookOption(PaintingHookPath());
        Engine.HookRanges = {{0, 1 * Second}, {5 * Second, 6 * Second}};
    });
    ASSERT_TRUE(run.Finished) << run.Error;
    const std::vector<int64_t> &hooked = PaintedPts();
    int first = 0, second = 0;
    for (int64_t pts : hooked) {
        // Both ends of each range count as inside.
        const bool inFirst = pts >= 0 && pts <= 1 * Second, inSecond = pts >= 5 * Second && pts <= 6 * Second;
        EXPECT_TRUE(inFirst || inSecond) << pts;
        first += inFirst;
        second += inSecond;
    }
    // 25 pictures a second, both ends included.
    EXPECT_EQ(first, 26);
    EXPECT_EQ(second, 26);
    // All 200 pictures are still encoded, whether they were hooked or not.
    EXPECT_EQ(PictureLuma(output).size(), 200u);
}

TEST(HookModulesInConversion, ExceptionInBeforeFrameHookIsLoggedAndTheConversionGoesOn)
{
    ForgetPainting();
    const std::string output = testing_support::ScratchFolder("hook_before_raises") + "/out.avi";
    int calls = 0;
    RunResult run = Convert(ShortClip(), output, VideoOnly, [&](TCustomTranscoder &Engine) {
        Engine.AddVideoHookOption(PaintingHookPath());
        Engine.BeforeFrameHook = [&](TCustomTranscoder *, int64_t, THookAction &) {
            ++calls;
            throw std::runtime_error("decision failed");
        };
    });
    ASSERT_TRUE(run.Finished) << run.Error;
    // A single call: the exception stops hooking for the rest of the run, so the module paints
    // nothing and the error is logged once, while every picture is still encoded.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(PaintedPts().empty());
    EXPECT_EQ(std::count_if(run.Log.begin(), run.Log.end(),
                            [](const LogLine &Line) {
                                return Line.Level == 0 && Line.Text == "Error occurs OnBeforeHook: decision failed";
                            }),
              1);
    EXPECT_EQ(PictureLuma(output).size(), static_cast<size_t>(testing_support::Mpeg4Mp3ClipSlots));
}

TEST(DeinterlaceInConversion, EveryPictureIsDeinterlaced)
{
    const std::string output = testing_support::ScratchFolder("hook_deinterlace") + "/out.avi";
    Options options = VideoOnly;
    options.emplace_back("deinterlace", "");
    RunResult run = Convert(ShortClip(), output, options);
    ASSERT_TRUE(run.Finished) << run.Error;
    EXPECT_EQ(PictureLuma(output).size(), static_cast<size_t>(testing_support::Mpeg4Mp3ClipSlots));
    // Deinterlacing must change the encoded pictures and must log no failure.
    EXPECT_NE(FileBytes(output), PlainOutput("deinterlace"));
    for (const LogLine &line : run.Log)
        EXPECT_NE(line.Text, "deinterlace error.");
}

TEST(DeinterlaceInConversion, CopiedVideoIsLeftAlone)
{
    const std::string output = testing_support::ScratchFolder("hook_copy") + "/out.avi";
    // With stream copy no picture is decoded, so the deinterlace option has nothing to work on and
    // the output keeps as many video packets as the source.
    RunResult run = Convert(ShortClip(), output, {{"vcodec", "copy"}, {"an", ""}, {"deinterlace", ""}});
    ASSERT_TRUE(run.Finished) << run.Error;
    const auto facts = testing_support::InspectMedia(output);
    ASSERT_TRUE(facts.Opened);
    EXPECT_EQ(facts.Find("video")->Packets, testing_support::InspectMedia(ShortClip()).Find("video")->Packets);
}
