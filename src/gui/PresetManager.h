// "Manage Presets...": the user's presets listed by name, to rename, delete, import from
// a preset file and export to one. Every change goes to the store quillon-cli reads
// (PresetStore.h) at once; the window is told so that its profile list follows.
#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QListWidget;
class QPushButton;
class TDialogSeam;
class TPresetStore;

class TPresetManager : public QDialog {
    Q_OBJECT
public:
    TPresetManager(TDialogSeam &Dialogs, std::string StorePath, QWidget *Parent);

    QListWidget *List() const { return FList; }

    // The buttons' handlers, on the selected preset (Import needs none).
    void RenameClick();
    void DeleteClick();
    void ImportClick();
    void ExportClick();

    // Reads the store again and lists its presets.
    void ShowPresets();

signals:
    void presetsChanged();

private:
    QString Selected() const;
    void Refuse(const QString &Text);
    void ShowButtons();

    TDialogSeam &Dialogs;
    std::string StorePath;
    QListWidget *FList = nullptr;
    QPushButton *FRename = nullptr;
    QPushButton *FDelete = nullptr;
    QPushButton *FExport = nullptr;
};

// Asks for a preset's name until it is one the store can take, or the user cancels
// (empty). Offered: the name shown first.
QString AskPresetName(TDialogSeam &Dialogs, QWidget *Parent, const QString &Caption, const QString &Offered);
