// The conversion queue on the user-interface thread: Start and Stop, the batch's end
// and what follows it, which controls a batch leaves usable, and the list kept across
// restarts.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "ConversionQueueFile.h"
#include "DesktopNotifier.h"
#include "DialogSeam.h"
#include "FileListView.h"
#include "MainWindow.h"
#include "PreviewPane.h"
#include "ProgressTexts.h"
#include "SessionActions.h"
#include "Simultaneous.h"
#include "QtText.h"
#include "WindowTexts.h"

bool TMainWindow::ConversionRunning() const
{
    return FBatch && FBatch->Converting();
}

bool TMainWindow::BatchActive() const
{
    return FBatch && FBatch->Active();
}

void TMainWindow::Inform(std::string_view Text, int Icon)
{
    Dialogs.Message(this, Translated("queue_text", queue_text::Information), Translated("queue_text", Text),
                    Icon == 0 ? TMessageIcon::Information : TMessageIcon::Warning);
}

void TMainWindow::ConnectBatch()
{
    connect(FBatch.get(), &TConversionBatch::progressChanged, this, [this] { ShowBatchProgress(); });
    connect(FBatch.get(), &TConversionBatch::fileStarted, this, [this](int Row) {
        FListView1->scrollTo(FFiles->index(Row, colFileName));
        // An output written into a watched folder is not a new file to convert.
        RememberOutput(FFiles->Row(Row).OutputFile);
        // Kept before the file's output grows: a restart after a crash knows which
        // unfinished file to remove.
        SaveQueue();
    });
    connect(FBatch.get(), &TConversionBatch::finished, this,
            [this](const TBatchSummary &Summary, bool Stopped) { BatchFinished(Summary, Stopped); });
}

// ------------------------------------------------------------------ Start

void TMainWindow::ButtonConvertClick()
{
    if (FPreview)
        FPreview->DeactivatePreview();
    if (FAddingFiles || BatchActive())
        return;
    switch (CheckStart(static_cast<std::size_t>(RowCount()), Settings.OutputFolder)) {
    case TStartCheck::NoFiles:
        Inform(queue_text::NoFiles);
        return;
    case TStartCheck::NoFolder:
        Inform(queue_text::NoFolder);
        ButtonOutputFolderClick();
        return;
    case TStartCheck::FolderMissing:
        if (!EnsureOutputFolder())
            return;
        break;
    case TStartCheck::Ready:
        break;
    }
    // The settings are kept now too: a batch is the moment a crash would cost them.
    SaveSettings();
    SetControlsEnabled(false);
    ShowStatus(spSize, QString());
    ShowStatus(spTimes, QString());
    FClock->start();
    TBatchRequest request;
    request.Choices = FChoices;
    request.Settings = Settings;
    request.Simultaneous = SimultaneousCount(FSimultaneous);
    FBatch->Start(std::move(request));
}

// ------------------------------------------------------------------ Stop

// Asks once; every running file is held while the question is open.
void TMainWindow::ButtonStopClick()
{
    if (!BatchActive() || FBatch->Stopping())
        return;
    FBatch->Pause();
    if (!Dialogs.Confirm(this, Translated("queue_text", queue_text::Confirmation),
                         Translated("queue_text", queue_text::StopAll))) {
        FBatch->Resume();
        return;
    }
    FBatch->Stop();
    ShowBatchProgress();
    if (BatchActive()) {
        for (QWidget *stop : std::initializer_list<QWidget *>{FButtonStopConversion, FButtonStopSmall})
            stop->setEnabled(false);
        ShowStatus(spState, Translated("ProgressTexts", StoppingText));
    }
}

// ------------------------------------------------------------------ the end of a batch

// The end is told without a box to close: the status bar counts the files by outcome,
// the rows' Result column says why a file failed, and a desktop notification comes
// when the window is not looked at.
void TMainWindow::BatchFinished(const TBatchSummary &Summary, bool Stopped)
{
    FClock->stop();
    ShowBatchProgress();
    FProgressBar1->setValue(0);
    setWindowTitle(QStringOf(WindowCaption));
    SetControlsEnabled(true);
    FNotifier->ShowProgress(0, false);
    ShowIdleStatus(QStringOf(SummaryText(Summary)));
    FLastSummary = QStringOf(EndMessage(Summary));
    SaveQueue();
    if (FQuitting)
        return;
    TellDesktopBatchEnded(Summary);
    emit batchEnded(FLastSummary);
    RunWhenDone(Stopped);
}

void TMainWindow::RunWhenDone(bool Stopped)
{
    // A batch the user stopped is not one to leave the computer after.
    const auto action = static_cast<TWhenDone>(std::clamp(FWhenDone, 0, WhenDoneCount - 1));
    if (Stopped || action == TWhenDone::Nothing)
        return;
    if (action == TWhenDone::Quit) {
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    SaveSettings();
    SaveQueue();
    if (!AskLoginManager(action, Environment.SystemBusAddress))
        ShowStatus(spState, StatusPanels[spState]->text() + " - " +
                                QString("the login manager could not be asked to %1")
                                    .arg(QString(WhenDoneEntries()[static_cast<std::size_t>(action)].Caption).toLower()));
}

// ------------------------------------------------------------------ the list kept across restarts

void TMainWindow::RestoreQueue()
{
    TQueueRestore restore = LoadQueueFile(QueueFilePath());
    FFiles->Restore(std::move(restore.Rows));
    for (const TWatchOrder &watch : restore.Watches)
        AddWatch(watch, false);
    if (!restore.Problem.empty())
        // Told once the window is there.
        QTimer::singleShot(0, this, [this, problem = restore.Problem] { Inform(problem, 1); });
}

void TMainWindow::QueueEdited()
{
    FSaveTimer->start();
}

void TMainWindow::SaveQueue()
{
    if (!FFiles)
        return;
    FSaveTimer->stop();
    std::string error;
    if (!SaveQueueFile(QueueFilePath(), FFiles->Rows(), WatchOrders(), error))
        ShowStatus(spState, tr("The list could not be kept: %1").arg(QStringOf(error)));
}

// ------------------------------------------------------------------ controls during a batch

// A batch disables what would change it as a whole (starting, clearing everything, the
// output folder, the menus) and enables what stops it; idle, the other way round. Files
// may be added, removed, moved and given settings during a batch: the rows that are
// converting are left alone.
void TMainWindow::SetControlsEnabled(bool Enabled)
{
    for (QToolButton *button : {FButtonClearAll, FButtonConvert})
        button->setEnabled(Enabled);
    FButtonStopConversion->setEnabled(!Enabled);
    FButtonStopSmall->setEnabled(!Enabled);
    FEditOutputFolder->setEnabled(Enabled);
    FButtonOutputFolder->setEnabled(Enabled);
    for (QMenu *menu : BatchMenus)
        menu->menuAction()->setEnabled(Enabled);
    // A row that starts or ends converting takes or gives back its trim fields.
    ShowRowTrim(CurrentRow());
}
