// The window's construction, its start-up and closing, menus, settings and dialogs.
#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "AboutBox.h"
#include "AdditionalOptions.h"
#include "ChoiceBinding.h"
#include "DialogSeam.h"
#include "PreviewPane.h"
#include "ProgramLocations.h"
#include "Settings.h"

#ifndef QUILLON_WEB_URL
#define QUILLON_WEB_URL "https://www.ombrel.example/"
#endif
#ifndef QUILLON_SUPPORT_MAIL
#define QUILLON_SUPPORT_MAIL "support@ombrel.example"
#endif

namespace {

constexpr int ClientWidth = 753;
constexpr int ClientHeight = 532;
constexpr int HintShowTime = 30000;
constexpr int StartupDropDownRows = 25;
constexpr int RestartInterval = 200;
constexpr char MissingFiles[] = "Some files are missing. Please re-install this software";

// The widths suit a small font; a column whose widest text would not fit the desktop's
// font grows, and the file name column gives up that room.
struct TColumnSpec {
    const char *Caption;
    int Width;
    Qt::Alignment Alignment;
    const char *WidestText;
};
constexpr TColumnSpec FileColumns[FileColumnCount] = {
    {"Video File Name", 310, Qt::AlignLeft | Qt::AlignVCenter, ""},
    {"Video Size", 90, Qt::AlignCenter, "1920x1080"},
    {"FrameRate", 80, Qt::AlignCenter, "29.97"},
    {"Duration", 60, Qt::AlignCenter, "00:00:00"},
    {"Output", 65, Qt::AlignCenter, "MP4"},
    {"Progress", 57, Qt::AlignCenter, "Loading"},
    {"Frames", 60, Qt::AlignCenter, "99999"},
};
constexpr int CellPadding = 12;

struct TToolButtonSpec {
    const char *Name;
    const char *Caption;
    QStyle::StandardPixmap Picture;
    QToolButton *TMainWindow::*Button;
    void (TMainWindow::*Click)();
};

QLabel *Caption(const QString &Text, QWidget *Parent)
{
    auto *label = new QLabel(Text, Parent);
    return label;
}

QString FromView(std::string_view Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

} // namespace

// ------------------------------------------------------------------ construction

TMainWindow::TMainWindow(const TWindowEnvironment &Environment, QWidget *Parent)
    : QMainWindow(Parent), Environment(Environment),
      Dialogs(Environment.Dialogs ? *Environment.Dialogs : QtDialogs())
{
    setObjectName("Form1");
    setWindowTitle("Quillon");
    setWindowIcon(QIcon(ProgramPicture(32)));

    if (!FTranscor.InitLibraries(Environment.LibraryFolder.toStdString(), true)) {
        Dialogs.Message(nullptr, FromView(queue_text::Information), MissingFiles, TMessageIcon::Information);
        return;
    }
    FLibrariesBound = true;

    auto *central = new QWidget(this);
    central->setObjectName("Panel1");
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 0, 4, 2);
    layout->setSpacing(3);
    BuildMenus();
    layout->addWidget(BuildToolBar());
    layout->addWidget(BuildOutputBar());
    layout->addWidget(BuildFileList(), 1);
    layout->addWidget(BuildLowerPanel());
    BuildHiddenLists(central);
    setCentralWidget(central);
    BuildStatusBar();

    // A fixed single border: the client area below the menu bar keeps its size.
    setFixedSize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    FTrackBar1->setValue(DefaultVolumePosition);
    TrackBar1Change(DefaultVolumePosition);
    SetDropDownRows(StartupDropDownRows);
    ShowAllChoices();

    RestartTimer.setInterval(RestartInterval);
    connect(&RestartTimer, &QTimer::timeout, this, [this] { RestartTimerTimer(); });
    AttachConverterEvents();
}

TMainWindow::~TMainWindow()
{
    // No report may reach a window that is going away: detach, then let the tasks end.
    EventsAttached = false;
    RestartTimer.stop();
    FTranscor.StopTasks();
    FTranscor.ClearTaskList();
}

