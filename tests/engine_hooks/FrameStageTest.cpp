// The frame stage on synthetic pictures: hook decisions (time ranges, the owner's
// before-frame hook), the working copy, the bitmap round trip and copied streams.
#include <gtest/gtest.h>

#include "FrameBitmap.h"
#include "HookTestSupport.h"

using namespace hook_tests;

namespace {

// Drives a frame stage built over an engine with synthetic pictures, one PreProcessPicture call at
// a time. It checks the stage's decisions through four things: what the painting test module
// recorded, the stage's hook action and frame number, the working copy it exposes, and the lines
// the engine logged. Each test gets a fresh HookStage from the fixture. The painting module's
// record lives in the module and outlasts any one engine, so SetUp clears it. Second is one second
// on the scale of HookRanges and picture times, so 5 * Second is 5 000 000.
constexpr int64_t Second = 1000000;

// A 16×8 planar 4:2:0 picture whose luma samples all equal Value and whose two chroma planes hold
// 128; the tests read luma byte 0 to tell a painted picture from an untouched one, for example 7
// against the default 100.
FramePtr GreyPicture(uint8_t Value = 100)
{
    return MakePicture(AV_PIX_FMT_YUV420P, 16, 8, [Value](int p, int, int) { return p == 0 ? Value : 128; });
}

class FrameStage : public ::testing::Test {
protected:
    // The painting module keeps its list of processed times across the tests of one process, so it
    // is cleared first; otherwise emptiness checks on PaintedPts would see earlier tests' entries.
    void SetUp() override { ForgetPainting(); }

    // Runs one picture at Pts through the stage; true when the painting module saw it.
    bool Painted(int64_t Pts)
    {
        // Compares the list's length before and after rather than its contents, so the answer
        // holds even if the same Pts was painted before.
        const size_t before = PaintedPts().size();
        FramePtr picture = GreyPicture();
        Stage.PreProcessPicture(Pts, picture.get());
        return PaintedPts().size() > before;
    }

    // Engine, Stage and Lines refer into Hooked, so options and hooks set on Engine are the ones
    // Stage reads, and every line the engine logs lands in Lines.
    HookStage Hooked;
    TCustomTranscoder &Engine = Hooked.Engine;
    stages::TFrameStage &Stage = Hooked.Stage;
    std::vector<LogLine> &Lines = Hooked.Lines;
};

} // namespace

TEST_F(FrameStage, RangesHookExactlyThePicturesInsideThemAndStopAfterTheLast)
{
    Engine.AddVideoHookOption(PaintingHookPath());
    Engine.HookRanges = {{0, 1 * Second}, {5 * Second, 6 * Second}};
    // Rows are fed in order, because a picture past the last range ends hooking; that is why the
    // final row at 5.5 s, inside the second range, is still refused.
    const struct {
        int64_t Pts;
        bool Hooked;
        THookAction Action;
    } pictures[] = {
        {0, true, haContinue},                  // a range's start is inside
        {Second / 2, true, haContinue},
        {1 * Second, true, haContinue},         // and so is its end
        {1 * Second + 1, false, haIgnore},
        {2 * Second, false, haIgnore},
        {5 * Second, true, haContinue},
        {5 * Second + Second / 2, true, haContinue},
        {6 * Second, true, haContinue},
        {7 * Second, false, haStop},            // beyond the last range: hooking ends
        {5 * Second + Second / 2, false, haStop},  // for good
    };
    for (const auto &picture : pictures) {
        EXPECT_EQ(Painted(picture.Pts), picture.Hooked) << picture.Pts;
        EXPECT_EQ(Stage.HookAction(), picture.Action) << picture.Pts;
    }
    // Reaching haStop also turns the engine's VideoHooksInUse off.
    EXPECT_FALSE(Engine.VideoHooksInUse);
    // HookFrameNumber counts all ten pictures handed in, hooked or not, including the two after
    // hooking stopped.
    EXPECT_EQ(Stage.HookFrameNumber(), 10);
}

