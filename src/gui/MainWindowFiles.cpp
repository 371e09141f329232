// The file list: adding files (open dialog or drop) with a quick probe of each,
// removing, clearing, checking, the popup menu and the output folder.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QTableWidget>
#include <QUrl>

#include <algorithm>
#include <set>

#include "DialogSeam.h"
#include "FileRows.h"
#include "MainWindow.h"
#include "PreviewPane.h"

namespace {

// The open dialog's filter entries, in order.
struct TFilterEntry {
    const char *Label;
    const char *Patterns;
};
constexpr TFilterEntry OpenDialogFilter[] = {
    {"All Supported Files", "*.avi;*.mpeg;*.mpg;*.wmv;*.mov;*.mp4;*.flv"},
    {"Macromedia Flash Files (*.flv)", "*.flv"},
    {"AVI Files (*.avi)", "*.avi"},
    {"MPEG Files (*.mpeg, *.mpg)", "*.mpeg;*.mpg"},
    {"MPEG-4 Files (*.mp4)", "*.mp4"},
    {"QuickTime Files (*.mov)", "*.mov"},
    {"Windows Media Files(*.wmv)", "*.wmv"},
};

constexpr char FolderHeadline[] = "Choose the required output folder below :";

QString QtFilter()
{
    // Qt reads the patterns of an entry from its parentheses, separated by blanks.
    QStringList entries;
    for (const TFilterEntry &entry : OpenDialogFilter)
        entries << QString("%1 (%2)").arg(entry.Label, QString(entry.Patterns).replace(';', ' '));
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

} // namespace

// ------------------------------------------------------------------ adding

void TMainWindow::ButtonAddFileClick()
{
    if (!BeginAdding())
        return;
    AppendFiles(Dialogs.OpenFiles(this, QtFilter(), true));
    FAddingFiles = false;
}

void TMainWindow::AddFileList(const QStringList &FileNames)
{
    if (!BeginAdding())
        return;
    AppendFiles(FileNames);
    FAddingFiles = false;
}

bool TMainWindow::BeginAdding()
{
    if (FPreview)
        FPreview->StopPreview();
    if (BatchActive() || FAddingFiles)
        return false;
    ClearTasks();
    ClearProgressColumn();
    FAddingFiles = true;
    return true;
}

void TMainWindow::AppendFiles(const QStringList &FileNames)
{
    const std::string decimalPoint = QLocale().decimalPoint().toStdString();
    try {
        for (const QString &file : FileNames) {
            AppendRow(DescribeFile(FTranscor.MediaProbe(), file.toStdString(), FChoices.OutputExtension,
                                   decimalPoint));
            FListView1->scrollToItem(FListView1->item(RowCount() - 1, colFileName));
            // The window repaints between files of a long addition.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (...) {
        // An error ends the adding quietly; the rows already added stay.
    }
}

void TMainWindow::AppendRow(const TFileRow &Row)
{
    const int index = FListView1->rowCount();
    FListView1->insertRow(index);
    const std::string *texts[FileColumnCount] = {&Row.FileName, &Row.VideoSize, &Row.FrameRate, &Row.Duration,
                                                 &Row.Output,   &Row.Progress,  &Row.Frames};
    for (int column = 0; column < FileColumnCount; ++column) {
        auto *item = new QTableWidgetItem(QString::fromStdString(*texts[column]));
        item->setTextAlignment(column == colFileName ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        FListView1->setItem(index, column, item);
    }
    QTableWidgetItem *caption = FListView1->item(index, colFileName);
    caption->setFlags(caption->flags() | Qt::ItemIsUserCheckable);
    caption->setCheckState(Row.Checked ? Qt::Checked : Qt::Unchecked);
    caption->setToolTip(caption->text());
}

bool TMainWindow::AcceptsDrop(const QEvent *Event) const
{
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(const_cast<QEvent *>(Event));
        if (LocalFiles(drag->mimeData()).isEmpty() || BatchActive() || FAddingFiles)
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
            const_cast<TMainWindow *>(this), [this, files] { const_cast<TMainWindow *>(this)->AddFileList(files); },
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
    std::set<int, std::greater<int>> selected;
    for (QTableWidgetItem *item : FListView1->selectedItems())
        selected.insert(item->row());
    for (int index : selected)
        FListView1->removeRow(index);
}

void TMainWindow::ButtonClearAllClick()
{
    if (FAddingFiles || ConversionRunning())
        return;
    ClearTasks();
    FListView1->setRowCount(0);
}

void TMainWindow::SetAllChecked(bool Checked)
{
    for (int index = 0; index < RowCount(); ++index)
        FListView1->item(index, colFileName)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

void TMainWindow::ShowListPopup(const QPoint &Position)
{
    if (!PopupEnabled)
        return;
    FPopupMenuList->popup(FListView1->viewport()->mapToGlobal(Position));
}

// ------------------------------------------------------------------ rows

int TMainWindow::RowCount() const
{
    return FListView1 ? FListView1->rowCount() : 0;
}

TFileRow TMainWindow::Row(int Index) const
{
    TFileRow row;
    if (Index < 0 || Index >= RowCount())
        return row;
    auto text = [&](TFileColumn Column) { return FListView1->item(Index, Column)->text().toStdString(); };
    row.FileName = text(colFileName);
    row.VideoSize = text(colVideoSize);
    row.FrameRate = text(colFrameRate);
    row.Duration = text(colDuration);
    row.Output = text(colOutput);
    row.Progress = text(colProgress);
    row.Frames = text(colFrames);
    row.Checked = FListView1->item(Index, colFileName)->checkState() == Qt::Checked;
    return row;
}

std::vector<TFileRow> TMainWindow::Rows() const
{
    std::vector<TFileRow> rows;
    rows.reserve(static_cast<size_t>(RowCount()));
    for (int index = 0; index < RowCount(); ++index)
        rows.push_back(Row(index));
    return rows;
}

QString TMainWindow::RowToolTip(int Index) const
{
    if (Index < 0 || Index >= RowCount())
        return QString();
    return FListView1->item(Index, colProgress)->toolTip();
}

void TMainWindow::SetCell(int Index, TFileColumn Column, const QString &Text)
{
    if (Index < 0 || Index >= RowCount())
        return;
    FListView1->item(Index, Column)->setText(Text);
}

void TMainWindow::SetCell(int Index, TFileColumn Column, std::string_view Text)
{
    SetCell(Index, Column, QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())));
}

void TMainWindow::MarkRow(int Index, std::string_view Mark, const QString &Reason)
{
    SetCell(Index, colProgress, Mark);
    if (Index >= 0 && Index < RowCount())
        FListView1->item(Index, colProgress)->setToolTip(Reason);
}

void TMainWindow::ClearProgressColumn()
{
    for (int index = 0; index < RowCount(); ++index)
        MarkRow(index, "");
}

void TMainWindow::WriteOutputColumn()
{
    for (int index = 0; index < RowCount(); ++index)
        SetCell(index, colOutput, FChoices.OutputExtension);
}

// ------------------------------------------------------------------ output folder

void TMainWindow::ButtonOutputFolderClick()
{
    if (BatchActive())
        return;
    const QString folder = Dialogs.ChooseFolder(this, FolderHeadline, FEditOutputFolder->text());
    if (folder.isEmpty())
        return;
    Settings.OutputFolder = folder.toStdString();
    ShowOutputFolder();
}
