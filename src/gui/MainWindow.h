// The converter window: tool bar, output bar, the checkable file list, the video and
// audio settings, the progress bar, the preview pane and the status bar, with the File,
// Options and Help menus and the list's popup menu.
//
// The window shows and edits state that lives in the application layer: the choice
// lists (TProfileChoices), the volume (TVolumeSetting), the queue's batch state
// (TQueueState) and its settings (TQueueSettings). Every control carries the name the
// rest of the program (and the tests) know it by, as its Qt object name.
//
// Threads. Everything here runs on the user-interface thread. The conversion
// component reports progress and the end of a task on its worker thread; those reports
// are handed over with queued calls and carry the number of the task list they belong
// to, so a report of a list that has since been cleared is dropped.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ConversionQueue.h"
#include "EncodingOptions.h"
#include "MediaConverter.h"
#include "ProfileChoices.h"

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QSlider;
class QTableWidget;
class QToolButton;
class QLineEdit;
class QPushButton;
class TAboutBox;
class TAdditionalOptions;
class TDialogSeam;
class PreviewPane;

// Where the program finds its parts, and who answers its dialogs.
struct TWindowEnvironment {
    QString ProgramFolder;   // help.html is found from here (HelpFileFor)
    QString LibraryFolder;   // the media libraries (LibraryFolderFor the program folder)
    TDialogSeam *Dialogs = nullptr;
};

// The file list's columns.
enum TFileColumn {
    colFileName, colVideoSize, colFrameRate, colDuration, colOutput, colProgress, colFrames, FileColumnCount
};

class TMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainWindow(const TWindowEnvironment &Environment, QWidget *Parent = nullptr);
    ~TMainWindow() override;

    // False when the media libraries could not be bound; the user has been told and the
    // window must not be shown.
    bool LibrariesBound() const { return FLibrariesBound; }

    // The About box, then the Additional Options dialog, whose creation loads the
    // settings. Called once, after the window itself.
    void CreateDialogs();

    // ---- the file list (tool bar, File menu, popup menu, drops)
    void ButtonAddFileClick();
    void AddFileList(const QStringList &FileNames);
    void ButtonRemoveFileClick();
    void ButtonClearAllClick();
    void SetAllChecked(bool Checked);
    void ButtonOutputFolderClick();

    // ---- the queue
    void ButtonConvertClick();
    void ButtonStopClick();

    // ---- menus
    void OpenHelpFile();
    void VisitWebsite();
    void ShowAboutBox();
    void ShowOptionsDialog();
    void ExitApplication();

    // ---- the choice lists' change handlers
    void ComboOutputFormatChange();
    void ComboVideoQualityChange();
    void ComboAudioQualityChange();
    void TrackBar1Change(int Position);

    // ---- settings
    void LoadSettings();
    void SaveSettings();

    // ---- state
    bool ConversionRunning() const { return Queue.ConversionRunning; }
    // A batch is on: a file converts, or the queue waits to start the next one.
    bool BatchActive() const;
    bool AddingFiles() const { return FAddingFiles; }
    const TQueueState &QueueState() const { return Queue; }
    const TQueueSettings &QueueSettings() const { return Settings; }
    const TProfileChoices &Choices() const { return FChoices; }
    int DropDownItems() const { return FDropDownItems; }
    int RowCount() const;
    TFileRow Row(int Index) const;
    QString RowToolTip(int Index) const;
    TAdditionalOptions *OptionsDialog() const { return FOptions; }
    TAboutBox *AboutBox() const { return FAbout; }
    PreviewPane *Preview() const { return FPreview; }
    TMediaConverter &Transcor() { return FTranscor; }

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // construction
    void BuildMenus();
    QWidget *BuildToolBar();
    QWidget *BuildOutputBar();
    QWidget *BuildFileList();
    QWidget *BuildLowerPanel();
    void BuildHiddenLists(QWidget *Parent);
    void BuildStatusBar();
    QComboBox *ChoiceCombo(const char *Name, QWidget *Parent);
    void ConnectChoice(QComboBox *Combo, TChoiceList &List, void (TMainWindow::*Handler)());
    void AttachConverterEvents();
    void FormShow();

    // the file list
    bool BeginAdding();
    void AppendFiles(const QStringList &FileNames);
    void AppendRow(const TFileRow &Row);
    void SetCell(int Index, TFileColumn Column, const QString &Text);
    void SetCell(int Index, TFileColumn Column, std::string_view Text);
    void MarkRow(int Index, std::string_view Mark, const QString &Reason = QString());
    void ClearProgressColumn();
    void WriteOutputColumn();
    std::vector<TFileRow> Rows() const;
    void ShowListPopup(const QPoint &Position);
    bool AcceptsDrop(const QEvent *Event) const;

    // the queue
    void ConvertNextFile();
    void StartCurrentFile();
    void RestartTimerTimer();
    void FinishBatch();
    void TranscorProgress(int AFrameNumber, int ACurrentDuration, int64_t ACurrentSize, int ATotalOutputDuration);
    void TranscorTerminate(int AIndex, bool AException, const QString &AMessage);
    void DisableControls();
    void EnableControls();
    void SetControlsEnabled(bool Enabled);
    void ClearTasks();
    void Inform(const std::string_view Text);

    // showing the model
    void ShowAllChoices();
    void SetDropDownRows(int Rows);
    void ShowOutputFolder();

    TWindowEnvironment Environment;
    TDialogSeam &Dialogs;
    TMediaConverter FTranscor;
    TProfileChoices FChoices;
    TVolumeSetting Volume;
    TQueueState Queue;
    TQueueSettings Settings;
    int FDropDownItems = 26;
    bool FLibrariesBound = false;
    bool FAddingFiles = false;
    bool FShown = false;
    bool PopupEnabled = true;
    QTimer RestartTimer;

    // Reports from the worker are delivered while this is set; cleared when the window
    // detaches from the component.
    std::atomic<bool> EventsAttached{false};
    // Counts the task lists the window has cleared; a report carries the count of its
    // moment and is dropped when the list it came from is gone.
    std::atomic<uint64_t> TaskListSerial{0};

    struct TComboLink {
        QComboBox *Combo;
        TChoiceList *List;
    };
    std::vector<TComboLink> ComboLinks;

    QToolButton *FButtonAddFile = nullptr;
    QToolButton *FButtonRemoveFile = nullptr;
    QToolButton *FButtonClearAll = nullptr;
    QToolButton *FButtonStopConversion = nullptr;
    QToolButton *FButtonConvert = nullptr;
    QLineEdit *FEditOutputFolder = nullptr;
    QToolButton *FButtonOutputFolder = nullptr;
    QComboBox *FComboOutputFormat = nullptr;
    QComboBox *FComboVideoQuality = nullptr;
    QComboBox *FComboAudioQuality = nullptr;
    QTableWidget *FListView1 = nullptr;
    QMenu *FPopupMenuList = nullptr;
    QSlider *FTrackBar1 = nullptr;
    QLabel *FLabelVolume = nullptr;
    QProgressBar *FProgressBar1 = nullptr;
    QPushButton *FButtonStopSmall = nullptr;
    std::vector<QLabel *> StatusPanels;
    std::vector<QMenu *> TopMenus;
    PreviewPane *FPreview = nullptr;
    TAboutBox *FAbout = nullptr;
    TAdditionalOptions *FOptions = nullptr;
};

// Start-up: the main window (which binds the libraries), then the About box, then the
// options dialog. Null when the libraries are missing (the user has been told).
std::unique_ptr<TMainWindow> CreateMainWindow(const TWindowEnvironment &Environment);