TEST_F(FrameStage, BeforeFrameHookDecidesPerPictureUntilItStops)
{
    Engine.AddVideoHookOption(PaintingHookPath());
    std::vector<int64_t> asked;
    Engine.BeforeFrameHook = [&](TCustomTranscoder *Sender, int64_t Pts, THookAction &Action) {
        EXPECT_EQ(Sender, &Engine);
        asked.push_back(Pts);
        // Pts 0 and 2 are even and continue, 1 is odd and ignored, and 3 stops; pts 4 is never put
        // to the owner.
        Action = Pts == 3 ? haStop : (Pts % 2 ? haIgnore : haContinue);
    };
    const bool hooked[] = {true, false, true, false, false};
    for (int64_t pts = 0; pts < 5; ++pts)
        EXPECT_EQ(Painted(pts), hooked[pts]) << pts;
    EXPECT_EQ(asked, (std::vector<int64_t>{0, 1, 2, 3}));   // not asked again once stopped
    EXPECT_FALSE(Engine.VideoHooksInUse);
}

TEST_F(FrameStage, ExceptionInBeforeFrameHookIsLoggedAndStopsHooking)
{
    Engine.AddVideoHookOption(PaintingHookPath());
    int calls = 0;
    Engine.BeforeFrameHook = [&](TCustomTranscoder *, int64_t, THookAction &) {
        ++calls;
        throw std::runtime_error("owner failed");
    };
    // The exception counts as a stop: the second picture is neither painted nor put to the hook
    // again, so calls stays at 1 and exactly one level-0 line carries the message after the
    // OnBeforeHook prefix.
    EXPECT_FALSE(Painted(0));
    EXPECT_FALSE(Painted(1));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Lines[0].Level, 0);
    EXPECT_EQ(Lines[0].Text, "Error occurs OnBeforeHook: owner failed");
}

TEST_F(FrameStage, WithoutAnythingToDoThePictureIsLeftAlone)
{
    FramePtr picture = GreyPicture();
    uint8_t *planes = picture->data[0];
    AVBufferRef *buffer = picture->buf[0];
    // With no module, no custom hook and no deinterlacing, the stage must keep the plane pointer
    // and the buffer reference and must not create a working copy.
    Stage.PreProcessPicture(0, picture.get());
    EXPECT_EQ(picture->data[0], planes);
    EXPECT_EQ(picture->buf[0], buffer);
    EXPECT_EQ(Stage.WorkingCopy(), nullptr);
}

TEST_F(FrameStage, ModulesPaintTheWorkingCopyNotTheDecodedPicture)
{
    Engine.AddVideoHookOption(PaintingHookPath() + " 7");
    FramePtr picture = GreyPicture();
    // Another holder of the decoded picture, like a decoder keeping it as a reference.
    FramePtr decoded(ff.av_frame_clone(picture.get()));
    Stage.PreProcessPicture(0, picture.get());
    // The painted 7 shows at the first luma byte while the next byte keeps 100. The picture now
    // points at the working copy with no buffer reference, and the clone still reads 100, so the
    // shared decoded buffer was never written.
    EXPECT_EQ(picture->data[0], Stage.WorkingCopy());
    EXPECT_EQ(picture->buf[0], nullptr);
    EXPECT_EQ(picture->data[0][0], 7);
    EXPECT_EQ(picture->data[0][1], 100);
    EXPECT_EQ(decoded->data[0][0], 100);
}

