// The file list as a Qt table model over row records (TFileRow). The records are the
// truth: the window's list view shows them, the queue reads and marks them through the
// functions here, and every change tells the view which cells to repaint.
//
// Column 0 carries the row's check box and the full path as its tooltip; the "Progress"
// cell's tooltip says why a row failed or what a finished conversion has to tell.
#pragma once

#include <QAbstractTableModel>

#include <string>
#include <vector>

#include "FileRow.h"

// The file list's columns.
enum TFileColumn {
    colFileName,
    colVideoSize,
    colFrameRate,
    colDuration,
    colOutput,
    colProgress,
    colFrames,
    colSpeed,
    colTimeLeft,
    FileColumnCount
};

// A column's caption and whether its texts are centred (all but the file name are).
struct TFileColumnSpec {
    const char *Caption;
    bool Centred;
};
const TFileColumnSpec &FileColumnSpec(int Column);

class TFileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFileListModel(QObject *Parent = nullptr);

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    // Only the check box of column 0 can be changed from a view.
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;

    int Count() const { return static_cast<int>(FRows.size()); }
    // Index must be a row of the list.
    const TFileRow &Row(int Index) const { return FRows.at(static_cast<std::size_t>(Index)); }
    const std::vector<TFileRow> &Rows() const { return FRows; }

    // ---- the list
    void Append(TFileRow Row);
    // Removes the rows with these indexes (any order, duplicates allowed).
    void Remove(std::vector<int> Indexes);
    void Clear();
    void SetChecked(int Index, bool Checked);
    void SetAllChecked(bool Checked);
    // Every row's "Output" becomes the selected profile's extension.
    void SetOutputExtension(const std::string &Extension);
    // The batch reset of every row (new files, a new batch).
    void ResetConversionMarks();

    // ---- a conversion's marks (see FileRow.h)
    void MarkLoading(int Index);
    void MarkRunning(int Index, const std::string &OutputFile);
    void ShowRunning(int Index, const std::string &Percent, const std::string &Frames, const std::string &Speed,
                     const std::string &TimeLeft);
    void MarkEnded(int Index, TRowState Outcome, const std::string &Message);
    void AppendLog(int Index, std::string Line);

signals:
    // Row's activity log has a new line, or was cleared.
    void logChanged(int Row);

protected:
    // The picture of a cell: none here; the window adds a warning mark to the "Progress"
    // cell of a finished row that has something to tell (HasNotice).
    virtual QVariant Decoration(const TFileRow &Row, int Column) const;

private:
    bool Valid(int Index) const { return Index >= 0 && Index < Count(); }
    QString Text(const TFileRow &Row, int Column) const;
    void RowChanged(int Index, int FirstColumn = 0, int LastColumn = FileColumnCount - 1);

    std::vector<TFileRow> FRows;
};
