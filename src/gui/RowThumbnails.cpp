/*
 * Keeps one entry per file path and makes each file's picture on a single worker thread. Request
 * marks the entry Pending and queues a grab. The worker turns the grab's result into a state and
 * posts Store back to the object's thread. Store fills the entry, builds its icon and emits
 * thumbnailReady. State, Icon and Picture only read the entries.
 */
#include "RowThumbnails.h"
#include "QtText.h"

#include <QFileInfo>
#include <QPixmap>

#include "FramePicture.h"

namespace {

// The picture a list shows for a file: a tenth into it, past a black or titled start.
constexpr double PictureFraction = 0.1;

} // namespace

TRowThumbnails::TRowThumbnails(QSize Box, QObject *Parent) : QObject(Parent), Box(Box)
{
    Workers.setMaxThreadCount(1);
}

TRowThumbnails::~TRowThumbnails()
{
    // Jobs not yet started are dropped and the running one is waited for, since its lambda holds
    // this.
    Workers.clear();
    Workers.waitForDone();
}

void TRowThumbnails::Request(const QString &File)
{
    const QFileInfo info(File);
    TEntry &entry = Entries[File];
    // A new entry made by operator[] has Size -1 and a null time, so a file seen for the first
    // time never counts as unchanged.
    const bool unchanged = entry.Size == info.size() && entry.Changed == info.lastModified();
    if (unchanged && entry.State != TThumbnailState::None)
        return;
    if (entry.State == TThumbnailState::Pending)
        return;
    // Resetting the entry drops the old picture, so Icon and Picture return null until the new
    // grab is stored.
    entry = TEntry{TThumbnailState::Pending, QImage(), QIcon(), info.size(), info.lastModified()};
    // Path and box are copied into the job so the worker never reads members across threads.
    const std::string path = StdStringOf(File);
    const QSize box = Box;
    Workers.start([this, File, path, box] {
        const TFramePicture grabbed = GrabFramePicture(path, PictureFraction, box.width(), box.height());
        // Any result kind other than Picture or NoVideo leaves None, so an unreadable file still
        // gets thumbnailReady.
        TThumbnailState state = TThumbnailState::None;
        QImage picture;
        if (grabbed.Kind == TFramePicture::TKind::Picture) {
            // A deep copy: the grabbed bytes end with this job.
            picture = QImage(grabbed.Rgb.data(), grabbed.Width, grabbed.Height, grabbed.Width * 3,
                             QImage::Format_RGB888)
                          .copy();
            state = TThumbnailState::Picture;
        } else if (grabbed.Kind == TFramePicture::TKind::NoVideo) {
            state = TThumbnailState::Sound;
        }
        // Handed to the window's thread; dropped there if the receiver is gone by then.
        QMetaObject::invokeMethod(
            this, [this, File, state, picture] { Store(File, state, picture); }, Qt::QueuedConnection);
    });
}

void TRowThumbnails::Store(const QString &File, TThumbnailState State, const QImage &Picture)
{
    auto found = Entries.find(File);
    // Only an entry still marked Pending takes a result; otherwise nothing changes and nothing is
    // emitted.
    if (found == Entries.end() || found->State != TThumbnailState::Pending)
        return;
    found->State = State;
    found->Picture = Picture;
    // The icon is made once here for every repaint to reuse; a null picture (Sound or None) gives
    // a null icon.
    found->Icon = Picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(Picture));
    emit thumbnailReady(File);
}

TThumbnailState TRowThumbnails::State(const QString &File) const
{
    const auto found = Entries.constFind(File);
    return found == Entries.constEnd() ? TThumbnailState::None : found->State;
}

QIcon TRowThumbnails::Icon(const QString &File) const
{
    const auto found = Entries.constFind(File);
    return found == Entries.constEnd() || found->State != TThumbnailState::Picture ? QIcon() : found->Icon;
}

QImage TRowThumbnails::Picture(const QString &File) const
{
    const auto found = Entries.constFind(File);
    return found == Entries.constEnd() || found->State != TThumbnailState::Picture ? QImage() : found->Picture;
}
