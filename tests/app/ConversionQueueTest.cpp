/*
 * Tests the queue's steps that are free of the conversion engine. These cover naming outputs
 * without writing over existing files or sources, walking to the next checked row, and reading
 * frame rates, aspect ratios and time limits from the choices. They also fill a task's input and
 * output from a row, the profile choices and the queue settings, check that a batch can start, and
 * check the progress and outcome texts. Files are written only in scratch folders, where the names
 * already present steer the naming.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <set>

#include "ChoiceItems.h"
#include "DisplayShapes.h"
#include "ConversionQueue.h"
#include "EncodingOptions.h"
#include "ProfileChoices.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Creates or truncates a file so the naming checks find that name taken.
void Touch(const std::string &Path, const std::string &Content = "x")
{
    std::ofstream(Path) << Content;
}

// Reads a whole file, to show a source was not written over.
std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OutputNames, UniqueNameCountsUpPastExistingFiles)
{
    const std::string folder = testing_support::ScratchFolder("UniqueOutputName");
    // UniqueOutputName swaps the extension and, while that name exists, adds -1, -2 and so on:
    // clip.mp4 exists, so clip-1; then both exist, so clip-2.
    EXPECT_EQ(UniqueOutputName(folder + "/clip.avi", ".mp4"), folder + "/clip.mp4");
    Touch(folder + "/clip.mp4");
    EXPECT_EQ(UniqueOutputName(folder + "/clip.avi", ".mp4"), folder + "/clip-1.mp4");
    Touch(folder + "/clip-1.mp4");
    EXPECT_EQ(UniqueOutputName(folder + "/clip.avi", ".mp4"), folder + "/clip-2.mp4");
    // Only the last extension goes; dots in folders are not extensions.
    EXPECT_EQ(UniqueOutputName(folder + "/a.b/movie", ".mp3"), folder + "/a.b/movie.mp3");
    EXPECT_EQ(UniqueOutputName(folder + "/x.tar.gz", ".ogg"), folder + "/x.tar.ogg");
}

TEST(OutputNames, OverwriteReplacesAnOutputButNeverTheSource)
{
    const std::string sources = testing_support::ScratchFolder("OverwriteSources");
    const std::string out = testing_support::ScratchFolder("OverwriteOutput");
    Touch(sources + "/clip.avi");
    Touch(out + "/clip.mp4");

    // With overwrite off, an existing clip.mp4 pushes the name to clip-1; with it on, the same
    // name comes back. Spaces around the source and a trailing slash on the folder are dropped.
    EXPECT_EQ(OutputFileName(sources + "/clip.avi", out, ".mp4", false), out + "/clip-1.mp4");
    EXPECT_EQ(OutputFileName(sources + "/clip.avi", out, ".mp4", true), out + "/clip.mp4");
    EXPECT_EQ(OutputFileName("  " + sources + "/clip.avi ", out + "/", ".mp4", true), out + "/clip.mp4");

    // Converting into the source's own folder with its own extension must not write
    // over the file being read.
    Touch(sources + "/song.mp3", "source");
    // Overwrite is on here, but the name would be the source itself, so a number is added anyway.
    EXPECT_EQ(OutputFileName(sources + "/song.mp3", sources, ".mp3", true), sources + "/song-1.mp3");
    EXPECT_EQ(ReadFile(sources + "/song.mp3"), "source");
}

TEST(OutputNames, ExtensionIsLowerCasedWithADot)
{
    EXPECT_EQ(OutputFileExtension("MP4"), ".mp4");
    EXPECT_EQ(OutputFileExtension("3G2"), ".3g2");
}

struct WalkCase {
    std::vector<bool> Checked;
    int From;
    int Found;
};

class NextRowWalk : public testing::TestWithParam<WalkCase> {};

// NextCheckedRow looks from From onward and returns the first checked row's index, or -1 when none
// is left.
TEST_P(NextRowWalk, FindsTheNextCheckedRowInListOrder)
{
    const WalkCase &c = GetParam();
    std::vector<TFileRow> rows(c.Checked.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].Checked = c.Checked[i];
    EXPECT_EQ(NextCheckedRow(rows, c.From), c.Found);
}

// From 1 in {checked, unchecked, checked}, row 1 is passed and 2 returned. A negative start such
// as -3 reads from row 0, and a start at or past the end, or an empty list, gives -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextRowWalk,
    testing::Values(WalkCase{{true, false, true}, 0, 0},
                    WalkCase{{true, false, true}, 1, 2},    // the middle row is skipped
                    WalkCase{{true, true, false}, 1, 1},
                    WalkCase{{true, true, false}, 2, -1},   // only an unchecked last row left
                    WalkCase{{false, false}, 0, -1},
                    WalkCase{{true}, 0, 0},
                    WalkCase{{true, true}, 2, -1},          // past the end
                    WalkCase{{true, true}, -3, 0},
                    WalkCase{{}, 0, -1}));

// The value of the original profiles' frame-rate item with this text.
choices::TValue StandardRate(std::string_view Text)
{
    // Looks the text up in the standard frame-rate list; a text not found fails the test and
    // returns an empty value.
    for (const choices::TItem &item : choices::StandardFrameRates)
        if (item.Text == Text)
            return item.Value;
    ADD_FAILURE() << Text;
    return {};
}

TEST(TaskTexts, FrameRateFromTheItemsValue)
{
    // Auto gives 25/1, and 29.97 and 14.985 become the exact fractions 2997/100 and 2997/200. No
    // value and Original give the empty rate.
    EXPECT_EQ(FrameRateOfItem(StandardRate("Auto")), (TFrameRate{25, 1}));
    EXPECT_EQ(FrameRateOfItem(StandardRate("29.97 fps")), (TFrameRate{2997, 100}));
    EXPECT_EQ(FrameRateOfItem(StandardRate("14.985 fps")), (TFrameRate{2997, 200}));
    EXPECT_EQ(FrameRateOfItem(StandardRate("15.0 fps")), (TFrameRate{15, 1}));
    EXPECT_EQ(FrameRateOfItem(choices::DiscFrameRates[2].Value), (TFrameRate{25, 1}));   // "25 fps [PAL]"
    EXPECT_EQ(FrameRateOfItem(choices::TNoValue{}), TFrameRate{});                        // an empty list
    EXPECT_EQ(FrameRateOfItem(choices::FromSource), TFrameRate{});                        // "Original"
}

struct AspectCase {
    int Index;
    int32_t Width, Height;
    TAspectRatio Aspect;
};

class AspectOfRow : public testing::TestWithParam<AspectCase> {};

TEST_P(AspectOfRow, FromTheListOrTheRowsSize)
{
    // Index 1 and 2 fix 4:3 and 16:9 whatever the size, and -1 and 3 give no ratio. Index 0
    // reduces the size by its greatest common divisor: 720x576 over 144 is 5:4, and 853x480,
    // sharing no factor, stays as is. A zero or negative side gives 4:3.
    EXPECT_EQ(AspectRatioOf(GetParam().Index, GetParam().Width, GetParam().Height), GetParam().Aspect);
}

INSTANTIATE_TEST_SUITE_P(Cases, AspectOfRow,
                         testing::Values(AspectCase{1, 720, 576, {4, 3}}, AspectCase{2, 0, 0, {16, 9}},
                                         AspectCase{-1, 720, 576, {}}, AspectCase{3, 720, 576, {}},
                                         // "Original": the picture's own shape, in lowest terms.
                                         AspectCase{0, 640, 480, {4, 3}}, AspectCase{0, 720, 576, {5, 4}},
                                         AspectCase{0, 1920, 1080, {16, 9}}, AspectCase{0, 400, 400, {1, 1}},
                                         AspectCase{0, 1, 20000, {1, 20000}}, AspectCase{0, 853, 480, {853, 480}},
                                         // A size not known: the shape of 640x480.
                                         AspectCase{0, 0, 0, {4, 3}}, AspectCase{0, 640, 0, {4, 3}},
                                         AspectCase{0, 0, 480, {4, 3}}, AspectCase{0, -640, 480, {4, 3}}));

// The limit follows the duration the list shows: what it shows as 00:00:00 (to the
// nearest second) is as unknown as a duration the probe did not give.
TEST(TaskTexts, UnknownDurationsGetATenHourLimit)
{
    // 36000000 is ten hours in ms. 499999 us rounds to 0 s and so counts as unknown; from 500000
    // us it shows as 00:00:01 and gets no limit (-1).
    EXPECT_EQ(RecordingTimeFor(-1), 36000000);
    EXPECT_EQ(RecordingTimeFor(0), 36000000);
    EXPECT_EQ(RecordingTimeFor(499999), 36000000);
    EXPECT_EQ(RecordingTimeFor(500000), -1);
    EXPECT_EQ(RecordingTimeFor(1000000), -1);
    EXPECT_EQ(RecordingTimeFor(int64_t{10} * 3600 * 1000000 + 1), -1);
}

// Each test gets a scratch output folder named after itself and a volume setting of 600.
// ShowWindow is called on the choices before Choose selects a profile by its display name.
class TaskPreparation : public testing::Test {
protected:
    TProfileChoices choices;
    TQueueSettings settings;
    TConversionTask task;
    std::string folder;

    void SetUp() override
    {
        folder = testing_support::ScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        settings.OutputFolder = folder;
        settings.OutputVolume = 600;
        choices.ShowWindow();
    }
    void Choose(std::string_view Profile) { ASSERT_TRUE(choices.SelectOutputFormat(Profile)) << Profile; }
};

TEST_F(TaskPreparation, RealMediaSourceIsOpenedDirectlyAndNamesTheOutput)
{
    Choose("MP4 - MPEG4 Video (*.mp4)");
    TFileRow row;
    row.FileName = " /videos/Holiday.RMVB ";
    // Spaces around the path are trimmed in both the source name and the input. The output goes
    // into the settings' folder with the profile's extension.
    PrepareTaskInput(row, choices.OutputExtension, settings, task);
    EXPECT_EQ(task.SourceFileName, "/videos/Holiday.RMVB");
    EXPECT_EQ(task.Input.FileName, "/videos/Holiday.RMVB");
    EXPECT_EQ(task.Input.StartTime, 0);
    // An RMVB source sets ShowsLoading; the .avi below does not.
    EXPECT_TRUE(task.ShowsLoading);
    EXPECT_EQ(task.OutputFileName, folder + "/Holiday.mp4");

    EXPECT_EQ(task.Input.CodecThreads, -1);   // each codec on one thread

    row.FileName = "/videos/clip.avi";
    settings.CodecThreads = 3;
    PrepareTaskInput(row, choices.OutputExtension, settings, task);
    EXPECT_FALSE(task.ShowsLoading);
    EXPECT_EQ(task.Input.CodecThreads, 3);
}

TEST_F(TaskPreparation, OutputRecordForARow)
{
    Choose("MP4 - MPEG4 Video (*.mp4)");
    choices.ComboVideoFramerate.SelectText("29.97 fps");
    TFileRow row;
    row.FileName = "/videos/clip.avi";
    row.Width = 720;
    row.Height = 576;
    row.DurationUs = -1;
    PrepareTaskOutput(row, choices, settings, task.Output);
    // The rate picked in the list reaches the task as 2997/100 and the volume setting passes
    // through. The 720x576 row gives 5:4, and the unknown duration gets the ten-hour limit.
    EXPECT_EQ(FrameRateText(task.Output.FrameRate), "2997/100");
    EXPECT_EQ(task.Output.VideoCodec, "mpeg4");
    EXPECT_EQ(task.Output.AudioVolume, 600);
    EXPECT_EQ(task.Output.FrameAspectRatio, (TAspectRatio{5, 4}));
    EXPECT_EQ(task.Output.RecordingTime, 36000000);
}

TEST_F(TaskPreparation, NothingLeaksFromOneFileToTheNext)
{
    Choose("MP4 - MPEG4 Video (*.mp4)");
    choices.ComboVideoSize.SelectText("640 x 480");
    TFileRow row;
    row.DurationUs = 60000000;
    PrepareTaskOutput(row, choices, settings, task.Output);
    EXPECT_EQ(FrameSizeText(task.Output.FrameSize), "640x480");

    // The same output record is reused. Switching to an audio-only profile must clear the size,
    // codec and rate the video profile left, and disable video.
    Choose("MP3 - Mpeg Layer3 Audio (*.mp3)");
    PrepareTaskOutput(row, choices, settings, task.Output);
    EXPECT_EQ(FrameSizeText(task.Output.FrameSize), "");
    EXPECT_EQ(task.Output.VideoCodec, "");
    EXPECT_EQ(FrameRateText(task.Output.FrameRate), "");
    EXPECT_EQ(task.Output.RecordingTime, -1);
    EXPECT_TRUE(task.Output.DisableVideo);
}

TEST_F(TaskPreparation, TodaysFormatsFitTheRowsSourceAndKeepTheLevelAt100Percent)
{
    Choose("MP4 - H.265/HEVC Video (*.mp4)");
    choices.ComboVideoSize.SelectText("720p");
    TFileRow row;
    row.Width = 1440;
    row.Height = 1080;
    row.VideoBitDepth = 10;
    row.DurationUs = 60000000;
    settings.OutputVolume = 255;
    PrepareTaskOutput(row, choices, settings, task.Output);
    // 720p on a 1440x1080 source keeps its 4:3 shape: 720 high is 720 * 1440 / 1080 = 960 wide.
    // The 10-bit source asks for a 10-bit pixel format.
    EXPECT_EQ(FrameSizeText(task.Output.FrameSize), "960x720");
    EXPECT_NE(task.Output.ExtraOptions.find("pix_fmt=yuv420p10le"), std::string::npos) << task.Output.ExtraOptions;
    // A setting of 255 gives -1 on the task, the level kept at 100 percent as the test's name
    // says; 150 is passed on as is.
    EXPECT_EQ(task.Output.AudioVolume, -1);
    EXPECT_FALSE(task.Output.FrameAspectRatio.IsSet());
    EXPECT_EQ(FrameRateText(task.Output.FrameRate), "");

    settings.OutputVolume = 150;
    PrepareTaskOutput(row, choices, settings, task.Output);
    EXPECT_EQ(task.Output.AudioVolume, 150);
}

TEST(SourceFacts, FromTheRowsSizeAndDepth)
{
    TFileRow row;
    row.Width = 1920;
    row.Height = 1080;
    row.VideoBitDepth = 10;
    const TSourceFacts facts = SourceFactsOf(row);
    EXPECT_EQ(facts.Width, 1920);
    EXPECT_EQ(facts.Height, 1080);
    EXPECT_EQ(facts.BitDepth, 10);
    // Half a size is no size: the steps then keep to the profile's own.
    for (const auto &[width, height] : {std::pair{0, 0}, std::pair{0, 480}, std::pair{640, 0}}) {
        row.Width = width;
        row.Height = height;
        EXPECT_EQ(SourceFactsOf(row).Width, 0) << width << "x" << height;
        EXPECT_EQ(SourceFactsOf(row).Height, 0) << width << "x" << height;
    }
}

TEST(BatchStart, ChecksRowsAndFolder)
{
    const std::string folder = testing_support::ScratchFolder("BatchStart");
    // No rows is reported before any folder check, and an empty folder name before a missing
    // folder. Spaces around an existing folder are trimmed.
    EXPECT_EQ(CheckStart(0, folder), TStartCheck::NoFiles);
    EXPECT_EQ(CheckStart(2, ""), TStartCheck::NoFolder);
    EXPECT_EQ(CheckStart(2, folder + "/gone"), TStartCheck::FolderMissing);
    EXPECT_EQ(CheckStart(2, " " + folder + " "), TStartCheck::Ready);
    // The message breaks its lines with \n\r.
    EXPECT_EQ(MissingFolderMessage("/out"),
              "The output folder \"/out\"\n\rdoes not exist or has been deleted!\n\rPlease choose a new output folder.");
}

TEST(Progress, PercentageAndTexts)
{
    // The percent is output over total, capped at 100. A time far beyond the total, as reported
    // before any output time is known, gives 0, as do a total of zero or less and a negative
    // output time.
    EXPECT_EQ(ProgressPercent(30000, 60000), 50);
    EXPECT_EQ(ProgressPercent(61000, 60000), 100);
    EXPECT_EQ(ProgressPercent(3000000000LL, 36000000), 0);   // no output time yet
    EXPECT_EQ(ProgressPercent(1000, 0), 0);
    EXPECT_EQ(ProgressPercent(1000, -1), 0);
    EXPECT_EQ(ProgressPercent(-5, 1000), 0);
    EXPECT_EQ(ProgressText(42), "42%");
    // Sizes are thousands of bytes rounded to the nearest, with halves going to the even number:
    // 2500 gives 2 and 3500 gives 4.
    EXPECT_EQ(FileSizeText(1234567), "File Size : 1235 KBytes");
    EXPECT_EQ(FileSizeText(2500), "File Size : 2 KBytes");
    EXPECT_EQ(FileSizeText(3500), "File Size : 4 KBytes");
    EXPECT_EQ(FramesText(-1), " ");
    EXPECT_EQ(FramesText(120), "120");
    TTaskResult done;
    done.Status = TTaskStatus::Done;
    done.Finished = true;
    done.InputEndedEarly = true;   // still done: the row keeps what was converted
    EXPECT_EQ(TaskOutcome(done), TRowState::Done);
    EXPECT_EQ(TaskOutcome(TTaskResult::Failure("broken")), TRowState::Fail);
    // A default result, neither done nor failed, counts as aborted.
    EXPECT_EQ(TaskOutcome(TTaskResult()), TRowState::Abort);
}

TEST(OutputNames, ABatchNeverGivesOutOneNameTwiceNorASourcesName)
{
    const std::string folder = testing_support::ScratchFolder("ReserveOutputName");
    Touch(folder + "/clip.mp4");
    Touch(folder + "/clip-2.mp4");
    // The set holds comparable forms of paths; here it starts with one source of the batch.
    std::set<std::string> reserved{ComparablePath(folder + "/movie.mp4")};

    // The first file may overwrite an older file of that name (overwriting is on).
    EXPECT_EQ(ReserveOutputName(folder + "/clip.mp4", ".mp4", reserved), folder + "/clip.mp4");
    // Another source of the same name gets a number, past names that exist or are taken.
    EXPECT_EQ(ReserveOutputName(folder + "/clip.mp4", ".mp4", reserved), folder + "/clip-1.mp4");
    // Each name handed out joins the set, so the second clip got clip-1 though no such file
    // exists. Here the ./ spelling compares equal to the names taken: clip and clip-1 are reserved
    // and clip-2 exists, so clip-3 comes back in the caller's spelling.
    EXPECT_EQ(ReserveOutputName(folder + "/./clip.mp4", ".mp4", reserved), folder + "/./clip-3.mp4");
    // A source of the batch is never written over.
    EXPECT_EQ(ReserveOutputName(folder + "/movie.mp4", ".mp4", reserved), folder + "/movie-1.mp4");
}

} // namespace
