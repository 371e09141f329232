// The window's construction, its start-up and closing, menus, settings and dialogs.
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

#include "AboutBox.h"
#include "AdditionalOptions.h"
#include "ChoiceBinding.h"
#include "DesktopNotifier.h"
#include "DialogSeam.h"
#include "FileListView.h"
#include "FolderEdit.h"
#include "PreviewPane.h"
#include "RowThumbnails.h"
#include "ConversionQueueFile.h"
#include "ProgramLocations.h"
#include "SessionActions.h"
#include "Settings.h"
#include "QtText.h"
#include "WindowTexts.h"

#ifndef QUILLON_WEB_URL
// Used when the build defines no web address; the About box and Visit Website both take it.
#define QUILLON_WEB_URL "https://www.ombrel.example/"
#endif
#ifndef QUILLON_SUPPORT_MAIL
// Used when the build defines no support address; it goes only to the About box.
#define QUILLON_SUPPORT_MAIL "support@ombrel.example"
#endif

namespace {

// The starting client size; the menu bar's height is added to ClientHeight when the window is
// first sized.
constexpr int ClientWidth = 753;
constexpr int ClientHeight = 532;
// The most of the screen's free room the window takes at first, per cent.
constexpr int MaxScreenShare = 90;
// In ms: 30000 keeps tooltips up for 30 seconds on the file list and the two quality combos.
constexpr int HintShowTime = 30000;
// The profile drop-down's row count before the options dialog exists; after that, the user's
// FDropDownItems applies.
constexpr int StartupDropDownRows = 25;
// The clock calls ShowBatchProgress once every 1000 ms.
constexpr int ClockInterval = 1000;
// The list's changes within this many ms are written to the queue's file together.
constexpr int QueueSaveDelay = 200;
constexpr int ListMinimumHeight = 70;
// QT_TRANSLATE_NOOP only marks the text for translation; tr translates it where it is used.
constexpr char VolumeHint[] = QT_TRANSLATE_NOOP(
    "TMainWindow", "The volume of the files converted now; \"Set Volume as Default\" (Options menu or right-click) keeps it "
    "for the next sessions");
// The message written into every row still busy when the window is closed during a batch.
constexpr std::string_view ClosedMessage = "Stopped when the program was closed";
constexpr char MissingFiles[] =
    QT_TRANSLATE_NOOP("TMainWindow", "Some files are missing. Please re-install this software");

// The widths suit a small font; a column whose widest text would not fit the desktop's
// font grows. The file name takes the room that is left.
struct TColumnWidth {
    // The smallest width a column gets, whatever the font.
    int Width;
    // A sample of the widest text the column holds, measured in the list's font. An empty text
    // measures as 0, so only Width counts.
    const char *WidestText;
};
// One entry per column, in column order. The loop that applies them starts after the name column.
// Worked example: if "1920x1080" measures 70 px, 70 + 12 = 82 is below 90, so the column stays 90;
// if it measures 85 px, it gets 97.
constexpr TColumnWidth ColumnWidths[FileColumnCount] = {
    {310, ""}, {90, "1920x1080"}, {80, "29.97"},  {60, "00:00:00"},   {90, ""},  {65, "MP4"},
    {57, "Loading"}, {60, "99999"}, {50, "12.5x"}, {65, "estimating..."}, {60, ""},
};
constexpr int CellPadding = 12;
constexpr int FileNameMinimumWidth = 150;

// One row of the tool bar's table. Button names the member that receives the created button, Click
// the member function a click calls, and Hint the tooltip.
struct TToolButtonSpec {
    const char *Name;
    const char *Caption;
    QStyle::StandardPixmap Picture;
    QToolButton *TMainWindow::*Button;
    void (TMainWindow::*Click)();
    const char *Hint;
};

} // namespace

// ------------------------------------------------------------------ construction

TMainWindow::TMainWindow(const TWindowEnvironment &Environment, QWidget *Parent)
    : QMainWindow(Parent), Environment(Environment),
      Dialogs(Environment.Dialogs ? *Environment.Dialogs : QtDialogs())
{
    setObjectName("Form1");
    setWindowTitle(QStringOf(WindowCaption));
    setWindowIcon(QIcon(ProgramPicture(32)));

    // When the libraries cannot be bound, a message shows and construction stops here with
    // FLibrariesBound false. CreateMainWindow then throws the window away, and showEvent and
    // SaveSettings do nothing for it.
    if (!FTranscor.InitLibraries(StdStringOf(Environment.LibraryFolder), true)) {
        Dialogs.Message(nullptr, Translated("queue_text", queue_text::Information), tr(MissingFiles),
                        TMessageIcon::Information);
        return;
    }
    FLibrariesBound = true;
    // The model comes before the batch because the batch is built on FTranscor and the model.
    FFiles = new TWindowFileList(this);
    FBatch = std::make_unique<TConversionBatch>(FTranscor, *FFiles);
    FNotifier = new TDesktopNotifier(this);

    auto *central = new QWidget(this);
    central->setObjectName("Panel1");
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 0, 4, 2);
    layout->setSpacing(3);
    // The menus come first: BuildAudioSettings finds the "SetVolumeAsDefault1" action by name, so
    // that action must already exist.
    BuildMenus();
    layout->addWidget(BuildToolBar());
    layout->addWidget(BuildOutputBar());
    // The list and the panel below share the height a larger window gives: the preview
    // grows with the window as the list does.
    layout->addWidget(BuildFileList(), 1);
    layout->addWidget(BuildLowerPanel(), 1);
    // The hidden combos are linked last; every linked combo, hidden or shown, is then refreshed by
    // ShowAllChoices.
    BuildHiddenLists(central);
    setCentralWidget(central);
    BuildStatusBar();
    BuildShortcuts();
    // The tab order needs every control, the preview's own controls included, to exist already.
    SetTabOrder();
    // The menu bar's height is added so the area below it is ClientWidth by ClientHeight.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    FitToScreen();

    // setValue emits valueChanged only when the position really changes. The direct call after it
    // sets the label and the output volume even when DefaultVolumePosition equals the slider's
    // starting position.
    FTrackBar1->setValue(DefaultVolumePosition);
    TrackBar1Change(DefaultVolumePosition);
    SetDropDownRows(StartupDropDownRows);
    // Fills every linked combo from the choice model.
    ShowAllChoices();

    FClock = new QTimer(this);
    FClock->setInterval(ClockInterval);
    // Each tick shows the batch's progress.
    connect(FClock, &QTimer::timeout, this, [this] { ShowBatchProgress(); });
    ConnectBatch();
    FSaveTimer = new QTimer(this);
    // A single-shot timer: starting it again before it fires moves the one save later, so a burst
    // of list edits ends in one write of the queue file.
    FSaveTimer->setSingleShot(true);
    FSaveTimer->setInterval(QueueSaveDelay);
    connect(FSaveTimer, &QTimer::timeout, this, [this] { SaveQueue(); });
    // The queue is restored before rowsEdited is connected, so filling the list from the file does
    // not start a save of what was just read.
    RestoreQueue();
    connect(FFiles, &TFileListModel::rowsEdited, this, [this] { QueueEdited(); });
    // The window starts with every control enabled.
    SetControlsEnabled(true);
    // Every way out keeps the settings: also a quit that does not close the window first
    // (the session ending).
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // Runs also when the application quits without closing this window first.
        SaveSettings();
        SaveQueue();
    });
    // When the session manager asks programs to save, the settings are written at once.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { SaveSettings(); });
}