void TMainWindow::BuildMenus()
{
    struct TMenuItem {
        const char *Name;
        const char *Caption;
        void (TMainWindow::*Action)();
    };
    struct TMenuSpec {
        const char *Name;
        const char *Caption;
        std::vector<TMenuItem> Items;   // a null name is a separator
    };
    const TMenuSpec menus[] = {
        {"File1", "File",
         {{"AddFiles1", "Add Files", &TMainWindow::ButtonAddFileClick},
          {"Convert1", "Convert", &TMainWindow::ButtonConvertClick},
          {nullptr, nullptr, nullptr},
          {"Exit1", "Exit", &TMainWindow::ExitApplication}}},
        {"Options1", "Options", {{"SetOptions1", "Set Options", &TMainWindow::ShowOptionsDialog}}},
        {"Help1", "Help",
         {{"OpenHelpFile1", "Open Help File", &TMainWindow::OpenHelpFile},
          {"VisitWebsite1", "Visit Ombrel Software Website", &TMainWindow::VisitWebsite},
          {nullptr, nullptr, nullptr},
          {"About1", "About", &TMainWindow::ShowAboutBox}}},
    };
    QMenuBar *bar = menuBar();
    bar->setObjectName("MainMenu1");
    // A batch disables the menus without greying them out.
    bar->setStyleSheet("QMenuBar::item:disabled { color: palette(window-text); }");
    for (const TMenuSpec &entry : menus) {
        QMenu *menu = bar->addMenu(entry.Caption);
        menu->setObjectName(entry.Name);
        TopMenus.push_back(menu);
        for (const TMenuItem &item : entry.Items) {
            if (!item.Name) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(item.Caption);
            action->setObjectName(item.Name);
            connect(action, &QAction::triggered, this, [this, handler = item.Action] { (this->*handler)(); });
        }
    }
}

