/*
 * Carries out the dialog seam with Qt's standard dialogs. Each method builds or calls a dialog,
 * runs it modally and turns its result into the seam's convention: a bool for Yes, and an empty
 * list or string for a cancel. QtDialogs hands out one shared instance, made the first time it is
 * asked for.
 */
#include "DialogSeam.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace {

// Maps the seam's icons onto QMessageBox icons; Information, and any value outside the listed
// ones, falls through to the Information icon.
QMessageBox::Icon BoxIcon(TMessageIcon Icon)
{
    switch (Icon) {
    case TMessageIcon::Warning:
        return QMessageBox::Warning;
    case TMessageIcon::Error:
        return QMessageBox::Critical;
    case TMessageIcon::Question:
        return QMessageBox::Question;
    case TMessageIcon::Information:
        break;
    }
    return QMessageBox::Information;
}

// Keeps no state, so the one shared instance serves every window.
class TQtDialogs final : public TDialogSeam {
public:
    void Message(QWidget *Parent, const QString &Caption, const QString &Text, TMessageIcon Icon) override
    {
        // A box with only OK; what exec returns is not needed.
        QMessageBox box(BoxIcon(Icon), Caption, Text, QMessageBox::Ok, Parent);
        box.exec();
    }

    bool Confirm(QWidget *Parent, const QString &Caption, const QString &Text) override
    {
        QMessageBox box(QMessageBox::Question, Caption, Text, QMessageBox::Yes | QMessageBox::No, Parent);
        // Any answer other than Yes, such as closing the box, counts as No.
        return box.exec() == QMessageBox::Yes;
    }

    QStringList OpenFiles(QWidget *Parent, const QString &Filter, bool Multiple, const QString &StartFolder) override
    {
        QFileDialog dialog(Parent, "Open", StartFolder, Filter);
        // ExistingFiles allows several files to be picked at once; ExistingFile allows one, which
        // must exist.
        dialog.setFileMode(Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
        // A cancelled dialog gives an empty list, never the files that were highlighted.
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }

    QString ChooseFolder(QWidget *Parent, const QString &Headline, const QString &StartFolder) override
    {
        // Shows folders only; Qt returns an empty string when the browser is cancelled.
        return QFileDialog::getExistingDirectory(Parent, Headline, StartFolder, QFileDialog::ShowDirsOnly);
    }

    QString SaveFile(QWidget *Parent, const QString &Filter, const QString &StartPath) override
    {
        // The empty caption leaves the dialog's title to the toolkit; an empty path comes back on
        // cancel.
        return QFileDialog::getSaveFileName(Parent, QString(), StartPath, Filter);
    }
    QString AskText(QWidget *Parent, const QString &Caption, const QString &Label, const QString &Text) override
    {
        bool accepted = false;
        const QString text = QInputDialog::getText(Parent, Caption, Label, QLineEdit::Normal, Text, &accepted);
        // The accepted flag makes a cancel return empty whatever text was typed; an accepted empty
        // field is empty too, so callers treat both the same way.
        return accepted ? text : QString();
    }
    void ShowModal(QDialog &Dialog) override { Dialog.exec(); }

    void OpenUrl(const QUrl &Url) override { QDesktopServices::openUrl(Url); }
};

} // namespace

TDialogSeam &QtDialogs()
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // reference returned stays valid.
    static TQtDialogs dialogs;
    return dialogs;
}