TMainWindow::~TMainWindow()
{
    // The trim dialog goes with the window; its fields losing the focus then is no edit.
    for (QLineEdit *edit : {FEditTrimStart, FEditTrimEnd})
        if (edit)
            QObject::disconnect(edit, nullptr, this, nullptr);
    // The batch stops its files and detaches before the component it runs on goes; the
    // picture being made for the list ends while the libraries are still bound.
    FBatch.reset();
    // FThumbnails is a child of the window; deleting it here removes it from the children
    // destroyed later, and it ends before those children go.
    delete FThumbnails;
}

void TMainWindow::BuildMenus()
{
    // One menu command: object name, caption, optional key, and the member function it runs. A
    // null Action means the item is connected elsewhere.
    struct TMenuItem {
        const char *Name;
        const char *Caption;
        QKeySequence Shortcut;
        void (TMainWindow::*Action)();
    };
    struct TMenuSpec {
        const char *Name;
        const char *Caption;
        // Marks the menus SetControlsEnabled disables while a batch runs; View is not marked, so
        // the log can be opened during a batch.
        bool DisabledInBatch;
        std::vector<TMenuItem> Items;   // a null name is a separator
    };
    // Each entry becomes one menu in table order; a separator is written as an item with null name
    // and caption.
    const TMenuSpec menus[] = {
        {"File1", QT_TR_NOOP("&File"), true,
         {{"AddFiles1", QT_TR_NOOP("&Add Files"), QKeySequence(Qt::CTRL | Qt::Key_O), &TMainWindow::ButtonAddFileClick},
          {"AddFolder1", QT_TR_NOOP("Add F&older..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &TMainWindow::AddFolderClick},
          {"WatchFolder1", QT_TR_NOOP("&Watch a Folder..."), {}, &TMainWindow::WatchFolderClick},
          {"Convert1", QT_TR_NOOP("&Convert"), QKeySequence(Qt::CTRL | Qt::Key_Return), &TMainWindow::ButtonConvertClick},
          {nullptr, nullptr, {}, nullptr},
          {"Exit1", QT_TR_NOOP("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &TMainWindow::ExitApplication}}},
        {"Options1", QT_TR_NOOP("&Options"), true,
         {{"SetOptions1", QT_TR_NOOP("&Set Options"), {}, &TMainWindow::ShowOptionsDialog},
          {"SetVolumeAsDefault1", QT_TR_NOOP("Set &Volume as Default"), {}, &TMainWindow::SetVolumeAsDefault},
          {"FileSettings1", QT_TR_NOOP("&Trim and Tracks..."), QKeySequence(Qt::CTRL | Qt::Key_T), &TMainWindow::ShowFileSettings},
          {nullptr, nullptr, {}, nullptr},
          {"SavePreset1", QT_TR_NOOP("Save as &Preset..."), {}, &TMainWindow::SavePresetClick},
          {"ManagePresets1", QT_TR_NOOP("&Manage Presets..."), {}, &TMainWindow::ManagePresetsClick}}},
        {"View1", QT_TR_NOOP("&View"), false, {{"ActivityLog1", QT_TR_NOOP("Activity &Log"), QKeySequence(Qt::CTRL | Qt::Key_L), nullptr}}},
        {"Help1", QT_TR_NOOP("&Help"), true,
         {{"OpenHelpFile1", QT_TR_NOOP("Open &Help File"), QKeySequence(Qt::Key_F1), &TMainWindow::OpenHelpFile},
          {"VisitWebsite1", QT_TR_NOOP("&Visit Ombrel Software Website"), {}, &TMainWindow::VisitWebsite},
          {nullptr, nullptr, {}, nullptr},
          {"About1", QT_TR_NOOP("&About"), {}, &TMainWindow::ShowAboutBox}}},
    };
    QMenuBar *bar = menuBar();
    bar->setObjectName("MainMenu1");
    // A batch disables the menus without greying them out.
    bar->setStyleSheet("QMenuBar::item:disabled { color: palette(window-text); }");
    for (const TMenuSpec &entry : menus) {
        QMenu *menu = bar->addMenu(tr(entry.Caption));
        menu->setObjectName(entry.Name);
        // Only marked menus are collected in BatchMenus.
        if (entry.DisabledInBatch)
            BatchMenus.push_back(menu);
        for (const TMenuItem &item : entry.Items) {
            if (!item.Name) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(tr(item.Caption));
            action->setObjectName(item.Name);
            // An empty key sequence leaves the item without a shortcut.
            action->setShortcut(item.Shortcut);
            // The member function pointer is captured by value, so each action calls its own
            // handler.
            if (item.Action)
                connect(action, &QAction::triggered, this, [this, handler = item.Action] { (this->*handler)(); });
        }
    }
    // The folders watched, each with the item that stops watching it.
    auto *file = bar->findChild<QMenu *>("File1");
    FWatchMenu = new QMenu(tr("Watc&hed Folders"), file);
    FWatchMenu->setObjectName("WatchedFolders1");
    // The submenu is inserted before Convert, so it sits between Watch a Folder and Convert.
    file->insertMenu(file->findChild<QAction *>("Convert1"), FWatchMenu);
    // The submenu starts disabled.
    FWatchMenu->menuAction()->setEnabled(false);
    // The activity log is a pane the user opens and closes, also during a batch.
    FActionLog = findChild<QAction *>("ActivityLog1");
    FActionLog->setCheckable(true);
    connect(FActionLog, &QAction::toggled, this, [this](bool Visible) { ShowActivityLog(Visible); });
}

QWidget *TMainWindow::BuildToolBar()
{
    // One row per tool button, in the order they appear from left to right.
    const TToolButtonSpec buttons[] = {
        {"ButtonAddFile", QT_TR_NOOP("Add File"), QStyle::SP_FileDialogNewFolder, &TMainWindow::FButtonAddFile,
         &TMainWindow::ButtonAddFileClick, QT_TR_NOOP("Add files to the list (Ctrl+O)")},
        {"ButtonRemoveFile", QT_TR_NOOP("Remove File"), QStyle::SP_DialogDiscardButton, &TMainWindow::FButtonRemoveFile,
         &TMainWindow::ButtonRemoveFileClick, QT_TR_NOOP("Remove the selected files (Delete)")},
        {"ButtonClearAll", QT_TR_NOOP("Clear All "), QStyle::SP_TrashIcon, &TMainWindow::FButtonClearAll,
         &TMainWindow::ButtonClearAllClick, QT_TR_NOOP("Remove every file from the list")},
        {"ButtonStopConversion", QT_TR_NOOP("Stop"), QStyle::SP_MediaStop, &TMainWindow::FButtonStopConversion,
         &TMainWindow::ButtonStopClick, QT_TR_NOOP("Stop all conversions (Esc)")},
        {"ButtonConvert", QT_TR_NOOP("Start"), QStyle::SP_MediaPlay, &TMainWindow::FButtonConvert,
         &TMainWindow::ButtonConvertClick, QT_TR_NOOP("Convert the checked files (Ctrl+Return)")},
    };
    // Created without a parent; adding it to the central layout gives it one.
    auto *bar = new QWidget;
    bar->setObjectName("ToolBar1");
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    for (const TToolButtonSpec &entry : buttons) {
        auto *button = new QToolButton(bar);
        button->setObjectName(entry.Name);
        button->setText(tr(entry.Caption));
        button->setToolTip(tr(entry.Hint));
        button->setIcon(style()->standardIcon(entry.Picture));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        // Every tool button's caption is drawn in bold.
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        connect(button, &QToolButton::clicked, this, [this, handler = entry.Click] { (this->*handler)(); });
        // Stores the button in the member the table names, such as FButtonAddFile, so later code
        // reaches it by that member.
        this->*entry.Button = button;
        layout->addWidget(button);
    }
    // The stretch keeps the buttons packed at the left.
    layout->addStretch(1);
    return bar;
}

QWidget *TMainWindow::BuildOutputBar()
{
    auto *bar = new QWidget;
    bar->setObjectName("PanelOutput");
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *folderLabel = new QLabel(tr("Output Fol&der :"), bar);
    folderLabel->setObjectName("LabelOutputFolder");
    FEditOutputFolder = new TFolderEdit(bar);
    FEditOutputFolder->setObjectName("EditOutputFolder");
    FEditOutputFolder->setPlaceholderText(tr("Type, paste or choose a folder"));
    // Never narrower than about 18 average characters of the box's font.
    FEditOutputFolder->setMinimumWidth(FEditOutputFolder->fontMetrics().averageCharWidth() * 18);
    folderLabel->setBuddy(FEditOutputFolder);
    // editingFinished fires on Return or when the box loses the focus, not on every keystroke.
    connect(FEditOutputFolder, &QLineEdit::editingFinished, this, [this] { OutputFolderEdited(); });
    FButtonOutputFolder = new QToolButton(bar);
    FButtonOutputFolder->setObjectName("ButtonOutputFolder");
    FButtonOutputFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    FButtonOutputFolder->setToolTip(tr("Choose the output folder"));
    connect(FButtonOutputFolder, &QToolButton::clicked, this, [this] { ButtonOutputFolderClick(); });
    auto *formatLabel = new QLabel(tr("Set Output For&mat :"), bar);
    formatLabel->setObjectName("LabelOutputFormat");
    FComboOutputFormat = ChoiceCombo("ComboOutputFormat", bar);
    // Wide enough for 22 characters and an icon, whatever profile names the list holds.
    FComboOutputFormat->setMinimumContentsLength(22);
    FComboOutputFormat->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A list-style popup: the one some styles (Fusion) use by default shows every item
    // and ignores the row count the options dialog sets.
    FComboOutputFormat->setStyleSheet("QComboBox { combobox-popup: 0; }");
    formatLabel->setBuddy(FComboOutputFormat);
    // Linked to the profile model; a user's pick also runs ComboOutputFormatChange.
    ConnectChoice(FComboOutputFormat, FChoices.ComboOutputFormat, &TMainWindow::ComboOutputFormatChange);

    layout->addWidget(folderLabel);
    layout->addWidget(FEditOutputFolder, 1);
    layout->addWidget(FButtonOutputFolder);
    layout->addSpacing(8);
    layout->addWidget(formatLabel);
    layout->addWidget(FComboOutputFormat);
    return bar;
}

QWidget *TMainWindow::BuildFileList()
{
    FListView1 = new QTableView;
    FListView1->setObjectName("ListView1");
    FListView1->setModel(FFiles);
    QHeaderView *header = FListView1->horizontalHeader();
    // Each column after the name gets its table width, or its widest sample text plus CellPadding
    // when that is wider.
    for (int column = colFileName + 1; column < FileColumnCount; ++column) {
        const TColumnWidth &entry = ColumnWidths[column];
        const int width =
            std::max(entry.Width, FListView1->fontMetrics().horizontalAdvance(entry.WidestText) + CellPadding);
        FListView1->setColumnWidth(column, width);
    }
    header->setMinimumSectionSize(30);
    // Both the name and result columns stretch, so they share whatever width the fixed columns
    // leave.
    header->setSectionResizeMode(colFileName, QHeaderView::Stretch);
    // The profile column gets its plain table width after the loop, replacing whatever the loop
    // gave it.
    FListView1->setColumnWidth(colProfile, ColumnWidths[colProfile].Width);
    header->setSectionResizeMode(colResult, QHeaderView::Stretch);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    FListView1->setMinimumWidth(FileNameMinimumWidth);
    FListView1->verticalHeader()->hide();
    // Rows are 6 px taller than the font's height.
    FListView1->verticalHeader()->setDefaultSectionSize(FListView1->fontMetrics().height() + 6);
    // The pictures beside the names fill a row's height in a 16:9 box; they are made at
    // twice that, for screens of two device pixels per pixel.
    const int pictureHeight = FListView1->fontMetrics().height() + 2;
    const QSize pictureBox(pictureHeight * 16 / 9, pictureHeight);
    FListView1->setIconSize(pictureBox);
    FThumbnails = new TRowThumbnails(pictureBox * 2, this);
    // The model asks for thumbnails of the rows it holds now and of those added later.
    FFiles->ShowThumbnails(FThumbnails);
    FListView1->setShowGrid(true);
    FListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FListView1->setWordWrap(false);
    FListView1->setTextElideMode(Qt::ElideMiddle);
    FListView1->setToolTipDuration(HintShowTime);
    FListView1->setMinimumHeight(ListMinimumHeight);
    FListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both the view and its viewport accept drops; drops on the viewport reach eventFilter, and
    // AcceptsDrop may take them before the view does.
    FListView1->setAcceptDrops(true);
    FListView1->viewport()->setAcceptDrops(true);
    // Rows are dragged to another place; files dropped from outside are added.
    FListView1->setDragEnabled(true);
    FListView1->setDragDropMode(QAbstractItemView::DragDrop);
    FListView1->setDefaultDropAction(Qt::MoveAction);
    FListView1->setDropIndicatorShown(true);
    // Drops on the viewport go through eventFilter, where AcceptsDrop may take them before the
    // view handles them.
    FListView1->viewport()->installEventFilter(this);
    connect(FListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Position) { ShowListPopup(Position); });
    // On a selection change, the preview, the log pane, the settings panel and the trim fields all
    // follow the current row. CurrentRow gives -1 when nothing is selected, and the preview is
    // told then that no row is selected.
    connect(FListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const int current = CurrentRow();
        if (FPreview)
            FPreview->ListView1SelectItem(current, current >= 0);
        ShowCurrentLog();
        ShowRowSettings(current);
        ShowRowTrim(current);
    });
    connect(FFiles, &TFileListModel::logChanged, this, [this](int Row) {
        // A log changed on another row is not shown; only the current row's log is redrawn.
        if (Row == CurrentRow())
            ShowLogOf(Row);
    });
    // After the model is reset, the log pane shows the current row again.
    connect(FFiles, &QAbstractItemModel::modelReset, this, [this] { ShowCurrentLog(); });
    BuildListPopup();

    // The log pane is hidden until the Activity Log item is checked.
    FLogView = new QPlainTextEdit;
    FLogView->setObjectName("LogView");
    FLogView->setReadOnly(true);
    FLogView->setLineWrapMode(QPlainTextEdit::NoWrap);
    FLogView->setPlaceholderText(tr("The selected file's messages appear here."));
    FLogView->setVisible(false);

    // The list gets three parts of the height for every one part the log gets; neither pane can be
    // dragged down to nothing.
    FSplitterList = new QSplitter(Qt::Vertical);
    FSplitterList->setObjectName("SplitterList");
    FSplitterList->addWidget(FListView1);
    FSplitterList->addWidget(FLogView);
    FSplitterList->setStretchFactor(0, 3);
    FSplitterList->setStretchFactor(1, 1);
    FSplitterList->setChildrenCollapsible(false);
    return FSplitterList;
}

void TMainWindow::BuildListPopup()
{
    struct TPopupItem {
        const char *Name;
        const char *Caption;
        // A std::function, because the actions are lambdas capturing this rather than plain member
        // functions.
        std::function<void()> Action;
        // Keys that work while the list has the focus; the menu shows them beside the item.
        QKeySequence Keys;
    };
    // Separators are written as entries with null name and caption.
    const TPopupItem popupItems[] = {
        {"CheckAllItems1", QT_TR_NOOP("Check All Items"), [this] { SetAllChecked(true); }, {}},
        {"UncheckAllItems1", QT_TR_NOOP("Uncheck All Items"), [this] { SetAllChecked(false); }, {}},
        {nullptr, nullptr, nullptr, {}},
        {"RemoveSelectedItem1", QT_TR_NOOP("Remove Selected Item"), [this] { ButtonRemoveFileClick(); },
         QKeySequence(QKeySequence::Delete)},
        {"ClearAllItems1", QT_TR_NOOP("Clear All Items"), [this] { ButtonClearAllClick(); }, {}},
        {"ClearFinished1", QT_TR_NOOP("Clear Finished"), [this] { ClearFinishedClick(); }, {}},
        {nullptr, nullptr, nullptr, {}},
        {"MoveUp1", QT_TR_NOOP("Move Up"), [this] { MoveSelection(-1); }, QKeySequence(Qt::ALT | Qt::Key_Up)},
        {"MoveDown1", QT_TR_NOOP("Move Down"), [this] { MoveSelection(1); }, QKeySequence(Qt::ALT | Qt::Key_Down)},
        {"ConvertAgain1", QT_TR_NOOP("Convert Again"), [this] { ConvertAgainClick(); }, {}},
        {"FileSettingsPopup1", QT_TR_NOOP("Trim and Tracks..."), [this] { ShowFileSettings(); }, {}},
        {nullptr, nullptr, nullptr, {}},
        {"PlaySelectedFile1", QT_TR_NOOP("Play Selected File"),
         [this] {
             if (FPreview)
                 FPreview->PlaySelectedFile1Click();
         },
         {}},
        {"SplitSelectedFile1", QT_TR_NOOP("Split Selected File"), [] {}, {}},
    };
    FPopupMenuList = new QMenu(FListView1);
    FPopupMenuList->setObjectName("PopupMenuList");
    for (const TPopupItem &item : popupItems) {
        if (!item.Name) {
            FPopupMenuList->addSeparator();
            continue;
        }
        QAction *action = FPopupMenuList->addAction(tr(item.Caption));
        action->setObjectName(item.Name);
        // Each item's lambda runs when the item is triggered, from the popup or by its key.
        connect(action, &QAction::triggered, this, item.Action);
        if (!item.Keys.isEmpty()) {
            // Delete removes rows only while the list has the focus, not while a folder
            // is typed.
            action->setShortcut(item.Keys);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            action->setShortcutVisibleInContextMenu(true);
            // The action must also be added to the list for its key to work; the shortcut context
            // then limits it to the list and its children.
            FListView1->addAction(action);
        }
        if (std::string_view(item.Name) == "SplitSelectedFile1")
            action->setVisible(false);
    }
}

QWidget *TMainWindow::BuildVideoSettings(QWidget *Parent)
{
    auto *video = new QGroupBox(tr("Video Settings"), Parent);
    video->setObjectName("GroupVideoSettings");
    FComboVideoQuality = ChoiceCombo("ComboVideoQuality", video);
    FComboVideoSize = ChoiceCombo("ComboVideoSize", video);
    FComboVideoFramerate = ChoiceCombo("ComboVideoFramerate", video);
    ConnectChoice(FComboVideoQuality, FChoices.ComboVideoQuality, &TMainWindow::ComboVideoQualityChange);
    // Size and frame rate have no handler of their own; a pick only updates the model and goes
    // through the shared steps in ConnectChoice.
    ConnectChoice(FComboVideoSize, FChoices.ComboVideoSize, nullptr);
    ConnectChoice(FComboVideoFramerate, FChoices.ComboVideoFramerate, nullptr);
    const std::pair<const char *, QComboBox *> rows[] = {
        {QT_TR_NOOP("Video &Quality :"), FComboVideoQuality}, {QT_TR_NOOP("Video Si&ze :"), FComboVideoSize},
        {QT_TR_NOOP("Frame &Rate :"), FComboVideoFramerate}};
    auto *layout = new QGridLayout(video);
    // Each label is the buddy of its combo, so its mnemonic focuses that combo.
    for (int row = 0; row < 3; ++row) {
        auto *label = new QLabel(tr(rows[row].first), video);
        label->setBuddy(rows[row].second);
        layout->addWidget(label, row, 0);
        layout->addWidget(rows[row].second, row, 1);
    }
    layout->setColumnStretch(1, 1);
    return video;
}

QWidget *TMainWindow::BuildAudioSettings(QWidget *Parent)
{
    auto *audio = new QGroupBox(tr("Audio Settings"), Parent);
    audio->setObjectName("GroupAudioSettings");
    FComboAudioQuality = ChoiceCombo("ComboAudioQuality", audio);
    FComboAudioChannels = ChoiceCombo("ComboAudioChannels", audio);
    ConnectChoice(FComboAudioQuality, FChoices.ComboAudioQuality, &TMainWindow::ComboAudioQualityChange);
    ConnectChoice(FComboAudioChannels, FChoices.ComboAudioChannels, nullptr);
    FTrackBar1 = new QSlider(Qt::Horizontal, audio);
    FTrackBar1->setObjectName("TrackBar1");
    // One slider position per volume step, from 0 to VolumePositionCount - 1. A page step of 1
    // makes a click on the track move one step.
    FTrackBar1->setRange(0, VolumePositionCount - 1);
    FTrackBar1->setPageStep(1);
    FTrackBar1->setTickPosition(QSlider::TicksBelow);
    FTrackBar1->setTickInterval(1);
    // The settings are captured before the move, so PanelEdited receives them as they were and the
    // new ones are already in place.
    connect(FTrackBar1, &QSlider::valueChanged, this, [this](int Position) {
        const TRowSettings before = CaptureSettings(FChoices, Volume.Position);
        TrackBar1Change(Position);
        PanelEdited(before);
    });
    // The volume changes this session's files; its menu (as Options) keeps it for the next.
    FTrackBar1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Relies on BuildMenus having created this action; the slider's right-click menu shows the
    // same item as the Options menu.
    FTrackBar1->addAction(findChild<QAction *>("SetVolumeAsDefault1"));
    FLabelVolume = new QLabel(audio);
    FLabelVolume->setObjectName("LabelVolume");
    // The label is wide enough for "200%" plus 4 px, so it does not jump as the volume changes.
    FLabelVolume->setMinimumWidth(FLabelVolume->fontMetrics().horizontalAdvance("200%") + 4);
    const std::pair<const char *, QWidget *> rows[] = {
        {QT_TR_NOOP("A&udio Quality :"), FComboAudioQuality}, {QT_TR_NOOP("Cha&nnels :"), FComboAudioChannels},
        {QT_TR_NOOP("Vo&lume :"), FTrackBar1}};
    auto *layout = new QGridLayout(audio);
    for (int row = 0; row < 3; ++row) {
        auto *label = new QLabel(tr(rows[row].first), audio);
        label->setBuddy(rows[row].second);
        layout->addWidget(label, row, 0);
        // The two combos span columns 1 and 2; the slider takes only column 1, so the volume label
        // fits in column 2 beside it.
        layout->addWidget(rows[row].second, row, 1, 1, row == 2 ? 1 : 2);
    }
    layout->addWidget(FLabelVolume, 2, 2);
    layout->setColumnStretch(1, 1);

    // The video quality combo was made by BuildVideoSettings, which BuildLowerPanel calls first.
    // Its Enter events reach eventFilter, as the audio quality combo's do.
    for (QComboBox *quality : {FComboVideoQuality, FComboAudioQuality}) {
        quality->setToolTipDuration(HintShowTime);
        quality->installEventFilter(this);
    }
    return audio;
}

QWidget *TMainWindow::BuildLowerPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName("PanelSettings");
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    FProgressBar1 = new QProgressBar(panel);
    FProgressBar1->setObjectName("ProgressBar1");
    // The bar shows whole percents from 0 to 100.
    FProgressBar1->setRange(0, 100);
    FProgressBar1->setValue(0);
    FProgressBar1->setTextVisible(true);
    FProgressBar1->setFormat("%p%");
    FButtonStopSmall = new QPushButton(tr("Stop"), panel);
    FButtonStopSmall->setObjectName("ButtonStopSmall");
    connect(FButtonStopSmall, &QPushButton::clicked, this, [this] { ButtonStopClick(); });
    FComboWhenDone = new QComboBox(panel);
    FComboWhenDone->setObjectName("ComboWhenDone");
    FComboWhenDone->setToolTip(tr("What to do when the batch has converted its files"));
    // Items follow WhenDoneEntries in order, so an index stored in FWhenDone picks the same entry.
    for (const TWhenDoneEntry &entry : WhenDoneEntries())
        FComboWhenDone->addItem(tr("When done: %1").arg(QCoreApplication::translate("TWhenDone", entry.Caption)));
    // Only the user's pick updates FWhenDone; LoadSettings sets the index with setCurrentIndex,
    // which raises no activated.
    connect(FComboWhenDone, &QComboBox::activated, this, [this](int Index) { FWhenDone = Index; });
    auto *progress = new QHBoxLayout;
    progress->addWidget(FProgressBar1, 1);
    progress->addWidget(FButtonStopSmall);
    progress->addWidget(FComboWhenDone);

    // The settings keep their size; the preview takes the room a larger window gives.
    auto *settings = new QVBoxLayout;
    auto *groups = new QHBoxLayout;
    groups->addWidget(BuildVideoSettings(panel), 1);
    groups->addWidget(BuildAudioSettings(panel), 1);
    settings->addLayout(groups);
    settings->addLayout(progress);
    settings->addStretch(1);
    auto *settingsBox = new QWidget(panel);
    settingsBox->setObjectName("PanelChoices");
    settingsBox->setLayout(settings);
    settings->setContentsMargins(0, 0, 0, 0);
    // Horizontally the settings column keeps its size hint, and the preview beside it takes the
    // extra width.
    settingsBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    BuildPreview(panel);
    BuildFileSettings();
    layout->addWidget(settingsBox, 0, Qt::AlignTop);
    // Built by BuildPreview just above, so FPreview is set before it is added.
    layout->addWidget(FPreview, 1);
    return panel;
}

void TMainWindow::BuildPreview(QWidget *Parent)
{
    TPreviewHost host;
    // The pane reads the window's state through these callbacks at the moment it needs it, never
    // from a copy.
    host.ConversionRunning = [this] { return BatchActive(); };
    host.SelectedIndex = [this] { return CurrentRow(); };
    host.RowCaption = [this](int Index) { return QStringOf(Row(Index).FileName); };
    host.OutputFolder = [this] { return FEditOutputFolder->text(); };
    host.BrowseForFolder = [this] { ButtonOutputFolderClick(); };
    host.Dialogs = &Dialogs;
    FPreview = new PreviewPane(std::move(host), Parent);
    // The name is given only when the pane did not set one itself.
    if (FPreview->objectName().isEmpty())
        FPreview->setObjectName("PreviewPane");
    connect(FPreview, &PreviewPane::SnapshotSaved, this, [this](const QString &Path) { SnapshotSaved(Path); });
}

void TMainWindow::BuildHiddenLists(QWidget *Parent)
{
    // Read like the others, never shown: the codecs and the sample rate are what the
    // profile preselects, the bit rates follow the quality levels, zoom and aspect are
    // set in the options dialog.
    const std::pair<const char *, TChoiceList *> hidden[] = {
        {"ComboVideoCodec", &FChoices.ComboVideoCodec},     {"ComboAudioCodec", &FChoices.ComboAudioCodec},
        {"ComboSamplingRate", &FChoices.ComboSamplingRate}, {"ComboVideoBitrate", &FChoices.ComboVideoBitrate},
        {"ComboAudioBitrate", &FChoices.ComboAudioBitrate}, {"ComboLetterBox", &FChoices.ComboLetterBox},
        {"ComboAspectRatio", &FChoices.ComboAspectRatio},
    };
    // Each hidden combo is linked to its list like a visible one and is shown only when the list's
    // Visible flag is set.
    for (const auto &[name, list] : hidden) {
        QComboBox *combo = ChoiceCombo(name, Parent);
        ConnectChoice(combo, *list, nullptr);
        combo->setVisible(list->Visible);
    }
}

void TMainWindow::BuildStatusBar()
{
    struct TPanelSpec {
        const char *Text;
        int MinimumWidth;
        int Stretch;
    };
    // The state panel takes what room there is: it names the files being converted.
    constexpr TPanelSpec panels[StatusPanelCount] = {{QT_TR_NOOP("Ready"), 150, 1}, {"", 300, 0}, {"", 50, 0}};
    QStatusBar *bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(true);
    for (int index = 0; index < StatusPanelCount; ++index) {
        // An empty text gives an empty panel without going through tr.
        auto *panel = new QLabel(*panels[index].Text ? tr(panels[index].Text) : QString(), bar);
        panel->setObjectName(QString("StatusPanel%1").arg(index));
        panel->setMinimumWidth(panels[index].MinimumWidth);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel, panels[index].Stretch);
        StatusPanels.push_back(panel);
        // The Open Folder button goes right after the state panel and starts hidden.
        if (index == spState) {
            FButtonOpenFolder = new QToolButton(bar);
            FButtonOpenFolder->setObjectName("ButtonOpenSnapshotFolder");
            FButtonOpenFolder->setText(tr("Open Folder"));
            FButtonOpenFolder->setToolTip(tr("Open the folder the snapshot was saved in"));
            FButtonOpenFolder->setAutoRaise(true);
            FButtonOpenFolder->hide();
            connect(FButtonOpenFolder, &QToolButton::clicked, this, [this] {
                // Opens the folder holding the last snapshot: "/a/b/shot.png" opens "/a/b".
                Dialogs.OpenUrl(QUrl::fromLocalFile(QFileInfo(FSnapshotPath).path()));
            });
            bar->addWidget(FButtonOpenFolder);
        }
    }
    // The snapshot's line is elided again for the panel's new width.
    StatusPanels[spState]->installEventFilter(this);
}

void TMainWindow::BuildShortcuts()
{
    // Escape stops the batch wherever the focus is in the window.
    auto *stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stop->setObjectName("ShortcutStop");
    connect(stop, &QShortcut::activated, this, [this] { ButtonStopClick(); });
    // Key_Enter is the keypad's Enter; the Convert menu item already carries Ctrl+Return.
    auto *start = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    start->setObjectName("ShortcutStartKeypad");
    connect(start, &QShortcut::activated, this, [this] { ButtonConvertClick(); });
}

// Tab goes through the window from what the user works on most: the list, the profile,
// the output folder, the settings column by column, the progress row, the preview, and
// last the tool bar (whose commands also have keys).
void TMainWindow::SetTabOrder()
{
    std::vector<QWidget *> order = {FListView1,         FComboOutputFormat,  FEditOutputFolder,  FButtonOutputFolder,
                                    FComboVideoQuality, FComboVideoSize,     FComboVideoFramerate, FComboAudioQuality,
                                    FComboAudioChannels, FTrackBar1,         FButtonStopSmall,   FComboWhenDone};
    for (QWidget *control : FPreview->TabOrder())
        order.push_back(control);
    for (QToolButton *button :
         {FButtonAddFile, FButtonRemoveFile, FButtonClearAll, FButtonStopConversion, FButtonConvert})
        order.push_back(button);
    // Each control is linked to the next, so Tab follows the vector's order.
    for (std::size_t index = 1; index < order.size(); ++index)
        QWidget::setTabOrder(order[index - 1], order[index]);
    // StrongFocus lets these buttons take the focus by both Tab and click.
    for (QToolButton *button : {FButtonAddFile, FButtonRemoveFile, FButtonClearAll, FButtonStopConversion,
                                FButtonConvert, FButtonOutputFolder})
        button->setFocusPolicy(Qt::StrongFocus);
    // The window opens with the list in hand.
    FListView1->setFocus();
}

QComboBox *TMainWindow::ChoiceCombo(const char *Name, QWidget *Parent)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    // Not editable: the user can only pick items the model offers.
    combo->setEditable(false);
    return combo;
}

void TMainWindow::ConnectChoice(QComboBox *Combo, TChoiceList &List, void (TMainWindow::*Handler)())
{
    // The link lets ShowAllChoices refresh this combo from the list. List must live as long as the
    // window; it is a member of FChoices.
    ComboLinks.push_back({Combo, &List});
    // Only the user's own picks count as changes; showing the model raises none.
    connect(Combo, &QComboBox::activated, this, [this, Combo, &List, Handler](int Index) {
        // The user's presets follow the profiles in the profile list.
        if (Combo == FComboOutputFormat && PresetItemChosen(Index))
            return;
        // Order matters: capture the old settings, set the model's index, run the handler (a new
        // profile can refill other lists), refresh every combo because one list can change others,
        // remember the choices, then report the edit.
        const TRowSettings before = CaptureSettings(FChoices, Volume.Position);
        List.SetItemIndex(Index);
        if (Handler)
            (this->*Handler)();
        ShowAllChoices();
        FMemory.Remember(FChoices);
        PanelEdited(before);
    });
}

std::unique_ptr<TMainWindow> CreateMainWindow(const TWindowEnvironment &Environment)
{
    auto window = std::make_unique<TMainWindow>(Environment);
    // A window whose libraries could not be bound is thrown away, and the caller receives null.
    if (!window->LibrariesBound())
        return nullptr;
    // The dialogs are made only for a complete window; LoadSettings, called from CreateDialogs,
    // needs every control.
    window->CreateDialogs();
    return window;
}

void TMainWindow::CreateDialogs()
{
    // The About box is made once and kept; ShowAboutBox shows it modally.
    FAbout = new TAboutBox(Dialogs, QUILLON_WEB_URL, QUILLON_SUPPORT_MAIL, this);

    // The options dialog exists before LoadSettings runs, so LoadSettings can push the stored
    // values into it.
    FOptions = new TAdditionalOptions(this);
    LoadSettings();
    // Copied once, after the settings are loaded; from then on only the dialog sends changes to
    // the window.
    FOptions->ShowLetterBox(FChoices.ComboLetterBox.ItemIndex);
    FOptions->ShowAspectRatio(FChoices.ComboAspectRatio.ItemIndex);
    connect(FOptions, &TAdditionalOptions::overwriteChanged, this,
            [this](bool Overwrite) { Settings.Overwrite = Overwrite; });
    connect(FOptions, &TAdditionalOptions::dropDownItemsChanged, this, [this](int Rows) {
        // Stored for later profile changes, which set the row count again, and applied at once.
        FDropDownItems = Rows;
        SetDropDownRows(Rows);
    });
    connect(FOptions, &TAdditionalOptions::letterBoxChanged, this, [this](int Index) {
        // The same steps as a pick in the window's own combos, without a handler and without
        // remembering the choice.
        const TRowSettings before = CaptureSettings(FChoices, Volume.Position);
        FChoices.ComboLetterBox.SetItemIndex(Index);
        ShowAllChoices();
        PanelEdited(before);
    });
    connect(FOptions, &TAdditionalOptions::aspectRatioChanged, this, [this](int Index) {
        const TRowSettings before = CaptureSettings(FChoices, Volume.Position);
        FChoices.ComboAspectRatio.SetItemIndex(Index);
        ShowAllChoices();
        PanelEdited(before);
    });
    connect(FOptions, &TAdditionalOptions::simultaneousChanged, this,
            [this](int Setting) { FSimultaneous = Setting; });
}

// ------------------------------------------------------------------ showing and closing

void TMainWindow::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // FormShow runs only on the first show of a window whose libraries are bound.
    if (FShown || !FLibrariesBound)
        return;
    FShown = true;
    FormShow();
}

