// The media files the converter offers to open: the open dialog's filter entries and
// the extensions of "All Supported Files" (every video and audio format the libraries
// read that people meet as files), and the walk of "Add Folder...".
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// One entry of the open dialog's filter: a label and its patterns ("*.avi;*.mpg").
struct TOpenFilterEntry {
    std::string_view Label;
    std::string Patterns;
};

// The extensions of "All Supported Files", lower case without the dot.
std::span<const std::string_view> SupportedExtensions();

// The filter entries in order: "All Supported Files", the program's own entries by
// format, then "All files" (*).
std::vector<TOpenFilterEntry> OpenDialogFilter();

// True when Path's extension (in any case) is a supported one.
bool IsMediaFile(std::string_view Path);

// Every media file below Folder, sub-folders included, sorted by path. Folders that
// cannot be read are passed over; links to folders are not followed (they could loop).
std::vector<std::string> FindMediaFiles(const std::string &Folder);

// Files dropped on the list, named on the program's command line or picked in the open
// dialog, sorted as Add Folder sorts what it finds: media files (by content and name,
// MediaSniff.h) are added, a folder gives the media files below it, anything else is
// skipped (a readme.txt, or a text file named clip.mp4, becomes no row).
struct TAddedFiles {
    std::vector<std::string> Media;
    std::vector<std::string> Skipped;
};
TAddedFiles SortAddedFiles(const std::vector<std::string> &Paths);

// The status line for skipped files: "1 file skipped, not a media file: readme.txt",
// "3 files skipped, not media files"; empty when none was skipped.
std::string SkippedFilesText(const std::vector<std::string> &Skipped);
