#include "FileListView.h"

#include <QApplication>
#include <QStyle>

#include "TrimRange.h"

namespace {

// "00:00:05", or "00:00:05.250" for a time between seconds.
QString ShortTime(int64_t Ms)
{
    std::string text = TrimTimeText(Ms);
    if (Ms % 1000 == 0 && text.size() > 4 && text.compare(text.size() - 4, 4, ".000") == 0)
        text.resize(text.size() - 4);
    return QString::fromStdString(text);
}

} // namespace

QVariant TWindowFileList::Decoration(const TFileRow &Row, int Column) const
{
    if (Column != colProgress || !HasNotice(Row))
        return QVariant();
    if (NoticeIcon.isNull())
        NoticeIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    return NoticeIcon;
}

QVariant TWindowFileList::data(const QModelIndex &Index, int Role) const
{
    if (Index.isValid() && Index.column() == colDuration && Index.row() < rowCount() &&
        (Role == Qt::DisplayRole || Role == Qt::ToolTipRole)) {
        const TFileRow &row = Row(Index.row());
        const TTrimRange &trim = row.Settings.Trim;
        if (trim.Trims()) {
            const QString from = ShortTime(std::max<int64_t>(trim.StartMs, 0));
            const QString to = trim.EndMs >= 0 ? ShortTime(trim.EndMs) : QString::fromStdString(row.Duration);
            if (Role == Qt::DisplayRole)
                return QStringLiteral("%1–%2").arg(from, to);
            return tr("Converts %1 to %2 of %3").arg(from, to, QString::fromStdString(row.Duration));
        }
    }
    return TFileListModel::data(Index, Role);
}