void TMainWindow::FormShow()
{
    // The restored profile fills the lists, then the restored levels pick the rates.
    ComboOutputFormatChange();
    ShowAllChoices();
    if (!StartupFiles.isEmpty())
        QTimer::singleShot(0, this, [this] { AddMediaFiles(std::exchange(StartupFiles, {})); });
}

void TMainWindow::closeEvent(QCloseEvent *Event)
{
    // Closing during a batch asks first; a No leaves the window open and the batch running.
    if (BatchActive()) {
        if (!Dialogs.Confirm(this, Translated("queue_text", queue_text::Confirmation),
                             Translated("queue_text", queue_text::StopAllAndQuit))) {
            Event->ignore();
            return;
        }
        // The running files close their outputs validly before the window goes.
        FQuitting = true;
        // Blocks until the batch has stopped.
        FBatch->StopAndWait();
        // The files stopped here wait for the next start; what they had written goes.
        for (int row = 0; row < RowCount(); ++row)
            if (IsBusy(FFiles->Row(row)))
                FFiles->MarkEnded(row, TRowState::Abort, std::string(ClosedMessage));
        SetControlsEnabled(true);
        // The launcher's progress bar is hidden once the batch has been stopped.
        FNotifier->ShowProgress(0, false);
    }
    // Every accepted close saves the settings and the queue; aboutToQuit saves them again.
    SaveSettings();
    SaveQueue();
    // The preview lets go of what it shows before the window closes.
    if (FPreview)
        FPreview->ReleasePreview();
    if (FOptions)
        FOptions->close();
    Event->accept();
}

