// Watched folders: a file that appears in one (and has stopped growing) joins the list
// with the folder's settings and is converted at once, into the folder's output folder.
// The folders are kept with the list; what each one handed over is kept beside it.
#include <QAction>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QTimer>

#include <chrono>
#include <filesystem>

#include "ConversionQueueWatch.h"
#include "QtText.h"
#include "DialogSeam.h"
#include "FileListView.h"
#include "FileRows.h"
#include "MainWindow.h"

namespace fs = std::filesystem;

namespace {

constexpr char WatchHeadline[] = QT_TRANSLATE_NOOP("TMainWindow", "Choose a folder to watch: files that appear in it are converted :");
constexpr char StopWatchingCaption[] = QT_TRANSLATE_NOOP("TMainWindow", "Stop Watching %1");

int64_t SteadyMs()
{
    // A monotonic clock, so changing the wall clock cannot shift the times each Scan is given.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void TMainWindow::WatchFolderClick()
{
    // Empty when the user cancels. The dialog starts in FOpenFolder.
    const QString folder = Dialogs.ChooseFolder(this, tr(WatchHeadline), QStringOf(FOpenFolder));
    if (folder.isEmpty())
        return;
    TWatchOrder order;
    // cleanPath drops trailing slashes and "." or ".." parts, so AddWatch's exact string
    // comparison finds the same folder picked twice.
    order.Folder = StdStringOf(QDir::cleanPath(folder));
    // Settings are captured now. Later changes to the window's choices do not affect this folder's
    // files.
    order.Settings = CaptureSettings(FChoices, Volume.Position);
    // With no output folder set, the converted files are written into the watched folder itself.
    order.Settings.OutputFolder = Settings.OutputFolder.empty() ? order.Folder : Settings.OutputFolder;
    // true: files already in the folder are remembered through RememberPresent and are not taken.
    AddWatch(order, true);
    SaveQueue();
}

void TMainWindow::AddWatch(const TWatchOrder &Order, bool OnlyNewFiles)
{
    // A folder already watched is ignored, and its first settings are kept.
    for (const auto &watched : FWatches)
        if (watched->Order.Folder == Order.Folder)
            return;
    // ShownProblem starts empty, so the first problem Scan reports is shown.
    auto watched = std::unique_ptr<TWatched>(new TWatched{Order, TFolderWatch(Order.Folder, WatchKeptFile(Order.Folder)), {}});
    if (OnlyNewFiles)
        watched->Watch.RememberPresent();
    FWatches.push_back(std::move(watched));
    // The timer is made once, owned by the window. start() runs again on every add, which also
    // restarts a running timer.
    if (!FWatchTimer) {
        FWatchTimer = new QTimer(this);
        FWatchTimer->setInterval(WatchScanIntervalMs);
        connect(FWatchTimer, &QTimer::timeout, this, [this] { ScanWatches(); });
    }
    FWatchTimer->start();
    ShowWatchMenu();
}

void TMainWindow::StopWatching(const QString &Folder)
{
    // Removes every watch on that folder. The timer stops once none is left, so it does not scan
    // nothing.
    std::erase_if(FWatches, [&](const auto &Watched) { return Watched->Order.Folder == StdStringOf(Folder); });
    if (FWatches.empty() && FWatchTimer)
        FWatchTimer->stop();
    ShowWatchMenu();
    SaveQueue();
}

QStringList TMainWindow::WatchedFolders() const
{
    QStringList folders;
    for (const auto &watched : FWatches)
        folders << QStringOf(watched->Order.Folder);
    return folders;
}

std::vector<TWatchOrder> TMainWindow::WatchOrders() const
{
    std::vector<TWatchOrder> orders;
    for (const auto &watched : FWatches)
        orders.push_back(watched->Order);
    return orders;
}

// The "Watched Folders" menu: one item per folder, which stops watching it.
void TMainWindow::ShowWatchMenu()
{
    // With no menu the watches still run; only the menu is skipped.
    if (!FWatchMenu)
        return;
    // The menu is rebuilt whole. Each action captures its folder by value, so it stops that folder
    // even after the list changes.
    FWatchMenu->clear();
    for (const auto &watched : FWatches) {
        const QString folder = QStringOf(watched->Order.Folder);
        QAction *stop = FWatchMenu->addAction(tr(StopWatchingCaption).arg(folder));
        connect(stop, &QAction::triggered, this, [this, folder] { StopWatching(folder); });
    }
    FWatchMenu->menuAction()->setEnabled(!FWatches.empty());
}

void TMainWindow::RememberOutput(const std::string &Output)
{
    // For example, "/in/clip.mp4" gives "/in". Both sides go through ComparablePath, so a watch
    // whose folder is written differently still matches.
    const std::string folder = fs::path(Output).parent_path().string();
    for (const auto &watched : FWatches)
        if (ComparablePath(watched->Order.Folder) == ComparablePath(folder))
            watched->Watch.Remember(Output);
}

void TMainWindow::ScanWatches()
{
    // Files are taken while the user is not adding any, so that rows keep their order.
    if (FAddingFiles)
        return;
    bool added = false;
    for (const auto &watched : FWatches) {
        const std::vector<std::string> ready = watched->Watch.Scan(SteadyMs());
        // A problem is shown only when it changes, so a lasting one is not repeated on each tick,
        // and one that clears shows nothing.
        if (watched->Watch.Problem() != watched->ShownProblem) {
            watched->ShownProblem = watched->Watch.Problem();
            if (!watched->ShownProblem.empty())
                ShowStatus(spState, QStringOf(watched->ShownProblem));
        }
        for (const std::string &file : ready) {
            TFileRow row = DescribeFile(FTranscor.MediaProbe(), file, FChoices.OutputExtension);
            FFiles->Append(std::move(row));
            // RowCount() - 1 is the row just appended. It gets the folder's captured settings, not
            // the window's current choices.
            FFiles->SetSettings(RowCount() - 1, watched->Order.Settings);
            added = true;
        }
    }
    // Conversion is started at most once per scan, and not while a batch is running.
    if (added && !BatchActive())
        ButtonConvertClick();
}
