// Creation, reset, the option templates and the release of everything the engine holds.
#include <filesystem>
#include <fstream>

#include "LifecycleEngine.h"
#include "stages/ReportStage.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The ofstream is a temporary, so the file is closed and flushed before the caller checks it, and
// empty content still leaves a file of zero bytes.
void WriteFile(const std::string &name, const std::string &content)
{
    std::ofstream(name, std::ios::binary) << content;
}

TEST(EngineLifecycle, CreationGivesDefaultsWithoutTemplates)
{
    // A bare engine, not a WatchedEngine, so InitEngine is never called and these checks pin down
    // what the constructor alone sets.
    TCustomTranscoder engine;
    EXPECT_EQ(engine.ReportInterval, 500000);
    EXPECT_EQ(engine.TotalDuration, -1);
    EXPECT_FALSE(engine.Running);
    EXPECT_FALSE(engine.StopRequested);
    EXPECT_FALSE(engine.Finished);
    EXPECT_FALSE(engine.Terminated);
    EXPECT_FALSE(engine.ExceptionRaised);
    EXPECT_EQ(engine.WorkerThread.load(), nullptr);
    EXPECT_EQ(engine.AudioChannels, 2);
    EXPECT_EQ(engine.AudioSampleRate, 44100);
    EXPECT_EQ(engine.Verbose, 1);
    // Without InitEngine no template exists: library options are not taken, nor kept.
    EXPECT_FALSE(engine.LibraryOptions().Created());
    // Refused because no template exists yet; the check below shows that the refused value is not
    // kept for later either.
    EXPECT_FALSE(engine.SetLibraryOption("g", "12"));
    EXPECT_TRUE(engine.LibraryOptions().KeptPrivateOptions().empty());
}

TEST(EngineLifecycle, InitEngineCreatesTheTemplates)
{
    // WatchedEngine's constructor calls InitEngine, so the templates exist from here on.
    WatchedEngine watched;
    TCustomTranscoder &engine = *watched;
    const TLibraryOptions &library = engine.LibraryOptions();
    EXPECT_TRUE(library.Created());
    // Covers every media type below AVMEDIA_TYPE_NB, and each template's codec_type must match its
    // slot; ASSERT_NE ends the test before a null template would be dereferenced.
    for (int kind = 0; kind < AVMEDIA_TYPE_NB; ++kind) {
        ASSERT_NE(library.CodecTemplate(static_cast<AVMediaType>(kind)), nullptr);
        EXPECT_EQ(library.CodecTemplate(static_cast<AVMediaType>(kind))->codec_type, static_cast<AVMediaType>(kind));
    }
    ASSERT_NE(library.FormatTemplate(), nullptr);
    // Compared as an optional, so a missing value fails as well as a wrong flag.
    EXPECT_EQ(library.ScalerFlags(), std::optional<int64_t>(SWS_BICUBIC));
}

TEST(EngineLifecycle, ResetSettingsRestoresDefaultsAndKeepsTemplates)
{
    WatchedEngine watched;
    TCustomTranscoder &engine = *watched;
    // Each call changes a different group of settings, so that ResetSettings can be checked on
    // each: frame size, audio channels, stream map, input timestamp scale, pad colour and title.
    engine.ParseOptions("s", "640x480");
    engine.ParseOptions("ac", "6");
    engine.ParseOptions("map", "0.1");
    engine.ParseOptions("itsscale", "1:0.5");
    engine.ParseOptions("padcolor", "0");
    engine.ParseOptions("title", "x");
    engine.ProgressReport().Counts.VideoBytes = 100;
    engine.ProgressReport().Counts.Dropped = 3;
    engine.ExceptionRaised = true;
    engine.HookRanges.push_back({0, 1000});
    // Kept so that the last check can show ResetSettings leaves the very same template object in
    // place.
    const AVCodecContext *videoTemplate = engine.LibraryOptions().CodecTemplate(AVMEDIA_TYPE_VIDEO);

    engine.ResetSettings();
    EXPECT_EQ(engine.FrameWidth, 0);
    EXPECT_EQ(engine.AudioChannels, 2);
    EXPECT_EQ(engine.StreamMapCount, 0);
    EXPECT_EQ(engine.InputTsScales[0][1], 0.0);
    // padcolor was set to 0 above; after the reset the first entry is 16 again.
    EXPECT_EQ(engine.PadColor[0], 16);
    EXPECT_EQ(engine.StrTitle, "");
    EXPECT_EQ(engine.ProgressReport().Counts.VideoBytes, 0);
    // The Dropped count set to 3 above now reads as zero through DroppedPictures.
    EXPECT_EQ(engine.DroppedPictures(), 0);
    EXPECT_FALSE(engine.ExceptionRaised);
    EXPECT_TRUE(engine.HookRanges.empty());
    EXPECT_EQ(engine.LibraryOptions().CodecTemplate(AVMEDIA_TYPE_VIDEO), videoTemplate);
}

