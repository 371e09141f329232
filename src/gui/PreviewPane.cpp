#include "PreviewPane.h"

#include <QActionGroup>
#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

#include "ConversionQueue.h"
#include "DialogSeam.h"
#include "DurationTexts.h"
#include "ProgressTexts.h"
#include "SoundPlayer.h"
#include "QtText.h"
#include "WindowTexts.h"

namespace {

constexpr int PaneWidth = 170;   // the least the picture gets
constexpr int PaneHeight = 120;
constexpr int MenuOffset = 40; // the speaker menu opens up and to the left of the button

const QString ProgramCaption = QStringLiteral("Quillon");
const QString NoVideoCodec = QStringLiteral("No Video Codec To Play This File!");
const QString SnapshotExtension = QStringLiteral(".png");

// The speaker menu: item, the linear volume it passes (the player clamps it), glyph.
struct TSpeakerItem {
    const char *Caption;
    const char *ObjectName;
    int Volume;
    const char *Glyph;
    void (PreviewPane::*Handler)();
};
const TSpeakerItem SpeakerItems[] = {
    {QT_TRANSLATE_NOOP("PreviewPane", "Mute"), "Mute1", 10, "SPKMUTE", &PreviewPane::Mute1Click},
    {QT_TRANSLATE_NOOP("PreviewPane", "Half Volume"), "HalfVolume1", 6000, "SPKHALF", &PreviewPane::HalfVolume1Click},
    {QT_TRANSLATE_NOOP("PreviewPane", "Full Volume"), "FullVolume1", 20000, "SPKFULL", &PreviewPane::FullVolume1Click},
};

const TSpeakerItem &SpeakerItem(void (PreviewPane::*Handler)())
{
    return *std::find_if(std::begin(SpeakerItems), std::end(SpeakerItems),
                         [Handler](const TSpeakerItem &Item) { return Item.Handler == Handler; });
}

// The volume slider's positions and width.
constexpr int VolumeSliderSteps = 100;
constexpr int VolumeSliderWidth = 48;

// The speaker glyph for a level: as the menu's items show them.
QString GlyphForVolume(int LinearVolume)
{
    if (LinearVolume <= 10)
        return QStringLiteral("SPKMUTE");
    return LinearVolume <= 6000 ? QStringLiteral("SPKHALF") : QStringLiteral("SPKFULL");
}

// The seek bar jumps to where it is clicked (and the handle follows the mouse from
// there), instead of stepping a page towards it.
class TSeekBarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                  QStyleHintReturn *Return) const override
    {
        if (Hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

} // namespace

// Paints the last picture the player delivered, scaled into the pane on a black ground.
// It keeps that picture when the player stops, as a paused or stopped video does.
class PreviewVideoView : public QWidget {
public:
    explicit PreviewVideoView(QWidget *Parent) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("VideoWindow1"));
        setMinimumSize(PaneWidth, PaneHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void ShowFrame(const QVideoFrame &Frame)
    {
        if (!Frame.isValid())
            return;
        FFrame = Frame;
        update();
    }

    void Clear()
    {
        FFrame = QVideoFrame();
        update();
    }

    QImage Picture() const { return FFrame.isValid() ? FFrame.toImage() : QImage(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!FFrame.isValid())
            return;
        QVideoFrame::PaintOptions options;
        options.aspectRatioMode = Qt::KeepAspectRatio;
        options.backgroundColor = Qt::black;
        FFrame.paint(&painter, rect(), options);
    }

private:
    QVideoFrame FFrame;
};

PreviewPane::PreviewPane(TPreviewHost Host, QWidget *Parent) : QWidget(Parent), FHost(std::move(Host))
{
    setObjectName(QStringLiteral("PreviewPane"));
    UseGStreamerMediaBackend();
    InitQuillonResources();
    FVideoSink = std::make_unique<QVideoSink>();
    FAudioOutput = std::make_unique<QAudioOutput>();
    BuildControls();
    BuildSpeakerMenu();
    connect(FVideoSink.get(), &QVideoSink::videoFrameChanged, FVideoView, &PreviewVideoView::ShowFrame);
    CreatePlayer();
    SetPreviewVolume(PreviewFullVolume, QStringLiteral("SPKFULL"));
}

PreviewPane::~PreviewPane()
{
    // The player goes first: it still refers to the sink and the audio output.
    FPlayer.reset();
}

// ---- construction

void PreviewPane::BuildControls()
{
    FVideoView = new PreviewVideoView(this);
    FSeekBar = new QSlider(Qt::Horizontal, this);
    FSeekBar->setObjectName(QStringLiteral("DSTrackBar1"));
    FSeekBar->setTickPosition(QSlider::NoTicks);
    FSeekBar->setRange(0, 0);
    auto *seekStyle = new TSeekBarStyle;
    seekStyle->setParent(FSeekBar);
    FSeekBar->setStyle(seekStyle);
    connect(FSeekBar, &QSlider::valueChanged, this, &PreviewPane::SeekBarMoved);
    FLabelTime = new QLabel(this);
    FLabelTime->setObjectName(QStringLiteral("LabelPreviewTime"));
    FLabelTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The time is read whole or not at all: the label keeps the room of the longest time
    // of the file's length (ShowTimes), and the seek bar beside it gives way first.
    FLabelTime->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    auto button = [this](const char *Name, const char *Hint, const QIcon &Icon, void (PreviewPane::*Click)()) {
        auto *created = new QToolButton(this);
        created->setObjectName(QString::fromLatin1(Name));
        created->setToolTip(tr(Hint));
        created->setAutoRaise(true);
        created->setIcon(Icon);
        connect(created, &QToolButton::clicked, this, Click);
        return created;
    };
    FButtonPlay = button("ButtonPlay", QT_TR_NOOP("Play"), style()->standardIcon(QStyle::SP_MediaPlay), &PreviewPane::ButtonPlayClick);
    FButtonPause = button("ButtonPause", QT_TR_NOOP("Pause"), style()->standardIcon(QStyle::SP_MediaPause), &PreviewPane::ButtonPauseClick);
    FButtonStop = button("ButtonStop", QT_TR_NOOP("Stop"), style()->standardIcon(QStyle::SP_MediaStop), &PreviewPane::ButtonStopClick);
    FButtonVolume = button("ButtonVolume", QT_TR_NOOP("Volume"), QIcon(), &PreviewPane::ButtonVolumeClick);
    // The speaker button mutes and unmutes (its menu, on a right-click, keeps the three
    // levels); the slider beside it sets any level.
    FButtonVolume->setToolTip(tr("Mute or unmute the preview (right-click: levels)"));
    FButtonVolume->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FButtonVolume, &QWidget::customContextMenuRequested, this, [this] {
        const QPoint corner = FButtonVolume->mapToGlobal(QPoint(0, 0));
        FPopupMenuSpeaker->popup(corner - QPoint(MenuOffset, MenuOffset));
    });
    FVolumeSlider = new QSlider(Qt::Horizontal, this);
    FVolumeSlider->setObjectName(QStringLiteral("PreviewVolumeSlider"));
    FVolumeSlider->setToolTip(tr("Preview volume"));
    FVolumeSlider->setRange(0, VolumeSliderSteps);
    FVolumeSlider->setValue(VolumeSliderSteps);
    FVolumeSlider->setFixedWidth(VolumeSliderWidth);
    connect(FVolumeSlider, &QSlider::valueChanged, this, [this](int Position) {
        const int linear = Position * PreviewFullVolume / VolumeSliderSteps;
        SetPreviewVolume(linear, GlyphForVolume(linear));
    });
    FButtonSnapshot = button("ButtonSnapshot", QT_TR_NOOP("Snapshot"), QIcon(GlyphResourcePath(QStringLiteral("CAMERA"))),
                             &PreviewPane::ButtonSnapshotClick);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    for (QWidget *each : std::initializer_list<QWidget *>{FButtonPlay, FButtonPause, FButtonStop, FButtonVolume,
                                                          FVolumeSlider, FButtonSnapshot})
        buttons->addWidget(each);
    buttons->addStretch();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(FVideoView, 1);
    auto *seekRow = new QHBoxLayout;
    seekRow->setContentsMargins(0, 0, 0, 0);
    seekRow->addWidget(FSeekBar, 1);
    seekRow->addWidget(FLabelTime);
    column->addLayout(seekRow);
    column->addLayout(buttons);
    // The picture keeps its own smallest size; the pane is as wide as its buttons and the
    // whole time need besides.
    ShowTimes();
}

