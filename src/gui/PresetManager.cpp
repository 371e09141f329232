/*
 * A dialog over the preset store at StorePath, with the user renaming, deleting, importing and
 * exporting presets. Each handler opens a fresh TPresetStore, does one operation and turns any
 * TPresetError into a warning box through Refuse. Rename, delete and import then reread the list
 * with ShowPresets and emit presetsChanged; export changes nothing in the store and emits nothing.
 * ShowPresets keeps the earlier selection when its name survives, and ShowButtons enables only the
 * buttons that need a selected preset.
 */
#include "PresetManager.h"
#include "QtText.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogSeam.h"
#include "PresetStore.h"

namespace {

// Shared by the import and export file dialogs.
constexpr char PresetFilter[] = QT_TRANSLATE_NOOP("TPresetManager", "Preset files (*.json);;All files (*)");


} // namespace

QString AskPresetName(TDialogSeam &Dialogs, QWidget *Parent, const QString &Caption, const QString &Offered)
{
    QString name = Offered;
    // After a refused name the dialog offers that same text again, so the user edits it rather
    // than retyping. A name of only spaces trims to empty and counts as cancelling.
    for (;;) {
        name = Dialogs.AskText(Parent, Caption, TPresetManager::tr("Preset name:"), name).trimmed();
        if (name.isEmpty())
            return name;
        try {
            // CheckPresetName throws a TPresetError for a name the store would not take, and its
            // message is shown before asking again.
            CheckPresetName(StdStringOf(name));
            return name;
        } catch (const TPresetError &error) {
            Dialogs.Message(Parent, Caption, QStringOf(error.what()), TMessageIcon::Warning);
        }
    }
}

TPresetManager::TPresetManager(TDialogSeam &Dialogs, std::string StorePath, QWidget *Parent)
    : QDialog(Parent), Dialogs(Dialogs), StorePath(std::move(StorePath))
{
    setObjectName("PresetManager");
    setWindowTitle(tr("Manage Presets"));
    FList = new QListWidget(this);
    FList->setObjectName("ListPresets");
    connect(FList, &QListWidget::currentRowChanged, this, [this] { ShowButtons(); });
    // Each entry drives one button: its object name, caption, handler and the member that keeps
    // it. Import has no member because it never needs a selection, so ShowButtons leaves it
    // enabled.
    struct TButtonRow {
        const char *Name;
        const char *Caption;
        void (TPresetManager::*Click)();
        QPushButton *TPresetManager::*Field;
    };
    const TButtonRow buttons[] = {
        {"ButtonRenamePreset", QT_TR_NOOP("&Rename..."), &TPresetManager::RenameClick, &TPresetManager::FRename},
        {"ButtonDeletePreset", QT_TR_NOOP("&Delete"), &TPresetManager::DeleteClick, &TPresetManager::FDelete},
        {"ButtonImportPreset", QT_TR_NOOP("&Import..."), &TPresetManager::ImportClick, nullptr},
        {"ButtonExportPreset", QT_TR_NOOP("&Export..."), &TPresetManager::ExportClick, &TPresetManager::FExport},
    };
    auto *column = new QVBoxLayout;
    for (const TButtonRow &entry : buttons) {
        auto *button = new QPushButton(tr(entry.Caption), this);
        button->setObjectName(entry.Name);
        // Without this, a focused push button in a dialog turns into the default and Enter would
        // click it.
        button->setAutoDefault(false);
        // The member-function pointer is captured by value, so the lambda does not depend on the
        // table, which is gone once the constructor returns.
        connect(button, &QPushButton::clicked, this, [this, click = entry.Click] { (this->*click)(); });
        if (entry.Field)
            this->*entry.Field = button;
        column->addWidget(button);
    }
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addWidget(FList, 1);
    row->addLayout(column);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(close);
    // Fills the list, and through ShowPresets sets the buttons, before the dialog is first shown.
    ShowPresets();
}

void TPresetManager::ShowPresets()
{
    // Read before clear(), which empties the current item.
    const QString selected = Selected();
    FList->clear();
    try {
        for (const TPreset &preset : TPresetStore(StorePath).List())
            FList->addItem(QStringOf(preset.Name));
    } catch (const TPresetError &error) {
        // Nothing is added before List() returns, so on a store error the list stays empty.
        Refuse(QStringOf(error.what()));
    }
    const QList<QListWidgetItem *> found = FList->findItems(selected, Qt::MatchExactly);
    // The earlier selection comes back by exact name. For example, after deleting the selected
    // preset the first row is chosen instead, and on an empty list row 0 selects nothing, so the
    // buttons go disabled.
    FList->setCurrentRow(found.isEmpty() ? 0 : FList->row(found.front()));
    ShowButtons();
}