// Leaves the way closing the window does: asking first during a batch, and keeping the
// settings. The application ends when its last window has closed.
void TMainWindow::ExitApplication()
{
    close();
}

// ------------------------------------------------------------------ menus

void TMainWindow::OpenHelpFile()
{
    Dialogs.OpenUrl(QUrl::fromLocalFile(QStringOf(HelpFileFor(StdStringOf(Environment.ProgramFolder)))));
}

void TMainWindow::VisitWebsite()
{
    Dialogs.OpenUrl(QUrl(QUILLON_WEB_URL));
}

void TMainWindow::ShowAboutBox()
{
    // FAbout is null until CreateDialogs has run.
    if (FAbout)
        Dialogs.ShowModal(*FAbout);
}

void TMainWindow::SetVolumeAsDefault()
{
    // The position is stored and saved at once, not only at exit.
    FDefaultVolume = Volume.Position;
    ShowStatus(spState, tr("The volume %1 is the default from now on").arg(FLabelVolume->text()));
    SaveSettings();
}

void TMainWindow::ShowOptionsDialog()
{
    if (!FOptions)
        return;
    // Shown without a modal loop and brought in front, whether or not it was open already.
    FOptions->show();
    FOptions->raise();
}

// ------------------------------------------------------------------ choice lists

