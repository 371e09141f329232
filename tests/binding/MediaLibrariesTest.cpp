#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MediaApi.h"
#include "MediaLibraries.h"
#include "MediaLibrary.h"
#include "TestSupport.h"

using namespace binding;

namespace {

std::vector<MediaLibrary *> AllLibraries()
{
    return {&AVCodecLibrary(), &AVFormatLibrary(), &AVUtilLibrary(),
            &SwScaleLibrary(), &SwResampleLibrary(), &MyUtilLibrary()};
}

void ExpectNothingLoaded()
{
    EXPECT_FALSE(MediaLibrariesLoaded());
    for (MediaLibrary *library : AllLibraries()) {
        EXPECT_FALSE(library->IsLoaded()) << library->FileName();
        EXPECT_FALSE(library->IsBound()) << library->FileName();
    }
    EXPECT_EQ(ff.avcodec_open2, nullptr);
    EXPECT_EQ(ff.av_malloc, nullptr);
}

class MediaLibrariesTest : public ::testing::Test {
protected:
    // Every test starts from a good load undone, so that each library's error text is
    // empty until an attempt of the test itself reaches it.
    void SetUp() override
    {
        ASSERT_TRUE(LoadMediaLibraries(testing_support::CommonFolder())) << LastLoadError();
        UnloadMediaLibraries();
    }
    void TearDown() override { UnloadMediaLibraries(); }
};

} // namespace

TEST_F(MediaLibrariesTest, LoadsAndBindsEveryEntryFromTheCommonFolder)
{
    ASSERT_TRUE(LoadMediaLibraries(testing_support::CommonFolder())) << LastLoadError();
    EXPECT_TRUE(MediaLibrariesLoaded());
    EXPECT_EQ(LastLoadError(), "");
    for (MediaLibrary *library : AllLibraries())
        EXPECT_TRUE(library->IsBound()) << library->FileName();
    // The bound pointers are the libraries' own: a call works.
    void *block = ff.av_malloc(16);
    EXPECT_NE(block, nullptr);
    ff.av_free(block);
    char text[16];
    ff.my_snprintf(text, sizeof text, "%03d", 7);
    EXPECT_STREQ(text, "007");
}

TEST_F(MediaLibrariesTest, SecondLoadAfterSuccessReturnsAtOnce)
{
    ASSERT_TRUE(LoadMediaLibraries(testing_support::CommonFolder()));
    // Even a folder that holds nothing loadable is not looked at again.
    EXPECT_TRUE(LoadMediaLibraries("/nonexistent/folder"));
    EXPECT_EQ(LastLoadError(), "");
}

TEST_F(MediaLibrariesTest, UnloadClearsEveryLibraryAndPointer)
{
    ASSERT_TRUE(LoadMediaLibraries(testing_support::CommonFolder()));
    UnloadMediaLibraries();
    ExpectNothingLoaded();
    // And they load again.
    EXPECT_TRUE(LoadMediaLibraries(testing_support::CommonFolder()));
}

TEST_F(MediaLibrariesTest, VersionedAndPlainFileNames)
{
    struct Row {
        MediaLibrary *library;
        std::string versioned, plain;
    } rows[] = {
        {&AVCodecLibrary(), "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR), "libavcodec.so"},
        {&AVFormatLibrary(), "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR), "libavformat.so"},
        {&AVUtilLibrary(), "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR), "libavutil.so"},
        {&SwScaleLibrary(), "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR), "libswscale.so"},
        {&SwResampleLibrary(), "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR), "libswresample.so"},
        {&MyUtilLibrary(), "libmyutil.so", "libmyutil.so"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.library->FileName(true), row.versioned);
        EXPECT_EQ(row.library->FileName(false), row.plain);
    }
}

TEST_F(MediaLibrariesTest, PlainNamesLoadToo)
{
    ASSERT_TRUE(LoadMediaLibraries(testing_support::CommonFolder(), false)) << LastLoadError();
    EXPECT_EQ(AVCodecLibrary().FileName(), "libavcodec.so");
}

TEST_F(MediaLibrariesTest, MissingEntryStopsTheLoadAndUnloadsTheLoadedOnes)
{
    // The folder holds a libavformat that lacks its second entry; libavcodec before it
    // comes from the system and must be unloaded again.
    std::string folder = std::string(FAKE_LIBRARIES_DIR) + "/lacking_entry";
    std::string file = "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
    EXPECT_FALSE(LoadMediaLibraries(folder));
    EXPECT_EQ(LastLoadError().rfind("Load function avformat_alloc_output_context2@" + file + " error: ", 0), 0u)
        << LastLoadError();
    EXPECT_NE(LastLoadError().find("undefined symbol"), std::string::npos) << LastLoadError();
    EXPECT_EQ(AVFormatLibrary().LastError(), LastLoadError());
    // Later libraries were not tried.
    EXPECT_EQ(AVUtilLibrary().LastError(), "");
    EXPECT_EQ(MyUtilLibrary().LastError(), "");
    ExpectNothingLoaded();
}

TEST_F(MediaLibrariesTest, MissingFileIsReportedWithTheSystemMessage)
{
    // An empty folder: the media libraries come from the system, but the helper library
    // exists only in Common/.
    std::string folder = testing_support::ScratchFolder("empty_common");
    EXPECT_FALSE(LoadMediaLibraries(folder));
    EXPECT_EQ(LastLoadError(),
              "Load libraray libmyutil.so error: libmyutil.so: cannot open shared object file: "
              "No such file or directory");
    ExpectNothingLoaded();
}

TEST_F(MediaLibrariesTest, UnloadableFirstLibraryStopsEverything)
{
    std::string folder = testing_support::ScratchFolder("broken_avcodec");
    std::string file = "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR);
    std::ofstream(folder + "/" + file) << "not a shared object";
    EXPECT_FALSE(LoadMediaLibraries(folder));
    EXPECT_EQ(LastLoadError().rfind("Load libraray " + file + " error: " + folder + "/" + file, 0), 0u)
        << LastLoadError();
    EXPECT_EQ(AVFormatLibrary().LastError(), "");
    ExpectNothingLoaded();
}
