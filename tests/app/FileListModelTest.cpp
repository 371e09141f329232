// The file list's records and the table model over them: what a view sees, what the
// check box changes, the batch reset, the marks of a conversion and the activity log.
#include <gtest/gtest.h>


#include <QLocale>

#include <memory>

#include "FileListModel.h"

namespace {

TFileRow Probed(const std::string &Name)
{
    TFileRow row;
    row.FileName = "/videos/" + Name;
    row.Width = 640;
    row.Height = 480;
    row.FrameRate = {25, 1};
    row.DurationUs = 10'000'000;
    row.Output = "MP4";
    return row;
}

TFileRow Unreadable(const std::string &Name)
{
    TFileRow row;
    row.FileName = "/videos/" + Name;
    row.State = TRowState::ProbeError;
    row.Progress = "Error";
    row.Message = "Invalid data found when processing input";
    AppendLog(row, "Error: " + row.Message);
    return row;
}

// Counts a model's signal as a view would receive it.
struct TCounter {
    int count() const { return Count; }
    int Count = 0;
};

template <typename Signal>
std::unique_ptr<TCounter> Count(TFileListModel &Model, Signal Which)
{
    auto counter = std::make_unique<TCounter>();
    QObject::connect(&Model, Which, &Model, [raw = counter.get()] { ++raw->Count; });
    return counter;
}

QString Cell(const TFileListModel &Model, int Row, int Column, int Role = Qt::DisplayRole)
{
    return Model.data(Model.index(Row, Column), Role).toString();
}

TEST(FileListModel, ShowsTheRecordsColumnsAndTheCheckBox)
{
    TFileListModel model;
    model.Append(Probed("a.avi"));
    ASSERT_EQ(model.rowCount(), 1);
    ASSERT_EQ(model.columnCount(), FileColumnCount);
    EXPECT_EQ(model.headerData(colFileName, Qt::Horizontal).toString(), "Video File Name");
    EXPECT_EQ(model.headerData(colTimeLeft, Qt::Horizontal).toString(), "Time Left");
    EXPECT_EQ(Cell(model, 0, colFileName), "/videos/a.avi");
    EXPECT_EQ(Cell(model, 0, colVideoSize), "640x480");
    EXPECT_EQ(Cell(model, 0, colFileName, Qt::ToolTipRole), "/videos/a.avi");
    EXPECT_EQ(model.data(model.index(0, colFileName), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_FALSE(model.data(model.index(0, colVideoSize), Qt::CheckStateRole).isValid());
    EXPECT_TRUE(model.flags(model.index(0, colFileName)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, colFrames)) & Qt::ItemIsUserCheckable);

    // A view's check box reaches the record; nothing else can be edited from a view.
    auto changed = Count(model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(0, colFileName), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(model.Row(0).Checked);
    EXPECT_EQ(changed->count(), 1);
    EXPECT_FALSE(model.setData(model.index(0, colProgress), "Done", Qt::EditRole));
    EXPECT_EQ(model.Row(0).Progress, "");
}

// The row keeps the probe's numbers; the list shows them as the user's locale writes
// them, a row the probe could not read shows nothing in those columns.
TEST(FileListModel, ShowsTheProbesNumbersInTheLocalesForm)
{
    TFileListModel model;
    TFileRow ntsc = Probed("ntsc.avi");
    ntsc.FrameRate = {30000, 1001};
    ntsc.DurationUs = 3'725'400'000;
    model.Append(ntsc);
    TFileRow sound = Probed("tone.wav");
    sound.Width = sound.Height = 0;
    sound.FrameRate = {};
    sound.DurationUs = -1;
    model.Append(sound);
    model.Append(Unreadable("broken.avi"));

    const QLocale before;
    EXPECT_EQ(Cell(model, 0, colFrameRate), "29.97");
    EXPECT_EQ(Cell(model, 0, colDuration), "01:02:05");
    EXPECT_EQ(Cell(model, 1, colVideoSize), " ");
    EXPECT_EQ(Cell(model, 1, colFrameRate), " ");
    EXPECT_EQ(Cell(model, 1, colDuration), "Unknown");
    for (int column : {colVideoSize, colFrameRate, colDuration})
        EXPECT_EQ(Cell(model, 2, column), "") << column;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Cell(model, 0, colFrameRate), "29,97");
    EXPECT_EQ(Cell(model, 0, colVideoSize), "640x480");
    QLocale::setDefault(before);
}

TEST(FileListModel, RemovesAnyRowsAndClears)
{
    TFileListModel model;
    for (const char *name : {"a.avi", "b.avi", "c.avi", "d.avi"})
        model.Append(Probed(name));
    model.Remove({2, 0, 2, 9});
    ASSERT_EQ(model.Count(), 2);
    EXPECT_EQ(model.Row(0).FileName, "/videos/b.avi");
    EXPECT_EQ(model.Row(1).FileName, "/videos/d.avi");
    model.SetAllChecked(false);
    EXPECT_FALSE(model.Row(1).Checked);
    model.SetOutputExtension("FLV");
    EXPECT_EQ(Cell(model, 1, colOutput), "FLV");
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(FileListModel, AConversionsMarksAndTheBatchReset)
{
    TFileListModel model;
    model.Append(Probed("a.avi"));
    model.Append(Unreadable("broken.avi"));
    auto logs = Count(model, &TFileListModel::logChanged);

    model.MarkRunning(0, "/out/a.mp4");
    EXPECT_EQ(model.Row(0).State, TRowState::Running);
    EXPECT_EQ(Cell(model, 0, colProgress), "0%");
    model.ShowRunning(0, "42%", "105", "2.5x", "00:00:03");
    EXPECT_EQ(Cell(model, 0, colProgress), "42%");
    EXPECT_EQ(Cell(model, 0, colSpeed), "2.5x");
    EXPECT_EQ(Cell(model, 0, colTimeLeft), "00:00:03");
    // A report without a usable percentage leaves the last one standing.
    model.ShowRunning(0, "", "110", "2.5x", "00:00:02");
    EXPECT_EQ(Cell(model, 0, colProgress), "42%");
    EXPECT_EQ(Cell(model, 0, colFrames), "110");
    model.AppendLog(0, "Stream mapping:");
    EXPECT_EQ(logs->count(), 1);

    // A finished file with something to tell: "Done", its message as the tooltip.
    model.MarkEnded(0, TRowState::Done, "Input ended at 00:00:04 of 00:00:10");
    EXPECT_EQ(Cell(model, 0, colProgress), "Done");
    EXPECT_EQ(Cell(model, 0, colSpeed), "");
    EXPECT_EQ(Cell(model, 0, colProgress, Qt::ToolTipRole), "Input ended at 00:00:04 of 00:00:10");
    EXPECT_TRUE(HasNotice(model.Row(0)));

    // The reset clears what the conversion showed; an unreadable file keeps its reason.
    model.ResetConversionMarks();
    EXPECT_EQ(model.Row(0).State, TRowState::Idle);
    EXPECT_EQ(Cell(model, 0, colProgress), "");
    EXPECT_EQ(Cell(model, 0, colFrames), "");
    EXPECT_TRUE(model.Row(0).Log.empty());
    EXPECT_EQ(model.Row(0).OutputFile, "");
    EXPECT_EQ(Cell(model, 1, colProgress), "Error");
    EXPECT_EQ(Cell(model, 1, colProgress, Qt::ToolTipRole), "Invalid data found when processing input");
    EXPECT_EQ(model.Row(1).Log.size(), 1u);
    EXPECT_EQ(logs->count(), 2) << "the cleared log is announced";
}

TEST(FileListModel, TheActivityLogKeepsItsNewestLines)
{
    TFileRow row;
    for (std::size_t line = 0; line < MaxRowLogLines + 10; ++line)
        AppendLog(row, std::to_string(line));
    EXPECT_LE(row.Log.size(), MaxRowLogLines);
    EXPECT_EQ(row.Log.back(), std::to_string(MaxRowLogLines + 9));
}

} // namespace