void TMainWindow::ComboOutputFormatChange()
{
    // When the model reports false for the profile change, the combos are only refreshed; no
    // quality preset is applied and no remembered choices are recalled.
    if (!FChoices.ComboOutputFormatChange()) {
        ShowAllChoices();
        return;
    }
    // The quality levels shown stay in force for the new profile's rates, unless the
    // user made choices of the profile's own before.
    FChoices.ApplyQualityPreset();
    FMemory.Recall(FChoices);
    // Before the options dialog exists, the start-up row count applies; after that, the user's
    // count does.
    SetDropDownRows(FOptions ? FDropDownItems : StartupDropDownRows);
    ShowAllChoices();
}

void TMainWindow::ComboVideoQualityChange()
{
    FChoices.ComboVideoQualityChange();
}

void TMainWindow::ComboAudioQualityChange()
{
    FChoices.ComboAudioQualityChange();
}

void TMainWindow::TrackBar1Change(int Position)
{
    // The volume model turns the slider position into the label's text and the output volume.
    Volume.TrackBar1Change(Position);
    FLabelVolume->setText(QStringOf(Volume.LabelVolume));
    Settings.OutputVolume = Volume.OutputVolume;
}

void TMainWindow::ShowAllChoices()
{
    // The preset items are taken out first so the profile combo holds only the model's items while
    // ShowChoices compares them. Otherwise the extra items would fail that comparison and the list
    // would be rebuilt on every refresh.
    HidePresetItems();
    for (const TComboLink &link : ComboLinks)
        ShowChoices(*link.Combo, *link.List);
    ShowPresetItems();
    // The volume is a choice like the lists: a profile that copies the sound leaves it
    // as it is, and the slider says so.
    FTrackBar1->setEnabled(FChoices.VolumeNotApplied.empty());
    FTrackBar1->setToolTip(FChoices.VolumeNotApplied.empty()
                               ? tr(VolumeHint)
                               : QStringOf(FChoices.VolumeNotApplied));
}

