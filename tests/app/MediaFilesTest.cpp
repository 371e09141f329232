// The files the converter offers to open: the open dialog's entries and the walk of
// "Add Folder...".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "MediaFiles.h"
#include "MediaSniff.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(MediaFiles, AllSupportedFilesNamesWhatTheLibrariesRead)
{
    const std::vector<TOpenFilterEntry> filter = OpenDialogFilter();
    ASSERT_GE(filter.size(), 3u);
    EXPECT_EQ(filter.front().Label, "All Supported Files");
    EXPECT_EQ(filter[1].Label, "Macromedia Flash Files (*.flv)");
    EXPECT_EQ(filter.back().Label, "All files");
    EXPECT_EQ(filter.back().Patterns, "*");
    for (const char *extension : {"mkv", "webm", "ts", "m2ts", "mts", "vob", "ogv", "ogg", "3gp", "3g2", "m4v", "mov",
                                  "mp4", "avi", "wmv", "asf", "flv", "mpg", "mpeg", "rm", "rmvb", "dv", "mxf", "mp3",
                                  "wav", "flac", "m4a", "aac", "opus", "wma", "ac3"}) {
        const std::string pattern = "*." + std::string(extension);
        const std::string &all = filter.front().Patterns;
        EXPECT_NE((";" + all + ";").find(";" + pattern + ";"), std::string::npos) << pattern;
    }
    EXPECT_TRUE(IsMediaFile("/a/Holiday.MKV"));
    EXPECT_TRUE(IsMediaFile("song.flac"));
    EXPECT_FALSE(IsMediaFile("/a.mkv/readme"));
    EXPECT_FALSE(IsMediaFile("notes.txt"));
    EXPECT_FALSE(IsMediaFile("mkv"));
}

TEST(MediaFiles, AddFolderFindsEveryMediaFileBelowItSorted)
{
    const std::string folder = testing_support::ScratchFolder("AddFolderWalk");
    fs::create_directories(folder + "/b/deeper");
    fs::create_directories(folder + "/a");
    for (const char *file : {"/b/deeper/z.webm", "/b/clip.AVI", "/a/song.mp3", "/top.mkv", "/notes.txt", "/a/.hidden"})
        std::ofstream(folder + file) << "x";
    // A link back up the tree must not make the walk go round.
    fs::create_directory_symlink(folder, folder + "/b/loop");

    const std::vector<std::string> found = FindMediaFiles(folder);
    const std::vector<std::string> expected{folder + "/a/song.mp3", folder + "/b/clip.AVI",
                                            folder + "/b/deeper/z.webm", folder + "/top.mkv"};
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(FindMediaFiles(folder + "/missing").empty());
}

} // namespace

// What the start of a file must look like to be taken for text (and so for no media
// file, whatever its name): UTF-8 without binary control codes.
TEST(MediaSniff, TextIsToldFromBinaryData)
{
    using namespace std::string_view_literals;
    const std::pair<std::string_view, bool> cases[] = {
        {"A readme.\r\n\tIndented line.\n"sv, true},
        {"Grüße, \xe2\x80\x9equotes\xe2\x80\x9c and \x1b[1mbold\x1b[0m\n"sv, true},
        {"cut off in a character: \xc3"sv, true},
        {""sv, false},
        {"ID3\x03\x00\x00\x00\x00\x0f\x76"sv, false},     // an MP3's tag header
        {"RIFF\x24\x08\x00\x00" "AVI LIST"sv, false},    // an AVI's header
        {"\x1a\x45\xdf\xa3\x9f\x42\x86\x81"sv, false},   // Matroska's magic
        {"text, then a bell\x07"sv, false},
        {"a stray continuation \x80 byte"sv, false},
        {"an overlong \xc0\xaf slash"sv, false},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(LooksLikeText(bytes), text) << bytes;
}
