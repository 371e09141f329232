// Every message box, open dialog, folder browser, modal dialog and desktop link of the
// windows goes through one TDialogSeam. The program uses the Qt dialogs (QtDialogs());
// tests put a seam of their own in its place that answers at once, so no dialog ever
// waits for a person.
#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QUrl;
class QWidget;

enum class TMessageIcon { Information, Warning, Error, Question };

class TDialogSeam {
public:
    virtual ~TDialogSeam() = default;

    // A message box with an OK button.
    virtual void Message(QWidget *Parent, const QString &Caption, const QString &Text,
                         TMessageIcon Icon = TMessageIcon::Information) = 0;
    // A question with Yes and No buttons and the question icon; true for Yes.
    virtual bool Confirm(QWidget *Parent, const QString &Caption, const QString &Text) = 0;
    // The open dialog, starting in StartFolder (the last folder used; empty for the
    // toolkit's choice): existing files only, several at once when Multiple is set. The
    // chosen paths in the dialog's order; empty when cancelled.
    virtual QStringList OpenFiles(QWidget *Parent, const QString &Filter, bool Multiple,
                                  const QString &StartFolder) = 0;
    // The folder browser; the chosen folder, or empty when cancelled.
    virtual QString ChooseFolder(QWidget *Parent, const QString &Headline, const QString &StartFolder) = 0;
    // The save dialog, starting at StartPath; the chosen path, or empty when cancelled.
    virtual QString SaveFile(QWidget *Parent, const QString &Filter, const QString &StartPath) = 0;
    // One line of text (a name), offered as Text; the text typed, or empty when cancelled.
    virtual QString AskText(QWidget *Parent, const QString &Caption, const QString &Label, const QString &Text) = 0;
    // Runs Dialog modally (the About box).
    virtual void ShowModal(QDialog &Dialog) = 0;
    // Hands a web, mail or file address to the desktop.
    virtual void OpenUrl(const QUrl &Url) = 0;
};

// The seam the program uses: QMessageBox, QFileDialog, QDialog::exec, QDesktopServices.
TDialogSeam &QtDialogs();