void PreviewPane::BuildSpeakerMenu()
{
    FPopupMenuSpeaker = new QMenu(this);
    FPopupMenuSpeaker->setObjectName(QStringLiteral("PopupMenuSpeaker"));
    auto *levels = new QActionGroup(FPopupMenuSpeaker);
    levels->setExclusive(true);
    for (const TSpeakerItem &item : SpeakerItems) {
        QAction *action = FPopupMenuSpeaker->addAction(tr(item.Caption));
        action->setObjectName(QString::fromLatin1(item.ObjectName));
        action->setCheckable(true);
        levels->addAction(action);
        connect(action, &QAction::triggered, this, item.Handler);
    }
}

// The player is what the old filter graph was: made when a preview needs it, and let go
// of entirely when the window closes.
void PreviewPane::CreatePlayer()
{
    FPlayer = std::make_unique<QMediaPlayer>();
    FPlayer->setObjectName(QStringLiteral("FilterGraph1"));
    FPlayer->setVideoOutput(FVideoSink.get());
    FPlayer->setAudioOutput(FAudioOutput.get());
    connect(FPlayer.get(), &QMediaPlayer::durationChanged, this, &PreviewPane::PlayerDurationChanged);
    connect(FPlayer.get(), &QMediaPlayer::positionChanged, this, &PreviewPane::PlayerPositionChanged);
    // The backend may report one failure several times, from inside its own message
    // handling: the message box is shown once, after that handling has returned.
    connect(FPlayer.get(), &QMediaPlayer::errorOccurred, this, &PreviewPane::ShowPlaybackError, Qt::QueuedConnection);
}

