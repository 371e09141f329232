// The file list's model as the window shows it: the records' model with the pictures a
// view draws, a warning mark in the "Progress" cell of a finished file that has
// something to tell (an input that ended early), and a trimmed file's part in its
// "Duration" cell ("00:00:05–00:00:12", the whole duration in the tooltip), and each
// file's small picture (or sound mark) beside its name (RowThumbnails.h).
#pragma once

#include <QIcon>

#include "FileListModel.h"

class TRowThumbnails;

class TWindowFileList : public TFileListModel {
    Q_OBJECT
public:
    using TFileListModel::TFileListModel;

    QVariant data(const QModelIndex &Index, int Role) const override;
    // The pictures shown beside the names: asked for as rows come, shown as they arrive.
    void ShowThumbnails(TRowThumbnails *Thumbnails);

protected:
    QVariant Decoration(const TFileRow &Row, int Column) const override;

private:
    mutable QIcon NoticeIcon;
    mutable QIcon SoundIcon;
    TRowThumbnails *Thumbnails = nullptr;
};
