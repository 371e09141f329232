#include "FileListModel.h"

#include <algorithm>
#include <functional>

namespace {

constexpr TFileColumnSpec ColumnSpecs[FileColumnCount] = {
    {"Video File Name", false}, {"Video Size", true}, {"FrameRate", true}, {"Duration", true}, {"Output", true},
    {"Progress", true},         {"Frames", true},     {"Speed", true},     {"Time Left", true},
};

// The record's text for each column.
using TColumnText = std::string TFileRow::*;
constexpr TColumnText ColumnTexts[FileColumnCount] = {
    &TFileRow::FileName, &TFileRow::VideoSize, &TFileRow::FrameRate, &TFileRow::Duration, &TFileRow::Output,
    &TFileRow::Progress, &TFileRow::Frames,    &TFileRow::Speed,     &TFileRow::TimeLeft,
};

QString FromStd(const std::string &Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

} // namespace

const TFileColumnSpec &FileColumnSpec(int Column)
{
    return ColumnSpecs[std::clamp(Column, 0, FileColumnCount - 1)];
}

TFileListModel::TFileListModel(QObject *Parent) : QAbstractTableModel(Parent) {}

int TFileListModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : Count();
}

int TFileListModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : FileColumnCount;
}

QString TFileListModel::Text(const TFileRow &Row, int Column) const
{
    return FromStd(Row.*ColumnTexts[Column]);
}

QVariant TFileListModel::data(const QModelIndex &Index, int Role) const
{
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
            return FromStd(row.FileName);
        return column == colProgress && !row.Message.empty() ? QVariant(FromStd(row.Message)) : QVariant();
    case Qt::DecorationRole:
        return Decoration(row, column);
    default:
        return QVariant();
    }
}

QVariant TFileListModel::Decoration(const TFileRow &, int) const
{
    return QVariant();
}

QVariant TFileListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= FileColumnCount)
        return QVariant();
    if (Role == Qt::DisplayRole)
        return QString::fromLatin1(ColumnSpecs[Section].Caption);
    if (Role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnSpecs[Section].Centred ? Qt::Alignment(Qt::AlignCenter)
                                                                : Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Index.column() == colFileName)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool TFileListModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    if (Role != Qt::CheckStateRole || !Index.isValid() || Index.column() != colFileName || !Valid(Index.row()))
        return false;
    SetChecked(Index.row(), Value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

void TFileListModel::RowChanged(int Index, int FirstColumn, int LastColumn)
{
    emit dataChanged(index(Index, FirstColumn), index(Index, LastColumn));
}

// ------------------------------------------------------------------ the list

void TFileListModel::Append(TFileRow Row)
{
    beginInsertRows(QModelIndex(), Count(), Count());
    FRows.push_back(std::move(Row));
    endInsertRows();
}

void TFileListModel::Remove(std::vector<int> Indexes)
{
    std::sort(Indexes.begin(), Indexes.end(), std::greater<int>());
    Indexes.erase(std::unique(Indexes.begin(), Indexes.end()), Indexes.end());
    for (int index : Indexes) {
        if (!Valid(index))
            continue;
        beginRemoveRows(QModelIndex(), index, index);
        FRows.erase(FRows.begin() + index);
        endRemoveRows();
    }
}

void TFileListModel::Clear()
{
    if (FRows.empty())
        return;
    beginResetModel();
    FRows.clear();
    endResetModel();
}

void TFileListModel::SetChecked(int Index, bool Checked)
{
    if (!Valid(Index) || FRows[static_cast<std::size_t>(Index)].Checked == Checked)
        return;
    FRows[static_cast<std::size_t>(Index)].Checked = Checked;
    RowChanged(Index, colFileName, colFileName);
}

void TFileListModel::SetAllChecked(bool Checked)
{
    for (int index = 0; index < Count(); ++index)
        SetChecked(index, Checked);
}

void TFileListModel::SetOutputExtension(const std::string &Extension)
{
    for (TFileRow &row : FRows)
        row.Output = Extension;
    if (!FRows.empty())
        emit dataChanged(index(0, colOutput), index(Count() - 1, colOutput));
}

void TFileListModel::ResetConversionMarks()
{
    for (int index = 0; index < Count(); ++index) {
        TFileRow &row = FRows[static_cast<std::size_t>(index)];
        const bool hadLog = !row.Log.empty();
        ::ResetConversionMarks(row);
        if (hadLog && row.Log.empty())
            emit logChanged(index);
    }
    if (!FRows.empty())
        emit dataChanged(index(0, 0), index(Count() - 1, FileColumnCount - 1));
}

// ------------------------------------------------------------------ a conversion's marks

void TFileListModel::MarkLoading(int Index)
{
    if (!Valid(Index))
        return;
    ::MarkLoading(FRows[static_cast<std::size_t>(Index)]);
    RowChanged(Index);
}

void TFileListModel::MarkRunning(int Index, const std::string &OutputFile)
{
    if (!Valid(Index))
        return;
    ::MarkRunning(FRows[static_cast<std::size_t>(Index)], OutputFile);
    RowChanged(Index);
}

void TFileListModel::ShowRunning(int Index, const std::string &Percent, const std::string &Frames,
                                 const std::string &Speed, const std::string &TimeLeft)
{
    if (!Valid(Index))
        return;
    ::ShowRunning(FRows[static_cast<std::size_t>(Index)], Percent, Frames, Speed, TimeLeft);
    RowChanged(Index, colProgress, colTimeLeft);
}

void TFileListModel::MarkEnded(int Index, TRowState Outcome, const std::string &Message)
{
    if (!Valid(Index))
        return;
    ::MarkEnded(FRows[static_cast<std::size_t>(Index)], Outcome, Message);
    RowChanged(Index);
}

void TFileListModel::AppendLog(int Index, std::string Line)
{
    if (!Valid(Index))
        return;
    ::AppendLog(FRows[static_cast<std::size_t>(Index)], std::move(Line));
    emit logChanged(Index);
}