// ---- helpers

bool PreviewPane::Running() const
{
    return FHost.ConversionRunning && FHost.ConversionRunning();
}

void PreviewPane::StopPlayer()
{
    FPauseWhenPlaying = false;
    if (FPlayer)
        FPlayer->stop();
}

void PreviewPane::ActivateGraph()
{
    if (!FPlayer)
        CreatePlayer();
    FGraphActive = true;
}

void PreviewPane::DeactivateGraph()
{
    FPauseWhenPlaying = false;
    if (FPlayer) {
        FPlayer->stop();
        FPlayer->setSource(QUrl());
    }
    FGraphActive = false;
    FVideoView->Clear();
    SetSeekBar(0, 0);
}

void PreviewPane::RenderFile(const QString &FileName)
{
    FErrorShown = false;
    FHasPlayed = false;
    FPlayer->setSource(QUrl::fromLocalFile(FileName));
    SetSeekBar(static_cast<int>(FPlayer->duration()), 0);
}

void PreviewPane::ShowPlaybackError()
{
    if (!FGraphActive || FErrorShown)
        return;
    FErrorShown = true;
    if (FHost.Dialogs)
        FHost.Dialogs->Message(window(), ProgramCaption, NoVideoCodec, TMessageIcon::Error);
    emit PreviewFailed(FPreviewFile);
}

void PreviewPane::Inform(const QString &Text)
{
    if (FHost.Dialogs)
        FHost.Dialogs->Message(window(), QStringLiteral("Information"), Text, TMessageIcon::Information);
}

void PreviewPane::BrowseForFolder()
{
    if (FHost.BrowseForFolder)
        FHost.BrowseForFolder();
}

// The seek bar follows the player; only a change the user makes moves the player.
void PreviewPane::SetSeekBar(int Maximum, int Position)
{
    FFollowingPlayer = true;
    FSeekBar->setMaximum(std::max(Maximum, 0));
    FSeekBar->setValue(Position);
    FFollowingPlayer = false;
    ShowTimes();
}

