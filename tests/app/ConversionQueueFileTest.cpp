// The list kept across restarts as a file: every row's fields and settings come back,
// a row that was converting waits again without its unfinished output (never without
// its source), damaged files are moved aside; the rows' moves and ids in the model; and
// a watched folder's settling, on a clock the test moves over real files.
#include <gtest/gtest.h>

#include <QMimeData>

#include <filesystem>
#include <fstream>

#include "ConversionQueueFile.h"
#include "ConversionQueueWatch.h"
#include "FileListModel.h"
#include "FileRows.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch folder, named from the case, so the damaged-file cases never
// share one.
std::string Folder(const std::string &Name)
{
    return testing_support::ScratchFolder("queue_file_" + Name);
}

// Builds a row with every field the round trip compares filled in, including a frame rate kept as
// the fraction 30000/1001. Progress is empty for an idle row and is the state's outcome text
// otherwise.
TFileRow SampleRow(const std::string &File, TRowState State)
{
    TFileRow row;
    row.FileName = File;
    row.DurationUs = 60'000'000;
    row.VideoBitDepth = 10;
    row.Width = 640;
    row.Height = 480;
    row.FrameRate = {30000, 1001};
    row.Output = "WEBM";
    row.State = State;
    row.Progress = State == TRowState::Idle ? "" : std::string(OutcomeText(State));
    row.Checked = false;
    row.Settings.Profile = "webm-vp9";
    row.Settings.VideoQuality = "Higher";
    row.Settings.VideoSize = "720p";
    row.Settings.FrameRate = "Original";
    row.Settings.AudioQuality = "Lowest";
    row.Settings.Channels = "Mono";
    row.Settings.LetterBox = 1;
    row.Settings.AspectRatio = 2;
    row.Settings.VolumePosition = 8;
    row.Settings.OutputFolder = "/out/watched";
    return row;
}

TEST(QueueFile, EveryRowComesBackAsItWasWritten)
{
    // The state/quillon subfolders are not made by the test, so SaveQueueFile has to create them
    // for the assertion to pass.
    const std::string path = Folder("round") + "/state/quillon/queue.json";
    // The first name has a non-ASCII letter and a space, so names must survive the file's encoding
    // unchanged.
    std::vector<TFileRow> rows{SampleRow("/videos/ä b.avi", TRowState::Done), SampleRow("/videos/c.avi", TRowState::Fail),
                               SampleRow("/videos/d.avi", TRowState::Idle)};
    rows[0].OutputFile = "/out/ä b.webm";
    rows[1].Message = "No space left on device";
    rows[2].Checked = true;
    // A row's own trim and tracks: a cut with both ends, a list of numbers and languages,
    // the subtitles burnt in by language; the second row takes no subtitles, only a start.
    rows[0].Settings.Trim = {2000, 5500};
    rows[0].Settings.Tracks.Audio = {TTrackChoiceMode::Picked, {{2, ""}, {0, "eng"}}};
    rows[0].Settings.Tracks.Burn = TTrackPick{0, "fre"};
    rows[1].Settings.Trim.StartMs = 1500;
    rows[1].Settings.Tracks.Subtitles.Mode = TTrackChoiceMode::None;
    rows[1].Settings.Tracks.Audio.Mode = TTrackChoiceMode::All;
    // The watch takes the first row's settings, so trims and picked tracks are checked on a watch
    // as well as on a row.
    const std::vector<TWatchOrder> watches{{"/videos/inbox", rows[0].Settings}};
    std::string error;
    ASSERT_TRUE(SaveQueueFile(path, rows, watches, error)) << error;

    const TQueueRestore restore = LoadQueueFile(path);
    EXPECT_EQ(restore.Problem, "");
    ASSERT_EQ(restore.Rows.size(), 3u);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const TFileRow &was = rows[index], &is = restore.Rows[index];
        EXPECT_EQ(is.FileName, was.FileName);
        EXPECT_EQ(is.State, was.State);
        EXPECT_EQ(is.Progress, was.Progress);
        EXPECT_EQ(is.Checked, was.Checked);
        EXPECT_EQ(is.Message, was.Message);
        EXPECT_EQ(is.OutputFile, was.OutputFile);
        EXPECT_EQ(is.DurationUs, was.DurationUs);
        EXPECT_EQ(is.VideoBitDepth, was.VideoBitDepth);
        EXPECT_EQ(is.Width, was.Width);
        EXPECT_EQ(is.Height, was.Height);
        EXPECT_EQ(is.FrameRate, was.FrameRate);
        EXPECT_EQ(is.Output, was.Output);
        // Settings are compared whole with ==, covering trim, track choices and every choice field
        // at once; the index in the message tells which row differed.
        EXPECT_TRUE(is.Settings == was.Settings) << index;
    }
    ASSERT_EQ(restore.Watches.size(), 1u);
    EXPECT_EQ(restore.Watches[0].Folder, "/videos/inbox");
    EXPECT_TRUE(restore.Watches[0].Settings == rows[0].Settings);
    // No file: an empty list and no complaint.
    EXPECT_TRUE(LoadQueueFile(path + ".none").Rows.empty());
    EXPECT_EQ(LoadQueueFile(path + ".none").Problem, "");
}