TEST_F(FrameStage, DeinterlacingReusesOneBuffer)
{
    Engine.DoDeinterlace = 1;
    const uint8_t *buffer = nullptr;
    for (int i = 0; i < 3; ++i) {
        // Even rows hold 100 and odd rows 200, so weighting each row with its neighbours gives 150
        // on every inner row.
        FramePtr picture = MakePicture(AV_PIX_FMT_YUV420P, 16, 8, [](int, int, int y) { return y % 2 ? 200 : 100; });
        Stage.PreProcessPicture(i, picture.get());
        ASSERT_NE(Stage.WorkingCopy(), nullptr);
        if (i == 0)
            buffer = Stage.WorkingCopy();
        // The working copy keeps the same address on all three calls: the stage reuses one buffer
        // instead of allocating one per picture.
        EXPECT_EQ(Stage.WorkingCopy(), buffer);
        EXPECT_EQ(picture->data[0], Stage.WorkingCopy());
        EXPECT_EQ(picture->data[0][2 * picture->linesize[0]], 150);   // (200 + 2 × 100 + 200) ÷ 4
        EXPECT_EQ(picture->data[0][3 * picture->linesize[0]], 150);   // (100 + 2 × 200 + 100) ÷ 4
    }
}

TEST_F(FrameStage, FailedDeinterlacingLeavesThePictureAndLogs)
{
    Engine.DoDeinterlace = 1;
    // NV12 keeps chroma interleaved in one plane. Deinterlacing fails on it here, so the picture
    // keeps its own planes and exactly one level-0 "deinterlace error." line is logged.
    FramePtr picture = MakePicture(AV_PIX_FMT_NV12, 16, 8, [](int, int, int) { return 50; });
    uint8_t *planes = picture->data[0];
    Stage.PreProcessPicture(0, picture.get());
    EXPECT_EQ(picture->data[0], planes);
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Lines[0].Text, "deinterlace error.");
    EXPECT_EQ(Lines[0].Level, 0);
}

TEST_F(FrameStage, CopiedStreamHasNoPictureToWorkOn)
{
    Engine.DoDeinterlace = 1;
    int calls = 0;
    Engine.CustomFrameHook = [&](TCustomTranscoder *, TFrameBitmap *, int, int64_t, bool &, bool &) { ++calls; };
    // A frame with no planes, and then a null frame: neither reaches the custom hook, advances the
    // frame number or gets a working copy, even with deinterlacing asked for.
    FramePtr empty(ff.av_frame_alloc());
    Stage.PreProcessPicture(0, empty.get());
    Stage.PreProcessPicture(0, nullptr);
    EXPECT_EQ(empty->data[0], nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Stage.HookFrameNumber(), 0);
    EXPECT_EQ(Stage.WorkingCopy(), nullptr);
}

