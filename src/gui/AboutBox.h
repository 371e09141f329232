// The About box: the program's picture and name, its version, the links to the maker's
// web site and to the support department, and an OK button. Created once at start-up and
// shown modally from the Help menu.
#pragma once

#include <QDialog>
#include <QString>

class TDialogSeam;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(TDialogSeam &Dialogs, const QString &WebUrl, const QString &SupportMail, QWidget *Parent);

    void VisitWebsiteClick();
    void ContactSupportClick();

private:
    TDialogSeam &Dialogs;
    QString WebUrl;
    QString SupportMail;
};

// The program's picture, drawn rather than loaded so that it is always there.
QPixmap ProgramPicture(int Size);