// "00:01 / 00:04": where the seek bar stands, of the file's length.
void PreviewPane::ShowTimes()
{
    FLabelTime->setText(QStringOf(PlayTimeText(FSeekBar->value(), FSeekBar->maximum())));
    const int widest =
        FLabelTime->fontMetrics().horizontalAdvance(QStringOf(PlayTimeText(FSeekBar->maximum(), FSeekBar->maximum())));
    FLabelTime->setMinimumWidth(widest + 4);
}

void PreviewPane::SeekBarMoved(int Position)
{
    ShowTimes();
    if (!FFollowingPlayer && FGraphActive && FPlayer)
        FPlayer->setPosition(Position);
}

void PreviewPane::PlayerDurationChanged(qint64 Duration)
{
    SetSeekBar(static_cast<int>(Duration), FSeekBar->value());
}

void PreviewPane::PlayerPositionChanged(qint64 Position)
{
    if (Position > 0 && FPlayer->playbackState() == QMediaPlayer::PlayingState) {
        FHasPlayed = true;
        PauseIfWaiting();
    }
    if (!FSeekBar->isSliderDown())
        SetSeekBar(FSeekBar->maximum(), static_cast<int>(Position));
}

QImage PreviewPane::CurrentPicture() const
{
    return FVideoView->Picture();
}

// ---- the buttons

void PreviewPane::ButtonPlayClick()
{
    if (Running())
        return;
    if (FPreviewPaused) {
        FPauseWhenPlaying = false;
        FPlayer->play();
        FPreviewPaused = false;
        return;
    }
    FPreviewStopped = false;
    StopPlayer();
    const int index = FHost.SelectedIndex ? FHost.SelectedIndex() : -1;
    if (index < 0)
        return;
    FPreviewIndex = index;
    FPreviewFile = FHost.RowCaption ? FHost.RowCaption(index).trimmed() : QString();
    FPreviewPaused = false;
    DeactivateGraph();
    ActivateGraph();
    RenderFile(FPreviewFile);
    FPlayer->play();
    emit PreviewStarted(FPreviewFile);
}

void PreviewPane::PlaySelectedFile1Click()
{
    FButtonPlay->click();
}

// Pausing needs a loaded file: without one there is nothing to resume, and the next
// "Play" would only undo the pause instead of starting the selected file.
void PreviewPane::ButtonPauseClick()
{
    if (Running() || FPreviewStopped || !FGraphActive)
        return;
    PausePlayer();
    FPreviewPaused = true;
}

// Until the newly opened file has really started to play, the player takes a pause
// badly: it would not start again on "Play". The pause then waits for the first
// moment of playing time.
void PreviewPane::PausePlayer()
{
    FPauseWhenPlaying = !FHasPlayed && FPlayer->playbackState() == QMediaPlayer::PlayingState;
    if (!FPauseWhenPlaying)
        FPlayer->pause();
}

void PreviewPane::PauseIfWaiting()
{
    if (!FPauseWhenPlaying)
        return;
    FPauseWhenPlaying = false;
    FPlayer->pause();
}

void PreviewPane::ButtonStopClick()
{
    if (Running())
        return;
    StopPlayer();
    DeactivateGraph();
    FPreviewPaused = false;
    FPreviewStopped = true;
}

void PreviewPane::ListView1SelectItem(int Index, bool Selected)
{
    if (!Selected || Index == FPreviewIndex)
        return;
    StopPlayer();
    FPreviewPaused = false;
}

void PreviewPane::ButtonSnapshotClick()
{
    if (Running() || !FGraphActive)
        return;
    const QString folderText = FHost.OutputFolder ? FHost.OutputFolder() : QString();
    if (folderText.isEmpty()) {
        Inform(Translated("queue_text", queue_text::NoFolder));
        BrowseForFolder();
        return;
    }
    const QString folder = folderText.trimmed();
    if (!QFileInfo(folder).isDir()) {
        Inform(QStringOf(MissingFolderMessage(StdStringOf(folderText))));
        BrowseForFolder();
        return;
    }
    SaveSnapshot(folder);
}

