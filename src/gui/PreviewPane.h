// The preview pane of the converter window: a picture of the file selected in the list
// (170 x 141 at least, larger in a larger window), a seek bar that jumps where it is
// clicked, the current and total time, and the play, pause, stop, volume and snapshot
// buttons. The speaker button mutes and unmutes, the slider beside it sets the level, and
// the speaker's menu (right-click) checks the level in force.
//
// The pane keeps the preview state; the window it sits in answers its questions through
// TPreviewHost (selection, batch state, output folder, folder browser, message boxes)
// and forwards its own events to the public handlers below:
//   list selection changed        -> ListView1SelectItem(index, selected)
//   popup "Play Selected File"     -> PlaySelectedFile1Click()
//   files being added              -> StopPreview()
//   a conversion batch starting    -> DeactivatePreview()
//   the window closing             -> ReleasePreview()
//
// Playback goes through Qt Multimedia's GStreamer backend; the pane paints the frames of
// its own video sink, so the snapshot is the picture on screen and everything works on
// the offscreen platform and without an audio device.
#pragma once

#include <QImage>
#include <QMediaPlayer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAudioOutput;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class QVideoSink;
class TDialogSeam;

// What the pane needs from the window. Unset members count as "no" / "nothing": no batch
// running, no row selected, no output folder.
struct TPreviewHost {
    std::function<bool()> ConversionRunning;
    std::function<int()> SelectedIndex;                  // -1 when no row is selected
    std::function<QString(int Index)> RowCaption;        // the row's caption: the file path
    std::function<QString()> OutputFolder;               // the output-folder box's text
    std::function<void()> BrowseForFolder;               // the folder button's handler
    // The window's dialog seam: the information boxes of the snapshot and the error box
    // of a file the player cannot play. Null: no messages.
    TDialogSeam *Dialogs = nullptr;
};

// The linear volume scale of the preview: 0 silent .. 10000 full.
inline constexpr int PreviewFullVolume = 10000;

class PreviewVideoView;

class PreviewPane : public QWidget {
    Q_OBJECT

public:
    explicit PreviewPane(TPreviewHost Host, QWidget *Parent = nullptr);
    ~PreviewPane() override;

    // ---- handlers of the pane's buttons and the window's list
    void ButtonPlayClick();
    void ButtonPauseClick();
    void ButtonStopClick();
    void ButtonSnapshotClick();
    void ButtonVolumeClick();
    void Mute1Click();
    void HalfVolume1Click();
    void FullVolume1Click();
    void PlaySelectedFile1Click();
    void ListView1SelectItem(int Index, bool Selected);

    // ---- the window's calls
    void StopPreview();        // files are being added: stop, not paused
    void DeactivatePreview();  // a batch starts: stop, release the file, not paused
    void ReleasePreview();     // the window closes: the player lets go of everything

    // ---- preview state
    const QString &PreviewFile() const { return FPreviewFile; }
    int PreviewIndex() const { return FPreviewIndex; }
    bool PreviewPaused() const { return FPreviewPaused; }
    bool PreviewStopped() const { return FPreviewStopped; }
    bool GraphActive() const { return FGraphActive; }
    int Volume() const { return FVolume; }               // linear, 0..10000
    QString VolumeGlyph() const { return FVolumeGlyph; } // "SPKFULL", "SPKHALF", "SPKMUTE"
    QImage CurrentPicture() const;                       // the picture on screen, or null

    // ---- parts, for the window's layout and for tests
    QMediaPlayer *Player() const { return FPlayer.get(); }
    QSlider *SeekBar() const { return FSeekBar; }
    QLabel *TimeLabel() const { return FLabelTime; }
    QToolButton *ButtonPlay() const { return FButtonPlay; }
    QToolButton *ButtonPause() const { return FButtonPause; }
    QToolButton *ButtonStop() const { return FButtonStop; }
    QToolButton *ButtonVolume() const { return FButtonVolume; }
    QSlider *VolumeSlider() const { return FVolumeSlider; }
    QToolButton *ButtonSnapshot() const { return FButtonSnapshot; }
    QMenu *PopupMenuSpeaker() const { return FPopupMenuSpeaker; }
    // The pane's controls in the order Tab goes through them.
    std::vector<QWidget *> TabOrder() const;

    // Sets the linear volume (clamped to 0..10000) and shows the named speaker glyph.
    void SetPreviewVolume(int LinearVolume, const QString &Glyph);

signals:
    // A file was given to the player and playback was asked for.
    void PreviewStarted(const QString &FileName);
    // The player could not play the file (after "No Video Codec To Play This File!").
    void PreviewFailed(const QString &FileName);
    // A snapshot was written to Path.
    void SnapshotSaved(const QString &Path);

private:
    bool Running() const;
    void BuildControls();
    void BuildSpeakerMenu();
    void CreatePlayer();
    void StopPlayer();
    void ActivateGraph();
    void DeactivateGraph();
    void RenderFile(const QString &FileName);
    void ShowPlaybackError();
    void Inform(const QString &Text);
    void BrowseForFolder();
    void SaveSnapshot(const QString &Folder);
    void SetSeekBar(int Maximum, int Position);
    void ShowTimes();
    void SeekBarMoved(int Position);
    void PlayerDurationChanged(qint64 Duration);
    void PlayerPositionChanged(qint64 Position);
    void PausePlayer();
    void PauseIfWaiting();

    TPreviewHost FHost;
    QString FPreviewFile;
    int FPreviewIndex = 0;
    bool FPreviewPaused = false;
    bool FPreviewStopped = false;
    bool FGraphActive = false;
    bool FErrorShown = false;
    bool FFollowingPlayer = false;
    bool FPauseWhenPlaying = false;
    bool FHasPlayed = false;
    int FVolume = PreviewFullVolume;
    QString FVolumeGlyph;

    // Declared so that the player is destroyed before the sink and the audio output it
    // plays into (members are destroyed in reverse order). Null after ReleasePreview
    // until the next preview.
    std::unique_ptr<QVideoSink> FVideoSink;
    std::unique_ptr<QAudioOutput> FAudioOutput;
    std::unique_ptr<QMediaPlayer> FPlayer;

    PreviewVideoView *FVideoView = nullptr;
    QSlider *FSeekBar = nullptr;
    QLabel *FLabelTime = nullptr;
    QToolButton *FButtonPlay = nullptr;
    QToolButton *FButtonPause = nullptr;
    QToolButton *FButtonStop = nullptr;
    QToolButton *FButtonVolume = nullptr;
    QToolButton *FButtonSnapshot = nullptr;
    QSlider *FVolumeSlider = nullptr;
    int FUnmutedVolume = PreviewFullVolume;   // given back when the preview is unmuted
    QMenu *FPopupMenuSpeaker = nullptr;
};
