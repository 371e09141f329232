// Writes that fail (a full disk, a file-size limit) end the run with the system's reason,
// whether they fail in the middle or at the trailer, and remove the broken output the run
// created; a file that was there before the run and the source stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DiskLimits.h"
#include "TranscodeTestSupport.h"

using namespace transcode_test;
namespace fs = std::filesystem;

namespace {

struct WriteCase {
    const char *Name;
    Source From;
    const char *Extension;
    Options OutputOptions;
};

const WriteCase WriteCases[] = {
    {"Mp4Remux", Source::Mp4, ".mp4", {{"vcodec", "copy"}, {"acodec", "copy"}}},
    {"Avi", Source::Avi, ".avi", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}},
    {"Mpeg", Source::Avi, ".mpg", {}},
    {"Flv", Source::Avi, ".flv", {}},
    {"Wmv", Source::Avi, ".wmv", {}},
};

class WriteFailureTest : public ::testing::TestWithParam<WriteCase> {
protected:
    void ExpectFailedWithoutLeftovers(const Conversion &Run, const std::string &Output, const char *Reason,
                                      const std::string &SourceBefore)
    {
        EXPECT_TRUE(Run.OutputOpened) << Run.LastError;
        EXPECT_FALSE(Run.Finished);
        EXPECT_TRUE(Run.ExceptionRaised);
        EXPECT_NE(Run.ExceptionMessage.find(Reason), std::string::npos) << Run.ExceptionMessage;
        EXPECT_FALSE(fs::exists(Output)) << "the broken output is removed";
        EXPECT_EQ(FileBytes(SourceClip(GetParam().From)), SourceBefore);
    }
};

// The whole file but its last byte may be written: the trailer, its flush or the closing
// is what fails, and the run must not be reported as a success.
TEST_P(WriteFailureTest, LastByteRefusedAtTheEnd)
{
    const WriteCase &c = GetParam();
    const std::string folder = Scratch(std::string("write_last_byte_") + c.Name);
    const std::string source = SourceClip(c.From);
    const std::string before = FileBytes(source);
    const std::string whole = folder + "/whole" + c.Extension;
    Conversion complete = Convert(source, whole, c.OutputOptions);
    ASSERT_TRUE(complete.Finished) << complete.ExceptionMessage << complete.LastError;
    const auto size = fs::file_size(whole);

    const std::string output = folder + "/cut" + c.Extension;
    Conversion run;
    {
        testing_support::FileSizeLimit limit(size - 1);
        run = Convert(source, output, c.OutputOptions);
    }
    ExpectFailedWithoutLeftovers(run, output, "File too large", before);
}

// The disk fills up while the packets are written.
TEST_P(WriteFailureTest, DiskFullInTheMiddle)
{
    const WriteCase &c = GetParam();
    const std::string folder = Scratch(std::string("write_disk_full_") + c.Name);
    testing_support::SmallDisk disk(folder + "/disk", 48 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Problem();
    const std::string source = SourceClip(c.From);
    const std::string before = FileBytes(source);
    const std::string output = disk.Path() + "/out" + c.Extension;
    Conversion run = Convert(source, output, c.OutputOptions);
    ExpectFailedWithoutLeftovers(run, output, "No space left on device", before);
    EXPECT_TRUE(fs::is_empty(disk.Path()));
}

INSTANTIATE_TEST_SUITE_P(Outputs, WriteFailureTest, ::testing::ValuesIn(WriteCases),
                         [](const ::testing::TestParamInfo<WriteCase> &info) { return info.param.Name; });

// A failed run removes only what it created: a file it overwrote stays.
TEST(WriteFailure, AFileThatWasThereBeforeTheRunStays)
{
    const std::string folder = Scratch("write_existing_output");
    const std::string output = folder + "/out.avi";
    std::ofstream(output) << "the user's own file";
    Conversion run;
    {
        testing_support::FileSizeLimit limit(20000);
        run = Convert(SourceClip(Source::Avi), output, {{"vcodec", "mpeg4"}});
    }
    EXPECT_TRUE(run.ExceptionRaised);
    EXPECT_NE(run.ExceptionMessage.find("File too large"), std::string::npos) << run.ExceptionMessage;
    EXPECT_TRUE(fs::exists(output));
}

} // namespace
