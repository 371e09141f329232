// The small picture beside each file of the list: one decoded frame at a tenth of the
// file's duration (GrabFramePicture), made on a worker thread so that adding files never
// waits for decoding, and kept per file (its path, size and time of change) so that a
// file added again, or a row repainted, takes no second decoding. A file without video
// gets the sound mark; a file that cannot be read gets nothing.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

enum class TThumbnailState {
    None,      // not asked for, or no picture could be made
    Pending,   // being made
    Picture,   // Picture() holds it
    Sound,     // the file holds sound only
};

class TRowThumbnails : public QObject {
    Q_OBJECT
public:
    // Pictures are fitted into Box (device pixels).
    explicit TRowThumbnails(QSize Box, QObject *Parent = nullptr);
    // Waits for the picture being made (the worker must not outlive the receiver).
    ~TRowThumbnails() override;

    // Starts making File's picture unless it is made, being made or the file is unchanged
    // since; returns at once.
    void Request(const QString &File);

    TThumbnailState State(const QString &File) const;
    // The picture of File; a null image unless State(File) is Picture.
    QImage Picture(const QString &File) const;
    // The picture as the list draws it, made once; a null icon unless State(File) is
    // Picture.
    QIcon Icon(const QString &File) const;

signals:
    // File's picture (or its sound mark, or the end of trying) is there.
    void thumbnailReady(const QString &File);

private:
    struct TEntry {
        TThumbnailState State = TThumbnailState::None;
        QImage Picture;
        QIcon Icon;
        qint64 Size = -1;
        QDateTime Changed;
    };
    void Store(const QString &File, TThumbnailState State, const QImage &Picture);

    QSize Box;
    QHash<QString, TEntry> Entries;
    // One thread: the pictures come one after another while conversions keep the cores.
    QThreadPool Workers;
};
