// The file list as a Qt table model over row records (TFileRow). The records are the
// truth: the window's list view shows them, the queue reads and marks them through the
// functions here, and every change tells the view which cells to repaint.
//
// Column 0 carries the row's check box and the full path as its tooltip; the "Result"
// column (and the "Progress" cell's tooltip) says why a row failed or what a finished
// conversion has to tell. Rows can be dragged to another place in the list; a row that
// is converting stays where it is.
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
    colProfile,
    colOutput,
    colProgress,
    colFrames,
    colSpeed,
    colTimeLeft,
    colResult,
    FileColumnCount
};

// A column's caption and whether its texts are centred (all but the file name, the
// profile and the result are).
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
    // Dragging rows within the list moves them.
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &Indexes) const override;
    bool canDropMimeData(const QMimeData *Data, Qt::DropAction Action, int Row, int Column,
                         const QModelIndex &Parent) const override;
    bool dropMimeData(const QMimeData *Data, Qt::DropAction Action, int Row, int Column,
                      const QModelIndex &Parent) override;

    int Count() const { return static_cast<int>(FRows.size()); }
    // Index must be a row of the list.
    const TFileRow &Row(int Index) const { return FRows.at(static_cast<std::size_t>(Index)); }
    const std::vector<TFileRow> &Rows() const { return FRows; }
    // The index of the row with this Id; -1 when it is not in the list.
    int IndexOf(int Id) const;

    // ---- the list
    // The row joins the list at its end under a new Id.
    void Append(TFileRow Row);
    // Puts back rows kept from an earlier run, each under a new Id.
    void Restore(std::vector<TFileRow> Rows);
    // Removes the rows with these indexes (any order, duplicates allowed).
    void Remove(std::vector<int> Indexes);
    void Clear();
    // Moves the rows with these indexes one place up (Step -1) or down (+1), each past
    // its neighbour; false (nothing moves) when one of them is at that end already.
    bool MoveBy(std::vector<int> Indexes, int Step);
    // Moves the rows with these indexes before the row at Destination (Count(): to the
    // end), keeping their order.
    void MoveTo(std::vector<int> Indexes, int Destination);
    // The row converts with these settings from now on; its "Output" becomes their
    // profile's extension.
    void SetSettings(int Index, const TRowSettings &Settings);
    void SetChecked(int Index, bool Checked);
    void SetAllChecked(bool Checked);
    // Every row's "Output" becomes the selected profile's extension.
    void SetOutputExtension(const std::string &Extension);
    // The batch reset of every row.
    void ResetConversionMarks();
    // The row waits to be converted (again) (see FileRow.h).
    void MarkWaiting(int Index);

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
    // What a restart keeps changed: rows came, went or moved, or a row's settings,
    // check mark, state or result changed (not a progress report).
    void rowsEdited();

protected:
    // The picture of a cell: none here; the window adds a warning mark to the "Progress"
    // cell of a finished row that has something to tell (HasNotice).
    virtual QVariant Decoration(const TFileRow &Row, int Column) const;

private:
    bool Valid(int Index) const { return Index >= 0 && Index < Count(); }
    QString Text(const TFileRow &Row, int Column) const;
    void RowChanged(int Index, int FirstColumn = 0, int LastColumn = FileColumnCount - 1);
    void RowEdited(int Index);
    // The rows in this order of their present indexes.
    void Reorder(const std::vector<int> &Order);

    std::vector<TFileRow> FRows;
    int LastId = 0;
};