TEST(EngineLifecycle, CleanupReleasesEverythingAndInitStartsAfresh)
{
    WatchedEngine watched;
    TCustomTranscoder &engine = *watched;
    // Each option below leaves something for CleanupEngine to release: codec names, matrices,
    // strings, a language, a recorded library option and a format option; an input file is added
    // too.
    engine.ParseOptions("vcodec", "mpeg4");
    engine.ParseOptions("acodec", "mp2");
    engine.ParseOptions("scodec", "dvdsub");
    EXPECT_THROW(engine.ParseOptions("intra_matrix", "1"), TranscodeException);   // leaves a block
    engine.ParseOptions("tvstd", "pal");
    engine.ParseOptions("rc_override", "1,2,3");
    engine.ParseOptions("vstats_file", "x.log");
    engine.ParseOptions("alang", "eng");
    engine.ParseOptions("g", "30");
    engine.ParseOptions("muxrate", "100");
    watched.AddInput();
    // Set here so that the later InitEngine can be seen to clear it.
    engine.StopRequested = true;

    engine.CleanupEngine();
    const TLibraryOptions &library = engine.LibraryOptions();
    EXPECT_FALSE(library.Created());
    for (int kind = 0; kind < AVMEDIA_TYPE_NB; ++kind)
        EXPECT_EQ(library.CodecTemplate(static_cast<AVMediaType>(kind)), nullptr);
    EXPECT_EQ(library.FormatTemplate(), nullptr);
    EXPECT_FALSE(library.ScalerFlags().has_value());
    EXPECT_EQ(engine.VideoCodecName, nullptr);
    EXPECT_EQ(engine.AudioCodecName, nullptr);
    EXPECT_EQ(engine.SubtitleCodecName, nullptr);
    EXPECT_EQ(engine.IntraMatrix, nullptr);
    EXPECT_EQ(engine.VideoStandard, nullptr);
    EXPECT_EQ(engine.VideoRcOverrideString, nullptr);
    EXPECT_EQ(engine.VStatsFileName, nullptr);
    EXPECT_EQ(engine.AudioLanguage, "");
    EXPECT_TRUE(library.Recorded().empty());
    EXPECT_TRUE(library.KeptPrivateOptions().empty());
    EXPECT_EQ(engine.InputFileCount, 0);
    EXPECT_EQ(engine.InputFiles[0], nullptr);

    // InitEngine after a cleanup builds fresh templates: "g" was 30 before the cleanup, yet
    // gop_size is back to 12, and library options are accepted again.
    engine.InitEngine();
    EXPECT_FALSE(engine.StopRequested);
    EXPECT_EQ(library.CodecTemplate(AVMEDIA_TYPE_VIDEO)->gop_size, 12);
    EXPECT_TRUE(engine.SetLibraryOption("g", "30"));
}

TEST(EngineLifecycle, EmptyOutputFilesAreDeletedOthersKept)
{
    const std::string folder = testing_support::ScratchFolder("EmptyOutputFilesAreDeleted");
    const std::string empty = folder + "/empty.mpg";
    const std::string written = folder + "/written.mpg";
    const std::string missing = folder + "/never-created.mpg";
    WatchedEngine watched;
    TCustomTranscoder &engine = *watched;
    // Opened through avio_open and never written, so this file exists with a size of zero.
    watched.AddOutput(empty);
    // The file is not opened by the context; WriteFile below gives it one byte, so the cleanup
    // must keep it.
    watched.AddOutput(written, false);
    WriteFile(written, "x");
    // Never created, so the cleanup must neither fail on its absence nor create it.
    watched.AddOutput(missing, false);
    ASSERT_TRUE(fs::exists(empty));

    engine.CleanupEngine();
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_TRUE(fs::exists(written));
    EXPECT_EQ(fs::file_size(written), 1u);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(engine.OutputFileCount, 0);
    EXPECT_EQ(engine.OutputFiles[0], nullptr);
}

TEST(EngineLifecycle, FileSizeOf)
{
    const std::string folder = testing_support::ScratchFolder("FileSizeOf");
    WriteFile(folder + "/three", "abc");
    WriteFile(folder + "/none", "");
    // A missing path and a folder both give -1, while an existing empty file gives 0.
    EXPECT_EQ(TCustomTranscoder::FileSizeOf(folder + "/three"), 3);
    EXPECT_EQ(TCustomTranscoder::FileSizeOf(folder + "/none"), 0);
    EXPECT_EQ(TCustomTranscoder::FileSizeOf(folder + "/missing"), -1);
    EXPECT_EQ(TCustomTranscoder::FileSizeOf(folder), -1);
}

TEST(EngineLifecycle, CodecLockIsOneReentrantLockForTheProcess)
{
    // Every call must return the same recursive mutex: the holding thread can lock it again, but
    // another thread cannot.
    std::recursive_mutex &lock = CodecLock();
    EXPECT_EQ(&lock, &CodecLock());
    std::lock_guard outer(lock);
    ASSERT_TRUE(lock.try_lock());
    lock.unlock();
    // Starts as true, so the check fails unless the thread really ran and its try_lock returned
    // false.
    bool otherThreadGotIt = true;
    // Joined before the check, so the flag's write is visible to this thread.
    std::thread([&] {
        otherThreadGotIt = CodecLock().try_lock();
        if (otherThreadGotIt)
            CodecLock().unlock();
    }).join();
    EXPECT_FALSE(otherThreadGotIt);
}

} // namespace