QString TPresetManager::Selected() const
{
    const QListWidgetItem *item = FList ? FList->currentItem() : nullptr;
    return item ? item->text() : QString();
}

void TPresetManager::ShowButtons()
{
    const bool any = !Selected().isEmpty();
    for (QPushButton *button : {FRename, FDelete, FExport})
        if (button)
            button->setEnabled(any);
}

void TPresetManager::Refuse(const QString &Text)
{
    Dialogs.Message(this, windowTitle(), Text, TMessageIcon::Warning);
}

void TPresetManager::RenameClick()
{
    const QString name = Selected();
    if (name.isEmpty())
        return;
    const QString newName = AskPresetName(Dialogs, this, tr("Rename Preset"), name);
    // A cancelled or unchanged name leaves the store untouched.
    if (newName.isEmpty() || newName == name)
        return;
    try {
        // Rename returns false when newName is already in use.
        if (!TPresetStore(StorePath).Rename(StdStringOf(name), StdStringOf(newName))) {
            Refuse(tr("A preset named \"%1\" exists already.").arg(newName));
            return;
        }
    } catch (const TPresetError &error) {
        Refuse(QStringOf(error.what()));
        return;
    }
    ShowPresets();
    // value(0) gives nullptr if the name is not listed, which clears the selection.
    FList->setCurrentItem(FList->findItems(newName, Qt::MatchExactly).value(0));
    emit presetsChanged();
}

void TPresetManager::DeleteClick()
{
    const QString name = Selected();
    if (name.isEmpty() || !Dialogs.Confirm(this, windowTitle(), tr("Delete the preset \"%1\"?").arg(name)))
        return;
    try {
        TPresetStore(StorePath).Remove(StdStringOf(name));
    } catch (const TPresetError &error) {
        Refuse(QStringOf(error.what()));
        return;
    }
    ShowPresets();
    emit presetsChanged();
}

// A file whose preset's name is in use: replaced when the user says so, else kept under
// a name the user gives. A bad file is refused whole, its message naming the field.
void TPresetManager::ImportClick()
{
    // Only the first chosen file is imported.
    const QStringList files = Dialogs.OpenFiles(this, tr(PresetFilter), false, QString());
    if (files.isEmpty())
        return;
    const std::string file = StdStringOf(files.front());
    try {
        TPresetStore store(StorePath);
        std::string newName;
        for (;;) {
            // The first pass imports under the file's own name without replacing. Each NameTaken
            // then asks whether to replace the preset. If not, the user gives another name for the
            // next pass, and cancelling ends the loop with nothing imported and no signal.
            if (store.Import(file, false, newName) != TPresetAdd::NameTaken)
                break;
            // On the first pass newName is empty, so the name in use is the one read from the file
            // itself.
            const QString taken = QStringOf(newName.empty() ? ReadPresetFile(file).Name : newName);
            if (Dialogs.Confirm(this, windowTitle(),
                                tr("A preset named \"%1\" exists already. Replace it?").arg(taken))) {
                store.Import(file, true, newName);
                break;
            }
            const QString other = AskPresetName(Dialogs, this, tr("Import Preset"), taken);
            if (other.isEmpty())
                return;
            newName = StdStringOf(other);
        }
    } catch (const TPresetError &error) {
        // Prefixed with the file's name, since the store's message may only name the bad field.
        Refuse(tr("%1 cannot be imported: %2").arg(QFileInfo(files.front()).fileName(), QStringOf(error.what())));
        return;
    }
    ShowPresets();
    emit presetsChanged();
}

void TPresetManager::ExportClick()
{
    const QString name = Selected();
    if (name.isEmpty())
        return;
    // The preset's name plus ".json" is offered as the file name. No presetsChanged follows an
    // export, because the store is unchanged.
    const QString file = Dialogs.SaveFile(this, tr(PresetFilter), name + ".json");
    if (file.isEmpty())
        return;
    try {
        TPresetStore(StorePath).Export(StdStringOf(name), StdStringOf(file));
    } catch (const TPresetError &error) {
        Refuse(QStringOf(error.what()));
    }
}