QWidget *TMainWindow::BuildToolBar()
{
    const TToolButtonSpec buttons[] = {
        {"ButtonAddFile", "Add File", QStyle::SP_FileDialogNewFolder, &TMainWindow::FButtonAddFile,
         &TMainWindow::ButtonAddFileClick},
        {"ButtonRemoveFile", "Remove File", QStyle::SP_DialogDiscardButton, &TMainWindow::FButtonRemoveFile,
         &TMainWindow::ButtonRemoveFileClick},
        {"ButtonClearAll", "Clear All ", QStyle::SP_TrashIcon, &TMainWindow::FButtonClearAll,
         &TMainWindow::ButtonClearAllClick},
        {"ButtonStopConversion", "Stop", QStyle::SP_MediaStop, &TMainWindow::FButtonStopConversion,
         &TMainWindow::ButtonStopClick},
        {"ButtonConvert", "Start", QStyle::SP_MediaPlay, &TMainWindow::FButtonConvert,
         &TMainWindow::ButtonConvertClick},
    };
    auto *bar = new QWidget;
    bar->setObjectName("ToolBar1");
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    for (const TToolButtonSpec &entry : buttons) {
        auto *button = new QToolButton(bar);
        button->setObjectName(entry.Name);
        button->setText(entry.Caption);
        button->setIcon(style()->standardIcon(entry.Picture));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        connect(button, &QToolButton::clicked, this, [this, handler = entry.Click] { (this->*handler)(); });
        this->*entry.Button = button;
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return bar;
}

QWidget *TMainWindow::BuildOutputBar()
{
    auto *bar = new QWidget;
    bar->setObjectName("PanelOutput");
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *folderLabel = Caption("Output Folder :", bar);
    folderLabel->setObjectName("LabelOutputFolder");
    FEditOutputFolder = new QLineEdit(bar);
    FEditOutputFolder->setObjectName("EditOutputFolder");
    FEditOutputFolder->setReadOnly(true);
    FEditOutputFolder->setEnabled(false);
    FButtonOutputFolder = new QToolButton(bar);
    FButtonOutputFolder->setObjectName("ButtonOutputFolder");
    FButtonOutputFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    FButtonOutputFolder->setToolTip("Choose the output folder");
    connect(FButtonOutputFolder, &QToolButton::clicked, this, [this] { ButtonOutputFolderClick(); });
    auto *formatLabel = Caption("Set Output Format :", bar);
    formatLabel->setObjectName("LabelOutputFormat");
    FComboOutputFormat = ChoiceCombo("ComboOutputFormat", bar);
    FComboOutputFormat->setMinimumContentsLength(30);
    FComboOutputFormat->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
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
    FListView1 = new QTableWidget(0, FileColumnCount);
    FListView1->setObjectName("ListView1");
    int grown = 0;
    for (int column = FileColumnCount - 1; column >= 0; --column) {
        const TColumnSpec &entry = FileColumns[column];
        auto *header = new QTableWidgetItem(entry.Caption);
        header->setTextAlignment(entry.Alignment);
        FListView1->setHorizontalHeaderItem(column, header);
        int width = entry.Width;
        if (column == colFileName)
            width -= grown;
        else
            width = std::max(width, FListView1->fontMetrics().horizontalAdvance(entry.WidestText) + CellPadding);
        grown += width - entry.Width;
        FListView1->setColumnWidth(column, width);
    }
    FListView1->verticalHeader()->hide();
    FListView1->verticalHeader()->setDefaultSectionSize(FListView1->fontMetrics().height() + 6);
    FListView1->horizontalHeader()->setHighlightSections(false);
    FListView1->horizontalHeader()->setStretchLastSection(true);
    FListView1->setShowGrid(true);
    FListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FListView1->setWordWrap(false);
    FListView1->setToolTipDuration(HintShowTime);
    FListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    FListView1->setAcceptDrops(true);
    FListView1->viewport()->setAcceptDrops(true);
    FListView1->viewport()->installEventFilter(this);
    connect(FListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Position) { ShowListPopup(Position); });
    connect(FListView1, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!FPreview)
            return;
        const int current = FListView1->currentRow();
        FPreview->ListView1SelectItem(current, current >= 0 && FListView1->item(current, 0)->isSelected());
    });

    struct TPopupItem {
        const char *Name;
        const char *Caption;
        std::function<void()> Action;
    };
    const TPopupItem popupItems[] = {
        {"CheckAllItems1", "Check All Items", [this] { SetAllChecked(true); }},
        {"UncheckAllItems1", "Uncheck All Items", [this] { SetAllChecked(false); }},
        {nullptr, nullptr, nullptr},
        {"RemoveSelectedItem1", "Remove Selected Item", [this] { ButtonRemoveFileClick(); }},
        {"ClearAllItems1", "Clear All Items", [this] { ButtonClearAllClick(); }},
        {nullptr, nullptr, nullptr},
        {"PlaySelectedFile1", "Play Selected File",
         [this] {
             if (FPreview)
                 FPreview->PlaySelectedFile1Click();
         }},
        {"SplitSelectedFile1", "Split Selected File", [] {}},
    };
    FPopupMenuList = new QMenu(FListView1);
    FPopupMenuList->setObjectName("PopupMenuList");
    for (const TPopupItem &item : popupItems) {
        if (!item.Name) {
            FPopupMenuList->addSeparator();
            continue;
        }
        QAction *action = FPopupMenuList->addAction(item.Caption);
        action->setObjectName(item.Name);
        connect(action, &QAction::triggered, this, item.Action);
        if (std::string_view(item.Name) == "SplitSelectedFile1")
            action->setVisible(false);
    }
    return FListView1;
}