void TMainWindow::SetDropDownRows(int Rows)
{
    // This row count takes effect because the profile combo uses the list-style popup.
    FComboOutputFormat->setMaxVisibleItems(Rows);
}

bool TMainWindow::eventFilter(QObject *Watched, QEvent *Event)
{
    // Moving the mouse over a quality combo tells the model, and the combos are refreshed.
    // Returning false lets the combo still receive the event.
    if (Event->type() == QEvent::Enter && (Watched == FComboVideoQuality || Watched == FComboAudioQuality)) {
        if (Watched == FComboVideoQuality)
            FChoices.ComboVideoQualityMouseEnter();
        else
            FChoices.ComboAudioQualityMouseEnter();
        ShowAllChoices();
        return false;
    }
    // When the state panel is resized, the snapshot path is elided again for its new width.
    if (Event->type() == QEvent::Resize && !StatusPanels.empty() && Watched == StatusPanels[spState])
        ShowSnapshotPath();
    // Drops on the list's viewport that AcceptsDrop takes are consumed, so the view does not
    // handle them too.
    if (FListView1 && Watched == FListView1->viewport() && AcceptsDrop(Event))
        return true;
    return QMainWindow::eventFilter(Watched, Event);
}

// ------------------------------------------------------------------ settings

namespace {

// Bundles references to the window's fields, so one loader or saver reads and writes them in
// place. The argument order must match the fields of TSettingsState.
TSettingsState StateOf(TQueueSettings &Settings, TProfileChoices &Choices, int &DropDownItems, int &Simultaneous,
                       int &Volume, std::string &OpenFolder, std::string &Geometry, int &WhenDone)
{
    return TSettingsState{Settings.OutputFolder,  Choices.ComboOutputFormat, Settings.Overwrite,
                          DropDownItems,          Choices.ComboLetterBox,    Choices.ComboVideoQuality,
                          Choices.ComboAudioQuality, Simultaneous,         Volume,
                          Choices.ComboAspectRatio, OpenFolder,             Geometry,
                          WhenDone};
}

} // namespace

