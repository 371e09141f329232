// What the window says while it works: the status bar (the files being converted, the
// size written, the batch's times), the progress bar and the title with the batch's
// percentage, the launcher's progress, the activity log of a file, and the desktop
// notification when a batch ends unseen.
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

#include "DesktopNotifier.h"
#include "FileListView.h"
#include "MainWindow.h"
#include "ProgressTexts.h"
#include "QtText.h"
#include "WindowTexts.h"

namespace {

constexpr char SnapshotSavedText[] = QT_TRANSLATE_NOOP("TMainWindow", "Snapshot saved: %1");

} // namespace

void TMainWindow::ShowStatus(TStatusPanel Panel, const QString &Text)
{
    StatusPanels[Panel]->setText(Text);
    StatusPanels[Panel]->setToolTip(Panel == spState ? Text : QString());
    if (Panel == spState && FButtonOpenFolder) {
        // Another state replaces the snapshot's line and its button.
        FSnapshotPath.clear();
        FButtonOpenFolder->hide();
    }
}

void TMainWindow::ShowIdleStatus(const QString &State)
{
    ShowStatus(spState, State);
}

void TMainWindow::ShowBatchProgress()
{
    const TBatchProgress &progress = FBatch->Progress();
    const auto now = TBatchClock::now();
    if (FBatch->Active()) {
        const int percent = progress.Percent();
        FProgressBar1->setValue(percent);
        setWindowTitle(QStringOf(TitleText(WindowCaption, percent)));
        FNotifier->ShowProgress(progress.Fraction(), true);
        std::vector<TRunningName> running;
        for (int row : FBatch->RunningRows())
            running.push_back({FBatch->Ordinal(row), StdStringOf(QFileInfo(QStringOf(Row(row).FileName)).fileName())});
        if (FBatch->Stopping())
            ShowStatus(spState, Translated("ProgressTexts", StoppingText));
        else if (!running.empty())
            ShowStatus(spState, QStringOf(ConvertingText(running, progress.Count())));
    }
    ShowStatus(spSize, QStringOf(FileSizeText(progress.WrittenBytes())));
    const bool counting = FBatch->Active() && !progress.ClockStopped();
    const int64_t remaining = counting ? progress.RemainingMs(now) : -1;
    ShowStatus(spTimes, QStringOf(BatchTimesText(progress.ElapsedMs(now), remaining, counting && remaining < 0)));
}

// ------------------------------------------------------------------ the activity log

void TMainWindow::ShowActivityLog(bool Visible)
{
    FLogView->setVisible(Visible);
    if (FActionLog->isChecked() != Visible)
        FActionLog->setChecked(Visible);
    if (Visible)
        ShowCurrentLog();
}

void TMainWindow::ShowCurrentLog()
{
    ShowLogOf(CurrentRow());
}

// The log pane shows the selected file's messages; a new line of that file is added at
// the end, the pane following it when it was at the end already.
void TMainWindow::ShowLogOf(int RowIndex)
{
    if (!FLogView->isVisible())
        return;
    if (RowIndex < 0 || RowIndex >= RowCount()) {
        FLogView->clear();
        return;
    }
    QString text;
    for (const std::string &line : FFiles->Row(RowIndex).Log)
        text += QStringOf(line) + '\n';
    if (text == FLogView->toPlainText())
        return;
    QScrollBar *scroll = FLogView->verticalScrollBar();
    const bool atEnd = scroll->value() == scroll->maximum();
    FLogView->setPlainText(text);
    if (atEnd)
        scroll->setValue(scroll->maximum());
}

// ------------------------------------------------------------------ the desktop

void TMainWindow::TellDesktopBatchEnded(const TBatchSummary &Summary)
{
    if (!isActiveWindow())
        FNotifier->Notify(QStringOf(std::string(WindowCaption)), QStringOf(EndMessage(Summary)));
}

void TMainWindow::SnapshotSaved(const QString &Path)
{
    ShowStatus(spState, tr(SnapshotSavedText).arg(Path));
    FSnapshotPath = Path;
    FButtonOpenFolder->show();
    ShowSnapshotPath();
}

// The snapshot's line names the file whole: a path too long for the panel loses the
// middle of its folder, never the file's name. The tooltip has the whole path.
void TMainWindow::ShowSnapshotPath()
{
    if (FSnapshotPath.isEmpty())
        return;
    QLabel *panel = StatusPanels[spState];
    const QFileInfo file(FSnapshotPath);
    const QString lead = tr(SnapshotSavedText).arg(QString());
    const QString name = "/" + file.fileName();
    const QFontMetrics metrics = panel->fontMetrics();
    const int room = panel->contentsRect().width() - 2 * panel->margin() - 4;
    // The parts measured apart come out a little narrower than together: the folder's
    // room shrinks until the whole line fits.
    QString shown;
    for (int folderRoom = room - metrics.horizontalAdvance(lead + name);; folderRoom -= 4) {
        QString folder = metrics.elidedText(file.path(), Qt::ElideMiddle, std::max(folderRoom, 0));
        if (folder.isEmpty())
            folder = QString(QChar(0x2026));
        shown = lead + folder + name;
        if (folderRoom <= 0 || metrics.horizontalAdvance(shown) <= room)
            break;
    }
    panel->setText(shown);
    panel->setToolTip(FSnapshotPath);
}
