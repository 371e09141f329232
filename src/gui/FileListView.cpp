/*
 * Adds to the file-list model what only the window shows: a thumbnail or a sound icon beside each
 * name, a warning icon in the progress cell and the trimmed part in the duration cell.
 * ShowThumbnails joins the model to a TRowThumbnails. It asks for a picture for every row already
 * present and for every row inserted later. When a picture is ready, it tells the views that the
 * name cell's decoration changed, so they call Decoration, which reads the thumbnail's state
 * again. The icons are fetched from the style on first use and kept in mutable members.
 */
#include "FileListView.h"

#include <QApplication>
#include <QStyle>

#include "FileRows.h"
#include "QtText.h"
#include "RowThumbnails.h"
#include "TrimRange.h"

namespace {

// "00:00:05", or "00:00:05.250" for a time between seconds.
QString ShortTime(int64_t Ms)
{
    // When the time is whole seconds and the text ends in ".000", those four characters go: 5000
    // ms gives "00:00:05", while 5250 ms keeps "00:00:05.250".
    std::string text = TrimTimeText(Ms);
    if (Ms % 1000 == 0 && text.size() > 4 && text.compare(text.size() - 4, 4, ".000") == 0)
        text.resize(text.size() - 4);
    return QStringOf(text);
}

} // namespace

void TWindowFileList::ShowThumbnails(TRowThumbnails *Shown)
{
    // Shown must not be null: Request, State and Icon are called on it with no check.
    Thumbnails = Shown;
    // Asks for the rows the list already held before this call.
    for (int row = 0; row < rowCount(); ++row)
        Thumbnails->Request(QStringOf(Row(row).FileName));
    // The connection's context is the thumbnails object, so it goes away when that object is
    // destroyed.
    connect(this, &QAbstractItemModel::rowsInserted, Thumbnails, [this](const QModelIndex &, int First, int Last) {
        for (int row = First; row <= Last; ++row)
            Thumbnails->Request(QStringOf(Row(row).FileName));
    });
    // Matches rows by file name, so every row holding that file is repainted, duplicates included.
    connect(Thumbnails, &TRowThumbnails::thumbnailReady, this, [this](const QString &File) {
        const std::string file = StdStringOf(File);
        for (int row = 0; row < rowCount(); ++row)
            if (Row(row).FileName == file)
                emit dataChanged(index(row, colFileName), index(row, colFileName), {Qt::DecorationRole});
    });
}

QVariant TWindowFileList::Decoration(const TFileRow &Row, int Column) const
{
    // Only the name column shows thumbnails. Any state other than Picture or Sound, such as a
    // picture not made yet, shows nothing.
    if (Column == colFileName && Thumbnails) {
        const QString file = QStringOf(Row.FileName);
        switch (Thumbnails->State(file)) {
        case TThumbnailState::Picture:
            return Thumbnails->Icon(file);
        case TThumbnailState::Sound:
            // data is const, so the icon is cached in a mutable member and fetched from the style
            // only once.
            if (SoundIcon.isNull())
                SoundIcon = QApplication::style()->standardIcon(QStyle::SP_MediaVolume);
            return SoundIcon;
        default:
            return QVariant();
        }
    }
    // The warning icon appears only in the progress column, and only for rows where HasNotice is
    // true.
    if (Column != colProgress || !HasNotice(Row))
        return QVariant();
    if (NoticeIcon.isNull())
        NoticeIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    return NoticeIcon;
}

QVariant TWindowFileList::data(const QModelIndex &Index, int Role) const
{
    // Only the display text and tooltip of a trimmed row's duration cell change; every other cell
    // and role goes to the base model.
    if (Index.isValid() && Index.column() == colDuration && Index.row() < rowCount() &&
        (Role == Qt::DisplayRole || Role == Qt::ToolTipRole)) {
        const TFileRow &row = Row(Index.row());
        const TTrimRange &trim = row.Settings.Trim;
        if (trim.Trims()) {
            // A negative start counts as 0. A negative end means the end of the file, so the whole
            // duration stands in for it. For example, a start of 5000 and an end of 12000 show
            // "00:00:05–00:00:12", and the tooltip reads "Converts 00:00:05 to 00:00:12 of"
            // followed by the whole duration.
            const QString from = ShortTime(std::max<int64_t>(trim.StartMs, 0));
            const QString whole = QStringOf(DurationColumn(row));
            const QString to = trim.EndMs >= 0 ? ShortTime(trim.EndMs) : whole;
            if (Role == Qt::DisplayRole)
                return QStringLiteral("%1–%2").arg(from, to);
            return tr("Converts %1 to %2 of %3").arg(from, to, whole);
        }
    }
    return TFileListModel::data(Index, Role);
}
