// The converter window: tool bar, output bar, the checkable file list with its activity
// log, the video and audio settings, the progress bar, the preview pane and the status
// bar, with the File, Options, View and Help menus and the list's popup menu.
//
// The window shows and edits state that lives in the application layer: the file list's
// rows (TFileListModel), the choice lists (TProfileChoices), the volume (TVolumeSetting),
// the queue's settings (TQueueSettings) and the running batch (TConversionBatch). Every
// control carries the name the rest of the program (and the tests) know it by, as its
// Qt object name.
//
// Threads. Everything here runs on the user-interface thread; the batch hands the
// conversion component's reports over to it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "ConversionBatch.h"
#include "ConversionQueue.h"
#include "EncodingOptions.h"
#include "ConversionQueueWatch.h"
#include "FileRowSettings.h"
#include "MediaConverter.h"
#include "PanelMemory.h"
#include "ProfileChoices.h"
#include "RowThumbnails.h"

class QAction;
class QComboBox;
class QDialog;
class QGroupBox;
class QTreeWidget;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSlider;
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;
class QLineEdit;
class QPushButton;
class TAboutBox;
class TAdditionalOptions;
class TDesktopNotifier;
class TDialogSeam;
class TWindowFileList;
class PreviewPane;

// Where the program finds its parts, and who answers its dialogs.
struct TWindowEnvironment {
    QString ProgramFolder;   // help.html is found from here (HelpFileFor)
    QString LibraryFolder;   // the media libraries (LibraryFolderFor the program folder)
    TDialogSeam *Dialogs = nullptr;
    // The output folder offered while the user has chosen none (the program gives the
    // user's videos folder, DefaultOutputFolder()); empty offers none.
    QString DefaultOutputFolder;
    // The bus the login manager is asked on ("When done"); empty: the system bus.
    QString SystemBusAddress;
};

// The window's caption, also the program's name in messages to the desktop.
inline constexpr std::string_view WindowCaption = "Quillon";

// The user's videos folder as the desktop names it (XDG_VIDEOS_DIR, else ~/Videos).
QString DefaultOutputFolder();

// The status bar's panels.
enum TStatusPanel { spState, spSize, spTimes, StatusPanelCount };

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

    // ---- the file list (tool bar, File menu, popup menu, drops, the command line)
    void ButtonAddFileClick();
    void AddFolderClick();
    void AddFileList(const QStringList &FileNames);
    // Files dropped or named on the command line: media files and the media files of
    // folders are added, anything else is skipped with one status line saying so.
    void AddMediaFiles(const QStringList &Paths);
    // The files named on the program's command line (paths or file: URLs), added as by
    // "Add File" once the window is shown.
    void OpenStartupFiles(const QStringList &Arguments);
    // Removes the selected rows, but not those converting.
    void ButtonRemoveFileClick();
    void ButtonClearAllClick();
    // Removes the rows that have a result ("Done", "Fail").
    void ClearFinishedClick();
    // The selected rows (not those converting) wait to be converted again.
    void ConvertAgainClick();
    // Moves the selected rows (not those converting) one place up (-1) or down (+1).
    void MoveSelection(int Step);
    void SetAllChecked(bool Checked);
    void SetRowChecked(int Index, bool Checked);
    void ButtonOutputFolderClick();

    // ---- watched folders
    // Asks for a folder and watches it: files that appear there are converted with the
    // panel's settings into the output folder chosen now.
    void WatchFolderClick();
    void StopWatching(const QString &Folder);
    QStringList WatchedFolders() const;

    // ---- the queue
    void ButtonConvertClick();
    void ButtonStopClick();

    // ---- menus
    void OpenHelpFile();
    void VisitWebsite();
    void ShowAboutBox();
    void ShowOptionsDialog();
    void ShowActivityLog(bool Visible);
    // Keeps the volume shown as the one every later session starts with.
    void SetVolumeAsDefault();
    // "Trim and Tracks...": the selected file's own part and tracks, beside the window.
    void ShowFileSettings();
    QDialog *FileSettingsDialog() const { return FFileSettings; }
    // "Save as Preset..." and "Manage Presets..." (MainWindowPresets.cpp).
    void SavePresetClick();
    void ManagePresetsClick();
    // The panel takes the named preset of the store, as when it is picked in the list.
    void ChoosePreset(const QString &Name);
    int DefaultVolume() const { return FDefaultVolume; }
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
    // A file is being converted.
    bool ConversionRunning() const;
    // A batch is on: from Start until its last file has ended.
    bool BatchActive() const;
    bool AddingFiles() const { return FAddingFiles; }
    const TQueueSettings &QueueSettings() const { return Settings; }
    const TProfileChoices &Choices() const { return FChoices; }
    int DropDownItems() const { return FDropDownItems; }
    // The "Simultaneous conversions" setting: 0 "Auto", 1..16.
    int SimultaneousSetting() const { return FSimultaneous; }
    int RowCount() const;
    TFileRow Row(int Index) const;
    QString RowToolTip(int Index) const;
    TFileListModel &Files();
    TConversionBatch &Batch() { return *FBatch; }
    TAdditionalOptions *OptionsDialog() const { return FOptions; }
    // What the last batch came to, as the status bar said it; empty before any.
    QString LastSummary() const { return FLastSummary; }
    // The "When done" choice (TWhenDone as its number).
    int WhenDoneSetting() const { return FWhenDone; }
    // Writes the file list to the queue's file now (it is also written as it changes).
    void SaveQueue();
    TAboutBox *AboutBox() const { return FAbout; }
    PreviewPane *Preview() const { return FPreview; }
    TMediaConverter &Transcor() { return FTranscor; }
    // The list's pictures; null when the libraries could not be bound.
    TRowThumbnails *Thumbnails() { return FThumbnails; }

