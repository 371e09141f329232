/*
 * Presents the file rows as a flat Qt table and keeps the view informed of every change. Cell
 * text, check boxes, tooltips and alignment come from two tables indexed by column; these tables
 * follow the order of TFileColumn. Every change to the list goes through the row functions of
 * FileRow.h. Each one then reports the cells that need repainting, and reports rowsEdited when the
 * change is kept across a restart. Rows are moved either one step with MoveBy or by dragging,
 * which calls MoveTo. Both build a new order of indexes and hand it to Reorder, which keeps the
 * view's persistent indexes attached to their rows by id.
 */
#include "FileListModel.h"

#include <QCoreApplication>

#include <QDataStream>
#include <QLocale>
#include <QIODevice>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <functional>

#include "FileRows.h"
#include "ProfileTable.h"
#include "QtText.h"

namespace {

// The captions are only marked for translation here; headerData translates them. The Centred flag
// sets the alignment of both the header and the cells.
constexpr TFileColumnSpec ColumnSpecs[FileColumnCount] = {
    {QT_TRANSLATE_NOOP("TFileListModel", "Video File Name"), false}, {QT_TRANSLATE_NOOP("TFileListModel", "Video Size"), true}, {QT_TRANSLATE_NOOP("TFileListModel", "FrameRate"), true}, {QT_TRANSLATE_NOOP("TFileListModel", "Duration"), true},
    {QT_TRANSLATE_NOOP("TFileListModel", "Profile"), false},         {QT_TRANSLATE_NOOP("TFileListModel", "Output"), true},     {QT_TRANSLATE_NOOP("TFileListModel", "Progress"), true},  {QT_TRANSLATE_NOOP("TFileListModel", "Frames"), true},
    {QT_TRANSLATE_NOOP("TFileListModel", "Speed"), true},            {QT_TRANSLATE_NOOP("TFileListModel", "Time Left"), true},  {QT_TRANSLATE_NOOP("TFileListModel", "Result"), false},
};

// The record's text for each column; the probe's numbers are formatted here, the rate
// with the decimal point of the user's locale.
using TColumnText = std::string (*)(const TFileRow &Row, std::string_view DecimalPoint);
// Each entry produces the display text for the column at its position, so Text can index this
// table directly by column.
constexpr TColumnText ColumnTexts[FileColumnCount] = {
    [](const TFileRow &Row, std::string_view) { return Row.FileName; },
    [](const TFileRow &Row, std::string_view) { return VideoSizeColumn(Row); },
    [](const TFileRow &Row, std::string_view Point) { return FrameRateColumn(Row, Point); },
    [](const TFileRow &Row, std::string_view) { return DurationColumn(Row); },
    [](const TFileRow &Row, std::string_view) { return ProfileCaption(Row.Settings.Profile); },
    [](const TFileRow &Row, std::string_view) { return Row.Output; },
    [](const TFileRow &Row, std::string_view) { return Row.Progress; },
    [](const TFileRow &Row, std::string_view) { return Row.Frames; },
    [](const TFileRow &Row, std::string_view) { return Row.Speed; },
    [](const TFileRow &Row, std::string_view) { return Row.TimeLeft; },
    [](const TFileRow &Row, std::string_view) { return Row.Message; },
};

// Rows dragged within the list travel as their ids.
constexpr char RowIdsMimeType[] = "application/x-quillon-row-ids";

} // namespace

const TFileColumnSpec &FileColumnSpec(int Column)
{
    // A column outside the range is clamped to the nearest end. For example, -1 gives the file
    // name spec and 20 gives the Result spec.
    return ColumnSpecs[std::clamp(Column, 0, FileColumnCount - 1)];
}

TFileListModel::TFileListModel(QObject *Parent) : QAbstractTableModel(Parent) {}

int TFileListModel::rowCount(const QModelIndex &Parent) const
{
    // The table is flat: a valid parent never has any rows or columns below it.
    return Parent.isValid() ? 0 : Count();
}

int TFileListModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : FileColumnCount;
}

QString TFileListModel::Text(const TFileRow &Row, int Column) const
{
    // The locale's decimal point is read on every call, so the frame rate follows whatever locale
    // is current at that moment.
    return QStringOf(ColumnTexts[Column](Row, StdStringOf(QLocale().decimalPoint())));
}

