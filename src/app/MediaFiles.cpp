/*
 * Builds the open dialog's filter and decides which paths become file-list rows. One extension
 * table feeds SupportedExtensions, the "All Supported Files" pattern and IsMediaFile's name test.
 * FindMediaFiles walks a folder using that test. SortAddedFiles splits dropped or picked paths
 * into Media (folders expanded, files judged by IsMediaByContent) and Skipped, and
 * SkippedFilesText summarises Skipped for the status line.
 */
#include "MediaFiles.h"
#include "QtText.h"

#include "MediaSniff.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Entries are lower case without the dot, as LowerExtension produces. The size must match the
// count: more initializers do not compile, and fewer leave empty entries that would add a bare
// "*." to the filter.
constexpr std::array<std::string_view, 44> Extensions{
    // video
    "avi", "mpeg", "mpg", "wmv", "mov", "mp4", "flv", "mkv", "webm", "ts", "m2ts", "mts", "vob", "ogv", "ogg",
    "3gp", "3g2", "m4v", "asf", "rm", "rmvb", "dv", "mxf", "mpe", "m1v", "m2v", "divx", "f4v", "qt", "swf",
    // audio
    "mp3", "wav", "flac", "m4a", "aac", "opus", "wma", "ac3", "mp2", "oga", "amr", "aif", "aiff", "ra"};

// The program's own entries by format, after "All Supported Files".
struct TFormatEntry {
    std::string_view Label;
    // Several patterns are joined by ';', the same form OpenDialogFilter builds for "All Supported
    // Files".
    std::string_view Patterns;
};
constexpr TFormatEntry FormatEntries[] = {
    {"Macromedia Flash Files (*.flv)", "*.flv"},
    {"AVI Files (*.avi)", "*.avi"},
    {"MPEG Files (*.mpeg, *.mpg)", "*.mpeg;*.mpg"},
    {"MPEG-4 Files (*.mp4)", "*.mp4"},
    {"QuickTime Files (*.mov)", "*.mov"},
    {"Windows Media Files(*.wmv)", "*.wmv"},
};
constexpr std::string_view AllSupported = "All Supported Files";
constexpr TFormatEntry AllFiles{"All files", "*"};

std::string LowerExtension(std::string_view Path)
{
    // A dot counts only after the last '/': "clip.MP4" gives "mp4", "dir.v/clip" gives empty.
    const std::size_t slash = Path.rfind('/');
    const std::size_t dot = Path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string();
    std::string extension(Path.substr(dot + 1));
    // Characters go through unsigned char, since std::tolower is undefined for negative values
    // other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

std::span<const std::string_view> SupportedExtensions()
{
    return Extensions;
}

std::vector<TOpenFilterEntry> OpenDialogFilter()
{
    std::string all;
    // The first extension gets "*." and each later one ";*.", giving "*.avi;*.mpeg;*.mpg;...".
    for (std::string_view extension : Extensions)
        all += (all.empty() ? "*." : ";*.") + std::string(extension);
    std::vector<TOpenFilterEntry> entries{{AllSupported, all}};
    for (const TFormatEntry &entry : FormatEntries)
        entries.push_back({entry.Label, std::string(entry.Patterns)});
    entries.push_back({AllFiles.Label, std::string(AllFiles.Patterns)});
    return entries;
}

bool IsMediaFile(std::string_view Path)
{
    const std::string extension = LowerExtension(Path);
    return !extension.empty() && std::find(Extensions.begin(), Extensions.end(), extension) != Extensions.end();
}

std::vector<std::string> FindMediaFiles(const std::string &Folder)
{
    std::vector<std::string> found;
    std::error_code error;
    // The error-code overloads never throw. A folder that cannot be opened leaves error set, so
    // the loop never runs and the result is empty. A failing increment ends the walk with what was
    // found so far. Links to folders are not followed, because follow_directory_symlink is not
    // set.
    fs::recursive_directory_iterator walk(Folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code kindError;
        // An entry whose type cannot be read counts as no regular file and is passed over.
        if (walk->is_regular_file(kindError) && IsMediaFile(walk->path().string()))
            found.push_back(walk->path().string());
    }
    // Sorted by the full path string, so files in one sub-folder stay together.
    std::sort(found.begin(), found.end());
    return found;
}

TAddedFiles SortAddedFiles(const std::vector<std::string> &Paths)
{
    TAddedFiles sorted;
    for (const std::string &path : Paths) {
        std::error_code error;
        // With the error overload, a missing path is no directory and falls through to the content
        // test.
        if (fs::is_directory(path, error)) {
            for (std::string &file : FindMediaFiles(path))
                sorted.Media.push_back(std::move(file));
        } else if (IsMediaByContent(path)) {
            // A missing, unreadable or damaged media file still gets its row, which says
            // why it cannot be converted.
            sorted.Media.push_back(path);
        } else {
            sorted.Skipped.push_back(path);
        }
    }
    return sorted;
}

std::string SkippedFilesText(const std::vector<std::string> &Skipped)
{
    if (Skipped.empty())
        return {};
    // One skipped file is named by its file name only; more are given as a count.
    if (Skipped.size() == 1)
        return StdStringOf(QCoreApplication::translate("MediaFiles", "1 file skipped, not a media file: %1")
            .arg(QStringOf(fs::path(Skipped.front()).filename().string())));
    return StdStringOf(QCoreApplication::translate("MediaFiles", "%1 files skipped, not media files")
        .arg(Skipped.size()));
}
