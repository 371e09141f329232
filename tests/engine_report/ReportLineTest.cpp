// The progress report on a hand-made run: the values the owner receives, the special
// values, the status line, the quantiser histogram and the summary line.
#include <gtest/gtest.h>

#include <regex>

#include "ReportTestSupport.h"
#include "RunRecords.h"
#include "stages/ReportStage.h"

using report_tests::Report;
using report_tests::ReportsInto;

namespace {

using OutputStream = stages::TReportStage::OutputStream;

// The report stage of an engine, over one output file (without a byte stream) and
// output streams the tests fill in; the engine holds the hooks and settings it reads.
class ReportBench {
public:
    // The nut context has neither a file name nor a byte stream, so nothing is written and the
    // size reads 0. The streams the tests add after Start are the ones PrintReport reports on.
    ReportBench()
    {
        ff.avformat_alloc_output_context2(&Output, nullptr, "nut", nullptr);
        Stage.Start(ff.av_gettime(), Streams, Output, nullptr);
        // Each log line is stored as "level text", so a test compares one string.
        Engine.LogHook = [this](TCustomTranscoder *, int Level, const std::string &Text) {
            Lines.push_back(std::to_string(Level) + " " + Text);
        };
    }
    // Freeing the context also frees the streams avformat_new_stream attached to it.
    ~ReportBench() { ff.avformat_free_context(Output); }

    // RunningPts is counted in TimeBase. For example, 3 in 1/4 gives 0.75 s.
    OutputStream &AddStream(AVMediaType Kind, int FrameNumber, int64_t RunningPts, AVRational TimeBase)
    {
        AVStream *stream = ff.avformat_new_stream(Output, nullptr);
        stream->codecpar->codec_type = Kind;
        stream->time_base = TimeBase;
        // Held by unique_ptr, so the returned reference stays valid as Streams grows.
        auto ost = std::make_unique<OutputStream>();
        ost->Stream = stream;
        ost->FrameNumber = FrameNumber;
        ost->RunningPts = RunningPts;
        Streams.push_back(std::move(ost));
        return *Streams.back();
    }

    void CatchReports() { Engine.ProgressHook = ReportsInto(Reports); }
    void PrintReport(bool Last) { Stage.PrintReport(Last); }

    TCustomTranscoder Engine;
    // Declared after Engine, so the engine is already built when the stage receives it.
    stages::TReportStage Stage{Engine};
    stages::TReportStage::OutputStreams Streams;
    AVFormatContext *Output = nullptr;
    std::vector<Report> Reports;
    std::vector<std::string> Lines;
};



// With this time base, RunningPts reads directly as milliseconds.
constexpr AVRational Millisecond = {1, 1000};

} // namespace

TEST(PrintReport, PassesTheValuesInTheirOrder)
{
    ReportBench engine;
    engine.CatchReports();
    engine.Engine.TotalDuration = 9000;
    // Audio is at 2500 ms and video at 750 ms, so the report gives 750, the smaller.
    engine.AddStream(AVMEDIA_TYPE_AUDIO, 40, 2500, Millisecond);
    OutputStream &video = engine.AddStream(AVMEDIA_TYPE_VIDEO, 12, 3, {1, 4});   // 0.75 s
    // The quality is stored in lambda units, and dividing by FF_QP2LAMBDA gives 5.0.
    video.LastQuality = 5 * FF_QP2LAMBDA;
    engine.PrintReport(false);
    ASSERT_EQ(engine.Reports.size(), 1u);
    const Report &report = engine.Reports[0];
    EXPECT_EQ(report.FrameNumber, 12);
    EXPECT_EQ(report.FPS, 0);                 // less than a second since the loop started
    EXPECT_EQ(report.CurrentDuration, 750);   // the stream that lags behind
    EXPECT_FLOAT_EQ(report.Quality, 5.0f);
    EXPECT_EQ(report.CurrentSize, 0);         // no byte stream: nothing written
    EXPECT_FLOAT_EQ(report.BitRate, 0.0f);
    EXPECT_EQ(report.TotalDuration, 9000);
    EXPECT_TRUE(engine.Lines.empty());        // the owner got it: no status line
}

TEST(PrintReport, AudioOnlyOutputReportsNoVideoValues)
{
    ReportBench engine;
    engine.CatchReports();
    engine.AddStream(AVMEDIA_TYPE_AUDIO, 40, 1234, Millisecond);
    engine.PrintReport(false);
    ASSERT_EQ(engine.Reports.size(), 1u);
    EXPECT_EQ(engine.Reports[0].FrameNumber, -1);
    EXPECT_EQ(engine.Reports[0].FPS, -1);
    EXPECT_FLOAT_EQ(engine.Reports[0].Quality, -1.0f);
    EXPECT_EQ(engine.Reports[0].CurrentDuration, 1234);
}

// A video stream still at frame 0 holds back every report, the final one included.
TEST(PrintReport, NoReportBeforeTheFirstVideoFrameNotEvenTheLast)
{
    ReportBench engine;
    engine.CatchReports();
    engine.AddStream(AVMEDIA_TYPE_VIDEO, 0, 0, Millisecond);
    engine.PrintReport(false);
    engine.PrintReport(true);
    EXPECT_TRUE(engine.Reports.empty());
    EXPECT_TRUE(engine.Lines.empty());
}

TEST(PrintReport, BeforeAnyOutputTimeTheDurationIsTenToTheTenSeconds)
{
    ReportBench engine;
    engine.CatchReports();
    // Frame 1 with RunningPts 0 counts as no output time yet.
    engine.AddStream(AVMEDIA_TYPE_VIDEO, 1, 0, Millisecond);
    engine.PrintReport(false);
    ASSERT_EQ(engine.Reports.size(), 1u);
    EXPECT_EQ(engine.Reports[0].CurrentDuration, 1316134912);   // low 32 bits of 10^13 ms
}

