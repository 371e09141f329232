// The conversion queue on the user-interface thread: Start and Stop, one file after
// another through the restart timer, and the reports of the running task.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>

#include <exception>

#include "DialogSeam.h"
#include "MainWindow.h"
#include "PreviewPane.h"

namespace {

QString FromView(std::string_view Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// The size panel of the status bar.
constexpr int SizePanel = 1;

} // namespace

bool TMainWindow::BatchActive() const
{
    return Queue.ConversionRunning || RestartTimer.isActive();
}

void TMainWindow::Inform(std::string_view Text)
{
    Dialogs.Message(this, FromView(queue_text::Information), FromView(Text), TMessageIcon::Information);
}

void TMainWindow::ClearTasks()
{
    FTranscor.ClearTaskList();
    // Reports still on their way from the cleared tasks are stale from now on.
    ++TaskListSerial;
}

// ------------------------------------------------------------------ Start

void TMainWindow::ButtonConvertClick()
{
    if (FPreview)
        FPreview->DeactivatePreview();
    if (FAddingFiles || BatchActive())
        return;
    ClearProgressColumn();
    switch (CheckStart(static_cast<std::size_t>(RowCount()), Settings.OutputFolder)) {
    case TStartCheck::NoFiles:
        Inform(queue_text::NoFiles);
        return;
    case TStartCheck::NoFolder:
        Inform(queue_text::NoFolder);
        ButtonOutputFolderClick();
        return;
    case TStartCheck::FolderMissing:
        Inform(MissingFolderMessage(Settings.OutputFolder));
        ButtonOutputFolderClick();
        return;
    case TStartCheck::Ready:
        break;
    }
    Queue.ConversionRunning = true;
    RestartTimer.start();
    Queue.ConversionAborted = false;
    DisableControls();
    ClearTasks();
    Queue.CurrentIndex = -1;
    ConvertNextFile();
}

// ------------------------------------------------------------------ one file

void TMainWindow::ConvertNextFile()
{
    FTranscor.StopTasks();
    ClearTasks();
    FProgressBar1->setValue(0);
    if (AdvanceToNextRow(Queue, Rows()))
        StartCurrentFile();
    try {
        FTranscor.StartTasks(1);
    } catch (const std::exception &) {
        FTranscor.StopTasks();
        EnableControls();
    }
    if (Queue.IsLastFile)
        Queue.QueueFinished = true;
}

void TMainWindow::StartCurrentFile()
{
    const int index = Queue.CurrentIndex;
    const TFileRow row = Row(index);
    TConversionTask task;
    int taskIndex = -1;
    try {
        PrepareTaskInput(row, FChoices.OutputExtension, Settings, task);
        if (task.ShowsLoading)
            MarkRow(index, queue_text::Loading);
        taskIndex = FTranscor.CreateTask(task.Input.FileName, &task.Input);
        if (taskIndex < 0) {
            MarkRow(index, queue_text::Fail, QString::fromStdString(FTranscor.LastErrorMessage()));
            if (Queue.IsLastFile) {
                RestartTimer.stop();
                Inform(queue_text::AllDone);
                FTranscor.StopTasks();
                FProgressBar1->setValue(0);
                EnableControls();
                Queue.ConversionRunning = false;
                Queue.QueueFinished = true;
            } else {
                Queue.RestartTicks = 0;
                Queue.ConversionRunning = false;
            }
            return;
        }
        PrepareTaskOutput(row, FChoices, Settings, task.Output);
        if (!FTranscor.SetTaskOutput(taskIndex, task.OutputFileName, &task.Output)) {
            MarkRow(index, queue_text::Fail, QString::fromStdString(FTranscor.LastErrorMessage()));
            FTranscor.DeleteTask(taskIndex);
            Queue.RestartTicks = 0;
            Queue.ConversionRunning = false;
        }
    } catch (const std::exception &error) {
        MarkRow(index, queue_text::Fail, QString::fromStdString(error.what()));
        FTranscor.StopTasks();
        // A task that was made but cannot be finished must not start.
        ClearTasks();
        FProgressBar1->setValue(0);
        Queue.RestartTicks = 0;
        Queue.ConversionRunning = false;
    }
}

// ------------------------------------------------------------------ the restart timer

void TMainWindow::RestartTimerTimer()
{
    switch (RestartTimerTick(Queue)) {
    case TTimerAction::Wait:
        return;
    case TTimerAction::FinishBatch:
        FinishBatch();
        return;
    case TTimerAction::StartNext:
        ConvertNextFile();
        return;
    }
}

void TMainWindow::FinishBatch()
{
    RestartTimer.stop();
    ClearTasks();
    Inform(queue_text::AllDone);
    FProgressBar1->setValue(0);
    EnableControls();
    Queue.ConversionRunning = false;
}

// ------------------------------------------------------------------ Stop

void TMainWindow::ButtonStopClick()
{
    if (Queue.ConversionRunning) {
        FTranscor.PauseTasks();
        if (!Dialogs.Confirm(this, FromView(queue_text::Confirmation), FromView(queue_text::StopAll))) {
            FTranscor.ResumeTasks();
            return;
        }
        Queue.ConversionAborted = true;
    }
    Queue.QueueFinished = true;
    RestartTimer.stop();
    FTranscor.StopTasks();
    FProgressBar1->setValue(0);
    EnableControls();
    Queue.ConversionRunning = false;
}

// ------------------------------------------------------------------ reports of the running task

void TMainWindow::TranscorProgress(int AFrameNumber, int ACurrentDuration, int64_t ACurrentSize,
                                   int ATotalOutputDuration)
{
    const int index = Queue.CurrentIndex;
    if (index >= 0 && index < RowCount())
        FListView1->scrollToItem(FListView1->item(index, colFileName));
    // Before the engine knows an output time, or without a total, a percentage means
    // nothing: the row and the bar keep what they showed.
    if (ProgressKnown(ACurrentDuration, ATotalOutputDuration)) {
        const int percent = ProgressPercent(ACurrentDuration, ATotalOutputDuration);
        SetCell(index, colProgress, ProgressText(percent));
        FProgressBar1->setValue(percent);
    }
    StatusPanels[SizePanel]->setText(QString::fromStdString(FileSizeText(ACurrentSize)));
    SetCell(index, colFrames, FramesText(AFrameNumber));
}

void TMainWindow::TranscorTerminate(int AIndex, bool AException, const QString &AMessage)
{
    Queue.ConversionRunning = false;
    if (AIndex >= 0) {
        MarkRow(Queue.CurrentIndex, TerminateMark(AException, Queue.ConversionAborted),
                AException ? AMessage : QString());
        return;
    }
    if (Queue.QueueFinished) {
        ClearTasks();
        FProgressBar1->setValue(0);
        Queue.ConversionRunning = false;
    }
}

// ------------------------------------------------------------------ controls during a batch

void TMainWindow::DisableControls()
{
    SetControlsEnabled(false);
}

void TMainWindow::EnableControls()
{
    SetControlsEnabled(true);
}

void TMainWindow::SetControlsEnabled(bool Enabled)
{
    for (QToolButton *button : {FButtonAddFile, FButtonClearAll, FButtonRemoveFile, FButtonConvert})
        button->setEnabled(Enabled);
    FChoices.SetChoicesEnabled(Enabled);
    ShowAllChoices();
    FTrackBar1->setEnabled(Enabled);
    PopupEnabled = Enabled;
    for (QMenu *menu : TopMenus)
        menu->menuAction()->setEnabled(Enabled);
}
