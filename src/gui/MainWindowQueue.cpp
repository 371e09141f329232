// The conversion queue on the user-interface thread: Start and Stop, the batch's end,
// and which controls a batch leaves usable.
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

#include "DesktopNotifier.h"
#include "DialogSeam.h"
#include "FileListView.h"
#include "MainWindow.h"
#include "PreviewPane.h"
#include "ProgressTexts.h"
#include "Simultaneous.h"

namespace {

QString FromView(std::string_view Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

} // namespace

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
    Dialogs.Message(this, FromView(queue_text::Information), FromView(Text),
                    Icon == 0 ? TMessageIcon::Information : TMessageIcon::Warning);
}

void TMainWindow::ConnectBatch()
{
    connect(FBatch.get(), &TConversionBatch::progressChanged, this, [this] { ShowBatchProgress(); });
    connect(FBatch.get(), &TConversionBatch::fileStarted, this,
            [this](int Row) { FListView1->scrollTo(FFiles->index(Row, colFileName)); });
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
    if (!Dialogs.Confirm(this, FromView(queue_text::Confirmation), FromView(queue_text::StopAll))) {
        FBatch->Resume();
        return;
    }
    FBatch->Stop();
    if (BatchActive()) {
        for (QWidget *stop : std::initializer_list<QWidget *>{FButtonStopConversion, FButtonStopSmall})
            stop->setEnabled(false);
        ShowStatus(spState, FromView(StoppingText));
    }
}

// ------------------------------------------------------------------ the end of a batch

void TMainWindow::BatchFinished(const TBatchSummary &Summary, bool)
{
    FClock->stop();
    ShowBatchProgress();
    FProgressBar1->setValue(0);
    setWindowTitle(FromView(WindowCaption));
    SetControlsEnabled(true);
    FNotifier->ShowProgress(0, false);
    ShowIdleStatus(QString::fromStdString(SummaryText(Summary)));
    if (FQuitting)
        return;
    TellDesktopBatchEnded(Summary);
    Inform(EndMessage(Summary), Summary.AllConverted() ? 0 : 1);
}

// ------------------------------------------------------------------ controls during a batch

// A batch disables what would change it (adding, removing, the choices, the folder,
// the menus) and enables what stops it; idle, the other way round.
void TMainWindow::SetControlsEnabled(bool Enabled)
{
    for (QToolButton *button : {FButtonAddFile, FButtonClearAll, FButtonRemoveFile, FButtonConvert})
        button->setEnabled(Enabled);
    FButtonStopConversion->setEnabled(!Enabled);
    FButtonStopSmall->setEnabled(!Enabled);
    FChoices.SetChoicesEnabled(Enabled);
    ShowAllChoices();
    FTrackBar1->setEnabled(Enabled);
    FEditOutputFolder->setEnabled(Enabled);
    FButtonOutputFolder->setEnabled(Enabled);
    PopupEnabled = Enabled;
    for (QMenu *menu : BatchMenus)
        menu->menuAction()->setEnabled(Enabled);
}
