/*
 * Builds damaged test media by generating a clip with MakeClip, reading its bytes back whole and
 * writing an altered copy. Patch32 overwrites a little-endian 32-bit field found at an offset from
 * the first occurrence of a marker, and the splice writes two generated clips end to end. Made
 * turns a generation failure into a non-fatal test failure but still returns the path, so later
 * patches then fail their own expectations.
 */
#include "DamagedMedia.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace damaged_media {

std::string Bytes(const std::string &Path)
{
    std::ifstream file(Path, std::ios::binary);
    // A file that cannot be opened reads as empty, so Patch32 then finds no marker and returns
    // false.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

namespace {

bool WriteBytes(const std::string &Path, const std::string &Content)
{
    std::ofstream file(Path, std::ios::binary | std::ios::trunc);
    file.write(Content.data(), static_cast<std::streamsize>(Content.size()));
    // The stream state after the write reports both a failed open and a short write.
    return static_cast<bool>(file);
}

std::string Made(const std::string &Path, const testing_support::ClipSpec &Recipe)
{
    std::string error = testing_support::MakeClip(Path, Recipe);
    EXPECT_EQ(error, "") << Path;
    return Path;
}

} // namespace

bool Patch32(const std::string &Path, const std::string &Marker, size_t Offset, uint32_t Value)
{
    std::string content = Bytes(Path);
    size_t at = content.find(Marker);
    // The check covers all four written bytes: a marker at 100 with Offset 8 needs a file of at
    // least 112 bytes.
    if (at == std::string::npos || at + Offset + 4 > content.size())
        return false;
    for (int i = 0; i < 4; ++i)
        content[at + Offset + i] = static_cast<char>((Value >> (8 * i)) & 0xFF);
    return WriteBytes(Path, content);
}

std::string AviWithPicturePeriod(const std::string &Folder, const std::string &Name,
                                 const testing_support::ClipSpec &Recipe, uint32_t PicturePeriodUs)
{
    const std::string path = Made(Folder + "/" + Name, Recipe);
    // avih: FourCC, size, then dwMicroSecPerFrame. strh of the video: FourCC, size,
    // fccType "vids", fccHandler, flags, priority+language, initial frames, scale, rate.
    EXPECT_TRUE(Patch32(path, "avih", 8, PicturePeriodUs));
    // Counting from "vids" in the field list above, the handler, flags, priority+language, initial
    // frames and scale take 4 bytes each, so offset 24 is the rate.
    EXPECT_TRUE(Patch32(path, "vids", 24, 0));
    return path;
}

std::string SplicedTransportStream(const std::string &Folder, const std::string &Name,
                                   const testing_support::ClipSpec &Recipe, double SecondStart)
{
    testing_support::ClipSpec second = Recipe;
    // The second recording's timestamps begin at SecondStart, so the joined stream's clock jumps
    // or repeats at the join.
    second.TimestampOffset = SecondStart;
    const std::string first = Bytes(Made(Folder + "/first_" + Name, Recipe));
    const std::string next = Bytes(Made(Folder + "/second_" + Name, second));
    const std::string path = Folder + "/" + Name;
    // The bytes are joined as they are, with no realignment of packets or timestamps.
    EXPECT_TRUE(WriteBytes(path, first + next));
    return path;
}

std::string WavWithSampleRate(const std::string &Folder, const std::string &Name, uint32_t SampleRate)
{
    const std::string path = Made(Folder + "/" + Name, testing_support::ToneOnlyClip());
    // fmt: FourCC, size, format tag and channels (2 + 2 bytes), sample rate, byte rate.
    EXPECT_TRUE(Patch32(path, "fmt ", 12, SampleRate));
    // The byte rate assumes four bytes per sample frame: 48000 gives 192000.
    EXPECT_TRUE(Patch32(path, "fmt ", 16, SampleRate * 4));
    return path;
}

} // namespace damaged_media
