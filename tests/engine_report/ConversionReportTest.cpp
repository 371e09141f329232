// Reports of real conversions: what the owner is told along the way and at the end, the
// status and summary lines, and the video statistics file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "ReportTestSupport.h"
#include "TestSupport.h"

using namespace report_tests;
using testing_support::InspectMedia;

namespace {

// Each clip is built once from its testing_support recipe and shared by name through SourceClip.
std::string VideoClip() { return SourceClip("clip.avi", testing_support::Mpeg4Mp3Clip()); }
std::string ToneClip() { return SourceClip("tone.wav", testing_support::ToneOnlyClip()); }

// Reports after every packet, collected.
std::function<void(TCustomTranscoder &)> CollectReports(std::vector<Report> &Reports)
{
    // Reports is captured by reference, so the vector must outlive the run. Convert applies this
    // after the output opens and before the conversion starts.
    return [&Reports](TCustomTranscoder &Engine) {
        // Interval 0 gives a report after every packet. TotalDuration is only passed back in each
        // report and is checked for 2000 below.
        Engine.ReportInterval = 0;
        Engine.TotalDuration = 2000;
        Engine.ProgressHook = ReportsInto(Reports);
    };
}

// A file that cannot be opened yields an empty vector, just as an empty file does.
std::vector<std::string> Lines(const std::string &Path)
{
    std::ifstream file(Path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(ConversionReport, ValuesRiseAndEndAtTheOutputsLengthAndSize)
{
    const std::string output = testing_support::ScratchFolder("report_rise") + "/out.avi";
    std::vector<Report> reports;
    RunResult run = Convert(VideoClip(), output, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}},
                            CollectReports(reports));
    ASSERT_TRUE(run.Finished) << run.ExceptionMessage;
    // More than ten reports, so the pairwise checks below have something to compare.
    ASSERT_GT(reports.size(), 10u);
    // The time reached is that of the output stream furthest behind among those that
    // have written: it may step back once, when the audio stream writes its first packet
    // after the first pictures (within the first four pictures: the clip's first picture
    // also fills its empty second slot, Mpeg4Mp3ClipSlots); after that it rises.
    // Before anything was written it stands at 10^10 s (cut to 32 bits).
    for (size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].FrameNumber, reports[i - 1].FrameNumber) << i;
        EXPECT_GE(reports[i].CurrentSize, reports[i - 1].CurrentSize) << i;
        // The duration check is skipped after a report at 160 ms or less (four pictures of 40 ms)
        // or at the 32-bit sentinel, since only there may the next value step back.
        if (reports[i - 1].CurrentDuration > 160 && reports[i - 1].CurrentDuration != 1316134912) {
            EXPECT_GE(reports[i].CurrentDuration, reports[i - 1].CurrentDuration) << i;
        }
    }
    for (const Report &report : reports) {
        EXPECT_EQ(report.TotalDuration, 2000);
        EXPECT_GE(report.FPS, 0);
        // Bounds the encoder's quantiser to 1..31.
        EXPECT_GE(report.Quality, 1.0f);
        EXPECT_LE(report.Quality, 31.0f);
    }
    const Report &last = reports.back();
    const auto facts = InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    // The last report's frame count must equal the packets of the written video stream.
    EXPECT_EQ(last.FrameNumber, facts.Find("video")->Packets);
    EXPECT_EQ(last.CurrentSize, static_cast<int64_t>(std::filesystem::file_size(output)));
    EXPECT_NEAR(last.CurrentDuration / 1000.0, 2.0, 0.05);
    EXPECT_NEAR(last.CurrentDuration / 1000.0, facts.Find("video")->Duration, 0.05);
    // Bytes times 8 over milliseconds gives kbit/s. For example, 250000 bytes over 2000 ms gives
    // 1000. A 1 % tolerance is allowed.
    EXPECT_NEAR(last.BitRate, last.CurrentSize * 8.0 / last.CurrentDuration, last.BitRate * 0.01);
}

TEST(ConversionReport, AudioOnlyOutputReportsNoVideoValues)
{
    const std::string output = testing_support::ScratchFolder("report_audio") + "/out.mp3";
    std::vector<Report> reports;
    RunResult run = Convert(ToneClip(), output, {}, CollectReports(reports));
    ASSERT_TRUE(run.Finished) << run.ExceptionMessage;
    ASSERT_FALSE(reports.empty());
    for (const Report &report : reports) {
        EXPECT_EQ(report.FrameNumber, -1);
        EXPECT_EQ(report.FPS, -1);
        EXPECT_FLOAT_EQ(report.Quality, -1.0f);
    }
    EXPECT_EQ(reports.back().CurrentSize, static_cast<int64_t>(std::filesystem::file_size(output)));
    // The tolerance is wider than for the video clip.
    EXPECT_NEAR(reports.back().CurrentDuration / 1000.0, 2.0, 0.1);
}

