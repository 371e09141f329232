// The selected file's tracks, in the "Trim and Tracks" dialog: its audio and subtitle
// tracks (number, language, title, codec, channels, the source's default mark) with check
// boxes, and the subtitle track to burn into the pictures. The choice is the row's
// Settings.Tracks, the record quillon-cli fills from --audio-tracks, --subtitle-tracks
// and --burn-subtitles; whether a choice can be carried out (a track that cannot be
// drawn) is the conversion's to check before it starts, as for the command line.
//
// While "Choose the tracks" is off, the row has no choice: the profile's own tracks.
// Tracks belong to one file, so the dialog edits the current row only.
#include "MainWindow.h"
#include "QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "FileListView.h"
#include "TrackChoices.h"

namespace {

enum TTrackColumn { tcTrack, tcLanguage, tcTitle, tcCodec, tcChannels, tcDefault, TrackColumnCount };


// The tracks a choice takes, by number; every track for no choice (as the profiles
// do today for the modern formats).
std::vector<int> ChosenNumbers(const TTrackChoice &Choice, const std::vector<TTrackLabel> &Tracks)
{
    return MatchTracks(Choice, Tracks, "", "").Numbers;
}

// The choice the check boxes make: every track, none, or the checked ones.
TTrackChoice ChoiceOf(const QTreeWidgetItem &Kind)
{
    TTrackChoice choice;
    int checked = 0;
    for (int index = 0; index < Kind.childCount(); ++index) {
        const QTreeWidgetItem *track = Kind.child(index);
        if (track->checkState(tcTrack) == Qt::Checked) {
            ++checked;
            choice.Picks.push_back(TTrackPick{track->data(tcTrack, Qt::UserRole).toInt(), {}});
        }
    }
    choice.Mode = checked == 0                  ? TTrackChoiceMode::None
                  : checked == Kind.childCount() ? TTrackChoiceMode::All
                                                 : TTrackChoiceMode::Picked;
    if (choice.Mode != TTrackChoiceMode::Picked)
        choice.Picks.clear();
    return choice;
}

} // namespace

QWidget *TMainWindow::BuildTrackSettings(QWidget *Parent)
{
    FGroupTracks = new QGroupBox(tr("Choose the tracks"), Parent);
    FGroupTracks->setObjectName("GroupTracks");
    FGroupTracks->setCheckable(true);
    FGroupTracks->setChecked(false);
    FGroupTracks->setToolTip(tr("Off: the tracks the profile takes"));
    connect(FGroupTracks, &QGroupBox::toggled, this, [this] { TracksEdited(); });
    FTreeTracks = new QTreeWidget(FGroupTracks);
    FTreeTracks->setObjectName("TreeTracks");
    FTreeTracks->setColumnCount(TrackColumnCount);
    FTreeTracks->setHeaderLabels(
        {tr("Track"), tr("Language"), tr("Title"), tr("Codec"), tr("Channels"), tr("Default")});
    FTreeTracks->setRootIsDecorated(false);
    FTreeTracks->setItemsExpandable(false);
    FTreeTracks->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FTreeTracks->setMinimumHeight(FTreeTracks->fontMetrics().height() * 8);
    connect(FTreeTracks, &QTreeWidget::itemChanged, this, [this] { TracksEdited(); });
    auto *burnLabel = new QLabel(tr("&Burn in subtitles :"), FGroupTracks);
    FComboBurn = new QComboBox(FGroupTracks);
    FComboBurn->setObjectName("ComboBurnSubtitles");
    FComboBurn->setToolTip(tr("The subtitle track drawn onto the pictures"));
    burnLabel->setBuddy(FComboBurn);
    connect(FComboBurn, &QComboBox::activated, this, [this] { TracksEdited(); });
    auto *layout = new QGridLayout(FGroupTracks);
    layout->addWidget(FTreeTracks, 0, 0, 1, 2);
    layout->addWidget(burnLabel, 1, 0);
    layout->addWidget(FComboBurn, 1, 1);
    layout->setColumnStretch(1, 1);
    return FGroupTracks;
}

