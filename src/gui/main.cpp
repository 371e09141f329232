// quillon: the converter window.
#include <QApplication>

#include "DialogSeam.h"
#include "MainWindow.h"

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillon");
    QApplication::setOrganizationName("Ombrel");
    QApplication::setApplicationDisplayName("Quillon");

    const QString programFolder = QApplication::applicationDirPath();
    TWindowEnvironment environment;
    environment.ProgramFolder = programFolder;
    environment.LibraryFolder = programFolder + "/Common";
    environment.Dialogs = &QtDialogs();

    std::unique_ptr<TMainWindow> window = CreateMainWindow(environment);
    if (!window)
        return 1;
    window->show();
    return application.exec();
}
