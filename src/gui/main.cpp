// quillon: the converter window. Files named on the command line (paths or file: URLs,
// as a file manager's "Open With" passes them) are added to the list as by "Add File".
// Every start opens a window of its own.
#include <QApplication>

#include "DesktopNotifier.h"
#include "DialogSeam.h"
#include "MainWindow.h"
#include "ProgramLocations.h"

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillon");
    QApplication::setOrganizationName("Ombrel");
    QApplication::setApplicationDisplayName("Quillon");
    // Ties the window to its installed .desktop file (name and icon in docks and task bars).
    QApplication::setDesktopFileName(QString::fromStdString(DesktopApplicationId()));

    const QString programFolder = QApplication::applicationDirPath();
    TWindowEnvironment environment;
    environment.ProgramFolder = programFolder;
    environment.LibraryFolder = QString::fromStdString(LibraryFolderFor(programFolder.toStdString()));
    environment.Dialogs = &QtDialogs();
    environment.DefaultOutputFolder = DefaultOutputFolder();

    std::unique_ptr<TMainWindow> window = CreateMainWindow(environment);
    if (!window)
        return 1;
    window->OpenStartupFiles(QApplication::arguments().mid(1));
    window->show();
    return application.exec();
}
