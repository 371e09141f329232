/*
 * Watches one folder for media files to hand over for conversion. Each Scan lists the regular,
 * non-hidden media files right in the folder, skips those already in Handled, and tracks the rest
 * in Candidates by size and write time until both stay unchanged for SettleMs. Handled holds
 * comparable paths and is written to KeptFile as a JSON array after each change, and the
 * constructor reads that array back, so handed-over files stay remembered across restarts. Scan,
 * Remember and RememberPresent all add to Handled, and the time comes only from the caller.
 */
#include "ConversionQueueWatch.h"
#include "QtText.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "ConversionQueue.h"
#include "ConversionQueueFile.h"
#include "MediaFiles.h"

namespace fs = std::filesystem;

namespace {

bool Hidden(const fs::path &Path)
{
    const std::string name = Path.filename().string();
    // An empty file name counts as hidden too, so such an entry is skipped.
    return name.empty() || name.front() == '.';
}

} // namespace

TFolderWatch::TFolderWatch(std::string Folder, std::string KeptFile, int64_t SettleMs)
    : FFolder(std::move(Folder)), KeptFile(std::move(KeptFile)), SettleMs(SettleMs)
{
    // With no KeptFile, Handled starts empty and Keep never writes.
    if (this->KeptFile.empty())
        return;
    QFile kept(QStringOf(this->KeptFile));
    if (!kept.open(QIODevice::ReadOnly))
        return;
    // What cannot be read is forgotten: at worst a file is converted once more.
    for (const QJsonValue &path : QJsonDocument::fromJson(kept.readAll()).array())
        if (path.isString())
            Handled.insert(StdStringOf(path.toString()));
}

void TFolderWatch::Keep() const
{
    if (KeptFile.empty())
        return;
    std::error_code error;
    // The state folder may not exist yet; if it cannot be made, the save below fails and nothing
    // is reported.
    fs::create_directories(fs::path(KeptFile).parent_path(), error);
    QJsonArray paths;
    for (const std::string &path : Handled)
        paths.append(QStringOf(path));
    QSaveFile file(QStringOf(KeptFile));
    // QSaveFile writes to a temporary file and commit renames it over the old one, so a failed
    // write leaves the previous list in place.
    if (file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(paths).toJson(QJsonDocument::Compact)) >= 0)
        file.commit();
}

void TFolderWatch::RememberPresent()
{
    std::error_code error;
    // A folder that cannot be opened yields no entries; hidden media files are remembered here
    // too.
    for (const fs::directory_entry &entry : fs::directory_iterator(FFolder, error))
        if (entry.is_regular_file(error) && IsMediaFile(entry.path().string()))
            Handled.insert(ComparablePath(entry.path().string()));
    Keep();
}

void TFolderWatch::Remember(const std::string &Path)
{
    // insert reports false for a path already known, so the file is rewritten only when something
    // new was added.
    if (Handled.insert(ComparablePath(Path)).second)
        Keep();
}

bool TFolderWatch::Remembered(const std::string &Path) const
{
    return Handled.count(ComparablePath(Path)) != 0;
}

std::vector<std::string> TFolderWatch::Scan(int64_t NowMs)
{
    std::vector<std::string> ready;
    std::error_code error;
    fs::directory_iterator entries(FFolder, error);
    if (error || !fs::is_directory(FFolder, error)) {
        const QString folder = QStringOf(FFolder);
        FProblem = StdStringOf(error ? QCoreApplication::translate("ConversionQueueWatch",
                                                        "The watched folder \"%1\" cannot be read (%2).")
                                .arg(folder, QString::fromLocal8Bit(error.message().c_str()))
                          : QCoreApplication::translate("ConversionQueueWatch", "The watched folder \"%1\" cannot be read.")
                                .arg(folder));
        // Dropping candidates means every file starts its settle wait again once the folder can be
        // read.
        Candidates.clear();
        return ready;
    }
    FProblem.clear();
    std::set<std::string> present;
    for (const fs::directory_entry &entry : entries) {
        const fs::path path = entry.path();
        if (Hidden(path) || !entry.is_regular_file(error) || !IsMediaFile(path.string()))
            continue;
        const std::string name = path.string();
        // Handled holds comparable paths; Remembered converts the name the same way before
        // looking.
        if (Remembered(name))
            continue;
        present.insert(name);
        const int64_t size = static_cast<int64_t>(entry.file_size(error));
        const int64_t modified = static_cast<int64_t>(entry.last_write_time(error).time_since_epoch().count());
        // A new name gets a default candidate whose Size of -1 never matches a real size, so its
        // first sighting starts the wait.
        TCandidate &candidate = Candidates[name];
        if (candidate.Size != size || candidate.Modified != modified) {
            // Any change restarts the wait: unchanged from 1000 with SettleMs 3000, the file is
            // ready at a scan at 4000 or later.
            candidate = {size, modified, NowMs};
            continue;
        }
        // An empty file never becomes ready; it stays a candidate until it grows.
        if (size > 0 && NowMs - candidate.SameSinceMs >= SettleMs)
            ready.push_back(name);
    }
    // Files gone before they settled are forgotten.
    std::erase_if(Candidates, [&](const auto &Entry) { return present.count(Entry.first) == 0; });
    std::sort(ready.begin(), ready.end());
    for (const std::string &name : ready) {
        Candidates.erase(name);
        // Ready files go into Handled at once, so the next scan skips them even before they are
        // converted.
        Handled.insert(ComparablePath(name));
    }
    if (!ready.empty())
        Keep();
    return ready;
}

std::string WatchKeptFile(const std::string &Folder)
{
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(ComparablePath(Folder)), QCryptographicHash::Sha1).toHex();
    // The first 16 hex digits of the SHA-1 of the comparable path, so different spellings of the
    // same folder share one file.
    return StateFolder() + "/watched-" + StdStringOf(hash.left(16)) + ".json";
}
