#include "FileListView.h"

#include <QApplication>
#include <QStyle>

QVariant TWindowFileList::Decoration(const TFileRow &Row, int Column) const
{
    if (Column != colProgress || !HasNotice(Row))
        return QVariant();
    if (NoticeIcon.isNull())
        NoticeIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    return NoticeIcon;
}