TEST(PrintReport, CopiedVideoHasNoQualityAndFpsCountsFromTheTimerStart)
{
    ReportBench engine;
    engine.CatchReports();
    // Restarting the timer 4 s back gives 100 frames / 4 s = 25 fps. The copied stream reports
    // quality -1.
    engine.Stage.Start(ff.av_gettime() - 4000000, engine.Streams, engine.Output, nullptr);   // 4 s ago
    OutputStream &video = engine.AddStream(AVMEDIA_TYPE_VIDEO, 100, 4000, Millisecond);
    video.StreamCopy = true;
    engine.PrintReport(false);
    ASSERT_EQ(engine.Reports.size(), 1u);
    EXPECT_EQ(engine.Reports[0].FPS, 25);
    EXPECT_FLOAT_EQ(engine.Reports[0].Quality, -1.0f);
}

TEST(PrintReport, WithoutProgressHookTheStatusLineGoesToTheLog)
{
    ReportBench engine;
    engine.Engine.Verbose = 2;
    OutputStream &first = engine.AddStream(AVMEDIA_TYPE_VIDEO, 7, 500, Millisecond);
    first.LastQuality = 3 * FF_QP2LAMBDA;
    OutputStream &second = engine.AddStream(AVMEDIA_TYPE_VIDEO, 7, 500, Millisecond);
    // The extra half of FF_QP2LAMBDA shows as q=4.5.
    second.LastQuality = 4 * FF_QP2LAMBDA + FF_QP2LAMBDA / 2;
    engine.PrintReport(false);
    ASSERT_EQ(engine.Lines.size(), 1u);
    EXPECT_EQ(engine.Lines[0], "1 frame=    7 fps=  0 q=3.0 q=4.5 size=       0kB time=0.50 "
                               "bitrate=   0.0kbits/s dup=0 drop=0");
}

TEST(PrintReport, VerbosityDecidesWhetherAnIntermediateLineIsMade)
{
    for (int verbosity : {-1, 0, 1}) {
        ReportBench engine;
        engine.Engine.Verbose = verbosity;
        engine.AddStream(AVMEDIA_TYPE_VIDEO, 7, 500, Millisecond);
        engine.PrintReport(false);
        // Only a verbosity above 0 gives an intermediate line; -1 and 0 give none.
        EXPECT_EQ(engine.Lines.size(), verbosity > 0 ? 1u : 0u) << verbosity;
    }
}

TEST(PrintReport, LastReportEndsWithTheSummaryLine)
{
    ReportBench engine;
    engine.Engine.Verbose = 0;
    engine.AddStream(AVMEDIA_TYPE_VIDEO, 7, 500, Millisecond);
    // Byte counts are shown in kB: 10240 gives 10kB and 2048 gives 2kB.
    engine.Stage.Counts.VideoBytes = 10240;
    engine.Stage.Counts.AudioBytes = 2048;
    engine.PrintReport(true);
    ASSERT_EQ(engine.Lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(engine.Lines[0], std::regex("1 frame=    7 fps=  0 q=0.0 L.*")))
        << engine.Lines[0];
    // Nothing reached the output file here, so the overhead is -100 %.
    EXPECT_TRUE(std::regex_match(engine.Lines[1], std::regex("1 video:10kB audio:2kB global headers:0kB "
                                                             "muxing overhead -100.00%\r\n")))
        << engine.Lines[1];
}

// With nothing encoded the overhead is "unknown". Then 1536 written against 1000 + 24 encoded
// gives (1536 - 1024) / 1024 = 50 %. The 1000 bytes show as 1kB and the 24 as 0kB.
TEST(EncodedBytesSummary, NothingEncodedShowsNoOverheadFigure)
{
    ReportBench engine;
    EXPECT_EQ(engine.Stage.EncodedBytesSummary(5000),
              "video:0kB audio:0kB global headers:0kB muxing overhead unknown\r\n");
    engine.Stage.Counts.VideoBytes = 1000;
    engine.Stage.Counts.HeaderBytes = 24;
    EXPECT_EQ(engine.Stage.EncodedBytesSummary(1536),
              "video:1kB audio:0kB global headers:0kB muxing overhead 50.00%\r\n");
}

TEST(PrintReport, QuantiserHistogram)
{
    ReportBench engine;
    // With QpHist set, each report adds the current quantiser to the histogram.
    engine.Engine.QpHist = 1;
    engine.Engine.Verbose = 1;
    OutputStream &video = engine.AddStream(AVMEDIA_TYPE_VIDEO, 1, 40, Millisecond);
    const int quantisers[] = {2, 2, 2, 31, 52, 60};
    for (int qp : quantisers) {
        video.LastQuality = qp * FF_QP2LAMBDA;
        engine.PrintReport(false);
    }
    // The histogram is indexed by quantiser, and the four reports at 2 and 31 are counted.
    EXPECT_EQ(engine.Stage.QpHistogram()[2], 3u);
    EXPECT_EQ(engine.Stage.QpHistogram()[31], 1u);
    uint32_t total = 0;
    for (uint32_t count : engine.Stage.QpHistogram())
        total += count;
    EXPECT_EQ(total, 4u);   // 52 and above are not counted
    // log2(3 + 1) = 2 for quantiser 2, log2(1 + 1) = 1 for 31, 0 elsewhere.
    EXPECT_NE(engine.Lines.back().find("q=60.0 00200000000000000000000000000001size="), std::string::npos)
        << engine.Lines.back();
}
