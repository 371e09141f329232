// The file list: adding files (open dialog, a folder, drops, the command line) with a
// quick probe of each, removing, clearing, checking, the popup menu and the output folder.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>

#include <algorithm>

#include "AdditionalOptions.h"
#include "DialogSeam.h"
#include "FileRowSettings.h"
#include "FileListView.h"
#include "FileRows.h"
#include "MainWindow.h"
#include "MediaFiles.h"
#include "PreviewPane.h"
#include "QtText.h"
#include "WindowTexts.h"

namespace {

constexpr char FolderHeadline[] = QT_TRANSLATE_NOOP("TMainWindow", "Choose the required output folder below :");
constexpr char AddFolderHeadline[] = QT_TRANSLATE_NOOP("TMainWindow", "Choose a folder to add the media files below it :");
constexpr char CreateFolderQuestion[] = QT_TRANSLATE_NOOP("TMainWindow", "The output folder \"%1\" does not exist.\nCreate it?");
constexpr char CannotCreateFolder[] = QT_TRANSLATE_NOOP("TMainWindow", "The output folder \"%1\" cannot be created.");

QString QtFilter()
{
    // Qt reads the patterns of an entry from its parentheses, separated by blanks.
    QStringList entries;
    for (const TOpenFilterEntry &entry : OpenDialogFilter())
        entries << QString("%1 (%2)").arg(QStringOf(entry.Label),
                                          QStringOf(entry.Patterns).replace(';', ' '));
    return entries.join(";;");
}

QStringList LocalFiles(const QMimeData *Data)
{
    QStringList files;
    if (!Data)
        return files;
    for (const QUrl &url : Data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

// A typed folder as the program uses it: without surrounding blanks, "~" for the home
// folder.
QString TypedFolder(const QString &Text)
{
    QString folder = Text.trimmed();
    if (folder == "~" || folder.startsWith("~/"))
        folder = QDir::homePath() + folder.mid(1);
    return folder;
}

} // namespace

QString DefaultOutputFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

// ------------------------------------------------------------------ adding

void TMainWindow::ButtonAddFileClick()
{
    if (!BeginAdding())
        return;
    const QStringList files = Dialogs.OpenFiles(this, QtFilter(), true, QStringOf(FOpenFolder));
    if (!files.isEmpty())
        FOpenFolder = StdStringOf(QFileInfo(files.first()).absolutePath());
    FAddingFiles = false;
    // "All files" lets any file be picked: what is no media file is skipped as on a drop.
    AddMediaFiles(files);
}

void TMainWindow::AddFolderClick()
{
    if (FAddingFiles)
        return;
    const QString folder = Dialogs.ChooseFolder(this, tr(AddFolderHeadline), QStringOf(FOpenFolder));
    if (folder.isEmpty())
        return;
    FOpenFolder = StdStringOf(folder);
    QStringList files;
    for (const std::string &file : FindMediaFiles(StdStringOf(folder)))
        files << QStringOf(file);
    AddFileList(files);
}

void TMainWindow::AddFileList(const QStringList &FileNames)
{
    if (!BeginAdding())
        return;
    AppendFiles(FileNames);
    FAddingFiles = false;
}

void TMainWindow::OpenStartupFiles(const QStringList &Arguments)
{
    QStringList files;
    for (const QString &argument : Arguments) {
        const QUrl url(argument);
        files << (url.isLocalFile() ? url.toLocalFile() : QFileInfo(argument).absoluteFilePath());
    }
    if (files.isEmpty())
        return;
    if (FShown)
        AddMediaFiles(files);
    else
        StartupFiles << files;
}

void TMainWindow::AddMediaFiles(const QStringList &Paths)
{
    std::vector<std::string> paths;
    for (const QString &path : Paths)
        paths.push_back(StdStringOf(path));
    const TAddedFiles sorted = SortAddedFiles(paths);
    QStringList media;
    for (const std::string &file : sorted.Media)
        media << QStringOf(file);
    if (!media.isEmpty())
        AddFileList(media);
    if (!sorted.Skipped.empty())
        ShowStatus(spState, QStringOf(SkippedFilesText(sorted.Skipped)));
}

// Files may be added during a batch too: they join it. The rows there keep their
// results.
bool TMainWindow::BeginAdding()
{
    if (FPreview)
        FPreview->StopPreview();
    if (FAddingFiles)
        return false;
    FAddingFiles = true;
    return true;
}

void TMainWindow::AppendFiles(const QStringList &FileNames)
{
    // New rows take the settings the panel shows.
    const TRowSettings settings = CaptureSettings(FChoices, Volume.Position);
    try {
        for (const QString &file : FileNames) {
            TFileRow row = DescribeFile(FTranscor.MediaProbe(), StdStringOf(file), FChoices.OutputExtension);
            row.Settings = settings;
            FFiles->Append(std::move(row));
            FListView1->scrollTo(FFiles->index(RowCount() - 1, colFileName));
            // The window repaints between files of a long addition.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (...) {
        // An error ends the adding quietly; the rows already added stay.
    }
}

bool TMainWindow::AcceptsDrop(const QEvent *Event) const
{
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(const_cast<QEvent *>(Event));
        if (LocalFiles(drag->mimeData()).isEmpty() || FAddingFiles)
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(const_cast<QEvent *>(Event));
        const QStringList files = LocalFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        // Added after the drop has been answered, so the source is not kept waiting.
        QMetaObject::invokeMethod(
            const_cast<TMainWindow *>(this), [this, files] { const_cast<TMainWindow *>(this)->AddMediaFiles(files); },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

// ------------------------------------------------------------------ removing, clearing, checking

void TMainWindow::ButtonRemoveFileClick()
{
    if (FAddingFiles)
        return;
    FFiles->Remove(SelectedRows(true));
}

// Rows with a result leave the list; the others (waiting, converting) stay.
void TMainWindow::ClearFinishedClick()
{
    if (FAddingFiles)
        return;
    std::vector<int> finished;
    for (int row = 0; row < RowCount(); ++row)
        if (IsFinished(FFiles->Row(row)))
            finished.push_back(row);
    FFiles->Remove(finished);
}

// The selected rows wait to be converted again: at the next Start, or in the running
// batch at their turn. Nothing is asked.
void TMainWindow::ConvertAgainClick()
{
    for (int row : SelectedRows(true))
        if (IsOutcome(FFiles->Row(row).State))
            FFiles->MarkWaiting(row);
}

void TMainWindow::MoveSelection(int Step)
{
    FFiles->MoveBy(SelectedRows(true), Step);
    if (const int current = CurrentRow(); current >= 0)
        FListView1->scrollTo(FFiles->index(current, colFileName));
}

// Clearing everything waits for the batch's end: its running rows stay until then.
void TMainWindow::ButtonClearAllClick()
{
    if (FAddingFiles || BatchActive())
        return;
    FFiles->Clear();
}

void TMainWindow::SetAllChecked(bool Checked)
{
    FFiles->SetAllChecked(Checked);
}

void TMainWindow::SetRowChecked(int Index, bool Checked)
{
    FFiles->SetChecked(Index, Checked);
}

void TMainWindow::ShowListPopup(const QPoint &Position)
{
    if (!PopupEnabled)
        return;
    FPopupMenuList->popup(FListView1->viewport()->mapToGlobal(Position));
}

std::vector<int> TMainWindow::SelectedRows(bool NotBusy) const
{
    std::vector<int> rows;
    for (const QModelIndex &index : FListView1->selectionModel()->selectedRows())
        if (!NotBusy || !IsBusy(FFiles->Row(index.row())))
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The selected row that has the list's focus mark; -1 when none is selected.
int TMainWindow::CurrentRow() const
{
    if (!FListView1)
        return -1;
    const QModelIndex current = FListView1->selectionModel()->currentIndex();
    if (!current.isValid() || !FListView1->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return -1;
    return current.row();
}

// ------------------------------------------------------------------ rows

TFileListModel &TMainWindow::Files()
{
    return *FFiles;
}

int TMainWindow::RowCount() const
{
    return FFiles ? FFiles->Count() : 0;
}

TFileRow TMainWindow::Row(int Index) const
{
    if (Index < 0 || Index >= RowCount())
        return TFileRow();
    return FFiles->Row(Index);
}

QString TMainWindow::RowToolTip(int Index) const
{
    if (Index < 0 || Index >= RowCount())
        return QString();
    return FFiles->data(FFiles->index(Index, colProgress), Qt::ToolTipRole).toString();
}

// ------------------------------------------------------------------ output folder

void TMainWindow::ButtonOutputFolderClick()
{
    if (BatchActive())
        return;
    const QString folder = Dialogs.ChooseFolder(this, tr(FolderHeadline), FEditOutputFolder->text());
    if (folder.isEmpty())
        return;
    Settings.OutputFolder = StdStringOf(folder);
    ShowOutputFolder();
}

void TMainWindow::OutputFolderEdited()
{
    if (BatchActive())
        return;
    Settings.OutputFolder = StdStringOf(TypedFolder(FEditOutputFolder->text()));
    ShowOutputFolder();
}

// A folder that is not there is offered for creation; false when there is still none
// to convert into (the user declined, or it cannot be made), after the old message and
// the folder browser.
bool TMainWindow::EnsureOutputFolder()
{
    const QString folder = QStringOf(Settings.OutputFolder).trimmed();
    if (Dialogs.Confirm(this, Translated("queue_text", queue_text::Confirmation),
                        tr(CreateFolderQuestion).arg(folder))) {
        if (QDir().mkpath(folder))
            return true;
        Inform(StdStringOf(tr(CannotCreateFolder).arg(folder)), 1);
        return false;
    }
    Inform(MissingFolderMessage(Settings.OutputFolder));
    ButtonOutputFolderClick();
    return false;
}

// ------------------------------------------------------------------ settings per row

void TMainWindow::PanelEdited(const TRowSettings &Before)
{
    if (FShowingRow || !FFiles)
        return;
    const TRowSettings after = CaptureSettings(FChoices, Volume.Position);
    if (after == Before)
        return;
    std::vector<int> rows = SelectedRows(true);
    // With no row selected the panel stands for the rows still to convert.
    if (FListView1->selectionModel()->selectedRows().isEmpty())
        for (int row = 0; row < RowCount(); ++row)
            if (IsWaiting(FFiles->Row(row)) && !IsBusy(FFiles->Row(row)))
                rows.push_back(row);
    for (int row : rows)
        FFiles->SetSettings(row, WithChanges(FFiles->Row(row).Settings, Before, after));
}

void TMainWindow::ShowRowSettings(int RowIndex)
{
    if (RowIndex < 0 || RowIndex >= RowCount() || !FFiles->Row(RowIndex).Settings.Given())
        return;
    TRowSettings settings = FFiles->Row(RowIndex).Settings;
    settings.OutputFolder.clear();   // not the panel's to show
    if (settings == CaptureSettings(FChoices, Volume.Position))
        return;
    FShowingRow = true;
    const bool enabled = FChoices.ComboOutputFormat.Enabled;
    FChoices = ChoicesFor(settings);
    FChoices.SetChoicesEnabled(enabled);
    FTrackBar1->setValue(settings.VolumePosition);
    TrackBar1Change(settings.VolumePosition);
    if (FOptions) {
        FOptions->ShowLetterBox(FChoices.ComboLetterBox.ItemIndex);
        FOptions->ShowAspectRatio(FChoices.ComboAspectRatio.ItemIndex);
    }
    ShowAllChoices();
    FShowingRow = false;
}