QWidget *TMainWindow::BuildLowerPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName("PanelSettings");
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *video = new QGroupBox("Video Settings", panel);
    video->setObjectName("GroupVideoSettings");
    FComboVideoQuality = ChoiceCombo("ComboVideoQuality", video);
    QComboBox *size = ChoiceCombo("ComboVideoSize", video);
    QComboBox *rate = ChoiceCombo("ComboVideoFramerate", video);
    ConnectChoice(FComboVideoQuality, FChoices.ComboVideoQuality, &TMainWindow::ComboVideoQualityChange);
    ConnectChoice(size, FChoices.ComboVideoSize, nullptr);
    ConnectChoice(rate, FChoices.ComboVideoFramerate, nullptr);
    auto *videoLayout = new QGridLayout(video);
    videoLayout->addWidget(Caption("Video Quality :", video), 0, 0);
    videoLayout->addWidget(FComboVideoQuality, 0, 1);
    videoLayout->addWidget(Caption("Video Size :", video), 1, 0);
    videoLayout->addWidget(size, 1, 1);
    videoLayout->addWidget(Caption("Frame Rate :", video), 2, 0);
    videoLayout->addWidget(rate, 2, 1);
    videoLayout->setColumnStretch(1, 1);

    auto *audio = new QGroupBox("Audio Settings", panel);
    audio->setObjectName("GroupAudioSettings");
    FComboAudioQuality = ChoiceCombo("ComboAudioQuality", audio);
    QComboBox *channels = ChoiceCombo("ComboAudioChannels", audio);
    ConnectChoice(FComboAudioQuality, FChoices.ComboAudioQuality, &TMainWindow::ComboAudioQualityChange);
    ConnectChoice(channels, FChoices.ComboAudioChannels, nullptr);
    FTrackBar1 = new QSlider(Qt::Horizontal, audio);
    FTrackBar1->setObjectName("TrackBar1");
    FTrackBar1->setRange(0, VolumePositionCount - 1);
    FTrackBar1->setPageStep(1);
    FTrackBar1->setTickPosition(QSlider::TicksBelow);
    FTrackBar1->setTickInterval(1);
    connect(FTrackBar1, &QSlider::valueChanged, this, [this](int Position) { TrackBar1Change(Position); });
    FLabelVolume = new QLabel(audio);
    FLabelVolume->setObjectName("LabelVolume");
    FLabelVolume->setMinimumWidth(FLabelVolume->fontMetrics().horizontalAdvance("200%") + 4);
    auto *audioLayout = new QGridLayout(audio);
    audioLayout->addWidget(Caption("Audio Quality :", audio), 0, 0);
    audioLayout->addWidget(FComboAudioQuality, 0, 1, 1, 2);
    audioLayout->addWidget(Caption("Channels :", audio), 1, 0);
    audioLayout->addWidget(channels, 1, 1, 1, 2);
    audioLayout->addWidget(Caption("Volume :", audio), 2, 0);
    audioLayout->addWidget(FTrackBar1, 2, 1);
    audioLayout->addWidget(FLabelVolume, 2, 2);
    audioLayout->setColumnStretch(1, 1);

    for (QComboBox *quality : {FComboVideoQuality, FComboAudioQuality}) {
        quality->setToolTipDuration(HintShowTime);
        quality->installEventFilter(this);
    }

    FProgressBar1 = new QProgressBar(panel);
    FProgressBar1->setObjectName("ProgressBar1");
    FProgressBar1->setRange(0, 100);
    FProgressBar1->setValue(0);
    FProgressBar1->setTextVisible(false);
    FButtonStopSmall = new QPushButton("Stop", panel);
    FButtonStopSmall->setObjectName("ButtonStopSmall");
    connect(FButtonStopSmall, &QPushButton::clicked, this, [this] { ButtonStopClick(); });
    auto *progress = new QHBoxLayout;
    progress->addWidget(FProgressBar1, 1);
    progress->addWidget(FButtonStopSmall);

    auto *settings = new QVBoxLayout;
    auto *groups = new QHBoxLayout;
    groups->addWidget(video, 1);
    groups->addWidget(audio, 1);
    settings->addLayout(groups);
    settings->addLayout(progress);
    settings->addStretch(1);

    TPreviewHost host;
    host.ConversionRunning = [this] { return ConversionRunning(); };
    host.SelectedIndex = [this] {
        const int current = FListView1->currentRow();
        return current >= 0 && FListView1->item(current, 0)->isSelected() ? current : -1;
    };
    host.RowCaption = [this](int Index) { return QString::fromStdString(Row(Index).FileName); };
    host.OutputFolder = [this] { return FEditOutputFolder->text(); };
    host.BrowseForFolder = [this] { ButtonOutputFolderClick(); };
    host.Dialogs = &Dialogs;
    FPreview = new PreviewPane(std::move(host), panel);
    if (FPreview->objectName().isEmpty())
        FPreview->setObjectName("PreviewPane");

    layout->addLayout(settings, 1);
    layout->addWidget(FPreview, 0, Qt::AlignTop);
    return panel;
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
        int Width;
    };
    constexpr TPanelSpec panels[] = {{"Ready", 150}, {"", 300}, {"", 50}};
    QStatusBar *bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    for (std::size_t index = 0; index < std::size(panels); ++index) {
        auto *panel = new QLabel(panels[index].Text, bar);
        panel->setObjectName(QString("StatusPanel%1").arg(index));
        panel->setFixedWidth(panels[index].Width);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
        StatusPanels.push_back(panel);
    }
}