QVariant TFileListModel::data(const QModelIndex &Index, int Role) const
{
    // This rejects stale indexes whose row has been removed, as well as columns past the last one.
    if (!Index.isValid() || !Valid(Index.row()) || Index.column() >= FileColumnCount)
        return QVariant();
    const TFileRow &row = Row(Index.row());
    const int column = Index.column();
    switch (Role) {
    case Qt::DisplayRole:
        return Text(row, column);
    case Qt::CheckStateRole:
        return column == colFileName ? QVariant(row.Checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ColumnSpecs[column].Centred ? Qt::Alignment(Qt::AlignCenter)
                                                               : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        if (column == colFileName)
            return QStringOf(row.FileName);
        if (column == colProfile)
            return QStringOf(ProfileDisplayName(row.Settings.Profile));
        return (column == colProgress || column == colResult) && !row.Message.empty() ? QVariant(QStringOf(row.Message))
                                                                                     : QVariant();
    case Qt::DecorationRole:
        return Decoration(row, column);
    default:
        return QVariant();
    }
}

// Subclasses override this to supply cell pictures.
QVariant TFileListModel::Decoration(const TFileRow &, int) const
{
    return QVariant();
}

QVariant TFileListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= FileColumnCount)
        return QVariant();
    if (Role == Qt::DisplayRole)
        return QCoreApplication::translate("TFileListModel", ColumnSpecs[Section].Caption);
    if (Role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnSpecs[Section].Centred ? Qt::Alignment(Qt::AlignCenter)
                                                                : Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex &Index) const
{
    // The invalid index is the empty area of the view. Allowing drops there lets rows be dropped
    // between other rows or after the last one.
    if (!Index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A row that is loading or running cannot be dragged, so it stays in place while it converts.
    if (Valid(Index.row()) && !IsBusy(Row(Index.row())))
        flags |= Qt::ItemIsDragEnabled;
    if (Index.column() == colFileName)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool TFileListModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    if (Role != Qt::CheckStateRole || !Index.isValid() || Index.column() != colFileName || !Valid(Index.row()))
        return false;
    // All signalling happens in SetChecked, which does nothing when the state is unchanged.
    SetChecked(Index.row(), Value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

void TFileListModel::RowChanged(int Index, int FirstColumn, int LastColumn)
{
    // By default the whole row is repainted. Callers pass a narrower column range when only some
    // cells changed.
    emit dataChanged(index(Index, FirstColumn), index(Index, LastColumn));
}

void TFileListModel::RowEdited(int Index)
{
    // Unlike RowChanged, this also reports that the change should be kept across a restart.
    RowChanged(Index);
    emit rowsEdited();
}

int TFileListModel::IndexOf(int Id) const
{
    // A linear scan, since ids are not stored in order. Ids start at 1, so IndexOf(0) always
    // returns -1.
    for (int index = 0; index < Count(); ++index)
        if (FRows[static_cast<std::size_t>(index)].Id == Id)
            return index;
    return -1;
}

// ------------------------------------------------------------------ dragging rows

Qt::DropActions TFileListModel::supportedDropActions() const
{
    // Only moves are offered, so dragging never copies rows.
    return Qt::MoveAction;
}

QStringList TFileListModel::mimeTypes() const
{
    return {QString::fromLatin1(RowIdsMimeType)};
}

QMimeData *TFileListModel::mimeData(const QModelIndexList &Indexes) const
{
    // The view passes one index per selected cell, so each row appears once per column. Sorting
    // and removing duplicates leaves one id per row, in list order.
    std::vector<int> rows;
    for (const QModelIndex &index : Indexes)
        if (index.isValid() && Valid(index.row()))
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QByteArray ids;
    QDataStream stream(&ids, QIODevice::WriteOnly);
    for (int row : rows)
        stream << static_cast<qint32>(Row(row).Id);
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(RowIdsMimeType), ids);
    return data;
}

bool TFileListModel::canDropMimeData(const QMimeData *Data, Qt::DropAction Action, int, int, const QModelIndex &) const
{
    return Data && Action == Qt::MoveAction && Data->hasFormat(QString::fromLatin1(RowIdsMimeType));
}

bool TFileListModel::dropMimeData(const QMimeData *Data, Qt::DropAction Action, int Row, int Column,
                                  const QModelIndex &Parent)
{
    if (!canDropMimeData(Data, Action, Row, Column, Parent))
        return false;
    // Dropped on a row: before it; between rows: at that place; elsewhere: at the end.
    int destination = Row >= 0 ? Row : Parent.isValid() ? Parent.row() : Count();
    // Ids whose rows left the list after the drag began are skipped. MoveTo treats an empty set of
    // rows as a no-op.
    QDataStream stream(Data->data(QString::fromLatin1(RowIdsMimeType)));
    std::vector<int> rows;
    while (!stream.atEnd()) {
        qint32 id = 0;
        stream >> id;
        if (const int index = IndexOf(id); index >= 0)
            rows.push_back(index);
    }
    MoveTo(rows, destination);
    // The move is done here: the view must not remove the dragged rows afterwards.
    return false;
}

// ------------------------------------------------------------------ the list

void TFileListModel::Append(TFileRow Row)
{
    // The pre-increment makes the first id 1, which keeps 0 free to mean "no row" in Reorder.
    Row.Id = ++LastId;
    beginInsertRows(QModelIndex(), Count(), Count());
    FRows.push_back(std::move(Row));
    endInsertRows();
    emit rowsEdited();
}

void TFileListModel::Restore(std::vector<TFileRow> Rows)
{
    // An empty vector would ask beginInsertRows for a range whose last row comes before its first,
    // so it returns early.
    if (Rows.empty())
        return;
    beginInsertRows(QModelIndex(), Count(), Count() + static_cast<int>(Rows.size()) - 1);
    for (TFileRow &row : Rows) {
        row.Id = ++LastId;
        FRows.push_back(std::move(row));
    }
    endInsertRows();
    emit rowsEdited();
}

bool TFileListModel::MoveBy(std::vector<int> Indexes, int Step)
{
    // Sorting, removing duplicates and dropping invalid indexes come first, so the check against
    // the list's ends uses the real first and last rows.
    std::sort(Indexes.begin(), Indexes.end());
    Indexes.erase(std::unique(Indexes.begin(), Indexes.end()), Indexes.end());
    std::erase_if(Indexes, [this](int Index) { return !Valid(Index); });
    if (Indexes.empty() || Step == 0)
        return false;
    // If any selected row is already at the end it would move past, nothing moves at all. This
    // keeps the rows' spacing intact.
    if ((Step < 0 && Indexes.front() == 0) || (Step > 0 && Indexes.back() == Count() - 1))
        return false;
    // Each row changes place with its neighbour; rows moving together keep their order.
    std::vector<int> order(FRows.size());
    for (std::size_t place = 0; place < order.size(); ++place)
        order[place] = static_cast<int>(place);
    // Only the sign of Step matters: rows always move exactly one place.
    const int step = Step < 0 ? -1 : 1;
    if (step > 0)
        std::reverse(Indexes.begin(), Indexes.end());
    for (int index : Indexes)
        std::swap(order[static_cast<std::size_t>(index)], order[static_cast<std::size_t>(index + step)]);
    Reorder(order);
    return true;
}

void TFileListModel::MoveTo(std::vector<int> Indexes, int Destination)
{
    std::sort(Indexes.begin(), Indexes.end());
    Indexes.erase(std::unique(Indexes.begin(), Indexes.end()), Indexes.end());
    std::erase_if(Indexes, [this](int Index) { return !Valid(Index); });
    // A destination past the end means "append". Clamping happens before the scan so that
    // keptBefore counts correctly.
    Destination = std::clamp(Destination, 0, Count());
    if (Indexes.empty())
        return;
    std::vector<int> moved, kept;
    int keptBefore = 0;   // rows not moved that stay before the destination
    // The rows are split into moving and staying, both in list order. keptBefore counts the
    // staying rows that come before Destination.
    for (int index = 0; index < Count(); ++index) {
        const bool moving = std::binary_search(Indexes.begin(), Indexes.end(), index);
        (moving ? moved : kept).push_back(index);
        if (!moving && index < Destination)
            ++keptBefore;
    }
    // Worked example with rows 0..4, {1,3} moving, Destination 3: kept is 0,2,4, keptBefore is 2,
    // and the result is 0,2,1,3,4.
    std::vector<int> order(kept.begin(), kept.begin() + keptBefore);
    order.insert(order.end(), moved.begin(), moved.end());
    order.insert(order.end(), kept.begin() + keptBefore, kept.end());
    Reorder(order);
}

void TFileListModel::Reorder(const std::vector<int> &Order)
{
    // Order lists the old indexes in their new positions. Each old row is moved out exactly once.
    std::vector<TFileRow> rows;
    rows.reserve(FRows.size());
    for (int index : Order)
        rows.push_back(std::move(FRows[static_cast<std::size_t>(index)]));
    // The view keeps its selection and current row through the move: its indexes
    // follow their rows' ids.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<int> beforeIds;
    for (const QModelIndex &index : before)
        beforeIds.push_back(Valid(index.row()) ? Row(index.row()).Id : 0);
    FRows = std::move(rows);
    QModelIndexList after;
    for (std::size_t place = 0; place < static_cast<std::size_t>(before.size()); ++place) {
        const int row = IndexOf(beforeIds[place]);
        // An index whose row can no longer be found becomes invalid, so the view drops it.
        after.push_back(row >= 0 ? index(row, before[static_cast<qsizetype>(place)].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
    // Everything is repainted because any cell may now show a different row.
    emit dataChanged(index(0, 0), index(Count() - 1, FileColumnCount - 1));
    emit rowsEdited();
}

void TFileListModel::SetSettings(int Index, const TRowSettings &Settings)
{
    if (!Valid(Index))
        return;
    TFileRow &row = FRows[static_cast<std::size_t>(Index)];
    // Identical settings produce no signals at all.
    if (row.Settings == Settings)
        return;
    row.Settings = Settings;
    // If the profile cannot be found, the row keeps its previous Output text.
    if (const TheAVCodec *profile = FindProfileByIdOrName(Settings.Profile))
        row.Output = profile->Extension;
    RowEdited(Index);
}

void TFileListModel::Remove(std::vector<int> Indexes)
{
    // Indexes are sorted in descending order so that each erase leaves the lower indexes still to
    // be removed pointing at the same rows.
    std::sort(Indexes.begin(), Indexes.end(), std::greater<int>());
    Indexes.erase(std::unique(Indexes.begin(), Indexes.end()), Indexes.end());
    for (int index : Indexes) {
        if (!Valid(index))
            continue;
        beginRemoveRows(QModelIndex(), index, index);
        FRows.erase(FRows.begin() + index);
        endRemoveRows();
    }
    // This is emitted even when no index was valid.
    emit rowsEdited();
}

void TFileListModel::Clear()
{
    if (FRows.empty())
        return;
    // A model reset is cheaper than a removal per row, and the view then drops all of its indexes.
    beginResetModel();
    FRows.clear();
    endResetModel();
    emit rowsEdited();
}

void TFileListModel::SetChecked(int Index, bool Checked)
{
    // Both an invalid index and an unchanged state return early without signalling.
    if (!Valid(Index) || FRows[static_cast<std::size_t>(Index)].Checked == Checked)
        return;
    FRows[static_cast<std::size_t>(Index)].Checked = Checked;
    RowChanged(Index, colFileName, colFileName);
    emit rowsEdited();
}

void TFileListModel::SetAllChecked(bool Checked)
{
    // Each changed row sends its own pair of signals.
    for (int index = 0; index < Count(); ++index)
        SetChecked(index, Checked);
}

void TFileListModel::SetOutputExtension(const std::string &Extension)
{
    // This overrides the per-row extensions set by SetSettings for every row.
    for (TFileRow &row : FRows)
        row.Output = Extension;
    if (!FRows.empty())
        emit dataChanged(index(0, colOutput), index(Count() - 1, colOutput));
    emit rowsEdited();
}

void TFileListModel::ResetConversionMarks()
{
    for (int index = 0; index < Count(); ++index) {
        TFileRow &row = FRows[static_cast<std::size_t>(index)];
        // logChanged is emitted only when the reset actually emptied the log. Rows that failed the
        // probe keep their log, so they send no signal.
        const bool hadLog = !row.Log.empty();
        ::ResetConversionMarks(row);
        if (hadLog && row.Log.empty())
            emit logChanged(index);
    }
    if (!FRows.empty())
        emit dataChanged(index(0, 0), index(Count() - 1, FileColumnCount - 1));
    emit rowsEdited();
}

void TFileListModel::MarkWaiting(int Index)
{
    if (!Valid(Index))
        return;
    ::MarkWaiting(FRows[static_cast<std::size_t>(Index)]);
    RowEdited(Index);
}

// ------------------------------------------------------------------ a conversion's marks

void TFileListModel::MarkLoading(int Index)
{
    if (!Valid(Index))
        return;
    ::MarkLoading(FRows[static_cast<std::size_t>(Index)]);
    RowEdited(Index);
}

void TFileListModel::MarkRunning(int Index, const std::string &OutputFile)
{
    if (!Valid(Index))
        return;
    ::MarkRunning(FRows[static_cast<std::size_t>(Index)], OutputFile);
    RowEdited(Index);
}

void TFileListModel::ShowRunning(int Index, const std::string &Percent, const std::string &Frames,
                                 const std::string &Speed, const std::string &TimeLeft)
{
    if (!Valid(Index))
        return;
    ::ShowRunning(FRows[static_cast<std::size_t>(Index)], Percent, Frames, Speed, TimeLeft);
    // Progress reports repaint only the columns from Progress to Time Left. They do not emit
    // rowsEdited, because progress is not kept across a restart.
    RowChanged(Index, colProgress, colTimeLeft);
}

void TFileListModel::MarkEnded(int Index, TRowState Outcome, const std::string &Message)
{
    if (!Valid(Index))
        return;
    ::MarkEnded(FRows[static_cast<std::size_t>(Index)], Outcome, Message);
    RowEdited(Index);
}

void TFileListModel::AppendLog(int Index, std::string Line)
{
    if (!Valid(Index))
        return;
    ::AppendLog(FRows[static_cast<std::size_t>(Index)], std::move(Line));
    // A new log line is not reported through rowsEdited.
    emit logChanged(Index);
}