void TMainWindow::LoadSettings()
{
    std::unique_ptr<QSettings> store = OpenSettings();
    // The state refers to the window's own members, so loading writes straight into them.
    TSettingsState state = StateOf(Settings, FChoices, FDropDownItems, FSimultaneous, FDefaultVolume, FOpenFolder, FGeometry,
                                   FWhenDone);
    ::LoadSettings(*store, state);
    // The per-profile choices and the log pane's state come from the same store.
    LoadPanelMemory(*store, FMemory);
    // With no folder chosen yet, the user's videos folder is the one offered.
    if (Settings.OutputFolder.empty())
        Settings.OutputFolder = StdStringOf(Environment.DefaultOutputFolder);
    ShowOutputFolder();
    FComboWhenDone->setCurrentIndex(FWhenDone);
    // FShowingRow is true while setValue runs the slider's valueChanged handler.
    FShowingRow = true;
    FTrackBar1->setValue(FDefaultVolume);
    TrackBar1Change(FDefaultVolume);
    FShowingRow = false;
    // Opens or closes the log pane as it was at the last save.
    ShowActivityLog(FMemory.ActivityLogShown);
    // Empty geometry means nothing was saved yet; the window keeps its starting size.
    if (!FGeometry.empty())
        restoreGeometry(QByteArray::fromStdString(FGeometry));
    // A size kept from a larger screen or a smaller scale factor is fitted too.
    FitToScreen();
    ShowAllChoices();
    // Show methods raise no change signals, so pushing the loaded values does not send them back.
    if (FOptions) {
        FOptions->ShowOverwrite(Settings.Overwrite);
        FOptions->ShowDropDownItems(FDropDownItems);
        FOptions->ShowSimultaneous(FSimultaneous);
    }
}