QComboBox *TMainWindow::ChoiceCombo(const char *Name, QWidget *Parent)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    combo->setEditable(false);
    return combo;
}

void TMainWindow::ConnectChoice(QComboBox *Combo, TChoiceList &List, void (TMainWindow::*Handler)())
{
    ComboLinks.push_back({Combo, &List});
    // Only the user's own picks count as changes; showing the model raises none.
    connect(Combo, &QComboBox::activated, this, [this, &List, Handler](int Index) {
        List.SetItemIndex(Index);
        if (Handler)
            (this->*Handler)();
        ShowAllChoices();
    });
}

void TMainWindow::AttachConverterEvents()
{
    FTranscor.OnProgress = [this](int, int AFrameNumber, int, int ACurrentDuration, float, float,
                                  int64_t ACurrentSize, int ATotalOutputDuration) {
        if (!EventsAttached)
            return;
        const uint64_t serial = TaskListSerial;
        QMetaObject::invokeMethod(
            this,
            [=, this] {
                if (serial == TaskListSerial)
                    TranscorProgress(AFrameNumber, ACurrentDuration, ACurrentSize, ATotalOutputDuration);
            },
            Qt::QueuedConnection);
    };
    FTranscor.OnTerminate = [this](int AIndex, bool, bool AException, const std::string &AMessage) {
        if (!EventsAttached)
            return;
        const uint64_t serial = TaskListSerial;
        const QString message = QString::fromStdString(AMessage);
        QMetaObject::invokeMethod(
            this,
            [=, this] {
                if (serial == TaskListSerial)
                    TranscorTerminate(AIndex, AException, message);
            },
            Qt::QueuedConnection);
    };
    EventsAttached = true;
}

std::unique_ptr<TMainWindow> CreateMainWindow(const TWindowEnvironment &Environment)
{
    auto window = std::make_unique<TMainWindow>(Environment);
    if (!window->LibrariesBound())
        return nullptr;
    window->CreateDialogs();
    return window;
}

void TMainWindow::CreateDialogs()
{
    FAbout = new TAboutBox(Dialogs, QUILLON_WEB_URL, QUILLON_SUPPORT_MAIL, this);

    FOptions = new TAdditionalOptions(this);
    LoadSettings();
    FOptions->ShowLetterBox(FChoices.ComboLetterBox.ItemIndex);
    FOptions->ShowAspectRatio(FChoices.ComboAspectRatio.ItemIndex);
    connect(FOptions, &TAdditionalOptions::overwriteChanged, this,
            [this](bool Overwrite) { Settings.Overwrite = Overwrite; });
    connect(FOptions, &TAdditionalOptions::dropDownItemsChanged, this, [this](int Rows) {
        FDropDownItems = Rows;
        SetDropDownRows(Rows);
    });
    connect(FOptions, &TAdditionalOptions::letterBoxChanged, this, [this](int Index) {
        FChoices.ComboLetterBox.SetItemIndex(Index);
        ShowAllChoices();
    });
    connect(FOptions, &TAdditionalOptions::aspectRatioChanged, this, [this](int Index) {
        FChoices.ComboAspectRatio.SetItemIndex(Index);
        ShowAllChoices();
    });
}

// ------------------------------------------------------------------ showing and closing