// The picture on screen as a PNG (lossless and a fraction of a bitmap's size) named
// after the previewed file and the second the picture is in: "clip 00-01-23.png", then
// "clip 00-01-23-1.png"... (dashes, not colons, which some file systems and shells take
// otherwise).
void PreviewPane::SaveSnapshot(const QString &Folder)
{
    const QImage picture = CurrentPicture();
    if (picture.isNull())
        return; // nothing shown yet: there is no picture to keep
    const int64_t second = std::max<int64_t>(FPlayer->position(), 0) / 1000;   // the second it is in
    const QString baseName =
        QDir(Folder).filePath(QFileInfo(FPreviewFile).completeBaseName() + " " +
                              QStringOf(duration_text::HoursMinutesSeconds(second, "-")) + SnapshotExtension);
    const QString path = QStringOf(UniqueOutputName(StdStringOf(baseName), StdStringOf(SnapshotExtension)));
    if (!picture.convertToFormat(QImage::Format_RGB888).save(path, "PNG")) {
        if (FHost.Dialogs)
            FHost.Dialogs->Message(window(), ProgramCaption, tr("Cannot create file \"%1\".").arg(path),
                                   TMessageIcon::Error);
        return;
    }
    emit SnapshotSaved(path);
    PlayWaveResource(QStringLiteral("Snap"));
}

// ---- volume

// Mutes, or gives back the level the preview had before it was muted.
void PreviewPane::ButtonVolumeClick()
{
    if (FVolumeGlyph == QLatin1String("SPKMUTE")) {
        SetPreviewVolume(FUnmutedVolume, GlyphForVolume(FUnmutedVolume));
        return;
    }
    FUnmutedVolume = FVolume;
    Mute1Click();
}

void PreviewPane::Mute1Click()
{
    const TSpeakerItem &item = SpeakerItem(&PreviewPane::Mute1Click);
    SetPreviewVolume(item.Volume, QString::fromLatin1(item.Glyph));
}

void PreviewPane::HalfVolume1Click()
{
    const TSpeakerItem &item = SpeakerItem(&PreviewPane::HalfVolume1Click);
    SetPreviewVolume(item.Volume, QString::fromLatin1(item.Glyph));
}

void PreviewPane::FullVolume1Click()
{
    const TSpeakerItem &item = SpeakerItem(&PreviewPane::FullVolume1Click);
    SetPreviewVolume(item.Volume, QString::fromLatin1(item.Glyph));
}

void PreviewPane::SetPreviewVolume(int LinearVolume, const QString &Glyph)
{
    FVolume = std::clamp(LinearVolume, 0, PreviewFullVolume);
    FAudioOutput->setVolume(static_cast<float>(FVolume) / PreviewFullVolume);
    FVolumeGlyph = Glyph.toUpper();
    FButtonVolume->setIcon(QIcon(GlyphResourcePath(FVolumeGlyph)));
    if (FVolumeSlider) {
        const QSignalBlocker quiet(FVolumeSlider);
        FVolumeSlider->setValue(FVolume * VolumeSliderSteps / PreviewFullVolume);
    }
    for (const TSpeakerItem &item : SpeakerItems)
        if (FVolumeGlyph == QLatin1String(item.Glyph))
            FPopupMenuSpeaker->findChild<QAction *>(QString::fromLatin1(item.ObjectName))->setChecked(true);
    window()->update();
}

// ---- the window's calls

void PreviewPane::StopPreview()
{
    StopPlayer();
    FPreviewPaused = false;
}

void PreviewPane::DeactivatePreview()
{
    DeactivateGraph();
    FPreviewPaused = false;
}

void PreviewPane::ReleasePreview()
{
    DeactivateGraph();
    FPreviewPaused = false;
    FPlayer.reset();
}

std::vector<QWidget *> PreviewPane::TabOrder() const
{
    return {FSeekBar, FButtonPlay, FButtonPause, FButtonStop, FButtonVolume, FVolumeSlider, FButtonSnapshot};
}