void TMainWindow::SaveSettings()
{
    // A window whose libraries were not bound saves nothing, so a failed start does not overwrite
    // the stored settings with defaults.
    if (!FLibrariesBound)
        return;
    // The window's geometry is kept as bytes in a string.
    FGeometry = StdStringOf(saveGeometry());
    std::unique_ptr<QSettings> store = OpenSettings();
    TSettingsState state = StateOf(Settings, FChoices, FDropDownItems, FSimultaneous, FDefaultVolume, FOpenFolder, FGeometry,
                                   FWhenDone);
    ::SaveSettings(*store, state);
    // The log pane's state is read from the action's check mark.
    FMemory.ActivityLogShown = FActionLog->isChecked();
    SavePanelMemory(*store, FMemory);
}

// The window takes at most 90 % of the screen's free room in either direction (the
// desktop's panels left out), so that its frame, the preview's controls and the status
// bar stay on the screen at any scale factor, and it is placed inside that room.
void TMainWindow::FitToScreen()
{
    const QScreen *display = screen();
    if (!display)
        return;
    const QRect room = display->availableGeometry();
    // Worked example: free room of 1920 by 1040 gives at most 1728 by 936, and the starting window
    // fits unchanged. Free room of 800 by 600 gives 720 by 540, so a taller window is cut to 540
    // and then grown back to its minimum size hint.
    const QSize most(room.width() * MaxScreenShare / 100, room.height() * MaxScreenShare / 100);
    QSize fitted = size().boundedTo(most).expandedTo(minimumSizeHint());
    // A maximised or full-screen window is left as it is.
    if (isMaximized() || isFullScreen())
        return;
    resize(fitted);
    QRect placed(pos(), fitted);
    // The window is moved only when it lies partly outside the free room; it is then centred in
    // that room.
    if (!room.contains(placed)) {
        placed.moveCenter(room.center());
        move(placed.topLeft());
    }
}

void TMainWindow::ShowOutputFolder()
{
    // The box shows the folder as stored in the settings.
    FEditOutputFolder->setText(QStringOf(Settings.OutputFolder));
}