TEST(ConversionReport, WithoutProgressHookTheLogGetsStatusAndSummaryLines)
{
    const std::string output = testing_support::ScratchFolder("report_log") + "/out.avi";
    RunResult run = Convert(VideoClip(), output, {{"vcodec", "mpeg4"}, {"psnr", ""}, {"qphist", ""}},
                            [](TCustomTranscoder &Engine) { Engine.ReportInterval = 0; });
    ASSERT_TRUE(run.Finished) << run.ExceptionMessage;
    // A plane coded without any error has an infinite PSNR, printed as C prints it.
    const std::string psnr = "(\\d+\\.\\d\\d|inf)";
    // After q, an optional L marks the last line. Then come 32 hex digits, one per quantiser 0..31
    // (qphist), and the PSNR of Y, U, V and all planes.
    const std::regex status("frame= *\\d+ fps= *\\d+ q=\\d+\\.\\d (L)?[0-9A-F]{32}PSNR=Y:" + psnr + " U:" + psnr +
                            " V:" + psnr + " \\*:" + psnr + " size= *\\d+kB time=\\d+\\.\\d\\d bitrate= *\\d+\\.\\dkbits/s");
    const std::regex summary("video:\\d+kB audio:\\d+kB global headers:0kB muxing overhead \\d+\\.\\d\\d%\r\n");
    int statusLines = 0, lastLines = 0;
    for (const auto &[level, text] : run.Log) {
        // rfind at position 0 tests only for the "frame=" prefix.
        if (text.rfind("frame=", 0) != 0)
            continue;
        EXPECT_EQ(level, 1);
        EXPECT_TRUE(std::regex_match(text, status)) << text;
        ++statusLines;
        // Exactly one status line, the last, carries " L".
        lastLines += text.find(" L") != std::string::npos;
    }
    EXPECT_GT(statusLines, 10);
    EXPECT_EQ(lastLines, 1);
    ASSERT_FALSE(run.Log.empty());
    // The log ends with the summary at level 1, which includes its "\r\n".
    EXPECT_EQ(run.Log.back().first, 1);
    EXPECT_TRUE(std::regex_match(run.Log.back().second, summary)) << run.Log.back().second;
}

TEST(VideoStats, OneWellFormedLinePerEncodedFrame)
{
    const std::string folder = testing_support::ScratchFolder("report_vstats");
    const std::string output = folder + "/out.avi", stats = folder + "/stats.log";
    RunResult run = Convert(VideoClip(), output, {{"vcodec", "mpeg4"}, {"psnr", ""}, {"vstats_file", stats}});
    ASSERT_TRUE(run.Finished) << run.ExceptionMessage;
    // Each line holds a frame number, q, PSNR, frame size, size so far, time to milliseconds, the
    // frame's and the average bit rate, and the picture type.
    const std::regex line("frame= +(\\d+) q= +\\d+\\.\\d PSNR= +(\\d+\\.\\d\\d|inf) f_size= +\\d+ s_size= +\\d+kB "
                          "time= \\d+\\.\\d{3} br= +\\d+\\.\\dkbits/s avg_br= +\\d+\\.\\dkbits/s type= [IPB]");
    const std::vector<std::string> lines = Lines(stats);
    const auto facts = InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    // One line per video packet written to the output.
    ASSERT_EQ(static_cast<int>(lines.size()), facts.Find("video")->Packets);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, line)) << lines[i];
        // Frame numbers start at 1 and rise by one per line.
        EXPECT_EQ(std::stoul(match[1]), i + 1);
    }
    EXPECT_NE(lines.front().find("type= I"), std::string::npos);
    // The last of the clip's 51 slots of 1/25 s (Mpeg4Mp3ClipSlots).
    EXPECT_NE(lines.back().find("time= 2.040"), std::string::npos) << lines.back();
}

TEST(VideoStats, AudioOnlyOutputWritesNoLines)
{
    const std::string folder = testing_support::ScratchFolder("report_vstats_audio");
    // Whether the stats file is absent or empty, Lines yields nothing.
    RunResult run = Convert(ToneClip(), folder + "/out.mp3", {{"vstats_file", folder + "/stats.log"}});
    ASSERT_TRUE(run.Finished) << run.ExceptionMessage;
    EXPECT_TRUE(Lines(folder + "/stats.log").empty());
}

TEST(VideoStats, FileThatCannotBeCreatedEndsTheConversion)
{
    const std::string folder = testing_support::ScratchFolder("report_vstats_fail");
    // The folder "missing" is never created, so the stats file cannot be opened.
    const std::string stats = folder + "/missing/stats.log";
    RunResult run = Convert(VideoClip(), folder + "/out.avi", {{"vcodec", "mpeg4"}, {"vstats_file", stats}});
    // The run did start, so the failure comes during the conversion rather than while opening
    // files.
    ASSERT_TRUE(run.Started);
    EXPECT_FALSE(run.Finished);
    EXPECT_EQ(run.ExceptionMessage, "fopen fail: " + stats);
}