// A list written before rows had a trim and a choice of tracks loads, its rows whole and
// with the profile's own tracks.
TEST(QueueFile, AListWrittenBeforeTrimsAndTrackChoicesLoads)
{
    const std::string path = Folder("before_tracks") + "/queue.json";
    // Only a few settings and no trim or tracks keys are given, so loading must fill in the rest
    // instead of rejecting the file.
    std::ofstream(path) << R"json({"version": 1, "rows": [{"file": "/videos/a.avi", "checked": true, "state": "waiting",
        "duration_us": 60000000, "bit_depth": 8, "settings": {"profile": "MP4 - H.264 Video (*.mp4)",
        "video_quality": "Normal", "volume": 5}}], "watches": []})json";
    const TQueueRestore restore = LoadQueueFile(path);
    EXPECT_EQ(restore.Problem, "");
    ASSERT_EQ(restore.Rows.size(), 1u);
    const TRowSettings &settings = restore.Rows[0].Settings;
    EXPECT_EQ(settings.Profile, "mp4-h264");   // named by its display name then, by its id now
    EXPECT_FALSE(settings.Trim.Trims());
    EXPECT_FALSE(settings.Tracks.Given());
}

// The probe's numbers of lists written by earlier versions: one that kept the numbers
// but its rate only as pictures a second and the rate's text, and one older still that
// kept only the texts the list showed (written under a locale with a decimal comma).
// The rows come back with the numbers the queue decides from and show as they did.
TEST(QueueFile, ProbeNumbersOfEarlierListsComeBackFromWhatTheyKept)
{
    const std::string path = Folder("earlier_numbers") + "/queue.json";
    // Row a keeps numbers, an fps value and texts. Row b keeps only texts, its rate written with a
    // decimal comma. Row c is an audio file with blank size and rate and an Unknown duration. Row
    // d failed with empty texts.
    std::ofstream(path) << R"json({"version": 1, "rows": [
        {"file": "/videos/a.avi", "checked": true, "state": "done", "message": "", "output_file": "/out/a.mp4",
         "video_size": "720x576", "frame_rate": "29.97", "duration": "00:01:00", "output": "MP4", "frames": "",
         "duration_us": 60000000, "bit_depth": 8, "width": 720, "height": 576, "fps": 29.97002997002997,
         "settings": {"profile": "MP4 - H.264 Video (*.mp4)", "video_quality": "Normal", "video_size": "",
                      "frame_rate": "", "audio_quality": "", "channels": "", "output_folder": "",
                      "letter_box": 0, "aspect_ratio": 0, "volume": 5}},
        {"file": "/videos/b.avi", "checked": true, "state": "waiting", "message": "", "output_file": "",
         "video_size": "1920x1080", "frame_rate": "23,98", "duration": "01:02:05", "output": "MP4", "frames": "",
         "settings": {"profile": "MP4 - H.264 Video (*.mp4)"}},
        {"file": "/videos/c.wav", "checked": true, "state": "waiting", "video_size": " ", "frame_rate": " ",
         "duration": "Unknown", "output": "MP4"},
        {"file": "/videos/d.avi", "checked": true, "state": "error", "message": "Invalid data",
         "video_size": "", "frame_rate": "", "duration": "", "output": ""}], "watches": []})json";
    const TQueueRestore restore = LoadQueueFile(path);
    EXPECT_EQ(restore.Problem, "");
    ASSERT_EQ(restore.Rows.size(), 4u);
    struct Expected {
        int32_t Width, Height;
        TFrameRate Rate;
        int64_t DurationUs;
        const char *Size, *RateText, *Duration;
    };
    // Worked from the texts: 23,98 reads as 23.98, stored as 1199/50; 01:02:05 is 3725 s, so
    // 3725000000 us; 29.97 is 2997/100. Texts holding no number leave the sizes at 0, the rate
    // unset and the duration at -1, while the columns still show the old texts.
    const Expected expected[] = {
        {720, 576, {2997, 100}, 60000000, "720x576", "29.97", "00:01:00"},
        {1920, 1080, {1199, 50}, 3725000000, "1920x1080", "23.98", "01:02:05"},
        {0, 0, {}, -1, " ", " ", "Unknown"},
        {0, 0, {}, -1, "", "", ""},
    };
    for (std::size_t index = 0; index < restore.Rows.size(); ++index) {
        SCOPED_TRACE(index);
        const TFileRow &row = restore.Rows[index];
        const Expected &is = expected[index];
        EXPECT_EQ(row.Width, is.Width);
        EXPECT_EQ(row.Height, is.Height);
        EXPECT_EQ(row.FrameRate, is.Rate);
        EXPECT_EQ(row.DurationUs, is.DurationUs);
        EXPECT_EQ(VideoSizeColumn(row), is.Size);
        // The decimal point is passed in, so a rate once written with a comma shows as 23.98.
        EXPECT_EQ(FrameRateColumn(row, "."), is.RateText);
        EXPECT_EQ(DurationColumn(row), is.Duration);
    }
    EXPECT_EQ(restore.Rows[0].Settings.VolumePosition, 5);
    EXPECT_EQ(restore.Rows[0].Settings.Profile, "mp4-h264");
    EXPECT_EQ(restore.Rows[0].OutputFile, "/out/a.mp4");

    // Written again, the list keeps the numbers and the texts an older program reads.
    const std::string again = Folder("earlier_numbers_again") + "/queue.json";
    std::string error;
    ASSERT_TRUE(SaveQueueFile(again, restore.Rows, {}, error)) << error;
    std::ifstream written(again);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // The saved text must hold both the display texts an older reader uses and the numeric fields
    // such as width and rate_num.
    for (const char *kept : {R"("video_size":"1920x1080")", R"("frame_rate":"23.98")", R"("duration":"01:02:05")",
                             R"("width":1920)", R"("rate_num":1199)"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    const TQueueRestore reread = LoadQueueFile(again);
    ASSERT_EQ(reread.Rows.size(), 4u);
    // A second load must give the numbers the first load derived, so nothing drifts over repeated
    // saves.
    for (std::size_t index = 0; index < reread.Rows.size(); ++index) {
        EXPECT_EQ(reread.Rows[index].Width, restore.Rows[index].Width) << index;
        EXPECT_EQ(reread.Rows[index].FrameRate, restore.Rows[index].FrameRate) << index;
        EXPECT_EQ(reread.Rows[index].DurationUs, restore.Rows[index].DurationUs) << index;
    }
}

TEST(QueueFile, ARowThatWasConvertingWaitsAgainWithoutItsUnfinishedOutput)
{
    const std::string folder = Folder("interrupted");
    const std::string path = folder + "/queue.json";
    const std::string source = folder + "/clip.avi", partial = folder + "/clip.webm";
    std::ofstream(source) << "source";
    std::ofstream(partial) << "half a file";
    // A running row with progress shown and a half-written output file on disk.
    TFileRow running = SampleRow(source, TRowState::Running);
    running.Progress = "42%";
    running.OutputFile = partial;
    // A row whose recorded output is its own source: the source stays, whatever happens.
    TFileRow odd = SampleRow(source, TRowState::Loading);
    odd.OutputFile = source;
    std::string error;
    ASSERT_TRUE(SaveQueueFile(path, {running, odd}, {}, error)) << error;

    const TQueueRestore restore = LoadQueueFile(path);
    ASSERT_EQ(restore.Rows.size(), 2u);
    // Both rows share one source file. After loading, each waits as Idle with progress and output
    // cleared and the interrupted message, whatever state it was saved in.
    for (const TFileRow &row : restore.Rows) {
        EXPECT_EQ(row.State, TRowState::Idle);
        EXPECT_EQ(row.Progress, "");
        EXPECT_EQ(row.OutputFile, "");
        EXPECT_EQ(row.Message, InterruptedMessage);
        EXPECT_EQ(row.Settings.Profile, "webm-vp9");
    }
    // The partial output is deleted, but the source stays even though the second row named it as
    // its output.
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_TRUE(fs::exists(source));
}

struct DamagedCase {
    const char *Case;
    const char *Text;
};

class DamagedQueueFile : public testing::TestWithParam<DamagedCase> {};

// Any file that cannot be taken as a list is renamed aside. No rows load, the problem names the
// new path, that path exists and the original path is free for the next save.
TEST_P(DamagedQueueFile, IsMovedAsideAndTheListStartsEmpty)
{
    const std::string folder = Folder(std::string("damaged_") + GetParam().Case);
    const std::string path = folder + "/queue.json";
    std::ofstream(path) << GetParam().Text;
    const TQueueRestore restore = LoadQueueFile(path);
    EXPECT_TRUE(restore.Rows.empty());
    EXPECT_NE(restore.Problem.find("could not be read"), std::string::npos) << restore.Problem;
    ASSERT_FALSE(restore.KeptAside.empty());
    EXPECT_NE(restore.Problem.find(restore.KeptAside), std::string::npos);
    EXPECT_TRUE(fs::exists(restore.KeptAside));
    EXPECT_FALSE(fs::exists(path));
}

// Broken JSON, bytes that are not JSON, an empty file, JSON of the wrong shape, a version other
// than 1, a row missing its file and an unknown state name are each rejected as a whole file, not
// row by row.
const DamagedCase DamagedCases[] = {
    {"CutShort", R"({"version":1,"rows":[{"file":"/a.avi","sta)"},
    {"NotJson", "\x01\x02 binary"},
    {"Empty", ""},
    {"AnArray", "[1,2,3]"},
    {"OtherVersion", R"({"version":7,"rows":[]})"},
    {"RowWithoutFile", R"({"version":1,"rows":[{"state":"done"}]})"},
    {"UnknownState", R"({"version":1,"rows":[{"file":"/a.avi","state":"exploded"}]})"},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedQueueFile, testing::ValuesIn(DamagedCases),
                         [](const auto &Info) { return std::string(Info.param.Case); });

// ------------------------------------------------------------------ the rows in the model

TEST(FileListRows, IdsStayWithTheirRowsThroughMovesAndRemovals)
{
    // Five rows a to e, each given its own id on Append.
    TFileListModel model;
    for (const char *name : {"a", "b", "c", "d", "e"}) {
        TFileRow row;
        row.FileName = name;
        model.Append(row);
    }
    auto names = [&] {
        std::string all;
        for (const TFileRow &row : model.Rows())
            all += row.FileName;
        return all;
    };
    // The id of d is taken before the moves, so IndexOf can later show that the id followed the
    // row to the top and vanished on removal.
    const int idOfD = model.Row(3).Id;
    int edited = 0;
    // Five calls below change the list (two MoveBy, two MoveTo, one Remove), hence at least five
    // rowsEdited signals; the refused move at the top is not counted on.
    QObject::connect(&model, &TFileListModel::rowsEdited, [&] { ++edited; });
    EXPECT_TRUE(model.MoveBy({3, 4}, -1));
    EXPECT_EQ(names(), "abdec");
    EXPECT_FALSE(model.MoveBy({0, 1}, -1)) << "at the top already";
    // Traced from abdec, a at 0 swaps with b and d at 2 swaps with e, each moving one place on its
    // own, giving baedc.
    EXPECT_TRUE(model.MoveBy({0, 2}, 1));
    EXPECT_EQ(names(), "baedc") << "each passes its neighbour";
    // From baedc, a and e at 1 and 2 move down as a block past d, giving bdaec with a still before
    // e.
    EXPECT_TRUE(model.MoveBy({1, 2}, 1));
    EXPECT_EQ(names(), "bdaec") << "rows moving together keep their order";
    model.MoveTo({4}, 0);
    EXPECT_EQ(names(), "cbdae");
    // Moving to Count() appends at the end: c and b go after e in their current order, giving
    // daecb.
    model.MoveTo({0, 1}, model.Count());
    EXPECT_EQ(names(), "daecb");
    EXPECT_EQ(model.IndexOf(idOfD), 0);
    model.Remove({0});
    EXPECT_EQ(model.IndexOf(idOfD), -1);
    EXPECT_EQ(names(), "aecb");
    EXPECT_GE(edited, 5);
    // A new row never takes an id a row had.
    TFileRow late;
    late.FileName = "f";
    model.Append(late);
    // Compares the new last row's id with the id of every earlier row.
    for (int row = 0; row + 1 < model.Count(); ++row)
        EXPECT_NE(model.Row(row).Id, model.Row(model.Count() - 1).Id);
}

TEST(FileListRows, DraggedRowsMoveAndARunningRowStays)
{
    TFileListModel model;
    for (const char *name : {"a", "b", "c"}) {
        TFileRow row;
        row.FileName = name;
        model.Append(row);
    }
    // Marking row 0 running turns off its drag flag, while idle rows stay draggable.
    model.MarkRunning(0, "/out/a.mp4");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model.flags(model.index(2, 0)) & Qt::ItemIsDragEnabled);
    // Two indexes of the same row (columns 0 and 3) are dragged; the drop at row 0 must move that
    // row once, putting c before a.
    std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(2, 0), model.index(2, 3)}));
    model.dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, QModelIndex());
    EXPECT_EQ(model.Row(0).FileName, "c");
    EXPECT_EQ(model.Row(1).FileName, "a");
    // The running row is pushed down by the drop but keeps its running state.
    EXPECT_EQ(model.Row(1).State, TRowState::Running);
}