signals:
    // A batch ended; Summary is what the status bar says ("All Conversions Completed",
    // "1 converted, 1 failed").
    void batchEnded(const QString &Summary);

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
    void BuildListPopup();
    QWidget *BuildLowerPanel();
    QWidget *BuildVideoSettings(QWidget *Parent);
    QWidget *BuildAudioSettings(QWidget *Parent);
    void BuildPreview(QWidget *Parent);
    void BuildHiddenLists(QWidget *Parent);
    void BuildStatusBar();
    void BuildShortcuts();
    void SetTabOrder();
    void FitToScreen();
    QComboBox *ChoiceCombo(const char *Name, QWidget *Parent);
    void ConnectChoice(QComboBox *Combo, TChoiceList &List, void (TMainWindow::*Handler)());
    void ConnectBatch();
    void FormShow();

    // the file list
    bool BeginAdding();
    void AppendFiles(const QStringList &FileNames);
    // The selected rows in list order; with NotBusy, those not converting.
    std::vector<int> SelectedRows(bool NotBusy = false) const;
    int CurrentRow() const;
    void ShowListPopup(const QPoint &Position);
    bool AcceptsDrop(const QEvent *Event) const;
    void OutputFolderEdited();
    bool EnsureOutputFolder();

    // settings per row
    // The panel changed from Before: the selected rows (none selected: every waiting
    // row) take what changed.
    void PanelEdited(const TRowSettings &Before);
    // The panel shows the row's settings.
    void ShowRowSettings(int Row);

    // the selected file's trim (MainWindowTrim.cpp), in a dialog of its own that follows
    // the list's selection
    void BuildFileSettings();
    QWidget *BuildTrimSettings(QWidget *Parent);
    // The fields show the row's trim; without a row (or while it converts) they are off.
    void ShowRowTrim(int Row);
    // The fields were edited: the selected rows take the range, or a message says why not.
    void TrimEdited();
    // "Set Start" / "Set End": the field takes the preview's position.
    void SetTrimFromPreview(bool End);
    // the current file's tracks (MainWindowTracks.cpp), in the same dialog
    QWidget *BuildTrackSettings(QWidget *Parent);
    void ShowRowTracks(int Row);
    // A check box, "Choose the tracks" or the burnt track changed: the row takes them.
    void TracksEdited();

    // the queue kept across restarts
    void RestoreQueue();
    void QueueEdited();

    // watched folders
    void AddWatch(const TWatchOrder &Order, bool OnlyNewFiles);
    void ScanWatches();
    void RememberOutput(const std::string &Output);
    void ShowWatchMenu();
    std::vector<TWatchOrder> WatchOrders() const;

    // the queue
    void BatchFinished(const TBatchSummary &Summary, bool Stopped);
    // The "When done" action after a batch that was not stopped.
    void RunWhenDone(bool Stopped);
    void SetControlsEnabled(bool Enabled);
    void Inform(std::string_view Text, int Icon = 0);

    // feedback while converting
    void ShowBatchProgress();
    void ShowIdleStatus(const QString &State);
    void ShowStatus(TStatusPanel Panel, const QString &Text);
    void ShowLogOf(int Row);
    void ShowCurrentLog();
    void TellDesktopBatchEnded(const TBatchSummary &Summary);
    void SnapshotSaved(const QString &Path);
    void ShowSnapshotPath();

    // showing the model
    void ShowAllChoices();
    // the presets' part of the profile list
    std::string PresetStorePath() const;
    void HidePresetItems();
    void ShowPresetItems();
    // True when Index is one of the presets' items (which is then taken).
    bool PresetItemChosen(int Index);
    void SetDropDownRows(int Rows);
    void ShowOutputFolder();

    TWindowEnvironment Environment;
    TDialogSeam &Dialogs;
    TMediaConverter FTranscor;
    TWindowFileList *FFiles = nullptr;
    // Made once the libraries are bound; goes before the component it runs on.
    std::unique_ptr<TConversionBatch> FBatch;
    TProfileChoices FChoices;
    TVolumeSetting Volume;
    // The volume a session starts with: changed only by "Set Volume as Default", so that
    // a one-off change is not carried into the next session.
    int FDefaultVolume = DefaultVolumePosition;
    TPanelMemory FMemory;
    TQueueSettings Settings;
    int FDropDownItems = 26;
    int FSimultaneous = 0;
    std::string FOpenFolder;
    std::string FGeometry;
    bool FLibrariesBound = false;
    bool FAddingFiles = false;
    bool FShown = false;
    bool PopupEnabled = true;
    bool FQuitting = false;
    bool FShowingRow = false;    // the panel is being set from a row: no row changes
    bool FTrimBusy = false;      // a trim is being taken (or refused)
    int FWhenDone = 0;
    QString FLastSummary;
    QTimer *FSaveTimer = nullptr;   // gathers the list's changes into one write
    struct TWatched {
        TWatchOrder Order;
        TFolderWatch Watch;
        std::string ShownProblem;   // the folder's problem the status bar told last
    };
    std::vector<std::unique_ptr<TWatched>> FWatches;
    QTimer *FWatchTimer = nullptr;
    QMenu *FWatchMenu = nullptr;
    QStringList StartupFiles;
    QTimer *FClock = nullptr;   // the batch's times tick on while no report comes
    TDesktopNotifier *FNotifier = nullptr;
    QPointer<TRowThumbnails> FThumbnails;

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
    QComboBox *FComboVideoSize = nullptr;
    QComboBox *FComboVideoFramerate = nullptr;
    QComboBox *FComboAudioChannels = nullptr;
    QSplitter *FSplitterList = nullptr;
    QTableView *FListView1 = nullptr;
    QPlainTextEdit *FLogView = nullptr;
    QMenu *FPopupMenuList = nullptr;
    QSlider *FTrackBar1 = nullptr;
    QLabel *FLabelVolume = nullptr;
    QProgressBar *FProgressBar1 = nullptr;
    QPushButton *FButtonStopSmall = nullptr;
    QComboBox *FComboWhenDone = nullptr;
    QDialog *FFileSettings = nullptr;
    QLabel *FFileSettingsCaption = nullptr;
    QGroupBox *FGroupTracks = nullptr;
    QTreeWidget *FTreeTracks = nullptr;
    QComboBox *FComboBurn = nullptr;
    int FTracksRow = 0;   // the Id of the row the tracks shown are of
    QLineEdit *FEditTrimStart = nullptr;
    QLineEdit *FEditTrimEnd = nullptr;
    QPushButton *FButtonSetStart = nullptr;
    QPushButton *FButtonSetEnd = nullptr;
    QAction *FActionLog = nullptr;
    std::vector<QLabel *> StatusPanels;
    QToolButton *FButtonOpenFolder = nullptr;   // beside the line of a saved snapshot
    QString FSnapshotPath;                      // the snapshot the state panel names
    std::vector<QMenu *> BatchMenus;   // the menus a batch disables
    PreviewPane *FPreview = nullptr;
    TAboutBox *FAbout = nullptr;
    TAdditionalOptions *FOptions = nullptr;
};

// Start-up: the main window (which binds the libraries), then the About box, then the
// options dialog. Null when the libraries are missing (the user has been told).
std::unique_ptr<TMainWindow> CreateMainWindow(const TWindowEnvironment &Environment);
