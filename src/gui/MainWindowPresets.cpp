// The user's presets in the window: listed in the profile list under their own heading
// after the profiles, chosen there like a profile, saved from the panel ("Save as
// Preset...") and managed in their dialog ("Manage Presets..."). They live in the store
// quillon-cli uses (PresetStore.h); the window keeps no copy of them, it reads the store
// whenever it shows the list.
#include "MainWindow.h"
#include "QtText.h"

#include <QComboBox>
#include <QFont>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include "AdditionalOptions.h"
#include "DialogSeam.h"
#include "PresetManager.h"
#include "PresetStore.h"
#include "Presets.h"

namespace {

// The role that carries a preset item's name; the separator and the heading have none.
constexpr int PresetNameRole = Qt::UserRole + 1;


} // namespace

std::string TMainWindow::PresetStorePath() const
{
    return DefaultPresetStorePath();
}

void TMainWindow::HidePresetItems()
{
    const QSignalBlocker quiet(FComboOutputFormat);
    while (FComboOutputFormat->count() > FChoices.ComboOutputFormat.Count())
        FComboOutputFormat->removeItem(FComboOutputFormat->count() - 1);
}

// After the profiles: a separator, the heading "My Presets" and the presets by name,
// none of it while there is no preset. A store that cannot be read shows none; saving
// or managing then says why.
void TMainWindow::ShowPresetItems()
{
    std::vector<TPreset> presets;
    try {
        presets = TPresetStore(PresetStorePath()).List();
    } catch (const TPresetError &) {
    }
    if (presets.empty())
        return;
    const QSignalBlocker quiet(FComboOutputFormat);
    FComboOutputFormat->insertSeparator(FComboOutputFormat->count());
    FComboOutputFormat->addItem(tr("My Presets"));
    auto *items = qobject_cast<QStandardItemModel *>(FComboOutputFormat->model());
    if (items) {
        QStandardItem *heading = items->item(FComboOutputFormat->count() - 1);
        heading->setFlags(Qt::NoItemFlags);
        QFont bold = FComboOutputFormat->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
    for (const TPreset &preset : presets)
        FComboOutputFormat->addItem(QStringOf(preset.Name), QStringOf(preset.Name));
    // The data of the names only, under their own role.
    for (int index = FComboOutputFormat->count() - static_cast<int>(presets.size());
         index < FComboOutputFormat->count(); ++index)
        FComboOutputFormat->setItemData(index, FComboOutputFormat->itemData(index), PresetNameRole);
    FComboOutputFormat->setCurrentIndex(FChoices.ComboOutputFormat.ItemIndex);
}

bool TMainWindow::PresetItemChosen(int Index)
{
    if (Index < FChoices.ComboOutputFormat.Count())
        return false;
    const QString name = FComboOutputFormat->itemData(Index, PresetNameRole).toString();
    if (!name.isEmpty())
        ChoosePreset(name);
    ShowAllChoices();
    return true;
}

// The preset's profile and choices, as if the user had picked them one by one: the
// selected rows (or the waiting ones) take them, the volume and overwrite follow.
void TMainWindow::ChoosePreset(const QString &Name)
{
    TPreset preset;
    TProfileChoices choices;
    try {
        preset = TPresetStore(PresetStorePath()).Find(StdStringOf(Name));
        choices = PresetChoices(preset);
    } catch (const TPresetError &error) {
        Dialogs.Message(this, tr("My Presets"), tr("The preset \"%1\" cannot be used: %2").arg(Name, QStringOf(error.what())),
                        TMessageIcon::Warning);
        return;
    }
    const TRowSettings before = CaptureSettings(FChoices, Volume.Position);
    const bool enabled = FChoices.ComboOutputFormat.Enabled;
    FChoices = choices;
    FChoices.SetChoicesEnabled(enabled);
    FShowingRow = true;   // one change of the rows below, not one per control
    FTrackBar1->setValue(preset.VolumePosition);
    TrackBar1Change(preset.VolumePosition);
    FShowingRow = false;
    Settings.Overwrite = preset.Overwrite;
    if (FOptions) {
        FOptions->ShowOverwrite(preset.Overwrite);
        FOptions->ShowLetterBox(FChoices.ComboLetterBox.ItemIndex);
        FOptions->ShowAspectRatio(FChoices.ComboAspectRatio.ItemIndex);
    }
    FMemory.Remember(FChoices);
    ShowAllChoices();
    PanelEdited(before);
    ShowStatus(spState, tr("Preset \"%1\" chosen").arg(Name));
}

void TMainWindow::SavePresetClick()
{
    const QString caption = tr("Save as Preset");
    QString name = AskPresetName(Dialogs, this, caption, QString());
    while (!name.isEmpty()) {
        try {
            const TPreset preset = CapturePreset(StdStringOf(name), FChoices, Volume.Position, Settings.Overwrite);
            TPresetStore store(PresetStorePath());
            if (store.Add(preset, false) != TPresetAdd::NameTaken)
                break;
            if (Dialogs.Confirm(this, caption, tr("A preset named \"%1\" exists already. Replace it?").arg(name))) {
                store.Add(preset, true);
                break;
            }
        } catch (const TPresetError &error) {
            Dialogs.Message(this, caption, QStringOf(error.what()), TMessageIcon::Warning);
            return;
        }
        name = AskPresetName(Dialogs, this, caption, name);
    }
    if (name.isEmpty())
        return;
    ShowAllChoices();
    ShowStatus(spState, tr("Preset \"%1\" saved").arg(name));
}

void TMainWindow::ManagePresetsClick()
{
    TPresetManager manager(Dialogs, PresetStorePath(), this);
    connect(&manager, &TPresetManager::presetsChanged, this, [this] { ShowAllChoices(); });
    Dialogs.ShowModal(manager);
    ShowAllChoices();
}