// The bitmap round trip on packed BGR pictures: no conversion, so every byte can be checked.
TEST_F(FrameStage, CustomHookSeesAndChangesTheBitmap)
{
    std::vector<int> numbers;
    Engine.AddVideoHookOption(PaintingHookPath());   // modules do not run beside a custom hook
    Engine.CustomFrameHook = [&](TCustomTranscoder *, TFrameBitmap *Bitmap, int FrameNumber, int64_t Pts,
                                 bool &Update, bool &StopHook) {
        numbers.push_back(FrameNumber);
        // Frame numbers count from 1 and the loop feeds pts 40 and 80, so Pts is 40 times the
        // number.
        EXPECT_EQ(Pts, 40 * FrameNumber);
        EXPECT_TRUE(Update);
        EXPECT_FALSE(StopHook);
        EXPECT_EQ(Bitmap->Width(), 5);
        EXPECT_EQ(Bitmap->Height(), 3);
        // BGR24 rows hold 3 bytes per pixel with blue first, so byte 4 × 3 + 1 of row 2 was filled
        // with y × 10 + x = 24.
        EXPECT_EQ(Bitmap->ScanLine(2)[4 * 3 + 1], 2 * 10 + 4);   // green of pixel (4, 2)
        Bitmap->ScanLine(1)[0] = 0xEE;                            // blue of pixel (0, 1)
    };
    for (int n = 1; n <= 2; ++n) {
        FramePtr picture = MakePicture(AV_PIX_FMT_BGR24, 5, 3, [](int, int x, int y) { return y * 10 + x; });
        Stage.PreProcessPicture(40 * n, picture.get());
        // The bitmap write comes back into the picture: row 1 now starts with 0xEE, and its next
        // byte keeps the source value 10.
        EXPECT_EQ(picture->data[0][picture->linesize[0]], 0xEE);
        EXPECT_EQ(picture->data[0][picture->linesize[0] + 1], 10);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
    EXPECT_TRUE(PaintedPts().empty());
}

TEST_F(FrameStage, CustomHookAnswers)
{
    enum Answer { Paint, NoUpdate, Stop, Raise };
    for (Answer answer : {Paint, NoUpdate, Stop, Raise}) {
        // Each answer gets a fresh HookStage, because a Stop answer clears the engine's
        // CustomFrameHook and would spoil the next round.
        HookStage hooked;
        TCustomTranscoder &engine = hooked.Engine;
        int calls = 0;
        engine.CustomFrameHook = [&](TCustomTranscoder *, TFrameBitmap *Bitmap, int, int64_t, bool &Update,
                                     bool &StopHook) {
            ++calls;
            for (int row = 0; row < Bitmap->Height(); ++row)
                std::fill_n(Bitmap->ScanLine(row), Bitmap->RowBytes(), 255);   // white
            Update = answer != NoUpdate;
            StopHook = answer == Stop;
            if (answer == Raise)
                throw std::runtime_error("paint failed");
        };
        for (int i = 0; i < 2; ++i) {
            FramePtr picture = GreyPicture(60);
            hooked.Stage.PreProcessPicture(i, picture.get());
            // Paint changes both pictures and Stop only the first; NoUpdate and Raise leave the
            // source luma of 60.
            const bool painted = (answer == Paint) || (answer == Stop && i == 0);
            // White in the bitmap comes back as luma near 235, the top of limited video range; the
            // tolerance of 2 covers conversion rounding.
            EXPECT_NEAR(picture->data[0][0], painted ? 235 : 60, 2) << answer << " picture " << i;
            if (answer == Stop && i == 1) {
                // Once the hook is dropped, no working copy is made and the picture still points
                // into its own buffer.
                EXPECT_EQ(picture->data[0], picture->buf[0]->data) << "no copy once stopped";
            }
        }
        EXPECT_EQ(calls, answer == Stop ? 1 : 2) << answer;
        // Only a Stop answer clears the engine's CustomFrameHook; the others keep it installed.
        EXPECT_EQ(static_cast<bool>(engine.CustomFrameHook), answer != Stop);
        if (answer == Raise) {
            // The hook stays installed after Raise, so the second picture is put to it too; two
            // lines are logged, and the first is level 0 with the message after the OnCustomHook
            // prefix.
            ASSERT_EQ(hooked.Lines.size(), 2u);
            EXPECT_EQ(hooked.Lines[0].Text, "Error occurs OnCustomHook: paint failed");
            EXPECT_EQ(hooked.Lines[0].Level, 0);
        } else {
            EXPECT_TRUE(hooked.Lines.empty());
        }
    }
}

TEST_F(FrameStage, BitmapFollowsAChangeOfPictureSize)
{
    std::vector<std::pair<int, int>> sizes;
    Engine.CustomFrameHook = [&](TCustomTranscoder *, TFrameBitmap *Bitmap, int, int64_t, bool &, bool &) {
        sizes.emplace_back(Bitmap->Width(), Bitmap->Height());
    };
    FramePtr small = GreyPicture();
    Stage.PreProcessPicture(0, small.get());
    FramePtr large = MakePicture(AV_PIX_FMT_YUV420P, 32, 18, [](int, int, int) { return 90; });
    Stage.PreProcessPicture(1, large.get());
    // The bitmap follows each picture's size: 16×8 first, then 32×18.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{16, 8}, {32, 18}}));
}