// ------------------------------------------------------------------ a watched folder

TEST(FolderWatch, AFileIsHandedOverOnceItHasSettledAndOnlyOnce)
{
    const std::string folder = Folder("watch");
    const std::string inbox = folder + "/inbox", kept = folder + "/kept.json";
    fs::create_directories(inbox);
    std::ofstream(inbox + "/old.avi") << "there before";
    // The settle time is 3000 ms. The kept file holds the names this watch has seen or been told,
    // and a later watch of the same folder reads it.
    TFolderWatch watch(inbox, kept, 3000);
    // old.avi exists before watching starts and is recorded as present, so it is never handed
    // over.
    watch.RememberPresent();

    std::ofstream(inbox + "/new.avi") << "part one";
    std::ofstream(inbox + "/.hidden.avi") << "hidden";
    std::ofstream(inbox + "/notes.txt") << "not media";
    std::ofstream(inbox + "/download.avi.part") << "unfinished";
    // The test passes the clock to each scan in ms, so settling needs no real waiting. Of the four
    // new files only new.avi is ever handed over here; the hidden, non-media and .part files never
    // are.
    EXPECT_TRUE(watch.Scan(0).empty());
    EXPECT_TRUE(watch.Scan(2000).empty());
    std::ofstream(inbox + "/new.avi", std::ios::app) << " and part two";   // still growing
    // The growth at 2500 restarts the wait. At 5000 only 2500 ms have passed since that change; at
    // 5600 it is 3100 ms, so new.avi is handed over then.
    EXPECT_TRUE(watch.Scan(2500).empty());
    EXPECT_TRUE(watch.Scan(5000).empty()) << "2.5 s still: not yet";
    EXPECT_EQ(watch.Scan(5600), std::vector<std::string>{inbox + "/new.avi"});
    EXPECT_TRUE(watch.Scan(9000).empty()) << "once only";
    // An output written there is no new file.
    watch.Remember(inbox + "/new.mp4");
    // Remember came before the file appeared, so this output is already known and is not handed
    // over however long it sits.
    std::ofstream(inbox + "/new.mp4") << "output";
    EXPECT_TRUE(watch.Scan(10000).empty());
    EXPECT_TRUE(watch.Scan(20000).empty());
    EXPECT_EQ(watch.Problem(), "");

    // Another watch of the folder (a restart) remembers all of it.
    TFolderWatch again(inbox, kept, 3000);
    // This watch reads the same kept file, so nothing already in the folder is handed over again.
    EXPECT_TRUE(again.Scan(0).empty());
    EXPECT_TRUE(again.Scan(10000).empty());
    // The folder goes: reported, no failure; it comes back: watched again.
    fs::remove_all(inbox);
    // A scan of a vanished folder returns nothing and sets Problem instead of failing; the first
    // scan after the folder reappears clears Problem.
    EXPECT_TRUE(again.Scan(11000).empty());
    EXPECT_NE(again.Problem().find("cannot be read"), std::string::npos);
    fs::create_directories(inbox);
    std::ofstream(inbox + "/later.avi") << "later";
    EXPECT_TRUE(again.Scan(12000).empty());
    EXPECT_EQ(again.Problem(), "");
    // later.avi was first seen at 12000, so at 15000, 3000 ms later, it counts as settled.
    EXPECT_EQ(again.Scan(15000), std::vector<std::string>{inbox + "/later.avi"});
}

} // namespace
