// quillon: the converter window. Files named on the command line (paths or file: URLs,
// as a file manager's "Open With" passes them) are added to the list as by "Add File".
// A start while a window runs on the session hands it the files and ends
// (SingleInstance.h); --new-window opens a window of its own anyway. --help and --version print and exit before any
// display is needed; without a display the program says so in one line.
#include <QApplication>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

#include "DesktopNotifier.h"
#include "QtText.h"
#include "DialogSeam.h"
#include "MainWindow.h"
#include "ProgramLocations.h"
#include "QuillonVersion.h"
#include "SingleInstance.h"
#include "Translations.h"
#include "WindowCommandLine.h"

namespace {

std::vector<std::string> ArgumentsOf(int argc, char **argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

const char *EnvironmentValue(const char *Name)
{
    return std::getenv(Name);
}

// Settles what needs no window; returns the exit status, or -1 to go on to the window.
int AnswerWithoutWindow(const std::vector<std::string> &Arguments)
{
    const TWindowCommandLine commandLine = ReadWindowCommandLine(Arguments);
    switch (commandLine.Mode) {
    case TWindowMode::Help:
        std::fputs(WindowHelpText().c_str(), stdout);
        return 0;
    case TWindowMode::Version:
        std::printf("quillon %s\n", QuillonVersion);
        return 0;
    case TWindowMode::UsageError:
        std::fprintf(stderr, "quillon: %s\n", commandLine.Error.c_str());
        return 2;
    case TWindowMode::Window:
        break;
    }
    const std::string missing = MissingDisplay(Arguments, EnvironmentValue);
    if (!missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (const int answered = AnswerWithoutWindow(ArgumentsOf(argc, argv)); answered >= 0)
        return answered;

    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillon");
    QApplication::setApplicationVersion(QuillonVersion);
    QApplication::setOrganizationName("Ombrel");
    QApplication::setApplicationDisplayName("Quillon");
    // Ties the window to its installed .desktop file (name and icon in docks and task bars).
    QApplication::setDesktopFileName(QStringOf(DesktopApplicationId()));

    const QString programFolder = QApplication::applicationDirPath();
    InstallTranslations(application, programFolder);
    TWindowEnvironment environment;
    environment.ProgramFolder = programFolder;
    environment.LibraryFolder = QStringOf(LibraryFolderFor(StdStringOf(programFolder)));
    environment.Dialogs = &QtDialogs();
    environment.DefaultOutputFolder = DefaultOutputFolder();

    // Qt has taken its own options (-platform ...) out of the arguments by now. The
    // files are made absolute here: a running window that takes them has its own
    // working folder.
    const TWindowCommandLine commandLine = ReadWindowCommandLine(ArgumentsOf(argc, argv));
    QStringList files;
    for (const std::string &file : commandLine.Files) {
        const QString argument = QString::fromLocal8Bit(file.c_str());
        const QUrl url(argument);
        files << (url.isLocalFile() ? url.toLocalFile() : QFileInfo(argument).absoluteFilePath());
    }
    if (!commandLine.NewWindow && HandFilesToRunningWindow(QDBusConnection::sessionBus(), files))
        return 0;

    std::unique_ptr<TMainWindow> window = CreateMainWindow(environment);
    if (!window)
        return 1;
    OfferWindowOnBus(*window, QDBusConnection::sessionBus());
    window->OpenStartupFiles(files);
    window->show();
    return application.exec();
}