void TMainWindow::ShowRowTracks(int RowIndex)
{
    const bool valid = RowIndex >= 0 && RowIndex < RowCount();
    const QSignalBlocker quietGroup(FGroupTracks);
    const QSignalBlocker quietTree(FTreeTracks);
    const QSignalBlocker quietBurn(FComboBurn);
    FTreeTracks->clear();
    FComboBurn->clear();
    FComboBurn->addItem(tr("None"));
    FTracksRow = valid ? FFiles->Row(RowIndex).Id : 0;
    if (!valid) {
        FGroupTracks->setChecked(false);
        FGroupTracks->setEnabled(false);
        return;
    }
    const TFileRow &row = FFiles->Row(RowIndex);
    const TTrackChoices &choices = row.Settings.Tracks;
    FGroupTracks->setEnabled(!IsBusy(row) && (!row.AudioTracks.empty() || !row.SubtitleTracks.empty()));
    FGroupTracks->setChecked(choices.Given());
    const struct {
        const char *Caption;
        const std::vector<TTrackLabel> *Tracks;
        const TTrackChoice *Choice;
    } kinds[] = {{QT_TR_NOOP("Audio"), &row.AudioTracks, &choices.Audio},
                 {QT_TR_NOOP("Subtitles"), &row.SubtitleTracks, &choices.Subtitles}};
    for (const auto &kind : kinds) {
        auto *heading = new QTreeWidgetItem(FTreeTracks, {tr(kind.Caption)});
        heading->setFlags(Qt::ItemIsEnabled);
        QFont bold = heading->font(tcTrack);
        bold.setBold(true);
        heading->setFont(tcTrack, bold);
        const std::vector<int> chosen = ChosenNumbers(*kind.Choice, *kind.Tracks);
        for (const TTrackLabel &track : *kind.Tracks) {
            auto *item = new QTreeWidgetItem(heading);
            item->setText(tcTrack, QString::number(track.Number));
            item->setData(tcTrack, Qt::UserRole, track.Number);
            item->setText(tcLanguage, QStringOf(track.Language));
            item->setText(tcTitle, QStringOf(track.Title));
            item->setText(tcCodec, QStringOf(track.Codec));
            item->setText(tcChannels, track.Channels > 0 ? QString::number(track.Channels) : QString());
            item->setText(tcDefault, track.Default ? tr("default") : QString());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            const bool on = std::find(chosen.begin(), chosen.end(), track.Number) != chosen.end();
            item->setCheckState(tcTrack, on ? Qt::Checked : Qt::Unchecked);
        }
        if (kind.Tracks->empty()) {
            auto *none = new QTreeWidgetItem(heading, {tr("(none)")});
            none->setFlags(Qt::NoItemFlags);
        }
    }
    FTreeTracks->expandAll();
    for (const TTrackLabel &track : row.SubtitleTracks)
        FComboBurn->addItem(QStringOf(TrackLabelText(track)), track.Number);
    int burnt = 0;
    if (choices.Burn) {
        const TTrackMatch match = MatchTrack(*choices.Burn, row.SubtitleTracks, "", "");
        if (!match.Numbers.empty())
            burnt = FComboBurn->findData(match.Numbers.front());
    }
    FComboBurn->setCurrentIndex(std::max(burnt, 0));
}

void TMainWindow::TracksEdited()
{
    if (FShowingRow)
        return;
    const int index = FFiles->IndexOf(FTracksRow);
    if (index < 0 || IsBusy(FFiles->Row(index)))
        return;
    TRowSettings settings = FFiles->Row(index).Settings;
    settings.Tracks = TTrackChoices();
    if (FGroupTracks->isChecked()) {
        const QTreeWidgetItem *audio = FTreeTracks->topLevelItem(0);
        const QTreeWidgetItem *subtitles = FTreeTracks->topLevelItem(1);
        if (audio && audio->childCount() > 0 && audio->child(0)->flags() & Qt::ItemIsUserCheckable)
            settings.Tracks.Audio = ChoiceOf(*audio);
        if (subtitles && subtitles->childCount() > 0 && subtitles->child(0)->flags() & Qt::ItemIsUserCheckable)
            settings.Tracks.Subtitles = ChoiceOf(*subtitles);
        if (const int number = FComboBurn->currentData().toInt(); number > 0)
            settings.Tracks.Burn = TTrackPick{number, {}};
    }
    FFiles->SetSettings(index, settings);
}
