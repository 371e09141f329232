// quillon: the converter window.
#include <QApplication>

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

    std::unique_ptr<TMainWindow> window = CreateMainWindow(environment);
    if (!window)
        return 1;
    window->show();
    return application.exec();
}