void TMainWindow::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    if (FShown || !FLibrariesBound)
        return;
    FShown = true;
    FormShow();
}

void TMainWindow::FormShow()
{
    // The restored profile fills the lists, then the restored levels pick the rates.
    ComboOutputFormatChange();
    FChoices.ApplyQualityPreset();
    ShowAllChoices();
}

void TMainWindow::closeEvent(QCloseEvent *Event)
{
    // Closing between two files of a batch would end the batch half-way as surely as
    // closing during a file.
    if (BatchActive()) {
        Event->ignore();
        return;
    }
    EventsAttached = false;
    FTranscor.StopTasks();
    SaveSettings();
    if (FPreview)
        FPreview->ReleasePreview();
    if (FOptions)
        FOptions->close();
    Event->accept();
}

void TMainWindow::ExitApplication()
{
    QApplication::exit(0);
}

// ------------------------------------------------------------------ menus

void TMainWindow::OpenHelpFile()
{
    Dialogs.OpenUrl(QUrl::fromLocalFile(QString::fromStdString(HelpFileFor(Environment.ProgramFolder.toStdString()))));
}

void TMainWindow::VisitWebsite()
{
    Dialogs.OpenUrl(QUrl(QUILLON_WEB_URL));
}

void TMainWindow::ShowAboutBox()
{
    if (FAbout)
        Dialogs.ShowModal(*FAbout);
}

void TMainWindow::ShowOptionsDialog()
{
    if (!FOptions)
        return;
    FOptions->show();
    FOptions->raise();
}

// ------------------------------------------------------------------ choice lists

void TMainWindow::ComboOutputFormatChange()
{
    if (!FChoices.ComboOutputFormatChange()) {
        ShowAllChoices();
        return;
    }
    WriteOutputColumn();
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
    Volume.TrackBar1Change(Position);
    FLabelVolume->setText(QString::fromStdString(Volume.LabelVolume));
    Settings.OutputVolume = Volume.OutputVolume;
}

void TMainWindow::ShowAllChoices()
{
    for (const TComboLink &link : ComboLinks)
        ShowChoices(*link.Combo, *link.List);
}

void TMainWindow::SetDropDownRows(int Rows)
{
    FComboOutputFormat->setMaxVisibleItems(Rows);
}

bool TMainWindow::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::Enter && (Watched == FComboVideoQuality || Watched == FComboAudioQuality)) {
        if (Watched == FComboVideoQuality)
            FChoices.ComboVideoQualityMouseEnter();
        else
            FChoices.ComboAudioQualityMouseEnter();
        ShowAllChoices();
        return false;
    }
    if (FListView1 && Watched == FListView1->viewport() && AcceptsDrop(Event))
        return true;
    return QMainWindow::eventFilter(Watched, Event);
}

// ------------------------------------------------------------------ settings

namespace {

TSettingsState StateOf(TQueueSettings &Settings, TProfileChoices &Choices, int &DropDownItems)
{
    return TSettingsState{Settings.OutputFolder,   Choices.ComboOutputFormat, Settings.Overwrite,
                          DropDownItems,           Choices.ComboLetterBox,    Choices.ComboVideoQuality,
                          Choices.ComboAudioQuality};
}

} // namespace

void TMainWindow::LoadSettings()
{
    std::unique_ptr<QSettings> store = OpenSettings();
    TSettingsState state = StateOf(Settings, FChoices, FDropDownItems);
    ::LoadSettings(*store, state);
    ShowOutputFolder();
    ShowAllChoices();
    if (FOptions) {
        FOptions->ShowOverwrite(Settings.Overwrite);
        FOptions->ShowDropDownItems(FDropDownItems);
    }
}

void TMainWindow::SaveSettings()
{
    std::unique_ptr<QSettings> store = OpenSettings();
    TSettingsState state = StateOf(Settings, FChoices, FDropDownItems);
    ::SaveSettings(*store, state);
}

void TMainWindow::ShowOutputFolder()
{
    FEditOutputFolder->setText(QString::fromStdString(Settings.OutputFolder));
}
